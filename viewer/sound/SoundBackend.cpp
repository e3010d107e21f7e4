/*
 * Decides whether the Qt media backend can play a given alarm file, and returns the reason against
 * it as text, or an empty string when none is found. WhyCannotPlay looks at the file's first
 * bytes, then goes by the backend's name: FFmpeg needs only an audio output, while any other name
 * leads to a search of the GStreamer registry that gathers what is missing into one message.
 */
#include "viewer/sound/SoundBackend.h"

#include "viewer/sound/AlarmPlayer.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QStringList>

#include <gst/gst.h>

namespace soundbackend {
namespace {

// The elements Qt's GStreamer player, its audio output and its (unused)
// video output make on construction and when a file is opened.
constexpr const char* kPlayerElements[] = {
    "queue",     "tee",          "input-selector", "identity",      "fakesink",
    "capsfilter", "uridecodebin", "decodebin",     "videoconvert",  "videoscale",
    "audioconvert", "audioresample", "volume",     "autoaudiosink"};

bool HasElement(const char* name) {
  GstElementFactory* f = gst_element_factory_find(name);
  if (!f)
    return false;
  // The find call returns a reference of its own, which must be dropped.
  gst_object_unref(f);
  return true;
}

// Some audio decoder takes the caps.
bool HasAudioDecoderFor(const char* capsText) {
  GstCaps* caps = gst_caps_from_string(capsText);
  if (!caps)
    return false;
  GList* all = gst_element_factory_list_get_elements(
      GST_ELEMENT_FACTORY_TYPE_DECODER | GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO, GST_RANK_MARGINAL);
  // The filter returns a new list with its own references, so both lists are freed. No match is a
  // null list, which the free call accepts.
  GList* fit = gst_element_factory_list_filter(all, caps, GST_PAD_SINK, FALSE);
  const bool found = fit != nullptr;
  gst_plugin_feature_list_free(fit);
  gst_plugin_feature_list_free(all);
  gst_caps_unref(caps);
  return found;
}

QString GStreamerWhyNot(const QString& file) {
  GError* err = nullptr;
  // Initialising again is harmless, so this may run for each file checked; the registry can be
  // searched only after it.
  if (!gst_init_check(nullptr, nullptr, &err)) {
    const QString why = QStringLiteral("GStreamer does not start: ") +
                        QString::fromUtf8(err ? err->message : "unknown error");
    if (err)
      g_error_free(err);
    return why;
  }
  QStringList missing;
  for (const char* name : kPlayerElements)
    if (!HasElement(name))
      missing << QString::fromLatin1(name);
  // Finding what a file holds takes the type finders of the base plugins.
  GstPlugin* typefind = gst_registry_find_plugin(gst_registry_get(), "typefindfunctions");
  if (typefind)
    gst_object_unref(typefind);
  else
    missing << QStringLiteral("typefindfunctions");

  QFile f(file);
  QByteArray head;
  if (f.open(QIODevice::ReadOnly))
    head = f.read(4);
  if (head.startsWith("RIFF")) {
    if (!HasElement("wavparse"))
      missing << QStringLiteral("wavparse");
  } else {
    // Whatever does not start with RIFF is checked as MP3. The tag reader is required only if the
    // file starts with an ID3 tag.
    if (head.startsWith("ID3") && !HasElement("id3demux"))
      missing << QStringLiteral("id3demux");
    if (!HasElement("mpegaudioparse"))
      missing << QStringLiteral("mpegaudioparse");
    if (!HasAudioDecoderFor("audio/mpeg, mpegversion=(int)1, layer=(int)3"))
      missing << QStringLiteral("an MP3 decoder");
  }
  if (missing.isEmpty())
    return {};
  return QStringLiteral("GStreamer lacks ") + missing.join(QStringLiteral(", "));
}

} // namespace

QString QtBackendName() {
  // An unset variable and an empty one both count as gstreamer.
  const QString set = qEnvironmentVariable("QT_MEDIA_BACKEND");
  return set.isEmpty() ? QStringLiteral("gstreamer") : set;
}

QString WhyCannotPlay(const QString& file) {
  if (!LooksLikeSoundFile(file))
    return QStringLiteral("not a sound file: ") + file;
  if (QtBackendName() == QLatin1String("ffmpeg")) {
    if (QMediaDevices::audioOutputs().isEmpty())
      return QStringLiteral("no audio output for the FFmpeg media backend");
    return {};
  }
  return GStreamerWhyNot(file);
}

} // namespace soundbackend
