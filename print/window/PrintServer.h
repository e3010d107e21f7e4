#pragma once
// The window's questions to the print server, asked off the user's thread.
// Every look-up of the print system (the queue list, the default queue, a
// queue's PPD, even the making of a printer object) is a request to the
// server that waits for as long as the server keeps silent, minutes for a
// stalled one: each runs on a worker of its own, and the window polls for
// the answer.
#include "print/window/PaperSources.h"

#include <QList>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QPrinter;

namespace tarrow {

// How long the window waits for the print server before it tells the user
// that it does not answer (a look-up the user did not ask for). The answer
// is still taken when it comes later.
inline constexpr int kPrintServerAnswerMs = 5000;

// What the server says of one queue and of the queues it has.
struct QueueAnswer {
  QStringList Names;  // every queue, in the server's order
  QString Chosen;     // the queue set up; empty when there is none
  // The printer object of Chosen; with no queue at all, one that prints
  // nowhere but measures the default page. Null when the queue asked for
  // is gone.
  std::unique_ptr<QPrinter> Printer;
  QList<QPageSize> Sizes;  // the sizes Chosen lists
  InputSlots Sources;      // the paper sources its PPD names
};

// One question on a worker: queue's printer (empty: the server's default
// queue, else its first). The worker is never waited for: a request that
// goes before its answer came is given up, its worker ends when the print
// system gives up on the server, and what it found is dropped then.
class TPrintServerRequest {
public:
  explicit TPrintServerRequest(const QString& queue);
  ~TPrintServerRequest();
  TPrintServerRequest(const TPrintServerRequest&) = delete;
  TPrintServerRequest& operator=(const TPrintServerRequest&) = delete;

  const QString& Queue() const { return m_queue; }
  bool Finished() const;
  // The answer once finished; none before, or when the worker failed.
  std::optional<QueueAnswer> Take();

  // Workers still running, given up or not (a seam for tests).
  static int Running();

private:
  struct Cell;
  QString m_queue;
  std::shared_ptr<Cell> m_cell;
};

} // namespace tarrow
