/*
 * Plays an alarm sound through Qt's media player behind the AlarmPlayer interface.
 * CreateAlarmPlayer asks the installed factory first and falls back to the Qt player, so
 * SetAlarmPlayerFactory affects only players created after it. Open looks at the first bytes of a
 * file before handing it to the media player.
 */
#include "viewer/AlarmPlayer.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QUrl>

namespace {
class QtAlarmPlayer : public AlarmPlayer {
public:
  QtAlarmPlayer() {
    m_player.setAudioOutput(&m_output);
    QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged,
                     [this](QMediaPlayer::MediaStatus s) {
                       if (s == QMediaPlayer::EndOfMedia) {
                         m_player.setPosition(0);  // rewind for the next alarm
                         if (OnFinished)
                           OnFinished();
                       }
                     });
  }
  bool Open(const QString& file) override {
    if (!LooksLikeSoundFile(file))
      return false;
    m_player.setSource(QUrl::fromLocalFile(file));
    return m_player.error() == QMediaPlayer::NoError;
  }
  void Play() override { m_player.play(); }
  void Stop() override {
    m_player.stop();
    m_player.setPosition(0);
  }
  bool IsPlaying() const override {
    return m_player.playbackState() == QMediaPlayer::PlayingState;
  }

private:
  // Declared before m_player, so it is destroyed after the player that points to it.
  QAudioOutput m_output;
  QMediaPlayer m_player;
};

// The function-local static is built on the first call, so a factory can be set even during the
// static initialisation of another file.
std::function<std::unique_ptr<AlarmPlayer>()>& Factory() {
  static std::function<std::unique_ptr<AlarmPlayer>()> f;
  return f;
}
} // namespace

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
  // The MPEG test below reads head[0] and head[1], so shorter content has to be refused first.
  if (head.size() < 4)
    return false;
  if (head.startsWith("ID3") || head.startsWith("RIFF"))
    return true;
  // An MPEG audio frame starts with eleven set bits.
  return static_cast<unsigned char>(head[0]) == 0xFF &&
         (static_cast<unsigned char>(head[1]) & 0xE0) == 0xE0;
}
