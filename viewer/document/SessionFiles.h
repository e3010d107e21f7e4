#pragma once
// The two per-user files that carry the viewer's state from one run to the
// next: the saved screens (one record per open screen window, each followed
// by its alarm limits) and the saved settings. Both are fixed-layout binary
// files, little-endian, text fields zero-terminated UTF-8 in fixed arrays;
// they are packed field by field so the layout never depends on the compiler.
#include <QList>
#include <QString>

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

namespace sessionfile {

constexpr int kHeaderSize = 2260;
constexpr int kScreenSize = 3232;
constexpr int kAlarmSize = 264;
constexpr int kSettingSize = 268;

// Field widths (bytes, the terminating zero included).
namespace Width {
constexpr int UserName = 252;
constexpr int ScreenFilePath = 1001;
constexpr int Caption = 100;
constexpr int WellID = 51;
constexpr int WellboreID = 52;
constexpr int AlarmKey = 252;
constexpr int AlarmSoundFile = 250;
} // namespace Width

struct ConfigHeader_struct {
  QString UserName;
  int32_t ScreenCount = 0;
};

struct ScreenConfig_struct {
  QString ScreenFilePath;
  QString Caption;
  QString WellID;
  QString WellboreID;
  int32_t ScreenId = 0;
  uint8_t HistoryFlag = 0;
  // UTC epoch seconds; 64-bit in memory like every window time, 32-bit in
  // the file.
  int64_t StartTime = 0;
  int32_t StartDepth = 0;
  uint8_t Playing = 0;
  int32_t AlarmCount = 0;  // written from the alarm list that follows
};

struct Alarm_struct {
  QString Key;  // standard value of the object the limits belong to
  float MinValue = 0;
  float MaxValue = 0;
  bool AlarmOn = false;
};

struct Setting_struct {
  int32_t RefreshControlsSec = 0;
  int32_t RefreshLithologyMin = 0;
  int32_t GraphAutoScrollMin = 0;
  int32_t PrintShowDateHours = 0;
  QString AlarmSoundFile;
  uint8_t NotFullScreen = 1;  // 1 when the main window was not in full screen
};

// One screen record with the alarm limits that follow it in the file.
struct SavedScreen {
  ScreenConfig_struct Record;
  std::vector<Alarm_struct> Alarms;
};

struct SavedScreens {
  ConfigHeader_struct Header;
  std::vector<SavedScreen> Screens;  // the records read whole, in file order
  bool Complete = true;              // false when the file was damaged
};

// The user name as it may appear in a file name: characters outside
// [A-Za-z0-9._@-] percent-encoded (per UTF-8 byte). Empty for an empty
// name or "..", which are refused.
QString SafeUserFileName(const QString& userName);

// "LastConfig_<user>.mkc" and "LastSetting_<user>.mks" in the data folder;
// empty when the user name is refused.
QString SavedScreensPath(const QString& userName);
QString SavedSettingsPath(const QString& userName);
// prefix + safe user name + extension in the data folder (the export curve
// lists use it too); empty when the user name is refused.
QString UserFilePath(const QString& prefix, const QString& userName, const QString& extension);

// Byte images of the single records.
QByteArray PackHeader(const ConfigHeader_struct& h);
QByteArray PackScreen(const ScreenConfig_struct& s);
QByteArray PackAlarm(const Alarm_struct& a);
QByteArray PackSetting(const Setting_struct& s);
// The whole saved screens file: header (count = screens.size()), then each
// record (AlarmCount = its alarm list's size) followed by its alarms.
QByteArray PackSavedScreens(const QString& userName, const std::vector<SavedScreen>& screens);

// Reads a saved screens image. A damaged image (negative or impossible
// counts, short records, texts without their zero) stops the read with the
// records read whole so far and writes one log entry.
SavedScreens UnpackSavedScreens(const QByteArray& bytes);
// The settings record, with the refresh values clamped to the settings
// dialog's ranges (1-20, 1-10, 1-10, 1-24); nullopt when the image is short
// or its text has no zero (logged).
std::optional<Setting_struct> UnpackSetting(const QByteArray& bytes);

// platform::WriteFileAtomic with the folder made when missing, mode 0600
// (ownerOnly; a file the user saves for others to read takes the usual mode
// of a new file instead). False (logged) on any failure, with the reason in
// *why when given.
bool WriteFileAtomic(const QString& path, const QByteArray& bytes, const char* method,
                     bool ownerOnly = true, QString* why = nullptr);

bool WriteSavedScreens(const QString& path, const QString& userName,
                       const std::vector<SavedScreen>& screens, QString* why = nullptr);
// nullopt when the file does not exist or cannot be read.
std::optional<SavedScreens> ReadSavedScreens(const QString& path);
bool WriteSettings(const QString& path, const Setting_struct& s, QString* why = nullptr);
std::optional<Setting_struct> ReadSettings(const QString& path);

// Rewrites the saved screens file without the records of the given ids,
// keeping every other record with its alarms in file order. Nothing happens
// (true) when the file does not exist.
bool RemoveSavedScreens(const QString& path, const QList<int>& removedIds);

} // namespace sessionfile
