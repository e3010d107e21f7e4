/*
 * Checks the reading, writing and in-place rewriting of a binary engine configuration file. Inputs
 * are built byte by byte from small helpers, saved in the test's temporary folder, parsed into a
 * linked list and written back; the result is compared with the expected bytes, and what was
 * printed on standard output with the expected messages. The later tests go through the whole
 * tool, first by a call in this process and then as a separate program whose result is looked up
 * through the alias and table code.
 */
#include "bdeconfig/BdeConfig.h"
#include "bdeconfig/EngineAlias.h"
#include "localdb/LocalTables.h"
#include "support/FullDisk.h"
#include "support/ProcessCheck.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <string>

namespace {
using Bytes = std::string;

// A string is framed by a zero byte on both sides: Str("A") is 00 41 00. The zeros are made by
// count, because a literal "\0" would convert to an empty string.
Bytes Str(const std::string& t) { return Bytes(1, '\0') + t + Bytes(1, '\0'); }
// Lengths are given explicitly since the literals hold zero bytes, at which a conversion from a
// plain literal would stop. Container("A") gives 03 00 00, 00 41 00, 01 00.
Bytes Container(const std::string& name) { return Bytes("\x03\x00\x00", 3) + Str(name) + Bytes("\x01\x00", 2); }
// Differs from a container in its third byte, 01, and has 04 between name and value. It adds no
// closing mark, so a test places kClose itself.
Bytes Variable(const std::string& name, const std::string& value) {
  return Bytes("\x03\x00\x01", 3) + Str(name) + "\x04" + Str(value);
}
// After a variable, each mark closes one container level; right after a container's own line it
// closes that container, which then stays empty.
const Bytes kClose("\x02\x00", 2);

class BdeConfigTest : public MorwickTest {
protected:
  void SetUp() override {
    MorwickTest::SetUp();
    QDir().mkpath(TempPath(""));
  }
  // The size is passed along, so zero bytes inside the content survive. A failed write is recorded
  // as a test failure, but the path is returned all the same.
  std::string Write(const std::string& name, const Bytes& bytes) {
    const QString path = TempPath(QString::fromStdString(name));
    EXPECT_TRUE(testenv::WriteTextFile(path, QByteArray(bytes.data(), static_cast<int>(bytes.size()))));
    return path.toStdString();
  }
  // A file that cannot be opened yields a marker text, so that a comparison does not mistake it
  // for an empty file.
  static Bytes Read(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
      return "<missing>";
    const QByteArray b = f.readAll();
    return Bytes(b.constData(), static_cast<size_t>(b.size()));
  }
  // Parses then writes back; returns the bytes written and the messages.
  std::pair<Bytes, std::string> RoundTrip(const Bytes& in) {
    const std::string src = Write("in.cfg", in);
    const std::string dst = TempPath("out.cfg").toStdString();
    // The capture spans parsing, writing and freeing, so the returned text holds the messages of
    // all three in order.
    testing::internal::CaptureStdout();
    bde_entry* list = bde_config_parse(src.c_str());
    bool ok = list && bde_config_write(list, dst.c_str());
    bde_config_free(list);
    std::string out = testing::internal::GetCapturedStdout();
    // After a failure the output file is not read: it may still hold the result of an earlier
    // round trip in the same test.
    return {ok ? Read(dst) : Bytes("<failed>"), out};
  }
  std::string DataFolderStd() const { return DataFolder().toStdString(); }
};
} // namespace

// A placeholder is replaced only when it is the whole value, in the exact case. A longer name or a
// path appended to it leaves the value untouched.
TEST_F(BdeConfigTest, PlaceholderValuesAreReplacedExactly) {
  const struct { const char* value; std::string written; } cases[] = {
      {"@DataBaseDirec", DataFolderStd() + "/db"},
      {"@NetDirector", DataFolderStd()},
      {"@netdirector", "@netdirector"},
      {"@NetDirectorX", "@NetDirectorX"},
      {"@DataBaseDirec/x", "@DataBaseDirec/x"},
      {"", ""},
  };
  for (const auto& c : cases) {
    auto [out, msg] = RoundTrip(Container("DB") + Variable("PATH", c.value) + kClose);
    EXPECT_EQ(out, Container("DB") + Variable("PATH", c.written) + kClose) << c.value;
    EXPECT_EQ(msg, "");
  }
}

TEST_F(BdeConfigTest, NestingAndClosingMarksRoundTrip) {
  const Bytes cases[] = {
      // a variable right after a container lands inside it
      Container("A") + Variable("x", "1") + kClose + Variable("top", "2"),
      // a closing mark before it lands it beside the container
      Container("A") + Container("B") + Variable("x", "1") + kClose + Variable("y", "2") + kClose,
      // two marks after a variable two containers deep bring the next line to the top
      Container("A") + Container("B") + Variable("x", "1") + kClose + kClose + Variable("t", "3"),
      // an empty container keeps the line after it beside it
      Container("A") + Container("Empty") + kClose + Variable("after", "1") + kClose,
      Container("Empty") + kClose,
  };
  for (const auto& in : cases) {
    auto [out, msg] = RoundTrip(in);
    EXPECT_EQ(out, in);
    EXPECT_EQ(msg, "");
  }
  // The parsed structure: depths and parents.
  const std::string src = Write("nest.cfg", cases[2]);
  bde_entry* list = bde_config_parse(src.c_str());
  ASSERT_NE(list, nullptr);
  // The list is one chain in file order, and depth counts from 1: A is 1, B is 2, x is 3. The two
  // marks then bring t to the top, so it has no parent.
  EXPECT_EQ(bde_entry_depth(list), 1);
  EXPECT_EQ(bde_entry_depth(list->next->next), 3);
  EXPECT_EQ(list->next->next->next->parent, nullptr);
  EXPECT_EQ(list->next->next->next->next, nullptr);
  bde_config_free(list);
}

// The three 05 bytes stand where a new line or a closing mark could begin; they are dropped and do
// not reappear in the written file.
TEST_F(BdeConfigTest, StrayBytesBetweenLinesAreSkipped) {
  auto [out, msg] = RoundTrip(Container("A") + "\x05\x05" + Variable("x", "1") + "\x05" + kClose);
  EXPECT_EQ(out, Container("A") + Variable("x", "1") + kClose);
}

// The longest string accepted has 9998 characters. One more fails the parse with two messages, the
// string reader's first and then that of the parser that called it.
TEST_F(BdeConfigTest, StringLengthLimit) {
  auto ok = RoundTrip(Variable("v", std::string(9998, 'a')));
  EXPECT_EQ(ok.first, Variable("v", std::string(9998, 'a')));
  auto bad = RoundTrip(Variable("v", std::string(9999, 'a')));
  EXPECT_EQ(bad.first, "<failed>");
  EXPECT_EQ(bad.second, "Error in bde_fgets(): buffer overflow in string parser\n"
                        "Error in bde_config_parse(): failed to parse the value of variable\n");
}

TEST_F(BdeConfigTest, FullDiskKeepsTheOldEngineFile) {
  testenv::FullDisk disk(TempPath("full"));
  if (!disk.Available())
    GTEST_SKIP() << disk.Why().toStdString();
  const std::string src = Write("in.cfg", Variable("v", std::string(9000, 'a')));
  const std::string dst = TempPath("full/IDAPI32.CFG").toStdString();
  Write("full/IDAPI32.CFG", "old");
  testing::internal::CaptureStdout();
  bde_entry* list = bde_config_parse(src.c_str());
  ASSERT_NE(list, nullptr);
  // The disk is filled only once the old file is in place and the template is parsed, so the write
  // is the only step that meets the full disk.
  disk.Fill();
  EXPECT_FALSE(bde_config_write(list, dst.c_str()));
  disk.Lift();
  bde_config_free(list);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error in bde_config_write(): the file was not closed\n");
  EXPECT_EQ(Read(dst), "old");
  // The failed write must also leave no partial file beside the old one.
  EXPECT_EQ(QDir(TempPath("full")).entryList(QDir::Files), QStringList{"IDAPI32.CFG"});
}

// Each input breaks the format at one point, and the message is compared to the letter, line ends
// included. An empty file counts as an error too, not as an empty list.
TEST_F(BdeConfigTest, ParseErrorsPrintTheirMessages) {
  const struct { Bytes in; const char* message; } cases[] = {
      {Bytes("\x04\x00", 2) + Variable("x", "1"),
       "Error in bde_config_parse(): unexpected byte at the beginning of line. Expected 3, actual "
       "value is 4\n"},
      {Bytes("\x03\x01\x00", 3),
       "Error in bde_config_parse(): unexpected second byte at the beginning of line. Expected 0, "
       "actual value 1\n"},
      {Bytes("\x03\x00\x07", 3), "Error in bde_config_parse(): unexpected byte in main parser loop: 7"},
      {Bytes("\x03\x00\x00", 3) + Str("A") + "\x05\x00",
       "Error in bde_config_parse(): unexpected byte at the end of contrainer name. Expected 1, "
       "actual value is 5\n"},
      {Bytes("\x03\x00\x01", 3) + Str("x") + "\x09" + Str("1"),
       "Error in bde_config_parse(): unexpected byte between variable name and value. Expected 4, "
       "actual value 9\n"},
      {Bytes("\x03\x00\x01", 3) + "\x07", "Error in bde_fgets(): leading 0 expected, 7 found\n"},
      {Bytes("\x03\x00\x01\x00\x61", 5),
       "Error in bde_fgets(): unexpected end of file in string parser\n"},
      {Variable("x", "1") + "\x02\x07",
       "Error in bde_config_parse(): unexpected byte at the end of line. Expected 0, actual value "
       "is 7\n"},
      {Bytes(), "Error in bde_config_parse(): the template holds no line\n"},
  };
  for (const auto& c : cases) {
    auto [out, msg] = RoundTrip(c.in);
    EXPECT_EQ(out, "<failed>") << c.message;
    EXPECT_EQ(msg, c.message);
  }
}

TEST_F(BdeConfigTest, ToolRewritesTheEngineFileFoundWithoutRegardToCase) {
  const QString engine = TempPath("engine");
  QDir().mkpath(engine);
  const std::string tmpl =
      Write("IDAPI32.CFG", Container("DATABASES") + Container("DBDEMOS") + Container("DB INFO") +
                               Variable("PATH", "@DataBaseDirec") + kClose + kClose + kClose);
  // No engine file: nothing happens, exit 0, no output.
  testing::internal::CaptureStdout();
  EXPECT_EQ(bde_run(tmpl, engine.toStdString()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The tool replaces an existing engine file but does not create one.
  EXPECT_TRUE(QDir(engine).isEmpty());

  const std::string target = (engine + "/idapi32.cfg").toStdString();
  Write("engine/idapi32.cfg", "old");
  testing::internal::CaptureStdout();
  EXPECT_EQ(bde_run(tmpl, engine.toStdString()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The template is named in upper case, the engine file in lower: the file found keeps its own
  // name, and no second one appears.
  EXPECT_EQ(QDir(engine).entryList(QDir::Files), QStringList{"idapi32.cfg"});
  EXPECT_NE(Read(target).find(DataFolderStd() + "/db"), std::string::npos);

  // A broken template leaves the engine file as it was.
  Write("engine/idapi32.cfg", "old");
  // A line has to start with 03, so this template already fails at its first byte.
  const std::string broken = Write("broken.cfg", "\x01\x02");
  testing::internal::CaptureStdout();
  EXPECT_NE(bde_run(broken, engine.toStdString()), 0);
  // The text is dropped, but the capture must be ended before the next one starts.
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(Read(target), "old");

  // A write that cannot happen leaves it too, with a non-zero exit.
  QDir().mkpath(QString::fromStdString(target) + ".tmp-" + QString::number(::getpid()));
  // The folder just made occupies the name of the temporary file the write needs. It carries this
  // process's id, which matches because bde_run is called in this process.
  testing::internal::CaptureStdout();
  EXPECT_NE(bde_run(tmpl, engine.toStdString()), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(Read(target), "old");
}

TEST_F(BdeConfigTest, EndToEndTheProgramsFindTheTablesWhereTheFileSays) {
  // The installed template, the real program, a temporary engine folder.
  const QString cpf = TempPath("CommonFiles");
  const QString engine = cpf + "/Borland Shared/BDE";
  QDir().mkpath(engine);
  testenv::WriteTextFile(engine + "/IDAPI32.CFG", "placeholder");
  // Set in this process for the look-ups below; the tool gets the same value through its own
  // environment.
  qputenv("CommonProgramFiles", cpf.toLocal8Bit());
  EXPECT_EQ(bde::EngineFolder(), engine);
  EXPECT_EQ(bde::FindEngineConfigFile(), engine + "/IDAPI32.CFG");
  // Before the tool runs, the alias falls back to the data folder's db.
  EXPECT_EQ(bde::ResolveAliasFolder(), DataFolder() + "/db");

  // Point the data folder elsewhere while the tool runs, so the alias path
  // it writes differs from the fallback.
  const QString otherData = TempPath("OtherProgramData");
  QProcess tool;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PROGRAMDATA", otherData);
  env.insert("CommonProgramFiles", cpf);
  tool.setProcessEnvironment(env);
  tool.start(testenv::BinDir() + "/Quillet", {});
  ASSERT_TRUE(tool.waitForFinished(30000));
  // The streamed output is read only if this check fails, so the next line still finds it unread.
  EXPECT_TRUE(testenv::EndedCleanly(tool, 0)) << tool.readAllStandardOutput().toStdString();
  EXPECT_EQ(tool.readAllStandardOutput(), QByteArray());
  // PROGRAMDATA was changed for the tool alone, so this process can learn the other folder only
  // from the rewritten engine file.
  EXPECT_EQ(bde::ResolveAliasFolder(), otherData + "/Morwick/db");
  // A program opening the tables now finds them there.
  InstallProgramData("db");
  EXPECT_EQ(localdb::DatabaseFilePath(), otherData + "/Morwick/db/morwick.sqlite");
  EXPECT_FALSE(localdb::ReadStandardValues().empty());
  EXPECT_TRUE(QFile::exists(otherData + "/Morwick/db/morwick.sqlite"));
  // No database may have been made in the fallback folder on the way.
  EXPECT_FALSE(QFile::exists(DataFolder() + "/db/morwick.sqlite"));
  localdb::CloseThreadDatabase();
  // The variable belongs to the whole process and would otherwise reach the tests that run after
  // this one.
  qunsetenv("CommonProgramFiles");
}
