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

#include <QByteArray>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPrinter;

namespace tarrow {

// How long the window waits for the print server before it tells the user
// that it does not answer (a look-up the user did not ask for). The answer
// is still taken when it comes later.
inline constexpr int kPrintServerAnswerMs = 5000;
// A print is given up when the server kept silent this long at a stretch
// while it was handed over, and the user is told it failed.
inline constexpr int kPrintSilenceSeconds = 30;

// Starts work on a thread named name (the name shows in /proc, where the
// tests look for it), counted in count until work returned. Nobody waits
// for it on the user's thread: it holds all it uses, and is reaped once it
// ended. False, logged, when no thread could start.
bool StartPrintWorker(const char* name, std::atomic<int>& count, std::function<void()> work);
// Reaps the print window's workers as they end, ms at most; true when none
// runs any more. A look-up of a stalled print server cannot be cut: the
// program ends without tearing the application down under it.
bool WaitForPrintWorkers(int ms);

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

// A print's job file waits in the temporary folder under a name that
// carries the id of the process that wrote it, so that the files a killed
// Tarrow left are known at the next start.
QString JobFileTemplate();  // for a QTemporaryFile of this process
QStringList JobFilesOf(qint64 pid);  // the paths of pid's job files
// Removes the job files of processes that no longer run.
void RemoveStaleJobFiles();

// One print as the queue takes it: the pages as the file the printer
// object's own engine wrote, and the job options that engine hands the
// queue with them.
struct PrintSubmission {
  QString Queue;
  QString File;  // removed once handed over, or given up
  QString Title;
  std::vector<std::pair<QByteArray, QByteArray>> Options;
};
// The submission of file, written by printer (a queue's printer object),
// with the options the printer's settings give.
PrintSubmission SubmissionOf(QPrinter& printer, const QString& file);

// Hands one print to the queue on a worker, over a connection of its own:
// it gives up when the server kept silent kPrintSilenceSeconds, or at the
// next silent second once the request goes.
class TPrintJobRequest {
public:
  explicit TPrintJobRequest(PrintSubmission job);
  ~TPrintJobRequest();
  TPrintJobRequest(const TPrintJobRequest&) = delete;
  TPrintJobRequest& operator=(const TPrintJobRequest&) = delete;

  const QString& Queue() const { return m_queue; }
  bool Finished() const;
  // The queue's number of the job; 0 while unfinished, or when the queue
  // did not take it.
  int JobId() const;

  // Workers still running, given up or not (a seam for tests).
  static int Running();

private:
  struct Cell;
  QString m_queue;
  std::shared_ptr<Cell> m_cell;
};

} // namespace tarrow
