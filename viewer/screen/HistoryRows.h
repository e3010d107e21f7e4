#pragma once
// A downloaded curve's rows, kept in the rooms its thread read each window
// into: a week is hundreds of megabytes of rows, and joining the windows
// into one block wrote every row a second time, on the user's thread, into
// memory faulted in for it alone. The rows read in the order the windows
// came, each window from its first row kept.
#include "viewer/threads/HistoryThread.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace screen {

class THistoryRows {
  struct Window {
    std::vector<log_data> rows;
    size_t first = 0;  // rows before it repeat the earlier windows' end
  };

public:
  class const_iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = log_data;
    using difference_type = std::ptrdiff_t;
    using pointer = const log_data*;
    using reference = const log_data&;

    const_iterator() = default;
    reference operator*() const { return *m_row; }
    pointer operator->() const { return m_row; }
    const_iterator& operator++() {
      if (++m_row == m_stop)
        Enter(m_window + 1);
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& o) const { return m_row == o.m_row; }

  private:
    friend class THistoryRows;
    // The first row kept of window w, or the end past the last window.
    const_iterator(const Window* w, const Window* last) : m_last(last) { Enter(w); }
    void Enter(const Window* w) {
      m_window = w;
      if (w == m_last) {
        m_row = m_stop = nullptr;
        return;
      }
      m_row = w->rows.data() + w->first;
      m_stop = w->rows.data() + w->rows.size();
    }
    const Window* m_window = nullptr;
    const Window* m_last = nullptr;
    const log_data* m_row = nullptr;  // null at the end
    const log_data* m_stop = nullptr;
  };

  bool empty() const { return m_size == 0; }
  size_t size() const { return m_size; }
  // The room the windows' rows hold, those dropped from a window's start
  // included.
  size_t capacity() const {
    size_t n = 0;
    for (const Window& w : m_windows)
      n += w.rows.capacity();
    return n;
  }
  const log_data& front() const { return m_windows.front().rows[m_windows.front().first]; }
  const log_data& back() const { return m_windows.back().rows.back(); }
  const_iterator begin() const {
    return {m_windows.data(), m_windows.data() + m_windows.size()};
  }
  const_iterator end() const {
    const Window* last = m_windows.data() + m_windows.size();
    return {last, last};
  }

  void push_back(log_data row) {
    if (m_windows.empty())
      m_windows.emplace_back();
    m_windows.back().rows.push_back(std::move(row));
    ++m_size;
  }

  // Takes a window's rows. Rows that repeat the end of the earlier ones
  // (windows share their boundary, and 24-hour windows overlap by 12
  // hours) are dropped, so every row is plotted once: those at the
  // window's start are skipped where they stand, and only a window with an
  // older row after a newer one is compacted in place. time: rows are
  // ordered by Time, else by Depth.
  void AppendWindow(std::vector<log_data>&& rows, bool time) {
    if (rows.empty())
      return;
    if (empty()) {
      Append(std::move(rows));
      return;
    }
    const int64_t lastTime = back().Time;
    const float lastDepth = back().Depth;
    auto kept = [&](const log_data& r) { return time ? r.Time > lastTime : r.Depth > lastDepth; };
    const auto first = std::find_if(rows.begin(), rows.end(), kept);
    const auto dropped = std::find_if_not(first, rows.end(), kept);
    if (dropped != rows.end())
      rows.erase(std::remove_if(dropped, rows.end(), [&](const log_data& r) { return !kept(r); }),
                 rows.end());
    const size_t from = static_cast<size_t>(first - rows.begin());
    Append(std::move(rows), from);
  }

  // Keeps the first row alone and gives the rest of the room back.
  void KeepFirst() {
    if (m_size <= 1 && capacity() <= 1)
      return;
    std::vector<log_data> one;
    if (!empty())
      one.push_back(front());
    m_windows.clear();
    m_windows.shrink_to_fit();
    m_size = 0;
    Append(std::move(one));
  }

private:
  // Takes a window's rows where they stand, those from first on.
  void Append(std::vector<log_data>&& rows, size_t first = 0) {
    if (first >= rows.size())
      return;
    m_size += rows.size() - first;
    m_windows.push_back({std::move(rows), first});
  }

  std::vector<Window> m_windows;  // none empty from its first row on
  size_t m_size = 0;
};

} // namespace screen
