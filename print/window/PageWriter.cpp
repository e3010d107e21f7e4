/*
 * Runs PrintPages on a worker and feeds it pages from the window's thread. Both sides meet only in
 * the shared Cell: Give queues a page and wakes the worker, whose page callback sleeps until a
 * page or a stop arrives.
 */
#include "print/window/PageWriter.h"

#include "print/window/PagePrinter.h"
#include "print/window/PrintServer.h"

#include <QPrinter>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace tarrow {

namespace {

std::atomic<int> g_writing{0};

} // namespace

// Held by the window's object and the worker alike, so it outlives whichever goes first; lock
// guards every field.
struct TPageWriter::Cell {
  mutable std::mutex lock;
  std::condition_variable wake;
  std::deque<QImage> pages;  // given, not yet taken
  bool stop = false;
  bool finished = false;
  bool written = false;
  int taken = 0;
};

TPageWriter::TPageWriter(std::shared_ptr<QPrinter> printer, int from, int to)
    : m_cell(std::make_shared<Cell>()) {
  const bool started = StartPrintWorker("tarrow-pages", g_writing, [cell = m_cell, printer, from,
                                                                     to] {
    bool written = false;
    try {
      written = PrintPages(*printer, from, to, [&](int) {
        std::unique_lock<std::mutex> l(cell->lock);
        // The predicate is checked before sleeping, so a page given or a stop set earlier is not
        // missed.
        cell->wake.wait(l, [&] { return cell->stop || !cell->pages.empty(); });
        if (cell->stop)
          return QImage();  // given up: the job ends here
        QImage page = std::move(cell->pages.front());
        cell->pages.pop_front();
        ++cell->taken;
        return page;
      });
    } catch (...) {
      // Without this the window would see Finished() false for good; written stays false.
      std::lock_guard<std::mutex> l(cell->lock);
      cell->finished = true;
      throw;  // logged by the worker
    }
    std::lock_guard<std::mutex> l(cell->lock);
    // Set under the same lock as finished, so Written() is final once Finished() is true.
    cell->written = written;
    cell->finished = true;
  });
  if (!started)
    m_cell->finished = true;  // nothing written
}

// Does not wait for the worker, which sees stop only when it asks for its next page; a last page
// already taken is still painted.
TPageWriter::~TPageWriter() {
  {
    std::lock_guard<std::mutex> l(m_cell->lock);
    m_cell->stop = true;
    m_cell->pages.clear();
  }
  m_cell->wake.notify_all();
}

// One page may wait here while the worker paints the one before.
bool TPageWriter::Wants() const {
  std::lock_guard<std::mutex> l(m_cell->lock);
  return m_cell->pages.empty() && !m_cell->finished;
}

void TPageWriter::Give(QImage page) {
  {
    std::lock_guard<std::mutex> l(m_cell->lock);
    m_cell->pages.push_back(std::move(page));
  }
  m_cell->wake.notify_all();
}

int TPageWriter::PagesTaken() const {
  std::lock_guard<std::mutex> l(m_cell->lock);
  return m_cell->taken;
}

bool TPageWriter::Finished() const {
  std::lock_guard<std::mutex> l(m_cell->lock);
  return m_cell->finished;
}

bool TPageWriter::Written() const {
  std::lock_guard<std::mutex> l(m_cell->lock);
  return m_cell->written;
}

int TPageWriter::Running() { return g_writing.load(); }

} // namespace tarrow
