#pragma once
// Ends the test program with a message when one row of a case (or a whole
// case) has not ended within its bound. A step that never comes back to
// its own bounded waits (boxes nesting in each other's event loops, a join
// on the user's thread, a wait that is never woken) would otherwise hang
// the test until CTest's time-out with nothing said; the message names the
// case, the row and what the row said it was waiting for last.
//
//   testenv::RowBound bound(row.name, 60000);
//   bound.Waiting("the refused-session box to come and go");
//   ASSERT_TRUE(testenv::WaitFor(...)) << ...;
//
// The bound is a backstop far above what the row takes on a loaded machine
// in the sanitizer builds; the row's own waits fail first, with their own
// messages, whenever they come back.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testenv {

class RowBound {
public:
  RowBound(std::string row, int limitMs);
  ~RowBound();
  RowBound(const RowBound&) = delete;
  RowBound& operator=(const RowBound&) = delete;

  // What the row waits for from now on.
  void Waiting(std::string what);

private:
  std::string m_case;
  std::string m_row;
  std::string m_waiting;
  int m_limitMs;
  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_done = false;
  std::thread m_thread;
};

} // namespace testenv
