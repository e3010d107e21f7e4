/*
 * Exercises the local SQLite database through its table functions: creation from the installed
 * scripts on first use, look-ups and inserts of log and realtime mappings, and transactions within
 * one thread and across several. The fixture gives each test fresh folders, so the first use of
 * the database normally builds it as well. Rows made by the two helpers go in through the insert
 * functions and are checked through the find functions, CheckExistMapping, MappedWellbores or
 * plain SQL. The database file follows PROGRAMDATA, each thread has its own connection, and
 * writers in the process take turns.
 */
#include "LocalDbFixture.h"

#include "localdb/LocalTables.h"
#include "viewer/dialogs/HelperAppManager.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace localdb;

namespace {

// The log id is derived from the mnemonic, so ROP1 becomes log-ROP1, and every row shares one
// header id. MnemonicID is left unset for the caller to fill in, and StartIndex is a null string
// unless one is passed.
LogMappingRow LogRow(const QString& well, const QString& wellbore, const QString& std,
                     const QString& mnemonic, const QString& start = QString()) {
  LogMappingRow r;
  r.WitsmlWellID = well;
  r.WitsmlWellboreID = wellbore;
  r.WitsmlWellLogID = QStringLiteral("log-") + mnemonic;
  r.WitsmlLogHeaderID = QStringLiteral("hdr-1");
  r.WellLogMnemonic = mnemonic;
  r.StandardValueID = std;
  r.StartIndex = start;
  return r;
}

RealtimeMappingRow RtRow(const QString& well, const QString& wellbore, const QString& std,
                         const QString& mnemonic) {
  RealtimeMappingRow r;
  r.WitsmlWellID = well;
  r.WitsmlWellboreID = wellbore;
  r.RealtimeUID = QStringLiteral("rt-1");
  r.RealtimeMnemonic = mnemonic;
  r.StandardValueID = std;
  return r;
}

} // namespace

TEST_F(LocalDbTest, FreshDataFolderGetsTheInstalledTables) {
  const QString path = DatabaseFilePath();
  EXPECT_EQ(path, DataFolder() + QStringLiteral("/db/morwick.sqlite"));
  // Asking for the path alone must not create the file; the read below does.
  ASSERT_FALSE(QFileInfo::exists(path));

  const auto standard = ReadStandardValues();
  EXPECT_TRUE(QFileInfo::exists(path));
  ASSERT_EQ(standard.size(), 27u);
  EXPECT_EQ(standard.front().StandardValue, QStringLiteral("ACTIVITYCODE"));
  EXPECT_EQ(standard.front().UserValue, QStringLiteral("Activity"));
  EXPECT_EQ(standard.back().StandardValue, QStringLiteral("DXC"));
  EXPECT_EQ(standard.back().UserValue, QStringLiteral("Corrected d-Exponent"));
  // The toolbar's five mnemonics are standard values of the installation.
  for (const char* m : {"ACTIVITYCODE", "DATETIME", "DEPHEVERT", "DEPHEMEAS", "DEPBTMEAS"})
    EXPECT_FALSE(HelperAppManager::GetUserValue(standard, QLatin1String(m)).isEmpty()) << m;
  const auto ids = ReadStandardValueIDs();
  ASSERT_EQ(ids.size(), 27u);
  // The list counts from 0 and the ids from 1, so index 6 holds id 7.
  EXPECT_EQ(ids[6], std::make_pair(7, QStringLiteral("HKLA")));

  // The depth table names depth indexes, in table order.
  const auto depth = ReadDepthStandardValues();
  const std::pair<const char*, const char*> depthRows[] = {
      {"DEPHEMEAS", "Hole Depth"}, {"DEPBTMEAS", "Bit Depth"}, {"DEPHEVERT", "Hole Depth TVD"}, {"LAGDEPTH", "Lagged Depth"}};
  ASSERT_EQ(depth.size(), std::size(depthRows));
  for (size_t i = 0; i < depth.size(); ++i) {
    EXPECT_EQ(depth[i].StandardValue, QLatin1String(depthRows[i].first)) << i;
    EXPECT_EQ(depth[i].UserValue, QLatin1String(depthRows[i].second)) << i;
  }

  EXPECT_EQ(FindActivity(1), QStringLiteral("Drilling"));
  EXPECT_EQ(FindActivity(11), QStringLiteral("Waiting on Weather"));
  EXPECT_FALSE(FindActivity(0).has_value());

  auto rock = FindRock(QStringLiteral("SST"));
  ASSERT_TRUE(rock.has_value());
  EXPECT_EQ(rock->DisplayName, QStringLiteral("Sandstone"));
  EXPECT_EQ(rock->BMBFile, QStringLiteral("Sandstone.bmp"));
  EXPECT_FALSE(FindRock(QStringLiteral("sst")).has_value());
  EXPECT_EQ(Select(QStringLiteral("SELECT * FROM RockTbl")).size(), 12u);

  const StoredCredentials c = ReadCredentials();
  EXPECT_EQ(c.RememberMe, QStringLiteral("false"));
  EXPECT_TRUE(c.Username.isEmpty());
  EXPECT_TRUE(MappedWellbores().empty());
}

TEST_F(LocalDbTest, WithoutTheInstalledScriptsNoDatabaseIsLeftBehind) {
  QFile::remove(ProgramFolder() + QStringLiteral("/db/install.sql"));
  EXPECT_THROW(ReadStandardValues(), EDatabaseError);
  const QDir db(DataFolder() + QStringLiteral("/db"));
  // Hidden files are listed as well, so a leftover journal or half-made database would show. A
  // folder that was never made also lists as empty.
  EXPECT_TRUE(db.entryList(QDir::Files | QDir::Hidden).isEmpty()) << db.entryList().join(',').toStdString();
  // Once the scripts are there the next use makes the tables.
  InstallProgramData(QStringLiteral("db"));
  EXPECT_EQ(ReadStandardValues().size(), 27u);
}

TEST_F(LocalDbTest, AnotherAliasFolderOpensAnotherDatabase) {
  InsertRealtimeMapping(RtRow(QStringLiteral("W1"), QStringLiteral("B1"), QStringLiteral("HKLA"),
                              QStringLiteral("HKLD")));
  const QByteArray old = qgetenv("PROGRAMDATA");
  // The path is worked out again at each use, so this thread moves to the other database without
  // closing anything itself.
  qputenv("PROGRAMDATA", TempPath(QStringLiteral("other")).toLocal8Bit());
  EXPECT_TRUE(MappedWellbores().empty());
  EXPECT_TRUE(QFileInfo::exists(TempPath(QStringLiteral("other/Morwick/db/morwick.sqlite"))));
  qputenv("PROGRAMDATA", old);
  EXPECT_EQ(MappedWellbores().size(), 1u);
}

TEST_F(LocalDbTest, LookUpsTakeTheFirstRowAndMatchExactly) {
  const QString w = QStringLiteral("W-1"), b = QStringLiteral("B-1");
  InsertRealtimeMapping(RtRow(w, b, QStringLiteral("HKLA"), QStringLiteral("HKLD1")));
  InsertRealtimeMapping(RtRow(w, b, QStringLiteral("HKLA"), QStringLiteral("HKLD2")));
  // Lacks a standard value, so that the look-up with empty text below has a row it could wrongly
  // match.
  InsertRealtimeMapping(RtRow(w, b, QString(), QStringLiteral("NOSTD")));
  InsertLogMapping(LogIndex::Depth, LogRow(w, b, QStringLiteral("ROPA"), QStringLiteral("ROP1"),
                                           QStringLiteral("1520.5")));
  // A second row for ROPA, without a start index: had it been taken, the mnemonic would be ROP2
  // and the start index empty.
  InsertLogMapping(LogIndex::Depth, LogRow(w, b, QStringLiteral("ROPA"), QStringLiteral("ROP2")));
  InsertLogMapping(LogIndex::Time, LogRow(w, b, QStringLiteral("TQA"), QStringLiteral("TQ1"),
                                          QStringLiteral("2026-12-01T00:00:00Z")));

  struct Case {
    const char* standard;
    const char* mnemonic;  // nullptr: no row
  } rt[] = {{"HKLA", "HKLD1"}, {"hkla", nullptr}, {"HKLA ", nullptr}, {"", nullptr}};
  for (const Case& c : rt) {
    auto row = FindRealtimeMapping(w, b, QLatin1String(c.standard));
    if (c.mnemonic) {
      ASSERT_TRUE(row.has_value()) << c.standard;
      EXPECT_EQ(row->RealtimeMnemonic, QLatin1String(c.mnemonic));
      EXPECT_EQ(row->RealtimeUID, QStringLiteral("rt-1"));
    } else {
      EXPECT_FALSE(row.has_value()) << "'" << c.standard << "'";
    }
  }
  EXPECT_FALSE(FindRealtimeMapping(QStringLiteral("w-1"), b, QStringLiteral("HKLA")).has_value());

  auto depth = FindLogMapping(LogIndex::Depth, w, b, QStringLiteral("ROPA"));
  ASSERT_TRUE(depth.has_value());
  EXPECT_EQ(depth->WellLogMnemonic, QStringLiteral("ROP1"));
  EXPECT_FALSE(depth->MnemonicID.has_value());
  // Depth and time mappings are kept apart: ROPA was stored only by depth.
  EXPECT_FALSE(FindLogMapping(LogIndex::Time, w, b, QStringLiteral("ROPA")).has_value());
  auto firstTime = FirstLogMapping(LogIndex::Time, w, b);
  ASSERT_TRUE(firstTime.has_value());
  EXPECT_EQ(firstTime->StartIndex, QStringLiteral("2026-12-01T00:00:00Z"));
  // Takes no standard value and gives the first row of the wellbore, here ROP1 with 1520.5.
  EXPECT_EQ(FirstLogMapping(LogIndex::Depth, w, b)->StartIndex, QStringLiteral("1520.5"));
}

TEST_F(LocalDbTest, MnemonicIdIsStoredAsAnInteger) {
  LogMappingRow r = LogRow(QStringLiteral("W"), QStringLiteral("B"), QStringLiteral("HKLA"),
                           QStringLiteral("HKL"));
  r.MnemonicID = 7;
  InsertLogMapping(LogIndex::Depth, r);
  auto back = FindLogMapping(LogIndex::Depth, QStringLiteral("W"), QStringLiteral("B"),
                             QStringLiteral("HKLA"));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->MnemonicID, 7);
  // SQLite keeps a type with each value, and a read as a number could also accept the text 7;
  // typeof shows how the value was really stored.
  auto type = SelectFirst(QStringLiteral("SELECT typeof(MnemonicID) FROM WitsmlWellLogDepthMapping"));
  EXPECT_EQ(type->value(0).toString(), QStringLiteral("integer"));
}

// One prepared statement serves every row: no value may leak from one row
// into the next, and nothing stays without the commit.
TEST_F(LocalDbTest, MappingInserterBindsEachRowAfreshAndRollsBack) {
  const QString w = QStringLiteral("W"), b = QStringLiteral("B");
  {
    Transaction t;
    MappingInserter insert(t);
    // Even rows set both optional fields and odd rows set neither. Row 2 binds 12 and 2.5, so row
    // 3 would show them if the statement kept earlier values.
    for (int i = 0; i < 4; ++i) {
      LogMappingRow r = LogRow(w, b, QStringLiteral("S%1").arg(i), QStringLiteral("M%1").arg(i),
                               i % 2 ? QString() : QStringLiteral("%1.5").arg(i));
      if (i % 2 == 0)
        r.MnemonicID = i + 10;
      insert.Log(LogIndex::Depth, r);
      insert.Log(LogIndex::Time, r);
      insert.Realtime(RtRow(w, b, QStringLiteral("S%1").arg(i), QStringLiteral("C%1").arg(i)));
    }
    t.Commit();
  }
  for (int i = 0; i < 4; ++i) {
    const QString std = QStringLiteral("S%1").arg(i);
    auto depth = FindLogMapping(LogIndex::Depth, w, b, std);
    ASSERT_TRUE(depth.has_value()) << i;
    EXPECT_EQ(depth->WellLogMnemonic, QStringLiteral("M%1").arg(i));
    EXPECT_EQ(depth->MnemonicID, i % 2 ? std::optional<int>() : std::optional<int>(i + 10));
    EXPECT_EQ(depth->StartIndex, i % 2 ? QString("") : QStringLiteral("%1.5").arg(i));
    EXPECT_EQ(FindLogMapping(LogIndex::Time, w, b, std)->WellLogMnemonic,
              QStringLiteral("M%1").arg(i));
    EXPECT_EQ(FindRealtimeMapping(w, b, std)->RealtimeMnemonic, QStringLiteral("C%1").arg(i));
  }
  // Qt treats a null and an empty QString as equal, so the comparison above cannot tell NULL from
  // empty text. The count shows that an unset start index is stored as empty text.
  auto nulls = SelectFirst(QStringLiteral(
      "SELECT count(*) FROM WitsmlWellLogDepthMapping WHERE StartIndex IS NULL"));
  EXPECT_EQ(nulls->value(0).toInt(), 0);

  {
    Transaction t;
    MappingInserter insert(t);
    // The block ends without a commit, so this row has to vanish.
    insert.Realtime(RtRow(QStringLiteral("W2"), b, QStringLiteral("HKLA"), QStringLiteral("X")));
  }
  EXPECT_FALSE(FindRealtimeMapping(QStringLiteral("W2"), b, QStringLiteral("HKLA")).has_value());
}

TEST_F(LocalDbTest, CheckExistMappingOfBothKinds) {
  using HelperAppManager::CheckExistMapping;
  const QString w = QStringLiteral("W"), depthOnly = QStringLiteral("D"),
                timeOnly = QStringLiteral("T"), rtOnly = QStringLiteral("R");
  InsertLogMapping(LogIndex::Depth, LogRow(w, depthOnly, QStringLiteral("ROPA"), QStringLiteral("ROP")));
  InsertLogMapping(LogIndex::Time, LogRow(w, timeOnly, QStringLiteral("TQA"), QStringLiteral("TQ")));
  InsertRealtimeMapping(RtRow(w, rtOnly, QStringLiteral("HKLA"), QStringLiteral("HKL")));

  // Kind 2 asks for log mappings, where a depth row or a time row is enough, and kind 1 for
  // realtime mappings. The wellbore d differs from a stored one only in case, and the empty id
  // matches nothing.
  struct Case {
    QString wellbore;
    bool logs, realtime;
  } cases[] = {{depthOnly, true, false}, {timeOnly, true, false}, {rtOnly, false, true},
               {QStringLiteral("d"), false, false}, {QString(), false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(CheckExistMapping(2, w, c.wellbore), c.logs) << c.wellbore.toStdString();
    EXPECT_EQ(CheckExistMapping(1, w, c.wellbore), c.realtime) << c.wellbore.toStdString();
  }
  EXPECT_EQ(ErrorLogBlocks(), 0);
}

TEST_F(LocalDbTest, WellIdsWithQuotesFindExactlyTheirRows) {
  using HelperAppManager::CheckExistMapping;
  // Pasted into SQL unescaped, the apostrophe would end the literal and the rest could run as a
  // statement. The id has to be handled as data only.
  const QString quoted = QStringLiteral("O'Hare \"7\" ; DROP TABLE RockTbl; --");
  // What stands before the apostrophe in the quoted id, on the same wellbore, to show up a match
  // on a shortened id.
  const QString plain = QStringLiteral("O");
  const QString b = QStringLiteral("wb'1");
  InsertRealtimeMapping(RtRow(quoted, b, QStringLiteral("HKLA"), QStringLiteral("HKL")));
  InsertLogMapping(LogIndex::Time, LogRow(quoted, b, QStringLiteral("HKLA"), QStringLiteral("HKL")));
  InsertLogMapping(LogIndex::Depth, LogRow(plain, b, QStringLiteral("HKLA"), QStringLiteral("X")));

  EXPECT_TRUE(CheckExistMapping(1, quoted, b));
  EXPECT_TRUE(CheckExistMapping(2, quoted, b));
  EXPECT_FALSE(CheckExistMapping(1, QStringLiteral("O'Hare"), b));
  EXPECT_FALSE(CheckExistMapping(1, plain, b));
  EXPECT_EQ(FindLogMapping(LogIndex::Time, quoted, b, QStringLiteral("HKLA"))->WitsmlWellID, quoted);
  // Three rows in three tables, but only two different pairs of well and wellbore.
  EXPECT_EQ(MappedWellbores().size(), 2u);

  DeleteMapping(quoted, b);
  EXPECT_FALSE(CheckExistMapping(1, quoted, b));
  EXPECT_FALSE(CheckExistMapping(2, quoted, b));
  EXPECT_TRUE(CheckExistMapping(2, plain, b));
  // The rock table still answers, so the DROP TABLE text was never run.
  EXPECT_TRUE(FindRock(QStringLiteral("SH")).has_value());
  EXPECT_EQ(ErrorLogBlocks(), 0);
}

TEST_F(LocalDbTest, CheckExistMappingOnADamagedDatabaseLogsAndAnswersFalse) {
  QDir().mkpath(DataFolder() + QStringLiteral("/db"));
  // Put in place before the first use, so that opening meets a file which is not a SQLite
  // database. Its folder has to be made by hand because nothing has created the database yet.
  ASSERT_TRUE(testenv::WriteTextFile(DatabaseFilePath(), QByteArray(4096, 'x')));
  EXPECT_FALSE(HelperAppManager::CheckExistMapping(2, QStringLiteral("W"), QStringLiteral("B")));
  EXPECT_FALSE(HelperAppManager::CheckExistMapping(1, QStringLiteral("W"), QStringLiteral("B")));
  EXPECT_EQ(ErrorLogBlocks(), 2);
  EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("CheckExistMapping")));
  EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("HelperAppManager")));
}

TEST_F(LocalDbTest, TransactionRollsBackUnlessCommitted) {
  {
    Transaction t;
    InsertRealtimeMapping(RtRow(QStringLiteral("W"), QStringLiteral("A"), QStringLiteral("HKLA"),
                                QStringLiteral("H")));
  }
  EXPECT_TRUE(MappedWellbores().empty());
  {
    Transaction t;
    InsertRealtimeMapping(RtRow(QStringLiteral("W"), QStringLiteral("B"), QStringLiteral("HKLA"),
                                QStringLiteral("H")));
    t.Commit();
  }
  EXPECT_EQ(MappedWellbores().size(), 1u);
}

// Writers of one process take turns: a transaction begun inside another on
// the same thread fails at once instead of waiting for itself, and every way
// a transaction ends (failed begin, roll-back, commit) hands the turn on, so
// another thread's writer never hangs.
TEST_F(LocalDbTest, WritersTakeTurnsAndEveryEndHandsTheTurnOn) {
  // Writes one row on a fresh thread and waits for it, so a turn that was never handed on shows as
  // false or as a hang. The error is caught inside, since an exception leaving a thread's function
  // ends the program. The join makes it sound to read ok without a lock.
  auto writeOnAnotherThread = [](const QString& wellbore) {
    bool ok = false;
    std::thread([&] {
      try {
        Transaction t;
        InsertRealtimeMapping(RtRow(QStringLiteral("W"), wellbore, QStringLiteral("HKLA"),
                                    QStringLiteral("H")));
        t.Commit();
        ok = true;
      } catch (const EDatabaseError&) {
      }
    }).join();
    return ok;
  };
  {
    Transaction outer;
    // The inner begin fails but leaves the outer transaction usable, as the insert after it shows.
    // That row is then lost with the outer roll-back.
    EXPECT_THROW(Transaction inner, EDatabaseError);
    InsertRealtimeMapping(RtRow(QStringLiteral("W"), QStringLiteral("rolled back"),
                                QStringLiteral("HKLA"), QStringLiteral("H")));
  }
  EXPECT_TRUE(writeOnAnotherThread(QStringLiteral("A")));
  {
    Transaction t;
    InsertRealtimeMapping(RtRow(QStringLiteral("W"), QStringLiteral("B"), QStringLiteral("HKLA"),
                                QStringLiteral("H")));
    t.Commit();
    t.Commit();  // a second commit does nothing
  }
  EXPECT_TRUE(writeOnAnotherThread(QStringLiteral("C")));
  // Deleting also writes and has to hand its turn on, which the next write checks.
  DeleteMapping(QStringLiteral("W"), QStringLiteral("A"));
  EXPECT_TRUE(writeOnAnotherThread(QStringLiteral("D")));
  std::vector<std::pair<QString, QString>> expected{
      {"W", "B"}, {"W", "C"}, {"W", "D"}};
  auto mapped = MappedWellbores();
  std::sort(mapped.begin(), mapped.end());
  EXPECT_EQ(mapped, expected);
}

TEST_F(LocalDbTest, EachThreadHasItsOwnConnectionRemovedAtItsEnd) {
  // Opened first so that the database exists before the threads start and the count below includes
  // this connection.
  ReadStandardValues();  // this thread's connection
  const int before = QSqlDatabase::connectionNames().size();
  constexpr int kThreads = 4, kRows = 25;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &failures] {
      try {
        // One transaction holds all 25 rows of a thread, so the threads write in turn: 4 * 25 =
        // 100 rows in the end.
        Transaction tx;
        for (int i = 0; i < kRows; ++i)
          InsertLogMapping(LogIndex::Time,
                           LogRow(QStringLiteral("W"), QString::number(t), QStringLiteral("TQA"),
                                  QString::number(i)));
        tx.Commit();
      } catch (const EDatabaseError&) {
        // Counted here because the exception must not leave the thread's function; the counter is
        // atomic as several threads may raise it.
        ++failures;
      }
    });
  // All threads have to end before the counts, since a connection is removed at the end of its
  // thread.
  for (auto& th : threads)
    th.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(Select(QStringLiteral("SELECT * FROM WitsmlWellLogTimeMapping")).size(),
            size_t(kThreads * kRows));
  // connectionNames covers the whole process, so a connection left behind by a thread would raise
  // this number.
  EXPECT_EQ(QSqlDatabase::connectionNames().size(), before);
}
