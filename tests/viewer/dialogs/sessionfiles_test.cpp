/*
 * Holds the saved screens and settings files to an exact byte layout and checks how they are
 * written, read back, edited and rejected. Expected images are built by hand or a packed image is
 * damaged at a known offset, then set against the pack and unpack functions. A screens file is a
 * 2260-byte header with the screen count at 252, then for each screen a 3232-byte record with its
 * alarm count at 1224, directly followed by 264 bytes per alarm. The file tests get their paths
 * from a user name and work in the data folder.
 */
#include "support/TestEnv.h"
#include "viewer/document/SessionFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <sys/stat.h>

using namespace sessionfile;

namespace {

// Little-endian int32 at offset of a byte image.
int32_t IntAt(const QByteArray& b, int offset) {
  // Put together unsigned, and each byte goes through unsigned char first; a plain char of 0xFF
  // could be -1 and would set all the higher bits.
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i)
    u |= static_cast<uint32_t>(static_cast<unsigned char>(b[offset + i])) << (8 * i);
  return static_cast<int32_t>(u);
}

// Reverse of IntAt, low byte first: -2 becomes FE FF FF FF. The image must already reach offset +
// 4, as nothing is appended.
void PutIntAt(QByteArray& b, int offset, int32_t v) {
  for (int i = 0; i < 4; ++i)
    b[offset + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

// Copies no closing zero, so the text ends properly only where the image was zero-filled before.
void PutTextAt(QByteArray& b, int offset, const char* text) {
  std::memcpy(b.data() + offset, text, std::strlen(text));
}

// Derives every value from the id, so a mixed-up screen or alarm shows. Screen(1, "A", 2) gets the
// keys KEY1_0 with limits 0 and 10, switched on, and KEY1_1 with limits 1 and 11, switched off.
SavedScreen Screen(int id, const QString& caption, int alarms) {
  SavedScreen s;
  s.Record.ScreenFilePath = QStringLiteral("/screens/%1.xml").arg(caption);
  s.Record.Caption = caption;
  s.Record.WellID = QStringLiteral("W-%1").arg(id);
  s.Record.WellboreID = QStringLiteral("WB-%1").arg(id);
  s.Record.ScreenId = id;
  s.Record.StartTime = 1700000000 + id;
  s.Record.StartDepth = 1000 * id;
  s.Record.Playing = 1;
  for (int a = 0; a < alarms; ++a)
    s.Alarms.push_back({QStringLiteral("KEY%1_%2").arg(id).arg(a), float(a), float(a + 10), a % 2 == 0});
  return s;
}

} // namespace

class SessionFilesTest : public MorwickTest {};

TEST_F(SessionFilesTest, GoldenBytesMatchHandBuiltRecords) {
  // Header alone.
  const QByteArray empty = PackSavedScreens(QStringLiteral("alice"), {});
  ASSERT_EQ(empty.size(), 2260);
  QByteArray hand(2260, '\0');
  PutTextAt(hand, 0, "alice");
  EXPECT_EQ(empty, hand);

  // One screen with two alarms, every field at its place.
  SavedScreen s;
  s.Record.ScreenFilePath = QStringLiteral("/s/a.xml");
  s.Record.Caption = QStringLiteral("Drilling");
  s.Record.WellID = QStringLiteral("w1");
  s.Record.WellboreID = QStringLiteral("b1");
  s.Record.ScreenId = 7;
  s.Record.HistoryFlag = 1;
  // Four different bytes, so a wrong byte order cannot pass unnoticed.
  s.Record.StartTime = 0x01020304;
  s.Record.StartDepth = -2;
  s.Record.Playing = 1;
  s.Alarms = {{QStringLiteral("ROP"), 1.5f, -2.0f, true}, {QStringLiteral("WOB"), 0.0f, 8.0f, false}};
  const QByteArray bytes = PackSavedScreens(QStringLiteral("bob"), {s});
  ASSERT_EQ(bytes.size(), 2260 + 3232 + 528);

  // Starting from zeros makes the comparison cover the gaps too: after the one-byte flag at 1208
  // the next number starts at 1212, and the bytes 1209 to 1211 must be zero.
  QByteArray want(2260 + 3232 + 528, '\0');
  PutTextAt(want, 0, "bob");
  PutIntAt(want, 252, 1);
  const int r = 2260;
  PutTextAt(want, r + 0, "/s/a.xml");
  PutTextAt(want, r + 1001, "Drilling");
  PutTextAt(want, r + 1101, "w1");
  PutTextAt(want, r + 1152, "b1");
  PutIntAt(want, r + 1204, 7);
  want[r + 1208] = 1;
  PutIntAt(want, r + 1212, 0x01020304);
  PutIntAt(want, r + 1216, -2);
  want[r + 1220] = 1;
  PutIntAt(want, r + 1224, 2);
  const int a1 = r + 3232, a2 = a1 + 264;
  PutTextAt(want, a1, "ROP");
  PutIntAt(want, a1 + 252, 0x3FC00000);  // 1.5f
  PutIntAt(want, a1 + 256, static_cast<int32_t>(0xC0000000u));  // -2.0f
  want[a1 + 260] = 1;
  // The lower limit 0.0f and the flag that is off are zero bytes already, so the key and the upper
  // limit are all there is to write.
  PutTextAt(want, a2, "WOB");
  PutIntAt(want, a2 + 256, 0x41000000);  // 8.0f
  EXPECT_EQ(bytes, want);

  const SavedScreens back = UnpackSavedScreens(bytes);
  EXPECT_TRUE(back.Complete);
  ASSERT_EQ(back.Screens.size(), 1u);
  EXPECT_EQ(back.Header.UserName, QStringLiteral("bob"));
  EXPECT_EQ(back.Screens[0].Record.Caption, QStringLiteral("Drilling"));
  EXPECT_EQ(back.Screens[0].Record.StartDepth, -2);
  ASSERT_EQ(back.Screens[0].Alarms.size(), 2u);
  EXPECT_EQ(back.Screens[0].Alarms[0].MaxValue, -2.0f);
  EXPECT_TRUE(back.Screens[0].Alarms[0].AlarmOn);
  EXPECT_EQ(back.Screens[0].Alarms[1].Key, QStringLiteral("WOB"));
}

// Each text field gives its last byte to the closing zero. The caption runs from 1001 to 1100 and
// holds 99 bytes: after 98 letters the two-byte character does not fit, and it is dropped whole
// instead of being split. In the same way 80 letters shrink to 50 in the well field and 300 to 251
// in the user name.
TEST_F(SessionFilesTest, LongTextsAreCutAtACharacterBoundaryAndKeepTheirZero) {
  SavedScreen s;
  s.Record.Caption = QString(98, QLatin1Char('x')) + QStringLiteral("é");  // 98 + 2 bytes > 99
  s.Record.WellID = QString(80, QLatin1Char('w'));
  const QByteArray bytes = PackSavedScreens(QString(300, QLatin1Char('u')), {s});
  EXPECT_EQ(bytes[251], '\0');
  const SavedScreens back = UnpackSavedScreens(bytes);
  ASSERT_TRUE(back.Complete);
  EXPECT_EQ(back.Header.UserName.size(), 251);
  EXPECT_EQ(back.Screens[0].Record.Caption, QString(98, QLatin1Char('x')));
  EXPECT_EQ(back.Screens[0].Record.WellID.size(), 50);
}

TEST_F(SessionFilesTest, DamagedFilesStopWithWhatWasReadAndOneLogEntry) {
  const QByteArray good = PackSavedScreens(QStringLiteral("u"), {Screen(1, "A", 2), Screen(2, "B", 1)});
  struct Case {
    const char* name;
    QByteArray bytes;
    size_t screensKept;
  };
  QByteArray hugeCount = good;
  // Far more screens announced than there are bytes: reading goes on to the end, so both real
  // screens are kept, but the result is not complete.
  PutIntAt(hugeCount, 252, 1000000000);
  QByteArray negative = good;
  PutIntAt(negative, 252, -1);
  QByteArray hugeAlarms = good;
  // The second record starts at 2260 + 3232 + 2 * 264 = 6020, behind the first screen's two
  // alarms. Its bad alarm count costs the second screen and leaves the first alone.
  PutIntAt(hugeAlarms, 2260 + 3232 + 2 * 264 + 1224, 1000000000);
  QByteArray negativeAlarms = good;
  PutIntAt(negativeAlarms, 2260 + 1224, -5);
  QByteArray unterminated = good;
  // Fills the whole caption field of the second record so that no closing zero is left. The length
  // stays the same, so later offsets do not move.
  unterminated.replace(2260 + 3232 + 2 * 264 + 1001, 100, QByteArray(100, 'c'));
  // A screen counts as kept only with all its alarms. The cut at 2260 + 3232 + 300 falls 36 bytes
  // into the first screen's second alarm, so that screen is dropped too; cutting 100 bytes off the
  // end leaves the second screen's alarm short and keeps the first.
  const Case cases[] = {
      {"count of 10^9", hugeCount, 2},
      {"negative count", negative, 0},
      {"alarm count of 10^9", hugeAlarms, 1},
      {"negative alarm count", negativeAlarms, 0},
      {"truncated in an alarm", good.left(2260 + 3232 + 300), 0},
      {"truncated in the second record", good.left(good.size() - 100), 1},
      {"shorter than the header", good.left(100), 0},
      {"unterminated caption", unterminated, 1},
  };
  int logged = ErrorLogBlocks();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SavedScreens r = UnpackSavedScreens(c.bytes);
    EXPECT_FALSE(r.Complete);
    ASSERT_EQ(r.Screens.size(), c.screensKept);
    if (c.screensKept > 0) {
      EXPECT_EQ(r.Screens[0].Alarms.size(), 2u);
    }
    EXPECT_EQ(ErrorLogBlocks(), logged + 1);
    // Taken afresh after each case, so one case with a wrong number of entries does not fail those
    // after it.
    logged = ErrorLogBlocks();
  }
  EXPECT_TRUE(UnpackSavedScreens(good).Complete);
  EXPECT_EQ(ErrorLogBlocks(), logged);
}

TEST_F(SessionFilesTest, UserNamesBecomeSafeFileNamesInsideTheDataFolder) {
  EXPECT_EQ(QFileInfo(SavedScreensPath(QStringLiteral("john.doe@rig-7_A"))).fileName(),
            QStringLiteral("LastConfig_john.doe@rig-7_A.mkc"));
  EXPECT_EQ(QFileInfo(SavedSettingsPath(QStringLiteral("john"))).fileName(),
            QStringLiteral("LastSetting_john.mks"));
  // Bytes outside the accepted characters become % and two hex digits, one group per UTF-8 byte.
  // The percent sign is encoded as well, so a name that already contains %20 cannot end up as the
  // file of a name with a blank.
  EXPECT_EQ(SafeUserFileName(QStringLiteral("a b/c%")), QStringLiteral("a%20b%2Fc%25"));
  EXPECT_EQ(SafeUserFileName(QStringLiteral("é")), QStringLiteral("%C3%A9"));
  EXPECT_TRUE(SavedScreensPath(QString()).isEmpty());
  EXPECT_TRUE(SavedScreensPath(QStringLiteral("..")).isEmpty());
  // A refused user name gives an empty path, and writing to that must report failure.
  EXPECT_FALSE(WriteSavedScreens(SavedScreensPath(QStringLiteral("..")), "..", {}));

  // With the slash encoded the name is one file name, ..%2Fevil, and no longer a step up to the
  // parent folder.
  const QString evil = SavedScreensPath(QStringLiteral("../evil"));
  ASSERT_TRUE(WriteSavedScreens(evil, QStringLiteral("../evil"), {Screen(1, "A", 0)}));
  EXPECT_EQ(QFileInfo(evil).absolutePath(), QDir(DataFolder()).absolutePath());
  EXPECT_TRUE(QFile::exists(QDir(DataFolder()).filePath("LastConfig_..%2Fevil.mkc")));
  EXPECT_EQ(QDir(ProgramData()).entryList({"*evil*"}, QDir::Files).size(), 0);
}

TEST_F(SessionFilesTest, FilesAreWrittenPrivateAndReadBack) {
  const QString path = SavedScreensPath(QStringLiteral("carol"));
  ASSERT_TRUE(WriteSavedScreens(path, QStringLiteral("carol"), {Screen(3, "C", 1)}));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  // The mask leaves the permission bits without the file type; 0600 is reading and writing for the
  // owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Rewriting an existing file keeps it private too.
  ASSERT_TRUE(WriteSavedScreens(path, QStringLiteral("carol"), {}));
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_TRUE(WriteSavedScreens(path, QStringLiteral("carol"), {Screen(3, "C", 1)}));
  // The trailing star and the Hidden filter also catch leftovers that extend the name, so a
  // rewrite must leave exactly one file.
  EXPECT_EQ(QDir(DataFolder()).entryList({"*.mkc*"}, QDir::Files | QDir::Hidden).size(), 1);
  const auto back = ReadSavedScreens(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Screens.size(), 1u);
  EXPECT_FALSE(ReadSavedScreens(SavedScreensPath(QStringLiteral("nobody"))));
}

TEST_F(SessionFilesTest, RemovingTheMiddleOfThreeKeepsTheOthersWithTheirAlarms) {
  const QString path = SavedScreensPath(QStringLiteral("dave"));
  ASSERT_TRUE(WriteSavedScreens(path, QStringLiteral("dave"),
                                {Screen(1, "A", 2), Screen(2, "B", 3), Screen(3, "C", 1)}));
  ASSERT_TRUE(RemoveSavedScreens(path, {2}));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // Two records remain with A's two alarms and C's one; B's three alarms must go with their
  // record, or C would be read from the wrong place.
  EXPECT_EQ(bytes.size(), 2260 + 2 * 3232 + 3 * 264);
  EXPECT_EQ(IntAt(bytes, 252), 2);
  const SavedScreens r = UnpackSavedScreens(bytes);
  ASSERT_TRUE(r.Complete);
  ASSERT_EQ(r.Screens.size(), 2u);
  EXPECT_EQ(r.Screens[0].Record.Caption, QStringLiteral("A"));
  EXPECT_EQ(r.Screens[1].Record.Caption, QStringLiteral("C"));
  ASSERT_EQ(r.Screens[0].Alarms.size(), 2u);
  EXPECT_EQ(r.Screens[0].Alarms[1].Key, QStringLiteral("KEY1_1"));
  ASSERT_EQ(r.Screens[1].Alarms.size(), 1u);
  EXPECT_EQ(r.Screens[1].Alarms[0].Key, QStringLiteral("KEY3_0"));
  // A second removal in a row keeps the count in step.
  ASSERT_TRUE(RemoveSavedScreens(path, {1}));
  EXPECT_EQ(ReadSavedScreens(path)->Header.ScreenCount, 1);
  // With no file there is nothing to remove, which counts as success.
  EXPECT_TRUE(RemoveSavedScreens(SavedScreensPath(QStringLiteral("nobody")), {1}));
}

TEST_F(SessionFilesTest, SettingsRoundTripWithInvertedFullScreenAndClampedRates) {
  Setting_struct s;
  s.RefreshControlsSec = 5;
  s.RefreshLithologyMin = 2;
  s.GraphAutoScrollMin = 3;
  s.PrintShowDateHours = 12;
  s.AlarmSoundFile = QStringLiteral("/opt/Morwick/Warnnig Alarms/danger_warning.mp3");
  const bool fullScreenAtClose = true;
  // The flag is stored inverted: 0 stands for a window that was full screen at close.
  s.NotFullScreen = fullScreenAtClose ? 0 : 1;
  const QByteArray bytes = PackSetting(s);
  ASSERT_EQ(bytes.size(), 268);
  EXPECT_EQ(IntAt(bytes, 0), 5);
  EXPECT_EQ(IntAt(bytes, 12), 12);
  EXPECT_EQ(bytes.mid(16, s.AlarmSoundFile.size()), s.AlarmSoundFile.toUtf8());
  EXPECT_EQ(bytes[266], '\0');
  const QString path = SavedSettingsPath(QStringLiteral("erin"));
  ASSERT_TRUE(WriteSettings(path, s));
  const auto back = ReadSettings(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->NotFullScreen, 0);
  EXPECT_EQ(back->AlarmSoundFile, s.AlarmSoundFile);
  EXPECT_EQ(back->GraphAutoScrollMin, 3);

  struct Clamp {
    int32_t in[4];
    int32_t out[4];
  };
  // The rates are held to 1..20, 1..10, 1..10 and 1..24, in that order. The rows try zero, one
  // above each upper limit, extreme values, and the upper limits themselves, which pass unchanged.
  const Clamp table[] = {{{0, 0, 0, 0}, {1, 1, 1, 1}},
                         {{21, 11, 11, 25}, {20, 10, 10, 24}},
                         {{-7, 1000000, -1, 2147483647}, {1, 10, 1, 24}},
                         {{20, 10, 10, 24}, {20, 10, 10, 24}}};
  for (const Clamp& c : table) {
    // The numbers go straight into the packed bytes, so it is UnpackSetting alone that has to
    // clamp them.
    QByteArray b = bytes;
    for (int i = 0; i < 4; ++i)
      PutIntAt(b, 4 * i, c.in[i]);
    const auto r = UnpackSetting(b);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->RefreshControlsSec, c.out[0]);
    EXPECT_EQ(r->RefreshLithologyMin, c.out[1]);
    EXPECT_EQ(r->GraphAutoScrollMin, c.out[2]);
    EXPECT_EQ(r->PrintShowDateHours, c.out[3]);
  }
  const int logged = ErrorLogBlocks();
  EXPECT_FALSE(UnpackSetting(bytes.left(200)));
  QByteArray open = bytes;
  // The sound path takes the 250 bytes from 16 to 265; filling them all leaves no closing zero.
  // Unlike a damaged screens file, which gives back what was read, a bad settings file gives
  // nothing, with one log entry each for this and the short one.
  open.replace(16, 250, QByteArray(250, 'p'));
  EXPECT_FALSE(UnpackSetting(open));
  EXPECT_EQ(ErrorLogBlocks(), logged + 2);
}
