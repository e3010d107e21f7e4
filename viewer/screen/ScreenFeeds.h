#pragma once
// What a screen window shares with the threads it starts. The threads hold
// a shared_ptr to this state and never an address inside the window, so a
// thread that outlives its window writes only here. Flags are atomic; each
// result list has its own lock and is handed over by swapping it out.
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace screen {

// A list written by a thread and taken in by a timer of the window.
template <class T>
class LockedList {
public:
  void Append(T item) {
    std::lock_guard<std::mutex> l(m_lock);
    m_items.push_back(std::move(item));
  }
  // Replaces the whole list (a thread that rebuilds it each pass).
  void Replace(std::vector<T> items) {
    std::lock_guard<std::mutex> l(m_lock);
    m_items = std::move(items);
  }
  // Takes every item out, leaving the list empty.
  std::vector<T> Take() {
    std::lock_guard<std::mutex> l(m_lock);
    std::vector<T> out;
    out.swap(m_items);
    return out;
  }
  // A copy, leaving the list as it is.
  std::vector<T> Snapshot() const {
    std::lock_guard<std::mutex> l(m_lock);
    return m_items;
  }
  size_t Size() const {
    std::lock_guard<std::mutex> l(m_lock);
    return m_items.size();
  }
  void Clear() {
    std::lock_guard<std::mutex> l(m_lock);
    m_items.clear();
  }

private:
  mutable std::mutex m_lock;
  std::vector<T> m_items;
};

// The latest value of one real-time channel, as the server sent it.
struct real_data_struct {
  QString dTim, md, value, valuedepth, mnemonic, uom;
};

// One of the server's last messages.
struct real_Message_struct {
  QString dTim, messageText;
};

struct ScreenShared {
  // Threads wait while set.
  std::atomic<bool> PauseFlag{false};
  // Threads leave their loop when set; set once the window closes.
  std::atomic<bool> StopFlag{false};
  // Open: the real-time thread may start a request; closed while the
  // window's refresh reads the value lists.
  std::atomic<bool> RealTimeGate{false};

  LockedList<real_data_struct> RealTimeValues;
  LockedList<real_Message_struct> RealTimeMessages;
};

using ScreenSharedPtr = std::shared_ptr<ScreenShared>;

} // namespace screen
