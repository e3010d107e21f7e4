#pragma once
// The lists a real-time thread fills and a screen window reads: the latest
// value of every channel and the server's last messages. Each list has its
// own lock; the thread publishes a finished list in one step and readers
// take a copy, so nobody ever sees a half-updated record.
#include <QString>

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
  // The same, unless stale() holds, asked under the list's lock: a writer
  // that was replaced (its stop set before its successor started) writes
  // nothing after the successor could have.
  template <class Stale> bool ReplaceUnless(std::vector<T> items, const Stale& stale) {
    std::lock_guard<std::mutex> l(m_lock);
    if (stale())
      return false;
    m_items = std::move(items);
    return true;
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

} // namespace screen
