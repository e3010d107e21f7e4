/*
 * Checks the error log from the text of a single entry up to several threads and a process writing
 * at once, and with it the helpers for exception names, quoted replies, file reading and boolean
 * texts. Entries are written through ErrorLog, and the file is then read back and split into
 * blocks. The central rule is that an entry stays whole: neither another writer nor the roll to
 * the .old file may split it. Log tests rely on the fixture to start with an empty log. The
 * messages of stress entries begin with "payload-", which the block checker requires.
 */
#include "common/ErrorLog.h"
#include "platform/TimeUtil.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <vector>

class ErrorLogTest : public MorwickTest {};

TEST_F(ErrorLogTest, BlockHasTheExactLayoutWithCrLf) {
  // 2026-12-15 15:04:05 was a Tuesday afternoon.
  const int64_t t = platform::EpochFromParts(2026, 12, 15, 15, 4, 5);
  const std::string block = FormatErrorBlock("TMainForm", "TMainForm::FormCreate",
                                             "Access violation", "EAccessViolation", t);
  // Appended piece by piece: GCC 12 at -O2 misreads a chain of string
  // temporaries as an out-of-bounds copy (-Warray-bounds).
  std::string expected(87, '-');
  expected.append(" \r\n"
                  "Tuesday, December 15, 2026  at  03:04:05 PM\r\n"
                  "error in File --->  TMainForm\r\n"
                  "Method    ---> TMainForm::FormCreate\r\n"
                  "Error Message is : \r\n   Access violation\r\n"
                  "error class is ---> EAccessViolation\r\n");
  // 37 + 14 + 37 characters make 88, as long as the opening line of 87 dashes and a space.
  expected.append(37, '-').append(" end of Error ").append(37, '-').append("\r\n");
  EXPECT_EQ(block, expected);
  // Midnight and noon on the 12-hour clock.
  EXPECT_NE(FormatErrorBlock("", "", "", "", platform::EpochFromParts(2024, 2, 29, 0, 0, 0))
                .find("Thursday, February 29, 2024  at  12:00:00 AM"),
            std::string::npos);
}

TEST_F(ErrorLogTest, CreatesThenAppendsWithNormalPermissions) {
  // The first call has to create the file and the second to add to it; the two calls also cover
  // the plain string and the QString overloads.
  ErrorLog("Unit1", "M1", "first", "E1");
  ErrorLog(QStringLiteral("Unit2"), QStringLiteral("M2"), QStringLiteral("second"),
           QStringLiteral("E2"));
  const QString text = ErrorLogText();
  EXPECT_EQ(ErrorLogBlocks(), 2);
  EXPECT_LT(text.indexOf("first"), text.indexOf("second"));
  struct stat st{};
  ASSERT_EQ(::stat(ErrorLogPath().toLocal8Bit().constData(), &st), 0);
  // Tests only the write bit for others, so the result does not hang on the exact mode that the
  // umask leaves.
  EXPECT_EQ(st.st_mode & S_IWOTH, 0u) << "the log must not be writable by everyone";
}

namespace logged {
// Nested in a namespace so that its full name has a prefix which the log must drop.
struct EScreenFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};
namespace inner {
// EHeld sits inside a template, so its full name also carries the template argument with
// namespaces of its own.
template <class T> struct Holder {
  struct EHeld : std::runtime_error {
    using std::runtime_error::runtime_error;
  };
};
} // namespace inner
} // namespace logged

// At global scope there is no prefix to remove, and the name must come through unchanged.
struct ETopLevel : std::runtime_error {
  using std::runtime_error::runtime_error;
};

TEST_F(ErrorLogTest, ACaughtExceptionIsLoggedWithItsOwnClassAndMessage) {
  try {
    // Caught below as std::exception, so the logged class has to come from the object's run-time
    // type. The umlauts check that the UTF-8 text of what() reaches the file intact.
    throw logged::EScreenFault("Grüße from the screen");
  } catch (const std::exception& e) {
    LogException(QStringLiteral("TMDIForm"), "CreateThread", e);
  }
  const QString text = ErrorLogText();
  EXPECT_TRUE(text.contains("error in File --->  TMDIForm\r\nMethod    ---> CreateThread\r\n"));
  EXPECT_TRUE(text.contains(QStringLiteral("   Grüße from the screen\r\n")));
  EXPECT_TRUE(text.contains("error class is ---> EScreenFault\r\n")) << text.toStdString();
}

TEST_F(ErrorLogTest, AClassIsNamedWithoutItsNamespacesWhateverHoldsIt) {
  struct Case {
    // Each case throws inside its own callable, because a throw through a std::exception reference
    // would copy only the base and lose the class.
    std::function<void()> raise;
    const char* name;
  };
  const Case cases[] = {
      {[] { throw logged::EScreenFault("x"); }, "EScreenFault"},
      {[] { throw logged::inner::Holder<logged::EScreenFault>::EHeld("x"); }, "EHeld"},
      {[] { throw std::runtime_error("x"); }, "runtime_error"},
      {[] { throw ETopLevel("x"); }, "ETopLevel"},
  };
  for (const Case& c : cases) {
    try {
      c.raise();
    } catch (const std::exception& e) {
      EXPECT_EQ(ExceptionClassName(e), c.name);
    }
  }
}

TEST_F(ErrorLogTest, MissingDataFolderWritesNothingAndDoesNotFail) {
  ASSERT_TRUE(QDir(DataFolder()).removeRecursively());
  // Logging is used while handling other errors, so a failed write must not throw, nor may it
  // create the folder again.
  ErrorLog("U", "M", "lost", "E");
  EXPECT_FALSE(QFileInfo::exists(DataFolder()));
}

namespace {
// Every block in text must be whole: its own start line, then the four
// labelled lines, then its end line.
void ExpectWholeBlocks(const QString& text, int expected) {
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  int blocks = 0;
  // A whole block is 8 lines, and the final line break adds an empty ninth element. A last block
  // that is cut short is not counted, so the total at the end reveals it.
  for (int i = 0; i + 7 < lines.size(); ++i) {
    if (lines[i] != QString(87, '-') + ' ')
      continue;
    ++blocks;
    EXPECT_TRUE(lines[i + 2].startsWith("error in File --->  ")) << i;
    EXPECT_TRUE(lines[i + 3].startsWith("Method    ---> ")) << i;
    EXPECT_EQ(lines[i + 4], "Error Message is : ") << i;
    const QString msg = lines[i + 5];
    EXPECT_TRUE(msg.startsWith("   payload-")) << msg.toStdString();
    EXPECT_TRUE(lines[i + 6].startsWith("error class is ---> ")) << i;
    EXPECT_EQ(lines[i + 7], QString(37, '-') + " end of Error " + QString(37, '-')) << i;
  }
  EXPECT_EQ(blocks, expected);
}

// Fifty large entries from each of threads threads and from one child
// process, all at once.
void WriteFromThreadsAndAProcess(int threads) {
  // Large entries make it likely that writers overlap, so a missing lock shows up as mixed lines.
  const std::string big(3000, 'x');
  auto writeMany = [&](int who) {
    for (int i = 0; i < 50; ++i)
      ErrorLog("Unit" + std::to_string(who), "Method", "payload-" + big, "EClass");
  };
  // The fork comes before the threads start: a child gets only the calling thread, and a lock held
  // by another one at that moment would stay locked in it.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // _exit ends the child without running the remaining tests or the exit handlers copied from
    // the parent.
    writeMany(99);
    ::_exit(0);
  }
  std::vector<std::thread> writers;
  for (int t = 0; t < threads; ++t)
    writers.emplace_back(writeMany, t);
  // All writers have to finish before the caller reads the log, the child included; the lambda
  // also refers to big, which lives only in this function.
  for (auto& t : writers)
    t.join();
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
}
} // namespace

TEST_F(ErrorLogTest, ConcurrentThreadsAndProcessesNeverInterleave) {
  // An ASSERT in a helper leaves only the helper, so this wrapper stops the test as well. Eight
  // threads and the child write 50 entries each, 450 in all.
  ASSERT_NO_FATAL_FAILURE(WriteFromThreadsAndAProcess(8));
  ExpectWholeBlocks(ErrorLogText(), 9 * 50);
}

namespace {
// Counts opening lines only; the dashes of an end line are too few to match.
int Blocks(const QString& text) { return static_cast<int>(text.count(QString(87, '-') + " \r\n")); }
// A file that cannot be opened reads as empty, so a missing .old file counts as no blocks.
QString ReadLog(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
// A log of whole "payload-fill" blocks, just short of the bound.
int FillLogNearBound(const QString& path, int64_t room) {
  const std::string block =
      FormatErrorBlock("Fill", "Method", "payload-fill-" + std::string(900, 'f'), "EClass",
                       platform::EpochFromParts(2026, 1, 2, 3, 4, 5));
  std::string all;
  int n = 0;
  while (static_cast<int64_t>(all.size() + block.size()) <= kErrorLogBound - room) {
    all += block;
    ++n;
  }
  // WriteOnly empties an existing file first, so this replaces the current log. Without the Text
  // flag the line breaks stay as formatted.
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(all.data(), static_cast<qint64>(all.size())) !=
                                           static_cast<qint64>(all.size()))
    return -1;
  return n;
}
} // namespace

TEST_F(ErrorLogTest, TheLogRollsToOneOldFileAndNeverSplitsAnEntry) {
  const QString path = ErrorLogPath(), old = path + ".old";
  // The 500 bytes left are enough for the small entry. The free space is at most about one fill
  // block more, which the entry of 2000 characters further down exceeds.
  const int filled = FillLogNearBound(path, 500);
  ASSERT_GT(filled, 0);
  const qint64 before = QFileInfo(path).size();
  // Still room: appended.
  ErrorLog("U", "M", "payload-small", "E");
  EXPECT_FALSE(QFileInfo::exists(old));
  // An entry that does not fit starts a new file; the old one keeps its
  // whole entries.
  ErrorLog("U", "M", "payload-" + std::string(2000, 'y'), "E");
  ASSERT_TRUE(QFileInfo::exists(old));
  EXPECT_LE(QFileInfo(old).size(), kErrorLogBound);
  // Larger than before because payload-small was appended ahead of the roll, which is also the
  // extra block in filled + 1.
  EXPECT_GT(QFileInfo(old).size(), before);
  ExpectWholeBlocks(ReadLog(old), filled + 1);
  ExpectWholeBlocks(ReadLog(path), 1);
  EXPECT_TRUE(ReadLog(path).startsWith(QString(87, '-') + " \r\n"));

  // The next roll replaces the .old file: never more than two files.
  ASSERT_GT(FillLogNearBound(path, 100), 0);
  ErrorLog("U", "M", "payload-third", "E");
  // A single block shows that the roll took place; otherwise the fill blocks would still stand
  // before it.
  ExpectWholeBlocks(ReadLog(path), 1);
  EXPECT_TRUE(ReadLog(old).contains("payload-fill-"));
  EXPECT_FALSE(ReadLog(old).contains("payload-yyy"));
  // The wildcard also catches names with any suffix, so a third file of the log would raise the
  // count.
  EXPECT_EQ(QDir(DataFolder()).entryList({"BrennickLogError*"}, QDir::Files).size(), 2);
}

TEST_F(ErrorLogTest, ConcurrentWritersRollWithoutLosingOrSplittingEntries) {
  const QString path = ErrorLogPath(), old = path + ".old";
  // 100 kB of room: the writers below take the log past the bound once.
  const int filled = FillLogNearBound(path, 100 * 1024);
  ASSERT_GT(filled, 0);
  // Four threads and the child write 250 entries of over 3000 bytes, at least 750 kB against 100
  // kB of room.
  ASSERT_NO_FATAL_FAILURE(WriteFromThreadsAndAProcess(4));
  const QString now = ReadLog(path), before = ReadLog(old);
  EXPECT_LE(QFileInfo(path).size(), kErrorLogBound);
  EXPECT_LE(QFileInfo(old).size(), kErrorLogBound);
  // Nothing may be lost only because there is a single roll: a second would replace the .old file
  // and drop its entries.
  EXPECT_EQ(Blocks(now) + Blocks(before), filled + 5 * 50);
  ExpectWholeBlocks(now, Blocks(now));
  ExpectWholeBlocks(before, Blocks(before));
}

TEST(QuotedReply, LongRepliesAreCutWithANoteOfTheirLength) {
  EXPECT_EQ(QuotedReply("short <<"), "short <<");
  // The limit itself still counts as short: exactly kQuotedReplyBytes bytes come back without a
  // note.
  const std::string exact(kQuotedReplyBytes, 'a');
  EXPECT_EQ(QuotedReply(exact), exact);
  const std::string big = std::string(1 << 20, 'b');
  const std::string cut = QuotedReply(big);
  EXPECT_EQ(cut.substr(0, kQuotedReplyBytes), big.substr(0, kQuotedReplyBytes));
  // The note comes on top of the quoted bytes, so the result is longer than the limit, but by less
  // than 100 bytes.
  EXPECT_LT(cut.size(), kQuotedReplyBytes + 100);
  EXPECT_NE(cut.find("1048576 bytes"), std::string::npos) << cut.substr(kQuotedReplyBytes);
  // A character that straddles the cut is left out whole, not halved.
  const std::string umlauts = std::string(kQuotedReplyBytes - 1, 'c') + "\xC3\xBC" + "tail";
  const std::string u = QuotedReply(umlauts);
  // The quote ends one byte early, so the line break that opens the note takes the place of the
  // dropped byte.
  EXPECT_EQ(u.substr(0, kQuotedReplyBytes), std::string(kQuotedReplyBytes - 1, 'c') + "\n");
  const QString back = QString::fromUtf8(u.data(), static_cast<qsizetype>(u.size()));
  // Half a character would turn into a replacement character in fromUtf8, and the bytes would no
  // longer match.
  EXPECT_TRUE(back.toUtf8().toStdString() == u);
  // The log is text: a zero byte ends the quote, and the note tells the rest.
  const std::string zero = QuotedReply(std::string_view("abc\0def", 7));
  EXPECT_EQ(zero.find('\0'), std::string::npos);
  EXPECT_EQ(zero.substr(0, 4), "abc\n");
  EXPECT_NE(zero.find("7 bytes"), std::string::npos) << zero;
}

TEST_F(ErrorLogTest, ReadFileAsStringStopsAtZeroAndLogsFailures) {
  const QString path = TempPath("zero.txt");
  ASSERT_TRUE(testenv::WriteTextFile(path, QByteArray("abc\0def", 7)));
  EXPECT_EQ(ReadFile_AsString(path.toStdString()), "abc");
  ASSERT_TRUE(testenv::WriteTextFile(TempPath("empty.txt"), QByteArray()));
  // An empty file and a missing one both return an empty text; only the log entry tells them
  // apart.
  EXPECT_EQ(ReadFile_AsString(TempPath("empty.txt").toStdString()), "");
  EXPECT_EQ(ErrorLogBlocks(), 0);
  EXPECT_EQ(ReadFile_AsString(TempPath("missing.txt").toStdString()), "");
  EXPECT_EQ(ErrorLogBlocks(), 1);
  EXPECT_TRUE(ErrorLogText().contains("error in File --->  File)."));
  EXPECT_TRUE(ErrorLogText().contains("Method    ---> ReadFile_AsString"));
}

TEST(TextBool, OnlyExactTrueIsTrue) {
  EXPECT_STREQ(BoolToText(true), "true");
  EXPECT_STREQ(BoolToText(false), "false");
  EXPECT_TRUE(TextToBool("true"));
  // The comparison is exact: other capitals, spaces around the word and "1" all read as false.
  for (const char* t : {"True", "TRUE", " true", "", "true ", "1", "yes"})
    EXPECT_FALSE(TextToBool(t)) << t;
  EXPECT_TRUE(TextToBool(QStringLiteral("true")));
  EXPECT_FALSE(TextToBool(QStringLiteral("True")));
}
