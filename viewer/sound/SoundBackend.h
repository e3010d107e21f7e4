#pragma once
// Whether Qt's media backend can play a sound file on this machine. Qt's
// GStreamer backend dereferences the elements it makes without checking
// them, so a machine without GStreamer's plugins crashes inside the media
// player's constructor; its FFmpeg backend crashes when playback starts with
// no audio output. The alarm player asks here before it makes a player.
#include <QString>

namespace soundbackend {

// The backend Qt picks: QT_MEDIA_BACKEND when set, GStreamer otherwise.
QString QtBackendName();

// Empty when the backend can play the file, otherwise the reason it cannot.
QString WhyCannotPlay(const QString& file);

} // namespace soundbackend
