#pragma once
// The history download's reply cache: one file per reply, named by the
// MD5 of the request text before the token was put in, so that a window
// fetched once is read from disk the next time, across logins.
//
// Only replies that were worth keeping are written (the caller decides);
// files are written to a temporary name and renamed, so a reader never sees
// half a file, and two threads writing the same key do not write one file
// at once. The folder is made private to the user (0700).
#include <QString>

#include <optional>
#include <string>
#include <string_view>

class TReplyCache {
public:
  // The data folder's "CacheCurves".
  static QString DefaultFolder();
  explicit TReplyCache(QString folder = DefaultFolder());

  // Creates the folder when it is missing; false when it cannot be made.
  bool EnsureFolder() const;
  const QString& Folder() const { return m_folder; }

  // 32 lower-case hexadecimal digits of the MD5 of the request text.
  static std::string KeyOf(const QString& requestText);
  QString PathOf(const std::string& key) const;

  std::optional<std::string> Read(const std::string& key) const;
  // False when the file could not be written (logged); a write of a key
  // that another thread is writing right now is skipped.
  bool Write(const std::string& key, std::string_view body) const;
  void Remove(const std::string& key) const;

private:
  QString m_folder;
};
