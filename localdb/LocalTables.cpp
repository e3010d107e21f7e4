/*
 * Reads and writes the program's local SQLite file: standard values, stored login, mappings and
 * lookup tables. Each thread works on a connection of its own, which ThreadDatabase opens on first
 * use, building the file from the installed scripts when it does not exist. Select, SelectFirst
 * and Execute run on that connection, so whatever a thread calls while it holds a Transaction
 * becomes part of it. Transactions of one process queue on a mutex before they ask SQLite for the
 * write lock. Database errors are thrown as EDatabaseError, and a Transaction that is left without
 * Commit rolls back.
 */
#include "localdb/LocalTables.h"

#include "bdeconfig/EngineAlias.h"
#include "localdb/Protect.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <mutex>
#include <optional>

#include <unistd.h>

namespace localdb {

namespace {

// Qt keeps connection names in one registry for the whole process, so each connection needs a
// fresh number. CreateDatabase uses the same counter for its temporary file.
std::atomic<unsigned> g_connectionCounter{0};
// The writers' turn within this process. SQLite's busy handler polls a
// locked database in sleeps of 1, 2, 5, 10 ... ms, so two threads saving at
// once lost milliseconds; a lock hands the turn over at once.
std::mutex g_writerTurn;
// A std::mutex cannot tell whether the calling thread already holds it, and locking it twice is
// undefined, so each thread remembers this for itself.
thread_local bool t_hasWriterTurn = false;
// Serialises making the database file within this process; between
// processes the no-replace rename decides.
std::mutex g_createLock;

[[noreturn]] void Fail(const QString& what, const QSqlError& err) {
  throw EDatabaseError((what + QStringLiteral(": ") + err.text()).toStdString());
}

// A null QString binds as SQL NULL; our text columns hold '' instead.
QVariant Normalised(const QVariant& v) {
  // Only null strings are changed. An invalid QVariant passes through and still binds as NULL,
  // which is how a row without a MnemonicID is stored.
  if (v.typeId() == QMetaType::QString && v.toString().isNull())
    return QVariant(QStringLiteral(""));
  return v;
}

// Values bind by position, so params must follow the order of the question marks in sql.
void Run(QSqlQuery& q, const QString& sql, const Params& params) {
  if (!q.prepare(sql))
    Fail(QStringLiteral("Cannot prepare \"%1\"").arg(sql), q.lastError());
  for (const QVariant& p : params)
    q.addBindValue(Normalised(p));
  if (!q.exec())
    Fail(QStringLiteral("Cannot run \"%1\"").arg(sql), q.lastError());
}

// Splits a script into statements at semicolons outside quotes and comments.
QStringList SplitStatements(const QString& script) {
  // The SQLite driver runs one statement per call, so a script has to be cut up first. For example
  // "a; -- x;y", a line break and "b" give "a" and "b", because the semicolon inside the comment
  // does not count.
  QStringList out;
  QString cur;
  QChar quote;
  for (int i = 0; i < script.size(); ++i) {
    const QChar c = script[i];
    // Inside quotes everything is copied as it is, semicolons and dashes included. A doubled quote
    // closes the text and opens it again at once, so it comes through unharmed.
    if (!quote.isNull()) {
      cur += c;
      if (c == quote)
        quote = QChar();
      continue;
    }
    if (c == QLatin1Char('-') && i + 1 < script.size() && script[i + 1] == QLatin1Char('-')) {
      // Stops on the line break, which the outer loop then steps over. The break added to cur
      // keeps the words before and after the comment apart.
      while (i < script.size() && script[i] != QLatin1Char('\n'))
        ++i;
      cur += QLatin1Char('\n');
      continue;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
      cur += c;
    } else if (c == QLatin1Char(';')) {
      if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The last statement may lack its semicolon.
  if (!cur.trimmed().isEmpty())
    out << cur.trimmed();
  return out;
}

QString ReadInstalledScript(const QString& name) {
  const QString path =
      platform::JoinPath(platform::JoinPath(platform::ProgramFolder(), QStringLiteral("db")), name);
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    throw EDatabaseError(
        QStringLiteral("Cannot read %1: %2").arg(path, f.errorString()).toStdString());
  return QString::fromUtf8(f.readAll());
}

QSqlDatabase OpenConnection(const QString& name, const QString& path) {
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
  db.setDatabaseName(path);
  // SQLite waits up to 5000 ms for a lock held elsewhere. This matters for other processes, which
  // the mutexes here do not reach.
  db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
  if (!db.open()) {
    const QSqlError err = db.lastError();
    // The error is copied and the handle dropped first, since Qt wants no live handle to a
    // connection that is being removed. On success the connection stays registered under name, and
    // removing it is up to the caller.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    Fail(QStringLiteral("Cannot open %1").arg(path), err);
  }
  return db;
}

// Builds the database in a temporary file beside path and renames it into
// place unless another process got there first.
void CreateDatabase(const QString& path) {
  // Both scripts are read before anything is created, so a missing one leaves no folder or file
  // behind.
  const QString schema = ReadInstalledScript(QStringLiteral("schema.sql"));
  const QString rows = ReadInstalledScript(QStringLiteral("install.sql"));
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder))
    throw EDatabaseError(QStringLiteral("Cannot make %1").arg(folder).toStdString());

  const unsigned n = g_connectionCounter.fetch_add(1);
  // The process id keeps processes apart and the counter keeps threads apart. A leftover of the
  // same name, possible once a process id comes round again, is removed below.
  const QString temp = path + QStringLiteral(".new-%1-%2").arg(::getpid()).arg(n);
  const QString name = QStringLiteral("morwick_localdb_create_%1").arg(n);
  QFile::remove(temp);
  try {
    QSqlDatabase db = OpenConnection(name, temp);
    QSqlQuery q(db);
    // WAL lets readers go on while a mapping thread writes.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
      Fail(QStringLiteral("Cannot set the journal mode"), q.lastError());
    // The journal mode cannot be switched to WAL inside a transaction, so it is set before this.
    // SQLite keeps that mode in the file, and later connections find it there.
    if (!q.exec(QStringLiteral("BEGIN")))
      Fail(QStringLiteral("Cannot begin"), q.lastError());
    for (const QString& stmt : SplitStatements(schema) + SplitStatements(rows))
      if (!q.exec(stmt))
        Fail(QStringLiteral("Cannot run \"%1\"").arg(stmt.left(60)), q.lastError());
    if (!q.exec(QStringLiteral("COMMIT")))
      Fail(QStringLiteral("Cannot commit"), q.lastError());
    // Query, connection and handle go in this order, so nothing still uses the connection when it
    // is removed. Closing the last connection also folds the WAL into the main file, which is why
    // renaming that one file carries everything.
    q = QSqlQuery();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
  } catch (...) {
    // By now the handles inside the try block are gone, so the name can be removed. OpenConnection
    // may already have removed it itself.
    if (QSqlDatabase::contains(name))
      QSqlDatabase::removeDatabase(name);
    QFile::remove(temp);
    throw;
  }
  // QFile::rename never replaces an existing file.
  if (!QFile::rename(temp, path)) {
    QFile::remove(temp);
    // A failed rename is no error when the file exists by now: another process made it first, and
    // that one is used.
    if (!QFileInfo::exists(path))
      throw EDatabaseError(QStringLiteral("Cannot create %1").arg(path).toStdString());
  }
}

// Names the connection a thread has open; an empty name means none. The destructor closes it when
// the thread ends.
struct ThreadConnection {
  QString name;
  QString path;
  ~ThreadConnection() { Close(); }
  void Close() {
    if (name.isEmpty())
      return;
    {
      // The false keeps Qt from opening the connection just to close it. The inner block ends the
      // handle's life before removeDatabase.
      QSqlDatabase db = QSqlDatabase::database(name, false);
      if (db.isValid())
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    name.clear();
    path.clear();
  }
};

// Qt allows a connection to be used only in the thread that created it, hence one for each thread.
thread_local ThreadConnection t_connection;

// A NULL or a column missing from the record comes back as an empty string.
QString Text(const QSqlRecord& r, const char* field) {
  return r.value(QLatin1String(field)).toString();
}

// A table name cannot be bound as a value, so it is put into the SQL text; it comes from these
// constants and not from input.
QString TableName(LogIndex t) {
  return QLatin1String(t == LogIndex::Depth ? tbl::WellLogDepthMapping : tbl::WellLogTimeMapping);
}

LogMappingRow ToLogRow(const QSqlRecord& r) {
  LogMappingRow row;
  row.WitsmlWellID = Text(r, "WitsmlWellID");
  row.WitsmlWellboreID = Text(r, "WitsmlWellboreID");
  row.WitsmlWellLogID = Text(r, "WitsmlWellLogID");
  row.WitsmlLogHeaderID = Text(r, "WitsmlLogHeaderID");
  row.WellLogMnemonic = Text(r, "WellLogMnemonic");
  // The time table's insert names no MnemonicID, so the column is looked up first. A missing or
  // NULL value leaves the field unset instead of turning into 0.
  if (r.indexOf(QStringLiteral("MnemonicID")) >= 0 && !r.isNull(QStringLiteral("MnemonicID")))
    row.MnemonicID = r.value(QStringLiteral("MnemonicID")).toInt();
  row.StandardValueID = Text(r, "StandardValueID");
  row.StartIndex = Text(r, "StartIndex");
  return row;
}

RealtimeMappingRow ToRealtimeRow(const QSqlRecord& r) {
  RealtimeMappingRow row;
  row.WitsmlWellID = Text(r, "WitsmlWellID");
  row.WitsmlWellboreID = Text(r, "WitsmlWellboreID");
  row.RealtimeUID = Text(r, "RealtimeUID");
  row.RealtimeHeaderUID = Text(r, "RealtimeHeaderUID");
  row.RealtimeID = Text(r, "RealtimeID");
  row.Unit = Text(r, "Unit");
  row.Type = Text(r, "Type");
  row.RealtimeMnemonic = Text(r, "RealtimeMnemonic");
  row.StandardValueID = Text(r, "StandardValueID");
  return row;
}

std::vector<StandardValue_Struct> ReadStandardTable(const char* table) {
  std::vector<StandardValue_Struct> out;
  for (const QSqlRecord& r :
       Select(QStringLiteral("SELECT StandardValue, UserValue FROM %1 ORDER BY rowid")
                  .arg(QLatin1String(table))))
    out.push_back({Text(r, "StandardValue"), Text(r, "UserValue")});
  return out;
}

// rowid of the first credentials row, made when the table has none.
qint64 FirstCredentialsRow() {
  // Both callers hold a Transaction, so no other writer can add a row between this lookup and the
  // insert.
  if (auto r = SelectFirst(QStringLiteral("SELECT rowid FROM UserCredentials ORDER BY rowid LIMIT 1")))
    return r->value(0).toLongLong();
  Execute(QStringLiteral("INSERT INTO UserCredentials (RememberMe) VALUES ('false')"));
  auto r = SelectFirst(QStringLiteral("SELECT rowid FROM UserCredentials ORDER BY rowid LIMIT 1"));
  if (!r)
    throw EDatabaseError("The credentials row could not be made");
  return r->value(0).toLongLong();
}

} // namespace

QString DatabaseFilePath() {
  return platform::JoinPath(bde::ResolveAliasFolder(), QStringLiteral("morwick.sqlite"));
}

// The path is worked out anew on each call. When the alias folder has changed or the file has
// gone, the old connection is closed and a new one opened, with the file built again if need be.
QSqlDatabase ThreadDatabase() {
  const QString path = DatabaseFilePath();
  if (!t_connection.name.isEmpty()) {
    if (t_connection.path == path && QFileInfo::exists(path))
      return QSqlDatabase::database(t_connection.name, false);
    t_connection.Close();
  }
  {
    // The check is made under the lock, so a thread that waited here finds the file its
    // predecessor built and does not build a second one.
    std::lock_guard<std::mutex> lock(g_createLock);
    if (!QFileInfo::exists(path))
      CreateDatabase(path);
  }
  const QString name =
      QStringLiteral("morwick_localdb_%1").arg(g_connectionCounter.fetch_add(1));
  OpenConnection(name, path);
  // Recorded only after the open succeeded; if it throws, the name stays empty and the next call
  // tries again.
  t_connection.name = name;
  t_connection.path = path;
  return QSqlDatabase::database(name, false);
}

void CloseThreadDatabase() { t_connection.Close(); }

// The rows are copied out before returning, so the caller may run further statements while going
// through them.
std::vector<QSqlRecord> Select(const QString& sql, const Params& params) {
  QSqlQuery q(ThreadDatabase());
  q.setForwardOnly(true);
  Run(q, sql, params);
  std::vector<QSqlRecord> rows;
  while (q.next())
    rows.push_back(q.record());
  // next() returns false both at the end of the rows and on an error; only lastError tells them
  // apart, and without this check a broken read would look like a short result.
  if (q.lastError().isValid())
    Fail(QStringLiteral("Cannot read \"%1\"").arg(sql), q.lastError());
  return rows;
}

// An empty result means that no row matched; failures throw. Which row counts as first is up to
// the ORDER BY in sql.
std::optional<QSqlRecord> SelectFirst(const QString& sql, const Params& params) {
  QSqlQuery q(ThreadDatabase());
  q.setForwardOnly(true);
  Run(q, sql, params);
  if (q.next())
    return q.record();
  if (q.lastError().isValid())
    Fail(QStringLiteral("Cannot read \"%1\"").arg(sql), q.lastError());
  return std::nullopt;
}

// Outside a Transaction the statement commits by itself. Returns the number of rows it changed.
int Execute(const QString& sql, const Params& params) {
  QSqlQuery q(ThreadDatabase());
  Run(q, sql, params);
  return q.numRowsAffected();
}

Transaction::Transaction() : m_db(ThreadDatabase()) {
  // A second transaction on the same thread fails in SQLite as before
  // instead of waiting for itself.
  if (!t_hasWriterTurn) {
    m_turn = std::unique_lock<std::mutex>(g_writerTurn);
    t_hasWriterTurn = true;
  }
  QSqlQuery q(m_db);
  // IMMEDIATE takes the write lock here and not at the first write, so waiting for another process
  // happens before any work is done.
  if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
    const QSqlError err = q.lastError();
    // A constructor that throws gets no destructor call. The mutex would be released by its
    // member, but the thread's flag would stay set and later transactions would skip the queue.
    EndTurn();
    Fail(QStringLiteral("Cannot begin a transaction"), err);
  }
  m_open = true;
}

// Undoes a transaction that was not committed, for instance when an exception passes through. The
// rollback comes before the turn is handed on, so the next thread does not run into a database
// that is still locked.
Transaction::~Transaction() {
  if (m_open && m_db.isOpen()) {
    // A closed connection has dropped the transaction with it.
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("ROLLBACK"));
  }
  EndTurn();
}

void Transaction::EndTurn() {
  // A second Transaction on the same thread never took the lock, so it must not clear the flag
  // that belongs to the first. Calling this again after the turn has ended does nothing.
  if (!m_turn.owns_lock())
    return;
  t_hasWriterTurn = false;
  m_turn.unlock();
}

// When COMMIT fails, m_open stays true and the destructor rolls back. A repeated call after
// success has no effect.
void Transaction::Commit() {
  if (!m_open)
    return;
  QSqlQuery q(m_db);
  if (!q.exec(QStringLiteral("COMMIT")))
    Fail(QStringLiteral("Cannot commit"), q.lastError());
  m_open = false;
  EndTurn();
}

std::vector<StandardValue_Struct> ReadStandardValues() {
  return ReadStandardTable(tbl::StandardValues);
}

std::vector<StandardValue_Struct> ReadDepthStandardValues() {
  return ReadStandardTable(tbl::DepthStandardValues);
}

std::vector<std::pair<int, QString>> ReadStandardValueIDs() {
  std::vector<std::pair<int, QString>> out;
  for (const QSqlRecord& r :
       Select(QStringLiteral("SELECT ID, StandardValue FROM StandardValues ORDER BY rowid")))
    out.emplace_back(r.value(0).toInt(), Text(r, "StandardValue"));
  return out;
}

// Without a row every field keeps its default.
StoredCredentials ReadCredentials() {
  StoredCredentials c;
  auto r = SelectFirst(QStringLiteral(
      "SELECT Username, Password, URL, RememberMe FROM UserCredentials ORDER BY rowid LIMIT 1"));
  if (!r)
    return c;
  c.Username = Text(*r, "Username");
  c.URL = Text(*r, "URL");
  c.RememberMe = Text(*r, "RememberMe");
  const QString stored = Text(*r, "Password");
  if (!stored.isEmpty()) {
    if (auto clear = UnprotectText(stored)) {
      c.Password = *clear;
    } else {
      // A password that cannot be unprotected makes the whole remembered login unusable, so user
      // name and RememberMe are dropped with it; the URL is kept.
      c.RememberMe = QStringLiteral("false");
      c.Username.clear();
    }
  }
  return c;
}

// With remember false both user name and password are overwritten with empty text, which wipes an
// earlier login. The URL column is left alone.
void SaveRememberedLogin(bool remember, const QString& username, const QString& password) {
  QString stored;
  if (remember) {
    try {
      stored = ProtectText(password);
    } catch (const EProtectError& e) {
      // Nothing is written: the password is never stored unprotected.
      throw EDatabaseError(std::string("The password could not be protected: ") + e.what());
    }
  }
  // Begun only after the password is protected, so the write lock is not held during that work and
  // a failure there leaves the row untouched.
  Transaction t;
  const qint64 row = FirstCredentialsRow();
  Execute(QStringLiteral("UPDATE UserCredentials SET RememberMe = ?, Username = ?, Password = ? "
                         "WHERE rowid = ?"),
          {remember ? QStringLiteral("true") : QStringLiteral("false"),
           remember ? username : QString(), stored, row});
  t.Commit();
}

// Makes the credentials row when there is none, and leaves the login columns of an existing one as
// they are.
void SaveServerURL(const QString& url) {
  Transaction t;
  const qint64 row = FirstCredentialsRow();
  Execute(QStringLiteral("UPDATE UserCredentials SET URL = ? WHERE rowid = ?"), {url, row});
  t.Commit();
}

namespace {
// Column order here and value order in RunLogInsert must match, because binding goes by position.
// The depth table takes eight values; the time table takes seven, without MnemonicID.
const QString kInsertDepth = QStringLiteral(
    "INSERT INTO WitsmlWellLogDepthMapping (WitsmlWellID, WitsmlWellboreID, WitsmlWellLogID, "
    "WitsmlLogHeaderID, WellLogMnemonic, MnemonicID, StandardValueID, StartIndex) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
const QString kInsertTime = QStringLiteral(
    "INSERT INTO WitsmlWellLogTimeMapping (WitsmlWellID, WitsmlWellboreID, WitsmlWellLogID, "
    "WitsmlLogHeaderID, WellLogMnemonic, StandardValueID, StartIndex) "
    "VALUES (?, ?, ?, ?, ?, ?, ?)");
const QString kInsertRealtime = QStringLiteral(
    "INSERT INTO WitsmlRealtimeMapping (WitsmlWellID, WitsmlWellboreID, RealtimeUID, "
    "RealtimeHeaderUID, RealtimeID, Unit, Type, RealtimeMnemonic, StandardValueID) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");

// A statement prepared on first use and run once per row.
struct Prepared {
  // Stays empty until the first Run. After that the db and sql arguments no longer matter, so one
  // Prepared must be kept to a single statement on a single connection.
  std::optional<QSqlQuery> query;
  void Run(const QSqlDatabase& db, const QString& sql, const Params& params) {
    if (!query) {
      query.emplace(db);
      if (!query->prepare(sql))
        Fail(QStringLiteral("Cannot prepare \"%1\"").arg(sql), query->lastError());
    }
    // Binding by index replaces the values of the row before, where addBindValue would be adding
    // to a list.
    for (int i = 0; i < params.size(); ++i)
      query->bindValue(i, Normalised(params[i]));
    if (!query->exec())
      Fail(QStringLiteral("Cannot run \"%1\"").arg(sql), query->lastError());
  }
};

// Only the Prepared that belongs to table is touched; the other one is never prepared if no row
// needs it.
void RunLogInsert(Prepared& depth, Prepared& time, const QSqlDatabase& db, LogIndex table,
                  const LogMappingRow& row) {
  if (table == LogIndex::Depth)
    depth.Run(db, kInsertDepth,
              {row.WitsmlWellID, row.WitsmlWellboreID, row.WitsmlWellLogID, row.WitsmlLogHeaderID,
               row.WellLogMnemonic, row.MnemonicID ? QVariant(*row.MnemonicID) : QVariant(),
               row.StandardValueID, row.StartIndex});
  else
    time.Run(db, kInsertTime,
             {row.WitsmlWellID, row.WitsmlWellboreID, row.WitsmlWellLogID, row.WitsmlLogHeaderID,
              row.WellLogMnemonic, row.StandardValueID, row.StartIndex});
}

// The nine values follow the column order of kInsertRealtime.
void RunRealtimeInsert(Prepared& realtime, const QSqlDatabase& db, const RealtimeMappingRow& row) {
  realtime.Run(db, kInsertRealtime,
               {row.WitsmlWellID, row.WitsmlWellboreID, row.RealtimeUID, row.RealtimeHeaderUID,
                row.RealtimeID, row.Unit, row.Type, row.RealtimeMnemonic, row.StandardValueID});
}
} // namespace

struct MappingInserter::Statements {
  Prepared depth, time, realtime;
};

// Works on the transaction's own connection and commits nothing itself: the rows stay only if that
// Transaction is committed. It belongs on the same thread and should be gone before the connection
// is closed.
MappingInserter::MappingInserter(const Transaction& t)
    : m_db(t.Database()), m_statements(new Statements) {}

MappingInserter::~MappingInserter() { delete m_statements; }

void MappingInserter::Log(LogIndex table, const LogMappingRow& row) {
  RunLogInsert(m_statements->depth, m_statements->time, m_db, table, row);
}

void MappingInserter::Realtime(const RealtimeMappingRow& row) {
  RunRealtimeInsert(m_statements->realtime, m_db, row);
}

// Prepares its statement anew for every row, so it suits single rows; for many, MappingInserter
// prepares once. Inside a Transaction of this thread the row joins it, otherwise it commits at
// once.
void InsertLogMapping(LogIndex table, const LogMappingRow& row) {
  Prepared depth, time;
  RunLogInsert(depth, time, ThreadDatabase(), table, row);
}

void InsertRealtimeMapping(const RealtimeMappingRow& row) {
  Prepared realtime;
  RunRealtimeInsert(realtime, ThreadDatabase(), row);
}

// When several rows match, the one with the lowest rowid wins.
std::optional<LogMappingRow> FindLogMapping(LogIndex table, const QString& wellId,
                                            const QString& wellboreId,
                                            const QString& standardValue) {
  // A curve or channel without a standard value must not pick up a row
  // that lacks one too.
  if (standardValue.isEmpty())
    return std::nullopt;
  auto r = SelectFirst(QStringLiteral("SELECT * FROM %1 WHERE WitsmlWellID = ? AND "
                                      "WitsmlWellboreID = ? AND StandardValueID = ? "
                                      "ORDER BY rowid LIMIT 1")
                           .arg(TableName(table)),
                       {wellId, wellboreId, standardValue});
  if (!r)
    return std::nullopt;
  return ToLogRow(*r);
}

std::optional<RealtimeMappingRow> FindRealtimeMapping(const QString& wellId,
                                                      const QString& wellboreId,
                                                      const QString& standardValue) {
  // The same guard as in FindLogMapping: an empty standard value would match rows stored with an
  // empty one.
  if (standardValue.isEmpty())
    return std::nullopt;
  auto r = SelectFirst(QStringLiteral("SELECT * FROM WitsmlRealtimeMapping WHERE WitsmlWellID = ? "
                                      "AND WitsmlWellboreID = ? AND StandardValueID = ? "
                                      "ORDER BY rowid LIMIT 1"),
                       {wellId, wellboreId, standardValue});
  if (!r)
    return std::nullopt;
  return ToRealtimeRow(*r);
}

// Any standard value will do here, even an empty one; the lowest rowid of the wellbore is
// returned.
std::optional<LogMappingRow> FirstLogMapping(LogIndex table, const QString& wellId,
                                             const QString& wellboreId) {
  auto r = SelectFirst(QStringLiteral("SELECT * FROM %1 WHERE WitsmlWellID = ? AND "
                                      "WitsmlWellboreID = ? ORDER BY rowid LIMIT 1")
                           .arg(TableName(table)),
                       {wellId, wellboreId});
  if (!r)
    return std::nullopt;
  return ToLogRow(*r);
}

// UNION drops duplicates, so a wellbore mapped in all three tables is listed once. Without an
// ORDER BY, callers should not count on the order.
std::vector<std::pair<QString, QString>> MappedWellbores() {
  std::vector<std::pair<QString, QString>> out;
  for (const QSqlRecord& r : Select(QStringLiteral(
           "SELECT WitsmlWellID, WitsmlWellboreID FROM WitsmlWellLogDepthMapping UNION "
           "SELECT WitsmlWellID, WitsmlWellboreID FROM WitsmlWellLogTimeMapping UNION "
           "SELECT WitsmlWellID, WitsmlWellboreID FROM WitsmlRealtimeMapping")))
    out.emplace_back(Text(r, "WitsmlWellID"), Text(r, "WitsmlWellboreID"));
  return out;
}

void DeleteMapping(const QString& wellId, const QString& wellboreId) {
  // One transaction: the wellbore's mapping goes whole, with one sync.
  Transaction t;
  // Execute uses this thread's connection and so runs inside t. If one of the deletes throws, the
  // rows already deleted from the other tables come back.
  for (const char* table : {tbl::WellLogDepthMapping, tbl::WellLogTimeMapping, tbl::RealtimeMapping})
    Execute(QStringLiteral("DELETE FROM %1 WHERE WitsmlWellID = ? AND WitsmlWellboreID = ?")
                .arg(QLatin1String(table)),
            {wellId, wellboreId});
  t.Commit();
}

// No row gives an empty optional, while a row whose text is empty or NULL gives an empty string.
std::optional<QString> FindActivity(int code) {
  auto r = SelectFirst(
      QStringLiteral("SELECT ActivtyCode FROM ActivitiesDB WHERE Code = ? ORDER BY rowid LIMIT 1"),
      {code});
  if (!r)
    return std::nullopt;
  return Text(*r, "ActivtyCode");
}

// Code is compared with the Lithology column; with duplicates the lowest rowid is taken.
std::optional<RockRow> FindRock(const QString& code) {
  auto r = SelectFirst(QStringLiteral("SELECT DisplayName, BMBFile FROM RockTbl WHERE Lithology = ? "
                                      "ORDER BY rowid LIMIT 1"),
                       {code});
  if (!r)
    return std::nullopt;
  return RockRow{Text(*r, "DisplayName"), Text(*r, "BMBFile")};
}

} // namespace localdb
