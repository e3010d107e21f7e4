#include "print/window/PrintServer.h"

#include "common/ErrorLog.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

namespace tarrow {

namespace {

std::atomic<int> g_running{0};

// On the worker: every call here may wait on the server.
QueueAnswer AskPrintServer(const QString& queue) {
  QueueAnswer a;
  a.Names = QPrinterInfo::availablePrinterNames();
  if (a.Names.isEmpty()) {
    a.Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return a;
  }
  QString chosen = queue;
  if (chosen.isEmpty()) {
    chosen = QPrinterInfo::defaultPrinterName();
    if (!a.Names.contains(chosen))
      chosen = a.Names.front();  // no default set: the first queue
  }
  const QPrinterInfo info = QPrinterInfo::printerInfo(chosen);
  if (info.isNull())
    return a;  // gone since it was listed
  a.Chosen = chosen;
  a.Printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  a.Sizes = info.supportedPageSizes();
  a.Sources = InputSlotsOf(chosen);
  return a;
}

} // namespace

struct TPrintServerRequest::Cell {
  std::mutex lock;
  bool finished = false;
  std::optional<QueueAnswer> answer;
};

TPrintServerRequest::TPrintServerRequest(const QString& queue)
    : m_queue(queue), m_cell(std::make_shared<Cell>()) {
  ++g_running;
  // The worker holds the cell; nothing of the window. It cannot be cut
  // (the print system's calls take no cancel), so it is never joined: it
  // ends on its own once the server answers or the print system gives up.
  std::thread([cell = m_cell, queue]() mutable {
    std::optional<QueueAnswer> answer;
    try {
      answer = AskPrintServer(queue);
    } catch (const std::exception& e) {
      LogException(QStringLiteral("TfrmTarrow"), QStringLiteral("FillPrinterList"), e);
    } catch (...) {
      ErrorLog(QStringLiteral("TfrmTarrow"), QStringLiteral("FillPrinterList"),
               QStringLiteral("Unknown exception"), QStringLiteral("Exception"));
    }
    {
      std::lock_guard<std::mutex> l(cell->lock);
      cell->answer = std::move(answer);
      cell->finished = true;
    }
    cell.reset();  // a request given up: its answer goes here, before the count
    --g_running;
  }).detach();
}

TPrintServerRequest::~TPrintServerRequest() = default;

bool TPrintServerRequest::Finished() const {
  std::lock_guard<std::mutex> l(m_cell->lock);
  return m_cell->finished;
}

std::optional<QueueAnswer> TPrintServerRequest::Take() {
  std::lock_guard<std::mutex> l(m_cell->lock);
  if (!m_cell->finished)
    return std::nullopt;
  std::optional<QueueAnswer> answer = std::move(m_cell->answer);
  m_cell->answer.reset();
  return answer;
}

int TPrintServerRequest::Running() { return g_running.load(); }

} // namespace tarrow
