#pragma once
// What a screen window shares with the threads it starts. The threads hold
// a shared_ptr to this state and never an address inside the window, so a
// thread that outlives its window writes only here. Flags are atomic; each
// result list has its own lock and is handed over by swapping it out.
#include "platform/Thread.h"
#include "viewer/threads/RealTimeLists.h"

#include <atomic>
#include <memory>

namespace screen {

struct ScreenShared {
  // The threads sleep on these flags, and their stores wake them.
  // Threads wait while set.
  platform::TWakeFlag PauseFlag{false};
  // Threads leave their loop when set; set once the window closes.
  platform::TWakeFlag StopFlag{false};
  // Open: the real-time thread may start a request; closed while the
  // window's refresh reads the value lists.
  platform::TWakeFlag RealTimeGate{false};

  // When the real-time thread last had a value reply the server stood by
  // (UTC epoch seconds); set to the start of real time when it starts.
  std::atomic<int64_t> LastGoodReply{0};

  LockedList<real_data_struct> RealTimeValues;
  LockedList<real_Message_struct> RealTimeMessages;
};

using ScreenSharedPtr = std::shared_ptr<ScreenShared>;

} // namespace screen
