#pragma once
// The local tables behind the alias "DBDEMOS": one SQLite file,
// morwick.sqlite, in the alias folder (bde::ResolveAliasFolder()). Every
// program and thread reaches the tables through this header only.
//
// Rules of use:
// - Each thread has its own connection, opened on first use and closed when
//   the thread ends (or by CloseThreadDatabase()). Never hand a QSqlDatabase
//   or QSqlQuery to another thread.
// - SQL text is fixed in the code; every value from outside is a bound
//   parameter ("?" placeholders, Params in order).
// - "Table order" is rowid order: readers that walk a table or take its
//   first matching row say ORDER BY rowid.
// - Failures throw EDatabaseError; callers catch it where they are, write
//   the error log (EDatabaseError::ClassName as the class) and go on.
// - A missing database file is created from the program folder's
//   db/schema.sql and db/install.sql (temporary file, then renamed into
//   place, so another process never sees a half-made database).
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace localdb {

class EDatabaseError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
  static constexpr const char* ClassName = "EDatabaseError";
};

using Params = QVariantList;

// Table names: the installed tables' file names without extension, which
// existing data folders and the installation rows use.
namespace tbl {
inline constexpr const char* UserCredentials = "UserCredentials";
inline constexpr const char* StandardValues = "StandardValues";
inline constexpr const char* DepthStandardValues = "DepthStandardValues";
inline constexpr const char* WellLogDepthMapping = "WitsmlWellLogDepthMapping";
inline constexpr const char* WellLogTimeMapping = "WitsmlWellLogTimeMapping";
inline constexpr const char* RealtimeMapping = "WitsmlRealtimeMapping";
inline constexpr const char* Activities = "ActivitiesDB";
inline constexpr const char* Rocks = "RockTbl";
} // namespace tbl

// ---- Connection -----------------------------------------------------------

// ResolveAliasFolder()/morwick.sqlite
QString DatabaseFilePath();
// This thread's open connection, created (with the database file, when that
// is missing) on first use. Reopened when the alias folder has changed or
// the file has gone. Throws EDatabaseError.
QSqlDatabase ThreadDatabase();
// Closes and removes this thread's connection (done by itself at thread
// end); the next call opens a new one.
void CloseThreadDatabase();

// ---- Bound statements -------------------------------------------------------

// All rows of a SELECT, in the order the statement gives.
std::vector<QSqlRecord> Select(const QString& sql, const Params& params = {});
// The first row, or nothing.
std::optional<QSqlRecord> SelectFirst(const QString& sql, const Params& params = {});
// INSERT/UPDATE/DELETE; returns the number of rows affected.
int Execute(const QString& sql, const Params& params = {});

// A write transaction on this thread's connection, taken at once (so that a
// writer in another thread or process is waited for, not met half-way).
// Writers of this process take turns on a lock of their own; only a writer
// of another process is waited for through SQLite's busy time-out.
// Rolled back unless Commit() was called.
class Transaction {
public:
  Transaction();
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();
  // The connection the transaction runs on.
  QSqlDatabase Database() const { return m_db; }

private:
  void EndTurn();
  QSqlDatabase m_db;
  std::unique_lock<std::mutex> m_turn;
  bool m_open = false;
};

// ---- Standard values (StandardValues, DepthStandardValues) -----------------

struct StandardValue_Struct {
  QString StandardValue;
  QString UserValue;
};
// Every row in table order.
std::vector<StandardValue_Struct> ReadStandardValues();
std::vector<StandardValue_Struct> ReadDepthStandardValues();
// (ID, StandardValue) of every StandardValues row in table order.
std::vector<std::pair<int, QString>> ReadStandardValueIDs();

// ---- Credentials (UserCredentials; only the first row is used) -------------

struct StoredCredentials {
  QString Username;
  QString Password;    // clear text; empty when not remembered
  QString URL;
  QString RememberMe;  // "true" or "false" as stored
};
// The first row. A remembered password that does not unprotect (another
// user's key, a damaged value) reads as not remembered: RememberMe "false",
// Username and Password empty. No row gives all fields empty.
StoredCredentials ReadCredentials();
// remember: RememberMe "true", Username, Password protected; otherwise
// "false" and both emptied. URL is left alone; a missing row is made. When
// the password cannot be protected nothing is written (EDatabaseError).
void SaveRememberedLogin(bool remember, const QString& username, const QString& password);
// Writes URL of the first row (made when missing).
void SaveServerURL(const QString& url);

// ---- Mapping tables ---------------------------------------------------------

enum class LogIndex { Depth, Time };

struct LogMappingRow {
  QString WitsmlWellID, WitsmlWellboreID, WitsmlWellLogID, WitsmlLogHeaderID;
  QString WellLogMnemonic;
  std::optional<int> MnemonicID;  // depth table only
  QString StandardValueID, StartIndex;
};
struct RealtimeMappingRow {
  QString WitsmlWellID, WitsmlWellboreID, RealtimeUID, RealtimeHeaderUID, RealtimeID;
  QString Unit, Type, RealtimeMnemonic, StandardValueID;
};

void InsertLogMapping(LogIndex table, const LogMappingRow& row);
void InsertRealtimeMapping(const RealtimeMappingRow& row);

// Many mapping rows in one transaction: each INSERT is prepared once, on the
// transaction's connection, and run again for every row. Throws EDatabaseError.
class MappingInserter {
public:
  explicit MappingInserter(const Transaction& t);
  ~MappingInserter();
  MappingInserter(const MappingInserter&) = delete;
  MappingInserter& operator=(const MappingInserter&) = delete;
  void Log(LogIndex table, const LogMappingRow& row);
  void Realtime(const RealtimeMappingRow& row);

private:
  struct Statements;
  QSqlDatabase m_db;
  Statements* m_statements;
};
// First row (table order) of the well and wellbore with this standard value;
// an empty standard value matches nothing.
std::optional<LogMappingRow> FindLogMapping(LogIndex table, const QString& wellId,
                                            const QString& wellboreId,
                                            const QString& standardValue);
std::optional<RealtimeMappingRow> FindRealtimeMapping(const QString& wellId,
                                                      const QString& wellboreId,
                                                      const QString& standardValue);
// First row (table order) of the well and wellbore.
std::optional<LogMappingRow> FirstLogMapping(LogIndex table, const QString& wellId,
                                             const QString& wellboreId);
// Distinct (well, wellbore) pairs of the three mapping tables.
std::vector<std::pair<QString, QString>> MappedWellbores();
// Deletes the rows of one pair from the depth, time and real-time tables.
void DeleteMapping(const QString& wellId, const QString& wellboreId);

// ---- Activities and rocks ---------------------------------------------------

// "ActivtyCode" of the first row whose Code equals code.
std::optional<QString> FindActivity(int code);

struct RockRow {
  QString DisplayName;
  QString BMBFile;
};
// The first row whose Lithology equals code exactly.
std::optional<RockRow> FindRock(const QString& code);

} // namespace localdb
