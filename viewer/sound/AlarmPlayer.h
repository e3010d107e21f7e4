#pragma once
// The alarm sound behind an interface, so that tests need no audio device.
#include <QString>
#include <functional>
#include <memory>

class AlarmPlayer {
public:
  virtual ~AlarmPlayer() = default;
  // Loads the file; false when it is missing or cannot be played.
  virtual bool Open(const QString& file) = 0;
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual bool IsPlaying() const = 0;
  // Whether a play is heard anywhere: Qt lists an audio output.
  virtual bool HasAudioOutput() const { return true; }
  // Plays when there is an audio output. Without one the alarm stays
  // silent and the backend is not asked to play (GStreamer would complain
  // on the terminal at every play). True when it played.
  bool PlayAudible();
  // Called when a playback ends.
  std::function<void()> OnFinished;
};

// The player the viewer uses; tests install a factory of their own.
std::unique_ptr<AlarmPlayer> CreateAlarmPlayer();
void SetAlarmPlayerFactory(std::function<std::unique_ptr<AlarmPlayer>()> factory);

// True when the file starts like an MP3 or WAV stream.
bool LooksLikeSoundFile(const QString& file);
