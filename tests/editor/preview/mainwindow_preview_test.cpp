// The main window's way into the preview: UpdateObjectView with true.
#include "editor/windows/SelvaneFixture.h"

#include "controls/instruments/Tank.h"
#include "editor/controls/DesignerWidgets.h"
#include "editor/windows/InspectorFrame.h"

#include <gtest/gtest.h>

namespace {

// Edits records of a dropped tank and a dropped picture, then calls UpdateObjectView with true.
// The values are read back from the designer controls, and the picture's measured size also from
// the inspector items.
class MainPreviewTest : public SelvaneTest {};

TEST_F(MainPreviewTest, ApplyingARecordReachesItsControlsAndAPictureItsPageItems) {
  TMainScreen& m = Start();
  Drop(&Surface(), QPoint(40, 40), "  Tank");
  Drop(&Surface(), QPoint(300, 40), "  Picture");
  editor::ScreenObject* tank = nullptr;
  editor::ScreenObject* picture = nullptr;
  for (const auto& r : m.Model.ScreenObjects) {
    if (r->type == editor::otTank)
      tank = r.get();
    if (r->type == editor::otPicture)
      picture = r.get();
  }
  ASSERT_TRUE(tank && picture);

  tank->Gauge->min = 100;
  tank->Gauge->max = 300;
  m.UpdateObjectView(tank, true);
  // The tank's value is the middle of its new range: 100 + (300 - 100) / 2 = 200.
  EXPECT_EQ(200, qobject_cast<instruments::TTank*>(tank->DesignerControl)->Value());

  const QString file = QDir(TempPath(QString())).filePath(QStringLiteral("p.png"));
  QImage img(64, 48, QImage::Format_RGB32);
  img.fill(Qt::green);
  ASSERT_TRUE(img.save(file));
  picture->PicturePath = file.toStdString();
  // The picture is reloaded on the strength of this flag, and the update clears it once used.
  // Height 48 and width 64 come from the saved image.
  m.PictureChanged = true;
  m.UpdateObjectView(picture, true);
  EXPECT_FALSE(m.PictureChanged);
  EXPECT_EQ(QStringLiteral("48"), m.Inspector->Item(editor::otPicture, QStringLiteral("txtImgHeight")));
  EXPECT_EQ(QStringLiteral("64"), m.Inspector->Item(editor::otPicture, QStringLiteral("txtImgWidth")));
  EXPECT_EQ(QSize(64, 48), picture->DesignerControl->size());
}

} // namespace
