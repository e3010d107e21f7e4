#include "viewer/sound/AlarmPlayer.h"

#include "viewer/sound/SoundBackend.h"

#include <QAudioOutput>
#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace {
// The media player is made only once the backend is known to play the file:
// a backend without what it needs can crash in the player's constructor.
class QtAlarmPlayer : public AlarmPlayer {
public:
  bool Open(const QString& file) override {
    const QString why = soundbackend::WhyCannotPlay(file);
    if (!why.isEmpty()) {
      qInfo("alarm sound unavailable: %s", qPrintable(why));
      return false;
    }
    m_file = file;
    m_loaded = false;
    // Without an audio output the file is loaded only when asked to play:
    // GStreamer complains on the terminal as it prepares a file for no device.
    return !HasAudioOutput() || Load();
  }
  void Play() override {
    if (m_loaded || Load())
      m_player->play();
  }
  void Stop() override {
    if (!m_player)
      return;
    m_player->stop();
    m_player->setPosition(0);
  }
  bool IsPlaying() const override {
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
  }
  bool HasAudioOutput() const override { return !QMediaDevices::audioOutputs().isEmpty(); }

private:
  bool Load() {
    if (m_file.isEmpty())
      return false;
    if (!m_player) {
      m_output = std::make_unique<QAudioOutput>();
      m_player = std::make_unique<QMediaPlayer>();
      m_player->setAudioOutput(m_output.get());
      QObject::connect(m_player.get(), &QMediaPlayer::mediaStatusChanged,
                       [this](QMediaPlayer::MediaStatus s) {
                         if (s == QMediaPlayer::EndOfMedia) {
                           m_player->setPosition(0);  // rewind for the next alarm
                           if (OnFinished)
                             OnFinished();
                         }
                       });
    }
    m_player->setSource(QUrl::fromLocalFile(m_file));
    m_loaded = m_player->error() == QMediaPlayer::NoError;
    return m_loaded;
  }

  QString m_file;       // the sound Open accepted
  bool m_loaded = false;  // the player holds it
  // The output outlives the player that plays into it.
  std::unique_ptr<QAudioOutput> m_output;
  std::unique_ptr<QMediaPlayer> m_player;
};

std::function<std::unique_ptr<AlarmPlayer>()>& Factory() {
  static std::function<std::unique_ptr<AlarmPlayer>()> f;
  return f;
}
} // namespace

bool AlarmPlayer::PlayAudible() {
  if (!HasAudioOutput())
    return false;
  Play();
  return true;
}

std::unique_ptr<AlarmPlayer> CreateAlarmPlayer() {
  if (Factory())
    return Factory()();
  return std::make_unique<QtAlarmPlayer>();
}

void SetAlarmPlayerFactory(std::function<std::unique_ptr<AlarmPlayer>()> factory) {
  Factory() = std::move(factory);
}

bool LooksLikeSoundFile(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    return false;
  const QByteArray head = f.read(12);
  if (head.size() < 4)
    return false;
  if (head.startsWith("ID3") || head.startsWith("RIFF"))
    return true;
  // An MPEG audio frame starts with eleven set bits.
  return static_cast<unsigned char>(head[0]) == 0xFF &&
         (static_cast<unsigned char>(head[1]) & 0xE0) == 0xE0;
}
