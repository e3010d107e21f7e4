#pragma once
// The one way the suite writes a file: the bytes go to a temporary file
// beside the target, written unbuffered with every write checked and synced,
// then renamed into place. A failure (a full disk, a missing folder, no
// right to write) removes the temporary file and leaves the old file as it
// was; nothing is ever reported saved that is not on disk whole.
#include <QByteArrayView>
#include <QString>

namespace platform {

enum class SaveMode {
  Usual,      // an existing file keeps its mode; a new one gets 0666 less the umask
  OwnerOnly,  // 0600, set before the file holds anything
};

// True when the file now holds bytes; else false with the reason in *why
// (the system's error text, when there is one).
bool WriteFileAtomic(const QString& path, QByteArrayView bytes, QString* why = nullptr,
                     SaveMode mode = SaveMode::Usual);

} // namespace platform
