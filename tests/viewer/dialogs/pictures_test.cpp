// Each dialog drawn with typical contents, left as a picture for people to
// look at; the checks make sure something was drawn and that no control
// lies outside the dialog, cut off where nobody can reach it.
#include "localdb/LocalTables.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "support/TestEnv.h"
#include "viewer/dialogs/FrmEditCurves.h"
#include "viewer/dialogs/FrmExport.h"
#include "viewer/dialogs/FrmSendMessage.h"
#include "viewer/dialogs/FrmSetAlarm.h"
#include "viewer/dialogs/FrmSetting.h"
#include "viewer/document/SessionFiles.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace {
// Lets queued events run after show(), so layout and painting are done before the grab. A failed
// ASSERT in here leaves just this helper; the calling test goes on with its next dialog.
void Save(QWidget& w, const QString& name) {
  w.show();
  QApplication::processEvents();
  const QImage img = w.grab().toImage();
  ASSERT_FALSE(img.isNull());
  for (QWidget* c : w.findChildren<QWidget*>()) {
    // Controls on a tab page that is not current count as hidden and are skipped, which is why a
    // tabbed dialog needs one call per tab. A control that is a window of its own has no place
    // inside the dialog's rectangle.
    if (!c->isVisibleTo(&w) || c->isWindow())
      continue;
    // What a scroll area shows of its contents is its own business.
    bool scrolled = false;
    // Climbs from the control towards the dialog and stops at the first ancestor that is some
    // scroll area's viewport. The viewport itself is still checked, because the climb starts at
    // the parent.
    for (QWidget* up = c->parentWidget(); up && up != &w && !scrolled; up = up->parentWidget())
      if (auto* area = qobject_cast<QAbstractScrollArea*>(up->parentWidget()))
        scrolled = up == area->viewport();
    if (scrolled)
      continue;
    // mapTo turns the control's corner into dialog coordinates, however deeply it is nested. A
    // visible control of zero width and height fails as well, since QRect does not count a null
    // rectangle as contained.
    const QRect at(c->mapTo(&w, QPoint(0, 0)), c->size());
    EXPECT_TRUE(w.rect().contains(at)) << name.toStdString() << ": " << c->metaObject()->className()
                                       << " '" << c->objectName().toStdString() << "' at " << at.x()
                                       << "," << at.y() << " " << at.width() << "x" << at.height();
  }
  // Drawn: more than one colour on it.
  const QRgb first = img.pixel(0, 0);
  // Looks at every third pixel both ways and stops at the first that differs from the top left
  // corner.
  bool varied = false;
  for (int y = 0; y < img.height() && !varied; y += 3)
    for (int x = 0; x < img.width() && !varied; x += 3)
      varied = img.pixel(x, y) != first;
  EXPECT_TRUE(varied) << name.toStdString();
  // EXPECT does not return, so a dialog that failed the checks above still leaves its picture.
  img.save(testenv::ArtefactPath(name));
}

std::vector<localdb::StandardValue_Struct> PictureValues() {
  return {{"ROP", "Rate of penetration"}, {"WOB", "Weight on bit"}, {"HKLD", "Hook load"}};
}
} // namespace

class DialogPicturesTest : public MorwickTest {
protected:
  platform::ScriptedPrompter prompter;
  // Declared after prompter, so it is destroyed first and its pointer stays valid for its whole
  // life.
  platform::ScopedPrompter scoped{&prompter};
};

TEST_F(DialogPicturesTest, EveryDialog) {
  InstallProgramData();
  {
    TFrm_SetAlarm d;
    d.SetLimits(0, 50);
    d.EditMode = true;
    Save(d, "dialog-setalarm.png");
  }
  {
    TFrmSendMessage d;
    d.txtMsg->setPlainText(QStringLiteral("Pump 2 down for maintenance until 14:00."));
    Save(d, "dialog-sendmessage.png");
  }
  {
    Tfrm_ExportDepth d;
    d.SetExportInfo(PictureValues(), "Well A-12", "A-12 main bore", "W1", "B1", "ann");
    d.show();
    d.btn_AddCurveClick();
    // Rows count from 0 in the order of the clicks, and the value is given by its description from
    // PictureValues, not by its key.
    d.SetRowValue(0, "Rate of penetration");
    d.btn_AddCurveClick();
    d.SetRowValue(1, "Weight on bit");
    Save(d, "dialog-exportdepth.png");
  }
  {
    Tfrm_ExportTime d;
    d.SetExportInfo(PictureValues(), "Well A-12", "A-12 main bore", "W1", "B1", "ann");
    d.show();
    d.btn_AddCurveClick();
    d.SetRowValue(0, "Hook load");
    Save(d, "dialog-exporttime.png");
  }
  {
    std::vector<viewer::CurveObj> curves(2);
    curves[0].id = 1;
    curves[0].standardvalue = "ROP";
    curves[0].CurveTitle = "ROP";
    curves[0].max = 100;
    curves[0].Color = 255;
    curves[0].LineThickness = 2;
    curves[1].id = 2;
    // This key is not in PictureValues, so the picture also shows a curve whose standard value is
    // not on offer.
    curves[1].standardvalue = "GONE";
    curves[1].CurveTitle = "Old key";
    curves[1].max = 50;
    curves[1].Color = 0xFF0000;
    curves[1].ApplyPrecision = true;
    curves[1].Precision = 2;
    TfrmEdit_Curves d;
    d.SetCurves(&curves, PictureValues(), false);
    Save(d, "dialog-editcurves.png");
  }
  {
    const QString sounds = platform::JoinPath(ProgramFolder(), "Warnnig Alarms");
    for (const char* n : {"beep.wav", "siren.mp3"})
      testenv::WriteTextFile(QDir(sounds).filePath(n), "x");
    std::vector<sessionfile::SavedScreen> saved(2);
    saved[0].Record.Caption = "Drilling";
    saved[0].Record.WellID = "W1";
    saved[0].Record.WellboreID = "B1";
    saved[0].Record.ScreenId = 1;
    saved[1].Record.Caption = "Tripping";
    saved[1].Record.ScreenId = 2;
    // Stored under the same user name that the context below carries, so that the dialog can find
    // these screens.
    sessionfile::WriteSavedScreens(sessionfile::SavedScreensPath("ann"), "ann", saved);
    localdb::LogMappingRow row;
    row.WitsmlWellID = "W1";
    row.WitsmlWellboreID = "B1";
    localdb::InsertLogMapping(localdb::LogIndex::Depth, row);
    TSettingValues values;
    values.AlarmSoundFile = QDir(sounds).filePath("danger_warning.mp3");
    std::vector<well_struct> wells{{"W1", "Well A-12", "", ""}};
    std::vector<wellbore_struct> bores{{"B1", "W1", "A-12 main bore"}};
    // The context holds plain pointers to the locals above, which therefore have to be declared
    // before the dialog and outlive it.
    TSettingContext ctx;
    ctx.UserName = "ann";
    ctx.Values = &values;
    ctx.WellList = &wells;
    ctx.WellboreList = &bores;
    ctx.PlaySample = [](const QString&) {};
    TFrmSetting d(ctx);
    // In tab order: entry i names the picture of tab i, so a moved tab needs its name moved too.
    const char* names[] = {"server", "database", "screens", "rates", "printing", "sounds"};
    for (int i = 0; i < 6; ++i) {
      d.SettingTabs->setCurrentIndex(i);
      Save(d, QStringLiteral("dialog-setting-%1.png").arg(QString::fromLatin1(names[i])));
    }
  }
}
