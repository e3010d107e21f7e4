/*
 * A side thread sleeps on a condition variable until the destructor reports the row done or the
 * limit passes; at the limit it prints the step noted last and ends the process.
 */
#include "support/RowBound.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace testenv {

RowBound::RowBound(std::string row, int limitMs) : m_row(std::move(row)), m_limitMs(limitMs) {
  // Null outside a running test; the case name then stays empty.
  if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
    m_case = std::string(info->test_suite_name()) + "." + info->name();
  m_waiting = "the row's first step";
  m_thread = std::thread([this] {
    std::unique_lock<std::mutex> l(m_lock);
    if (m_wake.wait_for(l, std::chrono::milliseconds(m_limitMs), [this] { return m_done; }))
      return;
    std::fprintf(stderr,
                 "RowBound: %s, row \"%s\", did not end within %d s; it was waiting for %s\n",
                 m_case.c_str(), m_row.c_str(), m_limitMs / 1000, m_waiting.c_str());
    std::fflush(stderr);
    // Ends the process without running destructors or exit handlers, which could wait on the stuck
    // thread.
    std::_Exit(1);
  });
}

RowBound::~RowBound() {
  {
    std::lock_guard<std::mutex> l(m_lock);
    m_done = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void RowBound::Waiting(std::string what) {
  std::lock_guard<std::mutex> l(m_lock);
  m_waiting = std::move(what);
}

} // namespace testenv
