/*
 * Converts saved screens and settings between structs and fixed-size binary records, and reads and
 * writes them as one file per user. On saving, the Pack functions build the whole image in memory
 * and WriteFileAtomic puts it on disk; on loading, ReadAll fetches the bytes and the Unpack
 * functions decode them through Fields. A screens file is a header followed by each screen record
 * with its alarm records directly behind it. The byte offsets are repeated as plain numbers in the
 * Pack and Unpack functions, so a layout change must be made on both sides.
 */
#include "viewer/document/SessionFiles.h"

#include "common/ErrorLog.h"
#include "common/ScreenFormat.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace sessionfile {

namespace {

constexpr const char* kUnit = "SessionFiles";

// Writes no terminator of its own, so the buffer must arrive zero-filled; Fields::Text later
// relies on finding a zero within the same width.
void PutText(QByteArray& buf, int offset, int width, const QString& text) {
  const std::string cut = screenformat::CutToField(text.toStdString(), width,
                                                   screenformat::CutUnit::Utf8Bytes);
  std::memcpy(buf.data() + offset, cut.data(), cut.size());  // the rest stays zero
}

// Stores the low byte first by shifting, so the file layout does not depend on the machine's byte
// order. For example, 258 (0x0102) becomes the bytes 02 01 00 00.
void PutInt(QByteArray& buf, int offset, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i)
    buf[offset + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

void PutFloat(QByteArray& buf, int offset, float f) {
  uint32_t u = 0;
  // Copies the bit pattern rather than converting the value, so a fraction survives and
  // Fields::Float can restore the same float.
  std::memcpy(&u, &f, 4);
  PutInt(buf, offset, static_cast<int32_t>(u));
}

// Reads little-endian fields from one record image; a text without its
// terminating zero marks the record as damaged.
struct Fields {
  // Start of one record inside the caller's buffer. No read checks bounds, so the caller must
  // first make sure the whole record is there, and the buffer must outlive this object.
  const char* p;
  // Once Text clears this it stays false, which lets callers read all the fields and test it once
  // at the end.
  bool ok = true;
  int32_t Int(int offset) const {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
      u |= static_cast<uint32_t>(static_cast<unsigned char>(p[offset + i])) << (8 * i);
    return static_cast<int32_t>(u);
  }
  float Float(int offset) const {
    const uint32_t u = static_cast<uint32_t>(Int(offset));
    float f = 0;
    std::memcpy(&f, &u, 4);
    return f;
  }
  uint8_t Byte(int offset) const { return static_cast<uint8_t>(p[offset]); }
  QString Text(int offset, int width) {
    // The search stops at the field's width, so a missing terminator cannot make the text run on
    // into the next field.
    const void* zero = std::memchr(p + offset, 0, static_cast<size_t>(width));
    if (!zero) {
      ok = false;
      return {};
    }
    return QString::fromUtf8(p + offset, static_cast<const char*>(zero) - (p + offset));
  }
};

void LogDamage(const char* method, const QString& what) {
  ErrorLog(QString::fromLatin1(kUnit), QString::fromLatin1(method), what,
           QStringLiteral("EReadError"));
}

// Gives nullopt only when the file does not exist or cannot be opened. An empty file gives an
// empty array, which the Unpack functions then report as too short.
std::optional<QByteArray> ReadAll(const QString& path) {
  QFile f(path);
  if (!f.exists() || !f.open(QIODevice::ReadOnly))
    return std::nullopt;
  return f.readAll();
}

} // namespace

// Keeps ASCII letters, digits and a few marks, and turns every other UTF-8 byte into a percent
// sign and two uppercase hex digits: "a b" becomes "a%20b". The percent sign is itself escaped, to
// "%25", so a name that already contains "%20" does not collide with one containing a space. An
// empty result means the name is refused.
QString SafeUserFileName(const QString& userName) {
  if (userName.isEmpty() || userName == QLatin1String(".."))
    return {};
  QString out;
  for (const char c : userName.toUtf8()) {
    const unsigned char u = static_cast<unsigned char>(c);
    const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                       u == '.' || u == '_' || u == '@' || u == '-';
    if (plain)
      out += QLatin1Char(c);
    else
      out += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
  }
  return out;
}

// A refused name yields an empty path instead of a bare prefix; WriteFileAtomic reports that as a
// failure.
QString UserFilePath(const QString& prefix, const QString& userName, const QString& extension) {
  const QString safe = SafeUserFileName(userName);
  if (safe.isEmpty())
    return {};
  return platform::JoinPath(platform::CommonDataFolder(), prefix + safe + extension);
}

QString SavedScreensPath(const QString& userName) {
  return UserFilePath(QStringLiteral("LastConfig_"), userName, QStringLiteral(".mkc"));
}

QString SavedSettingsPath(const QString& userName) {
  return UserFilePath(QStringLiteral("LastSetting_"), userName, QStringLiteral(".mks"));
}

QByteArray PackHeader(const ConfigHeader_struct& h) {
  QByteArray b(kHeaderSize, '\0');
  PutText(b, 0, Width::UserName, h.UserName);
  PutInt(b, 252, h.ScreenCount);
  return b;
}

QByteArray PackScreen(const ScreenConfig_struct& s) {
  QByteArray b(kScreenSize, '\0');
  PutText(b, 0, Width::ScreenFilePath, s.ScreenFilePath);
  PutText(b, 1001, Width::Caption, s.Caption);
  PutText(b, 1101, Width::WellID, s.WellID);
  PutText(b, 1152, Width::WellboreID, s.WellboreID);
  PutInt(b, 1204, s.ScreenId);
  // The flags take one byte each, and the bytes between a flag and the next integer stay zero.
  b[1208] = static_cast<char>(s.HistoryFlag);
  PutInt(b, 1212, static_cast<int32_t>(s.StartTime));
  PutInt(b, 1216, s.StartDepth);
  b[1220] = static_cast<char>(s.Playing);
  PutInt(b, 1224, s.AlarmCount);
  return b;
}

QByteArray PackAlarm(const Alarm_struct& a) {
  QByteArray b(kAlarmSize, '\0');
  PutText(b, 0, Width::AlarmKey, a.Key);
  PutFloat(b, 252, a.MinValue);
  PutFloat(b, 256, a.MaxValue);
  b[260] = a.AlarmOn ? 1 : 0;
  return b;
}

QByteArray PackSetting(const Setting_struct& s) {
  QByteArray b(kSettingSize, '\0');
  PutInt(b, 0, s.RefreshControlsSec);
  PutInt(b, 4, s.RefreshLithologyMin);
  PutInt(b, 8, s.GraphAutoScrollMin);
  PutInt(b, 12, s.PrintShowDateHours);
  PutText(b, 16, Width::AlarmSoundFile, s.AlarmSoundFile);
  b[266] = static_cast<char>(s.NotFullScreen);
  return b;
}

// Both counts come from the vectors, not from the caller's records, so they match what follows.
// Two screens with 3 and 0 alarms give header, screen, three alarms, screen.
QByteArray PackSavedScreens(const QString& userName, const std::vector<SavedScreen>& screens) {
  QByteArray out = PackHeader({userName, static_cast<int32_t>(screens.size())});
  for (const SavedScreen& s : screens) {
    // Works on a copy because the alarm count is overwritten and the input is const.
    ScreenConfig_struct r = s.Record;
    r.AlarmCount = static_cast<int32_t>(s.Alarms.size());
    out += PackScreen(r);
    for (const Alarm_struct& a : s.Alarms)
      out += PackAlarm(a);
  }
  return out;
}

// Stops at the first damage, logs it, clears Complete and returns the screens decoded so far. A
// screen enters the result only after all its alarms are read, so a half-read one is dropped.
SavedScreens UnpackSavedScreens(const QByteArray& bytes) {
  SavedScreens out;
  const auto damaged = [&out](const QString& what) {
    out.Complete = false;
    LogDamage("ReadSavedScreens", what);
  };
  if (bytes.size() < kHeaderSize) {
    damaged(QStringLiteral("The saved screens file is shorter than its header."));
    return out;
  }
  Fields h{bytes.constData()};
  out.Header.UserName = h.Text(0, Width::UserName);
  out.Header.ScreenCount = h.Int(252);
  if (!h.ok) {
    damaged(QStringLiteral("The saved screens file's user name has no end."));
    return out;
  }
  if (out.Header.ScreenCount < 0) {
    damaged(QStringLiteral("The saved screens file announces a negative number of screens."));
    return out;
  }
  qsizetype pos = kHeaderSize;
  for (int32_t i = 0; i < out.Header.ScreenCount; ++i) {
    const qsizetype left = bytes.size() - pos;
    // Checked for each screen because alarm lists vary in length, so the header's count alone
    // cannot tell whether the file is long enough.
    if (left < kScreenSize) {
      damaged(QStringLiteral("The saved screens file ends after %1 of %2 screens.")
                  .arg(i)
                  .arg(out.Header.ScreenCount));
      return out;
    }
    Fields f{bytes.constData() + pos};
    SavedScreen s;
    ScreenConfig_struct& r = s.Record;
    r.ScreenFilePath = f.Text(0, Width::ScreenFilePath);
    r.Caption = f.Text(1001, Width::Caption);
    r.WellID = f.Text(1101, Width::WellID);
    r.WellboreID = f.Text(1152, Width::WellboreID);
    r.ScreenId = f.Int(1204);
    r.HistoryFlag = f.Byte(1208);
    r.StartTime = f.Int(1212);
    r.StartDepth = f.Int(1216);
    r.Playing = f.Byte(1220);
    r.AlarmCount = f.Int(1224);
    if (!f.ok) {
      damaged(QStringLiteral("Screen record %1 holds a text without its end.").arg(i));
      return out;
    }
    const qsizetype afterRecord = left - kScreenSize;
    // Dividing the remaining bytes avoids an overflow that multiplying an arbitrary count could
    // cause. With room for two whole alarms and a few spare bytes the quotient is 2, so a count of
    // 3 is refused. The alarm loop needs no bounds check of its own because of this test.
    if (r.AlarmCount < 0 || r.AlarmCount > afterRecord / kAlarmSize) {
      damaged(QStringLiteral("Screen record %1 announces %2 alarms, which the file cannot hold.")
                  .arg(i)
                  .arg(r.AlarmCount));
      return out;
    }
    pos += kScreenSize;
    for (int32_t a = 0; a < r.AlarmCount; ++a) {
      Fields af{bytes.constData() + pos};
      Alarm_struct al;
      al.Key = af.Text(0, Width::AlarmKey);
      al.MinValue = af.Float(252);
      al.MaxValue = af.Float(256);
      al.AlarmOn = af.Byte(260) != 0;
      if (!af.ok) {
        damaged(QStringLiteral("An alarm of screen record %1 holds a key without its end.").arg(i));
        return out;
      }
      s.Alarms.push_back(al);
      pos += kAlarmSize;
    }
    out.Screens.push_back(std::move(s));
  }
  return out;
}

std::optional<Setting_struct> UnpackSetting(const QByteArray& bytes) {
  // Only a shorter file is refused; bytes beyond the record are ignored.
  if (bytes.size() < kSettingSize) {
    LogDamage("ReadSettings", QStringLiteral("The saved settings file is %1 bytes, not %2.")
                                  .arg(bytes.size())
                                  .arg(kSettingSize));
    return std::nullopt;
  }
  Fields f{bytes.constData()};
  Setting_struct s;
  // Out-of-range numbers are pulled to the nearest limit without a log entry: a stored 0 becomes 1
  // and a stored 45 becomes 20.
  s.RefreshControlsSec = std::clamp(f.Int(0), 1, 20);
  s.RefreshLithologyMin = std::clamp(f.Int(4), 1, 10);
  s.GraphAutoScrollMin = std::clamp(f.Int(8), 1, 10);
  s.PrintShowDateHours = std::clamp(f.Int(12), 1, 24);
  s.AlarmSoundFile = f.Text(16, Width::AlarmSoundFile);
  s.NotFullScreen = f.Byte(266);
  if (!f.ok) {
    LogDamage("ReadSettings", QStringLiteral("The saved alarm sound path has no end."));
    return std::nullopt;
  }
  return s;
}

// Returns true straight after a successful write and leaves whyOut untouched. Every failure,
// including an empty path, reaches the single log call below and also fills whyOut when it is not
// null.
bool WriteFileAtomic(const QString& path, const QByteArray& bytes, const char* method,
                     bool ownerOnly, QString* whyOut) {
  QString why;
  if (path.isEmpty()) {
    why = QStringLiteral("No file name for this user.");
  } else {
    // The result is not tested here; if the folder cannot be created, the write that follows fails
    // and supplies the reason.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (platform::WriteFileAtomic(path, bytes, &why,
                                  ownerOnly ? platform::SaveMode::OwnerOnly
                                            : platform::SaveMode::Usual))
      return true;
  }
  ErrorLog(QString::fromLatin1(kUnit), QString::fromLatin1(method),
           QStringLiteral("Cannot write \"%1\": %2").arg(path, why), QStringLiteral("EFCreateError"));
  if (whyOut)
    *whyOut = why;
  return false;
}

bool WriteSavedScreens(const QString& path, const QString& userName,
                       const std::vector<SavedScreen>& screens, QString* why) {
  return WriteFileAtomic(path, PackSavedScreens(userName, screens), "WriteSavedScreens", true,
                         why);
}

// Nullopt means the file could not be opened; a damaged file still returns a value, with Complete
// false.
std::optional<SavedScreens> ReadSavedScreens(const QString& path) {
  const auto bytes = ReadAll(path);
  if (!bytes)
    return std::nullopt;
  return UnpackSavedScreens(*bytes);
}

bool WriteSettings(const QString& path, const Setting_struct& s, QString* why) {
  return WriteFileAtomic(path, PackSetting(s), "WriteSettings", true, why);
}

// Unlike ReadSavedScreens, this gives nullopt for a damaged file too, since there is no partial
// result to keep.
std::optional<Setting_struct> ReadSettings(const QString& path) {
  const auto bytes = ReadAll(path);
  if (!bytes)
    return std::nullopt;
  return UnpackSetting(*bytes);
}

// Rewrites the file without the screens whose id is listed, keeping the order of the others and
// the user name from the header. When there is no file to open, nothing needs removing and the
// call succeeds.
bool RemoveSavedScreens(const QString& path, const QList<int>& removedIds) {
  const auto saved = ReadSavedScreens(path);
  if (!saved)
    return true;
  std::vector<SavedScreen> kept;
  for (const SavedScreen& s : saved->Screens)
    if (!removedIds.contains(s.Record.ScreenId))
      kept.push_back(s);
  return WriteSavedScreens(path, saved->Header.UserName, kept);
}

} // namespace sessionfile
