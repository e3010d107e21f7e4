// The design surface's rounding, close question and size; New, Open, Save
// and Save As; and the clipboard buttons on the system clipboard.
#include "SelvaneFixture.h"

#include "editor/controls/DesignerWidgets.h"
#include "editor/windows/InspectorFrame.h"
#include "viewer/document/ScreenReader.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QLineEdit>
#include <QListView>
#include <QMdiSubWindow>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

namespace {

using editor::ScreenObject;
using platform::ScriptedPrompter;

const QString kQuestion =
    QStringLiteral("Current Screen Will be closed \n Do you want to save the changes before closing ?");

TEST(WorkSpaceRules, RoundsToTheNearestTen) {
  const std::pair<int, int> cases[] = {{-3, 0}, {0, 0},      {4, 0},       {5, 10},
                                       {14, 10}, {15, 20},   {1234, 1230}, {1235, 1240},
                                       {-2147483647, 0}, {2147483639, 2147483640}};
  for (const auto& [in, out] : cases)
    EXPECT_EQ(out, TWorkSpace_Frm::RoundUpDown_Ten(in)) << in;
}

TEST(MainScreenRules, XmlSuffixRule) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.xml", "a.xml"},       {"a", "a.xml"},         {"a.XML", "a.XML.xml"},
      {"xml", "xml.xml"},       {".xm", ".xm.xml"},     {"/tmp/s.xml.bak", "/tmp/s.xml.bak.xml"},
      {"/tmp/My Screen.xml", "/tmp/My Screen.xml"}};
  for (const auto& [in, out] : cases)
    EXPECT_EQ(QString::fromLatin1(out), TMainScreen::WithXmlSuffix(QString::fromLatin1(in))) << in;
}

class FileCommandsTest : public SelvaneTest {
protected:
  // Reads a saved file as the viewer does.
  viewer::ScreenObjectList ReadAsViewer(const QString& path) {
    viewer::ScreenObjectList list;
    HelperAppManager::ReadScreenXml(path, list);
    return list;
  }
};

TEST_F(FileCommandsTest, TheCloseQuestionAsksOnlyWhenModified) {
  Start();
  EXPECT_TRUE(Surface().AskSaveChanges());
  EXPECT_TRUE(prompter.Records().empty());

  Surface().Modified = true;
  prompter.PushAnswer(platform::mbCancel);
  EXPECT_FALSE(Surface().AskSaveChanges());
  EXPECT_TRUE(Surface().Modified);
  ASSERT_EQ(1u, prompter.Records().size());
  EXPECT_EQ(kQuestion, prompter.Records()[0].text);
  EXPECT_EQ(platform::mbYes | platform::mbNo | platform::mbCancel, prompter.Records()[0].buttons);

  prompter.PushAnswer(platform::mbNo);
  EXPECT_TRUE(Surface().AskSaveChanges());

  // Yes, then the save dialog cancelled: nothing was saved, so stop.
  prompter.Clear();
  prompter.PushAnswer(platform::mbYes);
  prompter.PushPath(QString());
  EXPECT_FALSE(Surface().AskSaveChanges());
  EXPECT_TRUE(Surface().Modified);
  ASSERT_EQ(2u, prompter.Records().size());
  EXPECT_EQ(ScriptedPrompter::Kind::Save, prompter.Records()[1].kind);

  // Yes and a name: saved, go on.
  const QString path = TempPath("asked.xml");
  prompter.PushAnswer(platform::mbYes);
  prompter.PushPath(path);
  EXPECT_TRUE(Surface().AskSaveChanges());
  EXPECT_FALSE(Surface().Modified);
  EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(FileCommandsTest, SaveAndSaveAsProposeTheScreenNameUnderTheirTitles) {
  TMainScreen& m = Start();
  m.Model.Screen()->Name = "Well 1";
  m.btnSaveClick();  // cancelled by the script
  m.btnSaveAsClick();
  const auto records = prompter.Records();
  ASSERT_EQ(2u, records.size());
  EXPECT_EQ(ScriptedPrompter::Kind::Save, records[0].kind);
  EXPECT_EQ(QStringLiteral("Save"), records[0].caption);
  EXPECT_EQ(QStringLiteral("Well 1.xml"), records[0].text);
  EXPECT_EQ(QStringLiteral("Save As"), records[1].caption);
  EXPECT_EQ(QStringLiteral("Well 1.xml"), records[1].text);
  EXPECT_TRUE(records[0].filter.contains(QStringLiteral("*.xml")));
  EXPECT_TRUE(m.ScreenFileName.isEmpty());

  // A name from a file is never a path of its own.
  m.Model.Screen()->Name = "../../etc/passwd";
  prompter.Clear();
  m.btnSaveAsClick();
  EXPECT_EQ(QStringLiteral("passwd.xml"), prompter.Records()[0].text);
}

// Save As starts beside the screen file that is open; without one, where
// the Open dialog starts.
TEST_F(FileCommandsTest, SaveAsStartsInTheFolderOfTheOpenFile) {
  TMainScreen& m = Start();
  m.Model.Screen()->Name = "Well 1";
  m.btnOpenClick();  // cancelled: a new screen, no file
  m.Model.Screen()->Name = "Well 1";
  m.btnSaveAsClick();
  const QDir folder(TempPath("screens of mine"));
  ASSERT_TRUE(QDir().mkpath(folder.path()));
  const QString opened = folder.filePath("Opened.xml");
  ASSERT_TRUE(testenv::WriteTextFile(opened, R"(<screen screenName="Well 2"><width>300</width>
<height>200</height></screen>)"));
  prompter.PushPath(opened);
  m.btnOpenClick();
  ASSERT_EQ(opened, m.ScreenFileName);
  m.btnSaveAsClick();
  const auto records = prompter.Records();
  ASSERT_EQ(4u, records.size());
  EXPECT_EQ(ScriptedPrompter::Kind::Open, records[0].kind);
  EXPECT_EQ(ScriptedPrompter::Kind::Open, records[2].kind);
  EXPECT_EQ(records[0].text, records[2].text);
  // The bare name: the dialog opens where the Open dialog opens.
  EXPECT_EQ(QStringLiteral("Save As"), records[1].caption);
  EXPECT_EQ(QStringLiteral("Well 1.xml"), records[1].text);
  EXPECT_TRUE(records[0].text.isEmpty());
  EXPECT_EQ(QStringLiteral("Save As"), records[3].caption);
  EXPECT_EQ(folder.filePath("Well 2.xml"), records[3].text);
  // The title and the name of the open file stay as they were.
  EXPECT_EQ(opened, m.ScreenFileName);
  EXPECT_EQ("Well 2", m.Model.Screen()->Name);
}

// Both dialogs offer the screen files under one filter; the real open
// dialog lists them whatever the case of their suffix, and opens the one
// picked.
TEST_F(FileCommandsTest, TheDialogsFilterListsScreenFilesOfEitherCase) {
  TMainScreen& m = Start();
  m.btnOpenClick();
  m.btnSaveAsClick();
  const auto records = prompter.Records();
  ASSERT_EQ(2u, records.size());
  for (const auto& r : records)
    EXPECT_EQ(QStringLiteral("XML files (*.xml)"), r.filter) << r.caption.toStdString();

  const QDir folder(TempPath("both cases"));
  ASSERT_TRUE(QDir().mkpath(folder.path()));
  for (const char* name : {"lower.xml", "upper.XML"})
    ASSERT_TRUE(testenv::WriteTextFile(folder.filePath(QString::fromLatin1(name)),
                                       QStringLiteral("<screen screenName=\"%1\"><width>300</width>"
                                                      "<height>200</height></screen>")
                                           .arg(QString::fromLatin1(name))
                                           .toUtf8()));
  ASSERT_TRUE(testenv::WriteTextFile(folder.filePath("notes.txt"), "x"));
  platform::SetPrompter(nullptr);  // the real dialogs from here on
  QStringList listed;
  QString caption, filter;
  QElapsedTimer since, whole;
  whole.start();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      if (whole.elapsed() > 20000) {
        poll.stop();
        if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
          ADD_FAILURE() << "a " << other->metaObject()->className() << " and no file dialog";
          other->reject();
        }
      }
      return;
    }
    if (whole.elapsed() > 20000) {
      poll.stop();
      dialog->reject();
      return;
    }
    if (dialog->directory().canonicalPath() != folder.canonicalPath()) {
      dialog->setDirectory(folder);
      since.start();
      return;
    }
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    if (!view)
      return;
    QStringList names;
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
      names << view->model()->index(row, 0, view->rootIndex()).data().toString();
    // The folder is read in the background: wait for both, or give up.
    if (!since.isValid())
      since.start();
    if (names.size() < 2 && since.elapsed() < 5000)
      return;
    names.sort();
    listed = names;
    caption = dialog->windowTitle();
    filter = dialog->selectedNameFilter();
    // Typed as the user types it.
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
      name->setText(QStringLiteral("upper.XML"));
    static_cast<QDialog*>(dialog)->accept();
  });
  poll.start(20);
  m.btnOpenClick();
  poll.stop();
  EXPECT_EQ(QStringLiteral("Open Screen"), caption);
  EXPECT_EQ(QStringLiteral("XML files (*.xml)"), filter);
  EXPECT_EQ((QStringList{QStringLiteral("lower.xml"), QStringLiteral("upper.XML")}), listed);
  EXPECT_EQ(QFileInfo(folder.filePath("upper.XML")).absoluteFilePath(), QFileInfo(m.ScreenFileName).absoluteFilePath());
  EXPECT_EQ("upper.XML", m.Model.Screen()->Name);
}

TEST_F(FileCommandsTest, TheSuffixIsAddedAndAnExistingSuffixedFileIsAskedAbout) {
  TMainScreen& m = Start();
  const QString chosen = TempPath("a");
  ASSERT_TRUE(testenv::WriteTextFile(chosen + ".xml", "old"));
  Surface().Modified = true;

  // Not replaced: nothing written, still modified, no file name taken.
  prompter.PushPath(chosen);
  prompter.PushAnswer(platform::mbNo);
  EXPECT_FALSE(m.btnSaveAsClick());
  ASSERT_EQ(2u, prompter.Records().size());
  EXPECT_EQ(QStringLiteral("a.xml already exists.\nDo you want to replace it?"), prompter.Records()[1].text);
  EXPECT_EQ(QStringLiteral("old"), testenv::ReadTextFile(chosen + ".xml"));
  EXPECT_TRUE(Surface().Modified);
  EXPECT_TRUE(m.ScreenFileName.isEmpty());

  prompter.Clear();
  prompter.PushPath(chosen);
  prompter.PushAnswer(platform::mbYes);
  EXPECT_TRUE(m.btnSaveAsClick());
  EXPECT_EQ(chosen + ".xml", m.ScreenFileName);
  EXPECT_FALSE(Surface().Modified);
  EXPECT_EQ(1u, ReadAsViewer(chosen + ".xml").size());

  // "b.XML" is kept as chosen and gets the suffix; no file of that name: no question.
  prompter.Clear();
  prompter.PushPath(TempPath("b.XML"));
  EXPECT_TRUE(m.btnSaveAsClick());
  EXPECT_EQ(TempPath("b.XML.xml"), m.ScreenFileName);
  EXPECT_EQ(1u, prompter.Records().size());

  // A later Save writes to the name taken, without asking.
  prompter.Clear();
  Surface().Modified = true;
  EXPECT_TRUE(m.btnSaveClick());
  EXPECT_TRUE(prompter.Records().empty());
  EXPECT_FALSE(Surface().Modified);
}

TEST_F(FileCommandsTest, AFailedWriteKeepsModifiedAndTheOldFile) {
  // A screen opened from a file whose picture cannot be written back.
  const QString path = TempPath("pic.xml");
  ASSERT_TRUE(QFile::copy(Fixture("ids_with_gap.xml"), path));
  const QString old = testenv::ReadTextFile(path);
  TMainScreen& m = Start({path});
  auto pic = std::make_unique<ScreenObject>();
  pic->type = editor::otPicture;
  pic->id = 9;
  pic->Name = "Image9";
  pic->PicturePath = (TempPath("missing.png")).toStdString();
  m.Model.Screen()->Children.push_back(pic.get());
  m.Model.ScreenObjects.push_back(std::move(pic));
  Surface().Modified = true;
  EXPECT_FALSE(m.btnSaveClick());
  EXPECT_TRUE(Surface().Modified);
  EXPECT_EQ(old, testenv::ReadTextFile(path));
  ASSERT_EQ(1u, prompter.MessageTexts().size());
  EXPECT_TRUE(prompter.MessageTexts()[0].contains(QStringLiteral("Image9")));

  // A folder in the file's place.
  m.Model.Screen()->Children.pop_back();
  m.Model.ScreenObjects.pop_back();
  const QString dir = TempPath("folder.xml");
  ASSERT_TRUE(QDir().mkpath(dir));
  m.ScreenFileName = dir;
  prompter.Clear();
  EXPECT_FALSE(m.btnSaveClick());
  EXPECT_TRUE(Surface().Modified);
  EXPECT_TRUE(QFileInfo(dir).isDir());
  EXPECT_EQ(1u, prompter.MessageTexts().size());

  // So closing still asks; Cancel keeps the editor and the mapping.
  prompter.Clear();
  prompter.PushAnswer(platform::mbCancel);
  EXPECT_FALSE(m.close());
  EXPECT_EQ(1u, prompter.Records().size());
  EXPECT_NE("Error", m.GetStandardValue(m.Model.StandardValues.StandardValues().front().UserValue));
}

TEST_F(FileCommandsTest, AnUnreadableFileLeavesANewScreenWithoutAName) {
  TMainScreen& m = Start({Fixture("broken_not_wellformed.xml")});
  EXPECT_TRUE(m.ScreenFileName.isEmpty());
  ASSERT_EQ(1u, m.Model.ScreenObjects.size());
  EXPECT_EQ("new screen", m.Model.Screen()->Name);
  EXPECT_EQ(1, m.txtScreenObjects->count());
  EXPECT_EQ(QSize(m.DesignWidth, m.DesignHeight), Surface().size());
  EXPECT_EQ(1u, prompter.Records().size());  // the reader's own box
  EXPECT_EQ(1, ErrorLogBlocks());
  // A save asks for a name rather than overwriting the broken file.
  m.btnSaveClick();
  EXPECT_EQ(ScriptedPrompter::Kind::Save, prompter.Records().back().kind);
}

TEST_F(FileCommandsTest, NewOpenAndSaveAsWriteFilesTheViewerReads) {
  TMainScreen& m = Start({testenv::SourceDir() + QStringLiteral("/data/Screens/DrillingOverview.xml")});
  const size_t records = m.Model.ScreenObjects.size();
  ASSERT_GT(records, 10u);
  EXPECT_EQ(QSize(1240, 880), Surface().size());
  EXPECT_EQ(0, ErrorLogBlocks());

  const QString copy = TempPath("overview copy.xml");
  prompter.PushPath(copy);
  ASSERT_TRUE(m.btnSaveAsClick());
  const viewer::ScreenObjectList read = ReadAsViewer(copy);
  ASSERT_EQ(records, read.size());
  EXPECT_EQ(QStringLiteral("Drilling Overview"), read[0]->Name);
  EXPECT_EQ(1240, read[0]->width);
  QStringList plotting;
  for (size_t i = 1; i < records; ++i) {
    const editor::ScreenObject& r = *m.Model.ScreenObjects[i];
    EXPECT_EQ(r.type, read[i]->type) << i;
    if (r.type == editor::otTimeGraph || r.type == editor::otDepthGraph || r.type == editor::otLithology)
      plotting << read[i]->Name;
    else
      EXPECT_EQ(QString::fromStdString(r.Name), read[i]->Name) << i;
  }
  // The names the file gave its graphs and lithology column are kept.
  EXPECT_EQ((QStringList{"Drilling mechanics", "Torque and pressure", "Lithology"}), plotting);
  // Lines end in carriage return and line feed, every one.
  QFile saved(copy);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();
  EXPECT_GT(bytes.count("\r\n"), 100);
  EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));

  // Resizing the surface is the screen's size as saved, and no edit.
  m.SetSurfaceSize(1000, 700);
  EXPECT_EQ(1000, m.Model.Screen()->width);
  EXPECT_EQ(700, m.Model.Screen()->height);
  EXPECT_EQ(QStringLiteral("1000"), m.Inspector->Item(14, "txtFormWidth"));
  EXPECT_FALSE(Surface().Modified);

  // New, unmodified: no question; the old screen is gone.
  prompter.Clear();
  m.btnNewClick();
  EXPECT_TRUE(prompter.Records().empty());
  ASSERT_EQ(1u, m.Model.ScreenObjects.size());
  EXPECT_EQ(1, m.txtScreenObjects->count());
  EXPECT_EQ(QSize(m.DesignWidth, m.DesignHeight), Surface().size());
  const QString fresh = TempPath("fresh");
  prompter.PushPath(fresh);
  ASSERT_TRUE(m.btnSaveAsClick());
  const viewer::ScreenObjectList newRead = ReadAsViewer(fresh + ".xml");
  ASSERT_EQ(1u, newRead.size());
  EXPECT_EQ(QStringLiteral("new screen"), newRead[0]->Name);
  EXPECT_EQ(m.DesignWidth, newRead[0]->width);
  EXPECT_EQ(m.DesignHeight, newRead[0]->height);

  // Open the copy again; then Open with the dialog cancelled after No.
  prompter.Clear();
  prompter.PushPath(copy);
  m.btnOpenClick();
  EXPECT_EQ(copy, m.ScreenFileName);
  EXPECT_EQ(records, m.Model.ScreenObjects.size());
  EXPECT_EQ(static_cast<int>(records), m.txtScreenObjects->count());
  {
    // The surface, then each record as it was built: a record before what
    // it holds.
    QStringList built{Surface().objectName()};
    std::vector<const ScreenObject*> todo{m.Model.Screen()};
    while (!todo.empty()) {
      const ScreenObject* r = todo.back();
      todo.pop_back();
      if (r != m.Model.Screen())
        built << QString::fromStdString(r->Name);
      for (auto it = r->Children.rbegin(); it != r->Children.rend(); ++it)
        todo.push_back(*it);
    }
    QStringList listed;
    for (int i = 0; i < m.txtScreenObjects->count(); ++i)
      listed << m.txtScreenObjects->itemText(i);
    EXPECT_EQ(built, listed);
  }
  Surface().Modified = true;
  prompter.Clear();
  prompter.PushAnswer(platform::mbNo);
  prompter.PushPath(QString());
  m.btnOpenClick();
  ASSERT_EQ(2u, prompter.Records().size());
  EXPECT_EQ(QStringLiteral("Open Screen"), prompter.Records()[1].caption);
  EXPECT_TRUE(m.ScreenFileName.isEmpty());
  EXPECT_EQ(1u, m.Model.ScreenObjects.size());
  EXPECT_EQ(1, m.txtScreenObjects->count());
  EXPECT_FALSE(Surface().Modified);
  EXPECT_EQ(1, m.MdiArea->subWindowList().size());
}

TEST_F(FileCommandsTest, CopyAndPasteGoThroughTheSystemClipboard) {
  TMainScreen& m = Start({Fixture("ids_with_gap.xml")});
  EXPECT_FALSE(m.btnPaste->isEnabled());
  ScreenObject* label = editor::FindByName(m.Model.ScreenObjects, "Label3");
  ASSERT_TRUE(label);
  Surface().CurrentControlPtr = label->DesignerControl;
  m.btnCopyClick();
  EXPECT_TRUE(m.btnPaste->isEnabled());
  EXPECT_EQ(1, Surface().PasteCount);
  const QString text = m.SystemClipboard->Text();
  EXPECT_TRUE(text.startsWith(QStringLiteral("<CutCopy screenName=\"CutCopyScreen\">")));
  EXPECT_TRUE(text.contains(QStringLiteral("<Name>Label3</Name>")));

  Surface().CurrentControlPtr = nullptr;
  m.btnPasteClick();
  m.btnPasteClick();
  EXPECT_EQ(3, Surface().PasteCount);
  ASSERT_EQ(6u, m.Model.ScreenObjects.size());
  // Numbered after the loaded objects, one step further each time.
  EXPECT_EQ("Label5", m.Model.ScreenObjects[4]->Name);
  EXPECT_EQ("Label6", m.Model.ScreenObjects[5]->Name);
  EXPECT_EQ(QPoint(21, 141), m.Model.ScreenObjects[4]->DesignerControl->pos());
  EXPECT_EQ(QPoint(31, 151), m.Model.ScreenObjects[5]->DesignerControl->pos());
  EXPECT_EQ(6, m.txtScreenObjects->count());
  EXPECT_TRUE(Surface().Modified);

  m.btnCopyClick();
  EXPECT_EQ(1, Surface().PasteCount);
  // Text that is not copied objects pastes nothing.
  m.SystemClipboard->SetText(QStringLiteral("hello"));
  m.btnPasteClick();
  EXPECT_EQ(6u, m.Model.ScreenObjects.size());
}

} // namespace

// A flat file of 30,000 objects opens with the first 20,000, all painted,
// and one box says the rest was left out.
TEST_F(FileCommandsTest, AFileOfTooManyObjectsOpensWithTheFirstOfThem) {
  const QString path = TempPath("flat.xml");
  ASSERT_TRUE(testenv::WriteTextFile(path, testenv::FlatScreenFile(30000)));
  TMainScreen& m = Start({path});
  EXPECT_EQ(path, m.ScreenFileName);
  EXPECT_EQ(20001u, m.Model.ScreenObjects.size());
  EXPECT_FALSE(m.grab().isNull());
  ASSERT_EQ(1, prompter.MessageTexts().size());
  EXPECT_TRUE(prompter.MessageTexts()[0].contains("20,000"));
  EXPECT_EQ(1, ErrorLogBlocks());
}
