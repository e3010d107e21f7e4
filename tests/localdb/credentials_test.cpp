/*
 * Checks how a login is remembered in the local database: saved through SaveRememberedLogin and
 * SaveServerURL, read back through ReadCredentials, and looked at beneath them in the raw column,
 * the database bytes and the key file. The password is stored only in protected form, and its key
 * lives in the config folder, apart from the database. Some tests remove that key or block its
 * folder to see what a read or a save then does.
 */
#include "LocalDbFixture.h"

#include "localdb/LocalTables.h"
#include "localdb/Protect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace localdb;

namespace {

// Joins the main file and its write-ahead journal, since recent writes may still be only in the
// journal. A file that cannot be opened adds nothing, so the caller has to check that the result
// is not empty before it searches for a text that should be missing.
QByteArray DatabaseBytes() {
  QByteArray all;
  for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
    QFile f(DatabaseFilePath() + suffix);
    if (f.open(QIODevice::ReadOnly))
      all += f.readAll();
  }
  return all;
}

// Reads the column as stored, without the unprotecting done by ReadCredentials. A missing row and
// an empty field both give empty text.
QString StoredPasswordField() {
  auto r = SelectFirst(QStringLiteral("SELECT Password FROM UserCredentials ORDER BY rowid LIMIT 1"));
  return r ? r->value(0).toString() : QString();
}

} // namespace

TEST_F(LocalDbTest, RememberedPasswordRoundTripsAndIsNeverStoredInClear) {
  const QString password = QStringLiteral("Drill-Pässwort_42!");
  SaveServerURL(QStringLiteral("https://127.0.0.1:8443/store"));
  SaveRememberedLogin(true, QStringLiteral("driller"), password);

  const StoredCredentials c = ReadCredentials();
  EXPECT_EQ(c.RememberMe, QStringLiteral("true"));
  EXPECT_EQ(c.Username, QStringLiteral("driller"));
  EXPECT_EQ(c.Password, password);
  EXPECT_EQ(c.URL, QStringLiteral("https://127.0.0.1:8443/store"));

  const QString stored = StoredPasswordField();
  EXPECT_FALSE(stored.isEmpty());
  EXPECT_NE(stored, password);
  EXPECT_FALSE(QByteArray::fromBase64(stored.toLatin1()).isEmpty());
  // A fresh nonce every time: the same password never gives the same field.
  EXPECT_NE(ProtectText(password), ProtectText(password));

  CloseThreadDatabase();  // folds the journal into the file
  const QByteArray bytes = DatabaseBytes();
  ASSERT_FALSE(bytes.isEmpty());
  EXPECT_FALSE(bytes.contains(password.toUtf8()));
  // The same text as UTF-16, two bytes to a code unit, in case it was stored in that encoding.
  EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char*>(password.utf16()),
                                         password.size() * 2)));
  // The part before the umlaut is plain ASCII, so its bytes are the same in UTF-8 and Latin-1.
  EXPECT_FALSE(bytes.contains("Drill-P"));

  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(ProtectKeyFilePath()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  EXPECT_TRUE(ProtectKeyFilePath().startsWith(TempPath(QStringLiteral("config/Morwick/"))));
}

TEST_F(LocalDbTest, NotRememberingEmptiesTheStoredLoginButKeepsTheServer) {
  SaveRememberedLogin(true, QStringLiteral("driller"), QStringLiteral("secret"));
  SaveServerURL(QStringLiteral("http://server/a"));
  // The name and password are passed again, so the empty fields below come from the flag alone.
  SaveRememberedLogin(false, QStringLiteral("driller"), QStringLiteral("secret"));
  const StoredCredentials c = ReadCredentials();
  EXPECT_EQ(c.RememberMe, QStringLiteral("false"));
  EXPECT_TRUE(c.Username.isEmpty());
  EXPECT_TRUE(c.Password.isEmpty());
  EXPECT_TRUE(StoredPasswordField().isEmpty());
  EXPECT_EQ(c.URL, QStringLiteral("http://server/a"));
  // Only the first row is ever written.
  EXPECT_EQ(Select(QStringLiteral("SELECT * FROM UserCredentials")).size(), 1u);
}

TEST_F(LocalDbTest, AnEmptyCredentialsTableGetsItsFirstRow) {
  // With no row to update, the first save has to insert one and the second has to reuse it.
  Execute(QStringLiteral("DELETE FROM UserCredentials"));
  EXPECT_TRUE(ReadCredentials().URL.isEmpty());
  SaveServerURL(QStringLiteral("http://x"));
  SaveRememberedLogin(true, QStringLiteral("u"), QStringLiteral("p"));
  EXPECT_EQ(Select(QStringLiteral("SELECT * FROM UserCredentials")).size(), 1u);
  const StoredCredentials c = ReadCredentials();
  EXPECT_EQ(c.URL, QStringLiteral("http://x"));
  EXPECT_EQ(c.Password, QStringLiteral("p"));
}

TEST_F(LocalDbTest, AValueUnderAnotherKeyReadsAsNotRemembered) {
  SaveRememberedLogin(true, QStringLiteral("driller"), QStringLiteral("secret"));
  // Another user's key (or a lost one): the stored value no longer opens.
  ASSERT_TRUE(QFile::remove(ProtectKeyFilePath()));
  ProtectText(QStringLiteral("anything"));  // makes a new key
  const StoredCredentials c = ReadCredentials();
  EXPECT_EQ(c.RememberMe, QStringLiteral("false"));
  EXPECT_TRUE(c.Username.isEmpty());
  EXPECT_TRUE(c.Password.isEmpty());
  EXPECT_EQ(ErrorLogBlocks(), 0);
}

TEST_F(LocalDbTest, DamagedOrForeignValuesDoNotUnprotect) {
  const QString good = ProtectText(QStringLiteral("secret"));
  ASSERT_EQ(UnprotectText(good), QStringLiteral("secret"));
  QByteArray raw = QByteArray::fromBase64(good.toLatin1());
  QByteArray flipped = raw;
  // Flips the lowest bit of the middle byte; the length stays the same, so a length check alone
  // would not refuse it.
  flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 1);
  const QString cases[] = {
      QString(),
      QStringLiteral("secret"),                          // clear text left by hand
      QStringLiteral("%%%not base64%%%"),
      QString::fromLatin1(raw.left(20).toBase64()),      // shorter than nonce and tag
      QString::fromLatin1(flipped.toBase64()),           // one bit changed
      good.left(good.size() - 4),                        // cut short
  };
  for (const QString& c : cases)
    EXPECT_FALSE(UnprotectText(c).has_value()) << c.toStdString();

  // No key at all: nothing unprotects, and reading makes no key.
  ASSERT_TRUE(QFile::remove(ProtectKeyFilePath()));
  EXPECT_FALSE(UnprotectText(good).has_value());
  EXPECT_FALSE(QFileInfo::exists(ProtectKeyFilePath()));
}

TEST_F(LocalDbTest, AnEmptyPasswordRoundTrips) {
  // An empty optional is not equal to any QString, so a failure to unprotect cannot pass for an
  // empty password.
  EXPECT_EQ(UnprotectText(ProtectText(QString())), QString());
}

TEST_F(LocalDbTest, APasswordThatCannotBeProtectedIsNotStoredAtAll) {
  SaveRememberedLogin(true, QStringLiteral("first"), QStringLiteral("old"));
  const QString before = StoredPasswordField();
  // A config folder that cannot be made: the key cannot be stored.
  ASSERT_TRUE(testenv::WriteTextFile(TempPath(QStringLiteral("blocked")), "file"));
  // A plain file now stands where the config folder should be, so no folder or key can be made
  // beneath it.
  qputenv("XDG_CONFIG_HOME", TempPath(QStringLiteral("blocked")).toLocal8Bit());
  EXPECT_THROW(SaveRememberedLogin(true, QStringLiteral("second"), QStringLiteral("new-secret")),
               EDatabaseError);
  // The save has to fail before it changes the row: neither the old password nor the old name may
  // be replaced.
  EXPECT_EQ(StoredPasswordField(), before);
  auto r = SelectFirst(QStringLiteral("SELECT Username FROM UserCredentials ORDER BY rowid LIMIT 1"));
  EXPECT_EQ(r->value(0).toString(), QStringLiteral("first"));
  CloseThreadDatabase();
  QFile f(DatabaseFilePath());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_FALSE(f.readAll().contains("new-secret"));
}
