/*
 * Keeps server replies on disk, one file per request text. A caller gets the key from KeyOf and
 * passes it to Read, Write or Remove, which turn away a key of any other form before a path is
 * built from it. The object itself holds only the folder; the set of keys being written is shared
 * by the whole process, so it also covers writers that use different TReplyCache objects.
 */
#include "viewer/threads/ReplyCache.h"

#include "common/ErrorLog.h"
#include "common/MD5.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>

#include <mutex>
#include <set>

namespace {
std::mutex g_writingLock;
std::set<std::string> g_writing;

// Marks a key as being written for the life of the object.
class WritingKey {
public:
  explicit WritingKey(const std::string& key) : m_key(key) {
    std::lock_guard<std::mutex> l(g_writingLock);
    // The insert fails when the key is in the set already; m_mine is then false and the destructor
    // leaves the other writer's entry in place.
    m_mine = g_writing.insert(key).second;
  }
  ~WritingKey() {
    if (!m_mine)
      return;
    std::lock_guard<std::mutex> l(g_writingLock);
    g_writing.erase(m_key);
  }
  WritingKey(const WritingKey&) = delete;
  WritingKey& operator=(const WritingKey&) = delete;
  bool Mine() const { return m_mine; }

private:
  std::string m_key;
  bool m_mine = false;
};

// The key becomes a file name, so a separator, a dot or an upper-case letter is refused.
bool PlainKey(const std::string& key) {
  if (key.size() != 32)
    return false;
  for (char c : key)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
      return false;
  return true;
}
} // namespace

QString TReplyCache::DefaultFolder() {
  return platform::JoinPath(platform::CommonDataFolder(), QStringLiteral("CacheCurves"));
}

TReplyCache::TReplyCache(QString folder) : m_folder(std::move(folder)) {}

// When mkdir fails the folder is looked up once more: another thread may have made it since the
// first check, which counts as success.
bool TReplyCache::EnsureFolder() const {
  if (m_folder.isEmpty())
    return false;
  QDir dir(m_folder);
  if (dir.exists())
    return true;
  // One level, as the data folder exists already; private to the user.
  if (!QDir().mkdir(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner))
    return QDir(m_folder).exists();
  return true;
}

std::string TReplyCache::KeyOf(const QString& requestText) {
  return GetMD5OfString(requestText.toUtf8().toStdString());
}

QString TReplyCache::PathOf(const std::string& key) const {
  return platform::JoinPath(m_folder, QString::fromLatin1(key.c_str()));
}

// An empty file comes back as an empty string, not as nullopt.
std::optional<std::string> TReplyCache::Read(const std::string& key) const {
  if (!PlainKey(key))
    return std::nullopt;
  QFile f(PathOf(key));
  if (!f.exists() || !f.open(QIODevice::ReadOnly))
    return std::nullopt;
  const QByteArray bytes = f.readAll();
  return bytes.toStdString();
}

bool TReplyCache::Write(const std::string& key, std::string_view body) const {
  if (!PlainKey(key) || !EnsureFolder())
    return false;
  // Claims the key until Write returns. A skipped write also returns true, though the file may not
  // be there yet.
  WritingKey writing(key);
  if (!writing.Mine())
    return true;  // the other thread writes the same reply
  QString why;
  const bool ok = platform::WriteFileAtomic(PathOf(key), body, &why);
  if (!ok) {
    ErrorLog(QStringLiteral("TThreadScreen"), QStringLiteral("WriteCacheFile"),
             QStringLiteral("The cache file ") + PathOf(key) +
                 QStringLiteral(" cannot be written: ") + why,
             QStringLiteral("EFCreateError"));
  }
  return ok;
}

void TReplyCache::Remove(const std::string& key) const {
  if (PlainKey(key))
    QFile::remove(PathOf(key));
}
