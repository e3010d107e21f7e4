// Building the plain objects of a screen: placement and scaling, names,
// alarm records, value box variants, data tables, message boxes, frames.
#include "ScreenRig.h"

#include "controls/LithologyLegend.h"
#include "controls/instruments/AnalogGauge.h"
#include "controls/instruments/LinearGauge.h"
#include "controls/instruments/Tank.h"

#include "platform/Canvas.h"
#include "platform/Prompter.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// One object's expected geometry at both window sizes. Positions count from the object's parent,
// so an object inside a frame has small numbers wherever the frame stands.
struct Placement {
  int id;
  QRect at800x600;    // design pixels
  QRect at1600x900;   // ScaleX 2, ScaleY 1.5
};

TEST_F(ScreenTest, ObjectsArePlacedAndScaledAtTwoWindowSizes) {
  const Placement cases[] = {
      // trunc(v * scale + 0.5): 10 -> 15 and 20, 21 -> 32, 33 -> 66
      {1, QRect(10, 10, 33, 21), QRect(20, 15, 66, 32)},
      {3, QRect(10, 70, 160, 60), QRect(20, 105, 320, 90)},
      {7, QRect(200, 10, 150, 150), QRect(400, 15, 300, 225)},
      {10, QRect(200, 180, 400, 100), QRect(400, 270, 800, 150)},
      {13, QRect(400, 300, 380, 280), QRect(800, 450, 760, 420)},
      // inside the outer frame, relative to it
      {14, QRect(10, 30, 200, 200), QRect(20, 45, 400, 300)},
      {15, QRect(5, 40, 80, 20), QRect(10, 60, 160, 30)},
  };
  // The first size gives scale 1 both ways, so the file's own numbers show. The second gives 1600
  // / 800 = 2 across and 900 / 600 = 1.5 down, two different factors, so that a mix-up of the axes
  // would fail.
  TMDIForm* small = BuildFixture("window_builders.xml", 800, 600);
  TMDIForm* large = BuildFixture("window_builders.xml", 1600, 900);
  EXPECT_FLOAT_EQ(small->ScaleX, 1.0f);
  EXPECT_FLOAT_EQ(large->ScaleX, 2.0f);
  EXPECT_FLOAT_EQ(large->ScaleY, 1.5f);
  EXPECT_EQ(large->windowTitle(), "Builders");
  for (const Placement& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(Record(small, c.id)->DisplayControl);
    EXPECT_EQ(Record(small, c.id)->DisplayControl->geometry(), c.at800x600);
    EXPECT_EQ(Record(large, c.id)->DisplayControl->geometry(), c.at1600x900);
    // The control carries its record's id in the Tag property, which leads from a widget back to
    // its record.
    EXPECT_EQ(Record(large, c.id)->DisplayControl->property("Tag").toInt(), c.id);
  }
  // Fonts follow the window's height; the design size 10 becomes 15.
  const auto* label = qobject_cast<QLabel*>(Record(large, 1)->DisplayControl);
  EXPECT_EQ(label->font().pixelSize(), platform::PointsToPixels96(15));
  EXPECT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
}

TEST_F(ScreenTest, ControlsCarryTheirRecordsNamesAndTypes) {
  TMDIForm* w = BuildFixture("window_builders.xml", 800, 600);
  struct Named {
    int id;
    const char* name;
    const char* cls;
  };
  const Named cases[] = {{1, "lblPlain", "QLabel"},
                         {3, "vbShow0", "QFrame"},
                         {5, "txtNoStd", "QLineEdit"},
                         {7, "gauge", "instruments::TAnalogGauge"},
                         {8, "linear", "instruments::TLinearGauge"},
                         {9, "tank", "instruments::TTank"},
                         {10, "tblTime", "QTreeWidget"},
                         {12, "msgs", "QFrame"},
                         {13, "outer", "QFrame"},
                         {16, "legend", "TLithologyHeaderControl"}};
  for (const Named& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* control = Record(w, c.id)->DisplayControl;
    ASSERT_TRUE(control);
    EXPECT_EQ(control->objectName(), c.name);
    // The meta-object gives the class's full name with its namespace. A class without Q_OBJECT
    // would report its nearest base that has it, so this also checks that the control classes
    // declare the macro.
    EXPECT_STREQ(control->metaObject()->className(), c.cls);
  }
  // The screen record's control is the window itself.
  EXPECT_EQ(w->ScreenObjects.front()->DisplayControl, w);
  // The parts of a frame are named by a fixed word and the record's id, here 13. findChild
  // searches all levels below, so the id is what keeps the parts of nested frames apart.
  QWidget* outer = Record(w, 13)->DisplayControl;
  EXPECT_TRUE(outer->findChild<QLabel*>("Title13"));
  EXPECT_TRUE(outer->findChild<QFrame*>("shape13"));
  EXPECT_EQ(outer->findChild<QLabel*>("Title13")->text(), "Outer");
  EXPECT_EQ(outer->findChild<QLabel*>("Title13")->height(), 20);
  EXPECT_EQ(outer->findChild<QFrame*>("shape13")->height(), 23);
}

// The parents form a chain: window, 13, 14, 15. Qt's raise() moves a widget to the end of its
// parent's child list, so the last entry of children() is the one painted on top.
TEST_F(ScreenTest, NestedFramesHoldTheirObjects) {
  TMDIForm* w = BuildFixture("window_builders.xml", 800, 600);
  QWidget* outer = Record(w, 13)->DisplayControl;
  QWidget* inner = Record(w, 14)->DisplayControl;
  QWidget* deep = Record(w, 15)->DisplayControl;
  EXPECT_EQ(outer->parentWidget(), w);
  EXPECT_EQ(inner->parentWidget(), outer);
  EXPECT_EQ(deep->parentWidget(), inner);
  // Labels come to the front of what was built after them.
  EXPECT_EQ(inner->children().back(), deep);
}

TEST_F(ScreenTest, AlarmRecordsOnePerValueControlInBuildingOrder) {
  TMDIForm* w = BuildFixture("window_builders.xml", 800, 600);
  QStringList names;
  // Collecting the names in list order lets one comparison check the order, the count and that no
  // name comes twice. A new record starts switched off with both limits at 0.
  for (const Alarm_struct& a : w->AlarmList) {
    names << a.name;
    EXPECT_EQ(a.min, 0);
    EXPECT_EQ(a.max, 0);
    EXPECT_FALSE(a.on);
  }
  // The plain label, the text box without a standard value, the tables and
  // the frames make none.
  EXPECT_EQ(names, QStringList({"HKLA", "WOBA", "RPMA", "ROPA", "SPPA", "TQA", "TVA"}));

  // A reopened screen keeps the list it was handed.
  TMDIForm* again = BuildFixture(
      "window_builders.xml", 800, 600, [](TMDIForm* f) { f->AlarmList = {{"HKLA", 10, 20, true}}; },
      false);
  // The same file made seven records above; with newAlarmList false the one handed in stays alone,
  // and its limit of 20 is not reset.
  ASSERT_EQ(again->AlarmList.size(), 1u);
  EXPECT_EQ(again->AlarmList[0].max, 20);
}

TEST_F(ScreenTest, ATextBoxWithAnUnknownStandardValueStillHasItsMenuAndAlarmRecord) {
  QDir().mkpath(TempPath(""));
  const QString file = TempPath("error.xml");
  // "Error": the editor's list did not hold the name the user gave.
  ASSERT_TRUE(testenv::WriteTextFile(
      file, "<?xml version=\"1.0\"?><screen screenName=\"E\"><width>400</width><height>300</height>"
            "<object id=\"1\"><type>TextBox</type><Name>txtError</Name><width>80</width>"
            "<height>20</height><standardvalue>Error</standardvalue></object></screen>"));
  TMDIForm* w = Build(file, 400, 300);
  ASSERT_TRUE(Record(w, 1)->DisplayControl);
  // The property marks the control as one that shows a value, even though its standard value is
  // not a known one.
  EXPECT_EQ(Record(w, 1)->DisplayControl->property("screenMouse").toString(), "value");
  ASSERT_EQ(w->AlarmList.size(), 1u);
  // The record takes its name from the standardvalue text, not from the control's name, txtError.
  EXPECT_EQ(w->AlarmList[0].name, "Error");
}

TEST_F(ScreenTest, ValueBoxShowsTheUnitOnlyAsANumber) {
  TMDIForm* w = BuildFixture("window_builders.xml", 1600, 900);
  QWidget* number = Record(w, 3)->DisplayControl;
  QWidget* span = Record(w, 4)->DisplayControl;
  EXPECT_TRUE(number->findChild<QLabel*>("title3"));
  EXPECT_TRUE(number->findChild<QLabel*>("prefix3"));
  ASSERT_TRUE(number->findChild<QLabel*>("unit3"));
  EXPECT_EQ(number->findChild<QLabel*>("unit3")->text(), "kN");
  // At this size the box is 320 by 90. Divided by the scales 2 and 1.5, the rectangle is 3, 24,
  // 100, 30 in design pixels.
  EXPECT_EQ(number->findChild<QLabel*>("prefix3")->geometry(), QRect(6, 36, 200, 45));
  EXPECT_TRUE(span->findChild<QLabel*>("title4"));
  EXPECT_TRUE(span->findChild<QLabel*>("prefix4"));
  // Title and prefix are built for both boxes; only the unit label depends on the variant, so code
  // that looks for it must expect null.
  EXPECT_FALSE(span->findChild<QLabel*>("unit4"));
}

TEST_F(ScreenTest, DataTableColumnsShareTheWidth) {
  TMDIForm* w = BuildFixture("window_builders.xml", 800, 600);
  auto* time = qobject_cast<QTreeWidget*>(Record(w, 10)->DisplayControl);
  ASSERT_EQ(time->columnCount(), 4);
  EXPECT_EQ(time->headerItem()->text(0), "Date-Time");
  EXPECT_EQ(time->headerItem()->text(3), "C");
  // Each column gives up 3 pixels of its share: 400 / 4 - 3 = 97, so the four take 388 of the 400.
  // The depth table below comes to the same width with two columns, 200 / 2 - 3 = 97.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(time->columnWidth(i), 400 / 4 - 3);
  EXPECT_TRUE(Record(w, 10)->AutoScroll);
  auto* depth = qobject_cast<QTreeWidget*>(Record(w, 11)->DisplayControl);
  EXPECT_EQ(depth->headerItem()->text(0), "Depth");
  EXPECT_EQ(depth->columnWidth(1), 200 / 2 - 3);
  // The depth look-up is skipped: the window ends at 500 without asking.
  EXPECT_FLOAT_EQ(Record(w, 11)->EndDepth, 500.0f);
}

TEST_F(ScreenTest, MessageBoxHasItsGridEntryAndSendButton) {
  TMDIForm* w = BuildFixture("window_builders.xml", 1600, 900);
  viewer::ScreenObject* r = Record(w, 12);
  QWidget* box = r->DisplayControl;
  auto* grid = box->findChild<QTableWidget*>("DataMsg12");
  auto* entry = box->findChild<QFrame*>("Title12");
  auto* memo = box->findChild<QPlainTextEdit*>("Msgbox12");
  auto* send = box->findChild<QToolButton*>("btnSendMessage12");
  // findChild returns null for a missing name or another class, so this one check covers both
  // before the pointers are used.
  ASSERT_TRUE(grid && entry && memo && send);
  EXPECT_EQ(entry->height(), 50);
  EXPECT_EQ(send->width(), 100);
  EXPECT_EQ(send->text(), "Send");
  // bottom() is the last row inside the rectangle, height - 1 when the entry sits flush. The bound
  // leaves at most two rows below it.
  EXPECT_GE(entry->geometry().bottom(), box->height() - 3);
  ASSERT_EQ(grid->columnCount(), 2);
  EXPECT_EQ(grid->columnWidth(0), 80);
  // The message column takes what the time column leaves of the area inside the grid's frame, less
  // 3 pixels.
  EXPECT_EQ(grid->columnWidth(1), grid->contentsRect().width() - 80 - 3);
  // The columns are known by a key kept under UserRole, apart from any header text the user sees.
  EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal, Qt::UserRole).toString(), "TimeCol");
  EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal, Qt::UserRole).toString(), "MsgCol");
  ASSERT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(grid->item(1, 0)->text(), "time");
  EXPECT_EQ(grid->item(1, 1)->text(), "Message");
  // Time column font 8 scaled by 1.5 -> 12, message column 9 -> 13.
  EXPECT_EQ(grid->item(0, 0)->font().pixelSize(), platform::PointsToPixels96(12));
  // Font sizes drop the fraction: 9 * 1.5 = 13.5 gives 13. Placement rounds a half up instead,
  // where 21 * 1.5 = 31.5 gives 32.
  EXPECT_EQ(grid->item(0, 1)->font().pixelSize(), platform::PointsToPixels96(13));
  EXPECT_TRUE(r->AutoScroll);
  // The message box starts its window at the StartTime that Build sets before it reads the file.
  EXPECT_EQ(r->WindowTime, kStart);
}

TEST_F(ScreenTest, GaugesAndTankTakeTheirScalesAndOrientation) {
  TMDIForm* w = BuildFixture("window_builders.xml", 800, 600);
  auto* gauge = qobject_cast<instruments::TAnalogGauge*>(Record(w, 7)->DisplayControl);
  auto* linear = qobject_cast<instruments::TLinearGauge*>(Record(w, 8)->DisplayControl);
  auto* tank = qobject_cast<instruments::TTank*>(Record(w, 9)->DisplayControl);
  // qobject_cast gives null for a control of another class, so this checks all three classes
  // before their scales are read.
  ASSERT_TRUE(gauge && linear && tank);
  EXPECT_EQ(gauge->Maximum(), 300);
  EXPECT_EQ(gauge->Value(), 0);
  EXPECT_EQ(gauge->AdditionalCaptionText(0), "bar");
  EXPECT_FALSE(gauge->GlassVisible());
  EXPECT_EQ(linear->RotationAngle(), 90);
  EXPECT_EQ(tank->RotationAngle(), 90);  // orientation 0: the reverse of the gauge
  EXPECT_EQ(tank->Value(), 50);
  EXPECT_EQ(tank->ColorItem(0), 255);
}

// A picture whose extension names a path writes nothing anywhere; the bytes
// are shown all the same.
TEST_F(ScreenTest, HostilePictureExtensionWritesNothing) {
  // A real icon is needed, since the test also expects the picture to be decoded and shown.
  QFile png(testenv::SourceDir() + "/data/Icons/Cuttings.png");
  ASSERT_TRUE(png.open(QIODevice::ReadOnly));
  const QByteArray bytes = png.readAll();
  const QString b64 = QString::fromLatin1(bytes.toBase64());
  // Lists every entry below a folder, hidden ones too. The iterator promises no order, so the
  // paths are sorted to make two listings comparable.
  auto listing = [](const QString& dir) {
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
      out << it.next();
    out.sort();
    return out;
  };
  const QString evil = "/../../../" + QFileInfo(TempPath("evil")).fileName() + ".png";
  QDir().mkpath(TempPath(""));
  const QString file = TempPath("hostile.xml");
  // The first arg() call fills %1 and %2 in one pass; each later call fills the lowest marker
  // left. So %3, the background's size, is the true one and %4, the object's, is ten bytes short.
  const QString xml = QStringLiteral(
      "<?xml version=\"1.0\"?><screen screenName=\"H\"><width>400</width><height>300</height>"
      "<exten>%1</exten><background>%2</background><PicSize>%3</PicSize>"
      "<object id=\"1\"><type>Picture</type><Name>pic</Name><width>100</width><height>40</height>"
      "<top>10</top><left>10</left><exten>%1</exten><background>%2</background>"
      "<PicSize>%4</PicSize></object></screen>")
                          .arg(evil.toHtmlEscaped(), b64)
                          .arg(bytes.size())
                          .arg(bytes.size() - 10);  // a size below the bytes': they decide
  ASSERT_TRUE(testenv::WriteTextFile(file, xml.toUtf8()));
  // Taken after the screen file is written, so that file stands in both listings and only what the
  // build adds can make them differ.
  const QStringList before = listing(ProgramData()) + listing(ProgramFolder()) +
                             listing(QFileInfo(TempPath("")).absolutePath());
  TMDIForm* w = Build(file, 400, 300);
  const QStringList after = listing(ProgramData()) + listing(ProgramFolder()) +
                            listing(QFileInfo(TempPath("")).absolutePath());
  EXPECT_EQ(before, after);
  auto* back = w->findChild<QLabel*>("BackImage");
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->pixmap().isNull());
  EXPECT_EQ(back->geometry(), w->rect());
  auto* pic = qobject_cast<QLabel*>(Record(w, 1)->DisplayControl);
  ASSERT_TRUE(pic);
  // The full width shows that a PicSize below the byte count does not cut the picture: the decoded
  // bytes give its size.
  EXPECT_EQ(pic->pixmap().width(), QImage::fromData(bytes).width());
  EXPECT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
}

TEST_F(ScreenTest, UnreadableFileOrPictureEndsTheBuildWithOneLogEntry) {
  // A file that cannot be read still yields a window, but one without records, not even the
  // screen's own. The log counts in this test add up: one entry for each of the three builds.
  TMDIForm* w = Build(TempPath("missing.xml"), 400, 300);
  EXPECT_TRUE(w->ScreenObjects.empty());
  EXPECT_EQ(ErrorLogBlocks(), 1);
  EXPECT_TRUE(ErrorLogText().contains("GetScreenObjects"));

  QDir().mkpath(TempPath(""));
  const QString file = TempPath("badpic.xml");
  ASSERT_TRUE(testenv::WriteTextFile(
      file, "<?xml version=\"1.0\"?><screen screenName=\"B\"><width>400</width><height>300</height>"
            "<object id=\"1\"><type>Label</type><Name>first</Name><text>a</text></object>"
            "<object id=\"2\"><type>Picture</type><Name>pic</Name><exten>.png</exten>"
            "<background>bm90IGEgcGljdHVyZQ==</background><PicSize>13</PicSize></object>"
            "<object id=\"3\"><type>Label</type><Name>after</Name><text>b</text></object>"
            "</screen>"));
  // The build stops at the object that fails. The label before it keeps its control, while the
  // picture and the label after it have records but no controls, so code that walks the records
  // must allow for a null DisplayControl.
  TMDIForm* b = Build(file, 400, 300);
  EXPECT_TRUE(Record(b, 1)->DisplayControl);
  EXPECT_FALSE(Record(b, 2)->DisplayControl);
  EXPECT_FALSE(Record(b, 3)->DisplayControl);
  EXPECT_EQ(ErrorLogBlocks(), 2);
  // The entry names the failure's own class, not a fixed text.
  EXPECT_TRUE(ErrorLogText().contains("runtime_error")) << ErrorLogText().toStdString();

  // A real picture whose size names more bytes than its text holds.
  QImage red(8, 8, QImage::Format_RGB32);
  // The picture is made in memory and is a valid PNG, so its stated size is the only thing wrong
  // with it.
  red.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "PNG");
  const QString oversized = TempPath("oversized.xml");
  ASSERT_TRUE(testenv::WriteTextFile(
      oversized, QStringLiteral("<?xml version=\"1.0\"?><screen screenName=\"O\"><width>400</width>"
                                "<height>300</height><object id=\"1\"><type>Picture</type><Name>pic</Name>"
                                "<exten>.png</exten><background>%1</background><PicSize>%2</PicSize>"
                                "</object></screen>")
                     .arg(QString::fromLatin1(png.toBase64()))
                     .arg(png.size() + 1)
                     .toUtf8()));
  // One byte more than the text holds is enough to end the build, whereas a size ten bytes short
  // was accepted in the test before.
  TMDIForm* o = Build(oversized, 400, 300);
  EXPECT_FALSE(Record(o, 1)->DisplayControl);
  EXPECT_EQ(ErrorLogBlocks(), 3);
}

} // namespace

// A flat file of 30,000 objects: the window opens with the first 20,000,
// paints them all, and says once that the rest was left out.
TEST_F(ScreenTest, AFileOfTooManyObjectsOpensWithTheFirstOfThem) {
  // The scripted prompter must be in place before the build, because the message about the
  // left-out objects comes up during it and no user is there to close it.
  platform::ScriptedPrompter prompter;
  platform::ScopedPrompter scoped{&prompter};
  QDir().mkpath(TempPath(""));
  const QString file = TempPath("flat.xml");
  ASSERT_TRUE(testenv::WriteTextFile(file, testenv::FlatScreenFile(30000)));
  TMDIForm* w = Build(file, 1000, 700);
  // The 20,000 objects kept and the screen's own record make 20,001; the other 10,000 objects get
  // no record at all.
  ASSERT_EQ(w->ScreenObjects.size(), 20001u);
  EXPECT_EQ(w->findChildren<QLabel*>().size(), 20000);
  w->show();
  // grab() renders the window with its children into a pixmap, so all the labels are painted here
  // without waiting for the event loop.
  const QImage shot = w->grab().toImage();
  EXPECT_FALSE(shot.isNull());
  // The limit is reported once for the file, not once for each of the 10,000 objects: one log
  // entry and one message.
  EXPECT_EQ(ErrorLogBlocks(), 1);
  ASSERT_EQ(prompter.MessageTexts().size(), 1);
  EXPECT_TRUE(prompter.MessageTexts()[0].contains("20,000"));
}
