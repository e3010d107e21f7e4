/*
 * Encrypts texts with AES-256-GCM under a per-user key kept in a file, and decrypts them again.
 * ProtectText makes the key file when no usable one is there; UnprotectText only reads it. Both
 * rely on the same layout, nonce then ciphertext then tag, carried as Base64, and on the same
 * kPurpose. Threads take turns at the key file through g_keyLock, while the encryption itself runs
 * outside the lock on a local copy of the key. A failure to protect throws EProtectError; a
 * failure to unprotect gives nullopt.
 */
#include "localdb/Protect.h"

#include "platform/Paths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace localdb {

namespace {

// Key files and stored values depend on these sizes; changing one makes the existing ones
// unreadable.
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
// Binds a protected value to its use, so a value made for something else
// with the same key does not pass as a password.
constexpr char kPurpose[] = "Morwick stored password";

using Key = std::array<unsigned char, kKeySize>;

std::mutex g_keyLock;
std::atomic<unsigned> g_tempCounter{0};

// Holds a reference, so declare it after the key it wipes. The destructor also runs on early
// returns and exceptions.
struct KeyWiper {
  Key& key;
  ~KeyWiper() { OPENSSL_cleanse(key.data(), key.size()); }
};

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

QString ConfigFolder() {
  const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
  // The base directory spec ignores a relative XDG_CONFIG_HOME.
  if (!xdg.isEmpty() && xdg.startsWith('/'))
    return platform::JoinPath(QString::fromLocal8Bit(xdg), QStringLiteral("Morwick"));
  return platform::JoinPath(QDir::homePath(), QStringLiteral(".config/Morwick"));
}

// Reads the key when the file is ours, a plain file, and exactly a key long.
bool LoadKey(const QByteArray& path, Key& key) {
  // O_NOFOLLOW refuses a symbolic link as the key file. The checks below use the open descriptor,
  // so the file checked is the file read.
  const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == kKeySize &&
            st.st_uid == ::geteuid();
  if (ok) {
    ssize_t got = 0;
    // read() may deliver fewer bytes than asked. End of file before 32 bytes leaves got short, and
    // the load fails.
    while (got < kKeySize) {
      const ssize_t n = ::read(fd, key.data() + got, kKeySize - got);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        break;
      got += n;
    }
    ok = got == kKeySize;
  }
  ::close(fd);
  return ok;
}

void WriteAll(int fd, const unsigned char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR)
      continue;
    // Zero counts as failure too, otherwise the loop could spin without progress.
    if (n <= 0)
      throw EProtectError("Cannot write the key file");
    done += static_cast<size_t>(n);
  }
}

// The key of this user, made (0600, written whole, then linked into place)
// when there is none. Another process making one at the same moment wins.
Key MakeOrLoadKey() {
  Key key{};
  const QString path = ProtectKeyFilePath();
  const QByteArray native = QFile::encodeName(path);
  if (LoadKey(native, key))
    return key;

  const QString folder = ConfigFolder();
  // Only a folder made here gets mode 0700; an existing one keeps its mode.
  if (!QDir(folder).exists()) {
    if (!QDir().mkpath(folder))
      throw EProtectError("Cannot make the key folder");
    ::chmod(QFile::encodeName(folder).constData(), 0700);
  }
  Key fresh{};
  KeyWiper wipe{fresh};
  if (RAND_bytes(fresh.data(), kKeySize) != 1)
    throw EProtectError("No random bytes for the key");

  // Sits beside the final name because link and rename cannot cross file systems. Process 4121
  // starts with password.key.tmp-4121-0; the counter keeps later names apart.
  const QByteArray temp = native + ".tmp-" + QByteArray::number(::getpid()) + "-" +
                          QByteArray::number(g_tempCounter.fetch_add(1));
  const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    throw EProtectError("Cannot create the key file");
  try {
    WriteAll(fd, fresh.data(), fresh.size());
    // Flushed before the final name exists, so that a crash does not leave that name on an
    // incomplete key.
    if (::fsync(fd) != 0)
      throw EProtectError("Cannot write the key file");
  } catch (...) {
    ::close(fd);
    ::unlink(temp.constData());
    throw;
  }
  ::close(fd);

  struct stat st {};
  // True means something LoadKey refused holds the name; lstat also sees a dangling link.
  // Replacing it makes values protected with an earlier key undecryptable.
  const bool exists = ::lstat(native.constData(), &st) == 0;
  int rc;
  if (exists)
    rc = ::rename(temp.constData(), native.constData());  // unusable key file: replace it
  else
    rc = ::link(temp.constData(), native.constData());     // never replaces a key just made
  // Saved at once, since unlink may change errno.
  const int err = errno;
  ::unlink(temp.constData());
  // EEXIST from link means another process stored its key after the lstat, which is no error.
  if (rc != 0 && !(err == EEXIST && !exists))
    throw EProtectError("Cannot store the key file");
  // Read back instead of returning fresh, because the stored key may be the other process's.
  if (!LoadKey(native, key))
    throw EProtectError("Cannot read the key file");
  return key;
}

} // namespace

QString ProtectKeyFilePath() {
  return platform::JoinPath(ConfigFolder(), QStringLiteral("password.key"));
}

QString ProtectText(const QString& clear) {
  Key key{};
  KeyWiper wipe{key};
  {
    std::lock_guard<std::mutex> lock(g_keyLock);
    key = MakeOrLoadKey();
  }
  QByteArray plain = clear.toUtf8();
  // A 5-byte password takes 12 + 5 + 16 = 33 bytes, which become 44 Base64 characters.
  QByteArray out(kNonceSize + plain.size() + kTagSize, '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(out.data());
  unsigned char* body = nonce + kNonceSize;
  // GCM must not repeat a nonce under one key, so each call draws a new one; equal passwords
  // therefore give different results.
  if (RAND_bytes(nonce, kNonceSize) != 1)
    throw EProtectError("No random bytes for the nonce");

  CtxPtr ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  int total = 0;
  // The null output feeds kPurpose in as authenticated data that is neither encrypted nor stored.
  // GCM adds no padding, so the tag goes right after plain.size() bytes, and it can be fetched
  // only after the final step.
  const bool ok =
      ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &len,
                        reinterpret_cast<const unsigned char*>(kPurpose),
                        static_cast<int>(sizeof(kPurpose) - 1)) == 1 &&
      EVP_EncryptUpdate(ctx.get(), body, &len,
                        reinterpret_cast<const unsigned char*>(plain.constData()),
                        static_cast<int>(plain.size())) == 1 &&
      ((total = len), EVP_EncryptFinal_ex(ctx.get(), body + total, &len) == 1) &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                          body + plain.size()) == 1;
  OPENSSL_cleanse(plain.data(), plain.size());
  if (!ok)
    throw EProtectError("The password could not be protected");
  return QString::fromLatin1(out.toBase64());
}

std::optional<QString> UnprotectText(const QString& stored) {
  const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  // Exactly 28 bytes is valid and stands for an empty text.
  if (!decoded || decoded.decoded.size() < kNonceSize + kTagSize)
    return std::nullopt;
  const QByteArray& raw = decoded.decoded;
  Key key{};
  KeyWiper wipe{key};
  {
    std::lock_guard<std::mutex> lock(g_keyLock);
    if (!LoadKey(QFile::encodeName(ProtectKeyFilePath()), key))
      return std::nullopt;
  }
  const auto* nonce = reinterpret_cast<const unsigned char*>(raw.constData());
  const unsigned char* body = nonce + kNonceSize;
  const int bodySize = static_cast<int>(raw.size()) - kNonceSize - kTagSize;
  QByteArray plain(bodySize, '\0');
  auto* out = reinterpret_cast<unsigned char*>(plain.data());

  CtxPtr ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  // The tag must be set before the final step, which compares it. Until that succeeds the bytes in
  // plain are unverified, so a wrong key, purpose or altered value ends in nullopt.
  const bool ok =
      ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &len,
                        reinterpret_cast<const unsigned char*>(kPurpose),
                        static_cast<int>(sizeof(kPurpose) - 1)) == 1 &&
      EVP_DecryptUpdate(ctx.get(), out, &len, body, bodySize) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize,
                          const_cast<unsigned char*>(body + bodySize)) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), out + len, &len) == 1;
  if (!ok) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return std::nullopt;
  }
  const QString text = QString::fromUtf8(plain);
  OPENSSL_cleanse(plain.data(), plain.size());
  return text;
}

} // namespace localdb
