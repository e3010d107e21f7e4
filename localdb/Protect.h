#pragma once
// The stored password's protection: AES-256-GCM under a random per-user key
// kept in a 0600 file of the user's config folder ($XDG_CONFIG_HOME/Morwick,
// else ~/.config/Morwick). A protected value is Base64 of nonce, ciphertext
// and tag.
#include <QString>
#include <optional>
#include <stdexcept>

namespace localdb {

class EProtectError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
  static constexpr const char* ClassName = "EProtectError";
};

// The key file's path.
QString ProtectKeyFilePath();
// Protects clear text, making the key on first use. Throws EProtectError
// (never hands back the clear text in its place).
QString ProtectText(const QString& clear);
// The clear text, or nothing when the value does not unprotect under this
// user's key (another user's value, a damaged one, no key yet).
std::optional<QString> UnprotectText(const QString& stored);

} // namespace localdb
