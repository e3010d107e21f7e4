/*
 * Checks small helpers used around the viewer's dialogs: rounding, translation between mnemonics
 * and display names, the communication error box, the loading window and the emptying of a folder.
 * The tests look at what a call leaves behind, such as a returned value, a recorded message box,
 * live widgets or files on disk. The message box goes to a scripted prompter, and the folder tests
 * work on real files and links in a temporary folder.
 */
#include "support/TestEnv.h"

#include "platform/Prompter.h"
#include "viewer/dialogs/FrmLoading.h"
#include "viewer/dialogs/HelperAppManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

using localdb::StandardValue_Struct;

// The last digit is dropped, so 1239 gives 1230 and not 1240. The negative input -5 gives 0, not
// -10.
TEST(HelperAppManager, RoundUpDownTenRoundsDown) {
  const std::pair<int, int> cases[] = {{-5, 0}, {0, 0}, {9, 0}, {10, 10}, {1234, 1230}, {1239, 1230}};
  for (auto [in, out] : cases)
    EXPECT_EQ(HelperAppManager::RoundUpDown_Ten(in), out) << in;
}

TEST(HelperAppManager, StandardValueTranslationTakesTheFirstExactMatch) {
  // HKLA stands here twice: looked up by code it gives Hook Load, the first entry, while the name
  // Hook Load 2 still leads back to HKLA. The last two entries each lack one side.
  const std::vector<StandardValue_Struct> list = {
      {QStringLiteral("HKLA"), QStringLiteral("Hook Load")},
      {QStringLiteral("HKLA"), QStringLiteral("Hook Load 2")},
      {QStringLiteral("WOBA"), QStringLiteral("Weight on Bit")},
      {QStringLiteral("XTRA"), QString()},
      {QString(), QStringLiteral("No Code")},
  };
  using HelperAppManager::GetStandardValue;
  using HelperAppManager::GetUserValue;
  EXPECT_EQ(GetUserValue(list, QStringLiteral("HKLA")), QStringLiteral("Hook Load"));
  EXPECT_EQ(GetStandardValue(list, QStringLiteral("Hook Load 2")), QStringLiteral("HKLA"));
  EXPECT_EQ(GetStandardValue(list, QStringLiteral("Weight on Bit")), QStringLiteral("WOBA"));
  // Case and trailing blanks count, and a miss gives empty text.
  for (const char* miss : {"hkla", "HKLA ", "NONE"})
    EXPECT_TRUE(GetUserValue(list, QLatin1String(miss)).isEmpty()) << miss;
  EXPECT_TRUE(GetStandardValue(list, QStringLiteral("hook load")).isEmpty());
  // Empty text never matches the entries that lack one side.
  EXPECT_TRUE(GetUserValue(list, QString()).isEmpty());
  // A plain comparison would match the entry without a user value and give XTRA.
  EXPECT_TRUE(GetStandardValue(list, QString()).isEmpty());
  EXPECT_TRUE(GetUserValue({}, QStringLiteral("HKLA")).isEmpty());
}

TEST(HelperAppManager, CommunicationErrorIsOneErrorBoxWithOk) {
  platform::ScriptedPrompter prompter;
  // Declared after the prompter, so it is destroyed first and never outlives what it points to.
  platform::ScopedPrompter scope(&prompter);
  HelperAppManager::ShowCommunicationError();
  const auto records = prompter.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text,
            QStringLiteral("Communication Error.\n if you continue receive the same Message, "
                           "please contact the system adminstrator."));
  EXPECT_EQ(records[0].icon, platform::MsgIcon::Error);
  EXPECT_EQ(records[0].buttons, platform::mbOK);
  EXPECT_EQ(records[0].caption, QStringLiteral("Morwick"));
}

TEST(HelperAppManager, LoadingWindowShowsAnimatesAndIsGoneAfterClose) {
  QWidget owner;
  owner.show();
  TFrmLoading* form = HelperAppManager::ShowLoadingForm(&owner);
  // Becomes null when the form is destroyed, which tells a deleted form from one merely hidden.
  QPointer<TFrmLoading> watch(form);
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(form->windowFlags() & Qt::Tool);
  EXPECT_EQ(form->size(), QSize(154, 150));
  // Leaves a margin of 4 on every side: 4 + 146 + 4 = 154 across and 4 + 142 + 4 = 150 down.
  EXPECT_EQ(form->loadingAnimation->geometry(), QRect(4, 4, 146, 142));
  EXPECT_TRUE(form->loadingAnimation->isVisible());
  EXPECT_TRUE(form->loadingAnimation->Active());

  const int first = form->loadingAnimation->Frame();
  QElapsedTimer t;
  t.start();
  // The test runs no event loop, so events are handled by hand to let the animation advance. The
  // limit of 2000 ms turns a stalled animation into a failure below instead of an endless loop.
  while (form->loadingAnimation->Frame() == first && t.elapsed() < 2000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_NE(form->loadingAnimation->Frame(), first);

  HelperAppManager::CloseLoadingForm(form);
  // The form has to be destroyed by the time the call returns, as the test handles no events in
  // between.
  EXPECT_TRUE(watch.isNull());
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_EQ(qobject_cast<TFrmLoading*>(w), nullptr);
  EXPECT_TRUE(owner.findChildren<TFrmLoading*>().isEmpty());
}

class DeleteFolderContentsTest : public MorwickTest {
protected:
  // Writes a file below the test's temporary folder and returns its path. EXPECT is used because
  // ASSERT needs a function that returns void.
  QString Make(const QString& rel, const QByteArray& bytes = "x") {
    const QString p = TempPath(rel);
    EXPECT_TRUE(testenv::WriteTextFile(p, bytes)) << p.toStdString();
    return p;
  }
};

TEST_F(DeleteFolderContentsTest, RemovesFilesKeepsFoldersDotNamesAndLinkTargets) {
  const QString cache = TempPath(QStringLiteral("CacheCurves"));
  Make(QStringLiteral("CacheCurves/a.xml"));
  Make(QStringLiteral("CacheCurves/b"));
  Make(QStringLiteral("CacheCurves/.keep"));
  Make(QStringLiteral("CacheCurves/sub/c.xml"));
  Make(QStringLiteral("CacheCurves/sub/deeper/d.xml"));
  QDir().mkpath(cache + QStringLiteral("/.hidden"));
  Make(QStringLiteral("CacheCurves/.hidden/e.xml"));
  // Links out of the folder: to a folder and to a file elsewhere.
  const QString outsideFile = Make(QStringLiteral("outside/precious.txt"));
  const QString outsideDir = TempPath(QStringLiteral("outside"));
  ASSERT_TRUE(QFile::link(outsideDir, cache + QStringLiteral("/dirlink")));
  ASSERT_TRUE(QFile::link(outsideFile, cache + QStringLiteral("/filelink")));

  HelperAppManager::DeleteFolderContents(cache);

  const QDir d(cache);
  EXPECT_TRUE(d.exists());
  EXPECT_FALSE(QFileInfo::exists(cache + QStringLiteral("/a.xml")));
  EXPECT_FALSE(QFileInfo::exists(cache + QStringLiteral("/b")));
  EXPECT_TRUE(QFileInfo::exists(cache + QStringLiteral("/.keep")));
  EXPECT_TRUE(QFileInfo(cache + QStringLiteral("/sub")).isDir());
  EXPECT_TRUE(QFileInfo(cache + QStringLiteral("/sub/deeper")).isDir());
  EXPECT_FALSE(QFileInfo::exists(cache + QStringLiteral("/sub/c.xml")));
  EXPECT_FALSE(QFileInfo::exists(cache + QStringLiteral("/sub/deeper/d.xml")));
  EXPECT_TRUE(QFileInfo::exists(cache + QStringLiteral("/.hidden/e.xml")));
  // The link to a file is gone as a file of the folder; its target stays.
  EXPECT_FALSE(QFileInfo(cache + QStringLiteral("/filelink")).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(outsideFile));
  // The link to a folder is not followed.
  EXPECT_TRUE(QFileInfo(cache + QStringLiteral("/dirlink")).isSymLink());
  // Had the link been followed, this file would have been deleted through it.
  EXPECT_TRUE(QFileInfo::exists(outsideDir + QStringLiteral("/precious.txt")));
}

TEST_F(DeleteFolderContentsTest, LongPathsNameTheRightFiles) {
  // A folder path of exactly 100 characters: cut to 99, "<folder>/<name>"
  // would name the folder's sibling that lacks the last character.
  const QString base = TempPath(QString());
  // If the base has 30 characters, pad is 70: the folder's name is 69 times c and a Z, and the
  // sibling's is the 69 c alone.
  const int pad = 100 - int(base.size());
  ASSERT_GT(pad, 2);
  const QString folderName = QString(pad - 1, QLatin1Char('c')) + QLatin1Char('Z');
  const QString folder = base + folderName;
  ASSERT_EQ(folder.size(), 100);
  const QString sibling = base + folderName.left(folderName.size() - 1);
  // This path has 100 + 1 + 60 = 161 characters, well past a cut at 99.
  Make(folderName + QStringLiteral("/") + QString(60, QLatin1Char('f')));
  Make(folderName + QStringLiteral("/short"));
  Make(folderName.left(folderName.size() - 1));

  HelperAppManager::DeleteFolderContents(folder);

  EXPECT_TRUE(QDir(folder).isEmpty()) << QDir(folder).entryList().join(',').toStdString();
  EXPECT_TRUE(QFileInfo::exists(sibling));
}

TEST_F(DeleteFolderContentsTest, AMissingFolderDoesNothing) {
  Make(QStringLiteral("keep.txt"));
  HelperAppManager::DeleteFolderContents(TempPath(QStringLiteral("nothing-here")));
  HelperAppManager::DeleteFolderContents(QString());
  EXPECT_TRUE(QFileInfo::exists(TempPath(QStringLiteral("keep.txt"))));
}
