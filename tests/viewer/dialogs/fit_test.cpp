// The about box and the settings dialog show all their text with the fonts
// of this machine: they keep their designed size where the text fits and
// grow where it does not.
#include "support/Pixels.h"
#include "support/TestEnv.h"
#include "viewer/dialogs/AboutBox.h"
#include "viewer/dialogs/FrmSetting.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

void ShowAndSettle(QWidget& w) {
  w.show();
  QApplication::processEvents();
}

} // namespace

class DialogFitTest : public MorwickTest {};

TEST_F(DialogFitTest, AboutNoticeLiesWhollyInsideTheBox) {
  InstallProgramData();
  TAboutBox box;
  ShowAndSettle(box);
  EXPECT_EQ(box.width(), 311);
  EXPECT_GE(box.height(), 415);
  ASSERT_TRUE(box.lblNotice);
  const QLabel& notice = *box.lblNotice;
  // Where the label's own metrics put the wrapped text.
  const QRect inLabel = notice.fontMetrics().boundingRect(
      notice.contentsRect(), Qt::TextWordWrap | notice.alignment(), notice.text());
  const QRect text = inLabel.translated(notice.pos());
  EXPECT_TRUE(notice.geometry().contains(text)) << text.bottom() << " > " << notice.geometry().bottom();
  EXPECT_TRUE(box.rect().contains(text));
  EXPECT_FALSE(text.intersects(box.btnOk->geometry()));
  EXPECT_TRUE(box.rect().contains(box.btnOk->geometry()));
  // The parts above the notice keep their places.
  EXPECT_EQ(notice.geometry().topLeft(), QPoint(20, 262));
  EXPECT_EQ(box.lblVersion->geometry(), QRect(20, 235, 271, 20));
  pixels::SaveArtefact(box.grab().toImage(), QStringLiteral("about-box"));
}

TEST_F(DialogFitTest, EverySettingsTabCaptionShowsWithoutScrolling) {
  InstallProgramData();
  TSettingValues values;
  std::vector<well_struct> wells;
  std::vector<wellbore_struct> bores;
  for (bool withSounds : {true, false}) {
    TSettingContext ctx;
    ctx.UserName = QStringLiteral("ann");
    ctx.Values = &values;
    ctx.WellList = &wells;
    ctx.WellboreList = &bores;
    if (withSounds)
      ctx.PlaySample = [](const QString&) {};
    TFrmSetting d(ctx);
    ShowAndSettle(d);
    EXPECT_GE(d.width(), 508);
    EXPECT_GE(d.height(), 330);
    QTabBar* bar = d.SettingTabs->tabBar();
    int shown = 0;
    for (int i = 0; i < bar->count(); ++i) {
      if (!bar->isTabVisible(i))
        continue;
      ++shown;
      const QRect tab = bar->tabRect(i);
      EXPECT_TRUE(bar->rect().contains(tab)) << i;
      EXPECT_TRUE(d.rect().contains(QRect(bar->mapTo(&d, tab.topLeft()), tab.size()))) << i;
      EXPECT_LE(bar->fontMetrics().horizontalAdvance(bar->tabText(i).trimmed()), tab.width()) << i;
    }
    EXPECT_EQ(shown, withSounds ? 6 : 5);
    for (const QToolButton* arrow : bar->findChildren<QToolButton*>())
      EXPECT_FALSE(arrow->isVisible());
    // Growing shows the text; it never hides the buttons below the tabs.
    EXPECT_TRUE(d.rect().contains(d.btnOk->geometry()));
    EXPECT_TRUE(d.rect().contains(d.btnCancel->geometry()));
    if (withSounds) {
      d.SettingTabs->setCurrentIndex(5);
      QApplication::processEvents();
      pixels::SaveArtefact(d.grab().toImage(), QStringLiteral("dialog-setting-tabs"));
    }
  }
}
