// The history and real-time reply parsers, each given the same bytes: the
// time rows and depth rows of a curve, the messages of a comment box, the
// intervals of a lithology column (both kinds), the real-time values and
// the last messages.
#include "FuzzSupport.h"

#include "common/XmlRead.h"
#include "viewer/threads/HistoryThread.h"
#include "viewer/threads/RealTimeThread.h"
#include "viewer/threads/Session.h"

#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::Init(argc, argv, true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::NextInput();
  static Session* session = new Session;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  struct Job {
    int objectType;
    bool kind;  // curve or lithology; false: messages
    char lithologyType;
  };
  for (const Job& j : {Job{10, true, ' '}, Job{10, false, ' '}, Job{11, true, ' '},
                       Job{12, true, 'I'}, Job{12, true, 'C'}}) {
    TThreadScreen job(*session, "W-001", "WB-001-1", "LOG-1", "LH-1", "HKLA", j.objectType,
                      1765800000, false, false, true, "ML-1", j.lithologyType, nullptr, nullptr);
    job.ObjectName = "Lithology1";
    THistoryWindow out;
    std::string text = bytes;  // parsed in place
    try {
      job.ParseReply(text.data(), text.size(), j.kind, out);
    } catch (const EXmlReplyError&) {
      return 0;  // the others refuse the same bytes
    }
  }
  for (const bool oneShot : {false, true}) {
    TRealTimeThreadScreen realtime(*session, "W-001", "WB-001-1", "RT-1", QString(), oneShot, {});
    realtime.ParseRealTimeReply(bytes, 1);
    realtime.ParseRealTimeReply(bytes, 1);  // a second pass updates the records
    realtime.ParseRealTimeReply(bytes, 2);
  }
  return 0;
}
