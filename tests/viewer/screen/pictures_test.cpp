// Reference pictures of the sample screens built in a 1600 x 900 window.
#include "ScreenRig.h"

#include "controls/TimeTrack.h"
#include "support/Pixels.h"

#include <QScrollArea>
#include <set>

namespace {

TEST_F(ScreenTest, SampleScreensBuildEveryObjectAt1600x900) {
  // Filled across both screens, so a type counts once however many objects share it.
  std::set<int> types;
  for (const char* name : {"DrillingOverview", "DepthScreen"}) {
    SCOPED_TRACE(name);
    TMDIForm* w = Build(ProgramFolder() + "/Screens/" + name + ".xml", 1600, 900);
    w->show();
    QCoreApplication::processEvents();
    for (const auto& r : w->ScreenObjects) {
      types.insert(r->type);
      // The Screen entry still counts as a type but needs no control of its own.
      if (r->type != viewer::ObjectType::Screen) {
        EXPECT_TRUE(r->DisplayControl) << r->Name.toStdString();
      }
    }
    // The image is in device pixels: at a display scale of 2 it would be 3200 x 1800 and the size
    // check would fail.
    const QImage shot = w->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(1600, 900));
    pixels::SaveArtefact(shot, QStringLiteral("screen_%1_1600x900.png").arg(name));
    w->hide();
  }
  // Both samples together show all sixteen types.
  EXPECT_EQ(types.size(), 16u);
  EXPECT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
}

} // namespace
