#include "print/window/PrintServer.h"

#include "common/ErrorLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <cups/cups.h>
#include <cerrno>
#include <pthread.h>
#include <signal.h>

namespace tarrow {

namespace {

std::atomic<int> g_running{0};
std::atomic<int> g_printing{0};

// Every worker of the print window, until it is reaped: joined once it has
// ended, never waited for on the user's thread.
struct Worker {
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> ended;
};
std::mutex g_workersLock;
// Never freed: a thread still held when the process ends (a look-up of a
// stalled server) ends with it, where a freed one would end the process.
std::vector<Worker>& g_workers = *new std::vector<Worker>;

// Joins the workers that ended; g_workersLock held.
void ReapEndedWorkers() {
  for (auto it = g_workers.begin(); it != g_workers.end();) {
    if (it->ended->load()) {
      it->thread.join();
      it = g_workers.erase(it);
    } else {
      ++it;
    }
  }
}

} // namespace

bool StartPrintWorker(const char* name, std::atomic<int>& count, std::function<void()> work) {
  auto ended = std::make_shared<std::atomic<bool>>(false);
  ++count;
  std::thread t;
  try {
    t = std::thread([&count, ended, work = std::move(work)]() mutable {
      try {
        work();
      } catch (const std::exception& e) {
        LogException(QStringLiteral("TfrmTarrow"), QStringLiteral("PrintServer"), e);
      } catch (...) {
        ErrorLog(QStringLiteral("TfrmTarrow"), QStringLiteral("PrintServer"),
                 QStringLiteral("Unknown exception"), QStringLiteral("Exception"));
      }
      work = nullptr;  // what it held goes before the count says it ended
      --count;
      ended->store(true);
    });
  } catch (const std::system_error& e) {
    --count;
    LogException(QStringLiteral("TfrmTarrow"), QStringLiteral("PrintServer"), e);
    return false;
  }
  pthread_setname_np(t.native_handle(), name);
  std::lock_guard<std::mutex> l(g_workersLock);
  ReapEndedWorkers();
  g_workers.push_back({std::move(t), std::move(ended)});
  return true;
}

bool WaitForPrintWorkers(int ms) {
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    {
      std::lock_guard<std::mutex> l(g_workersLock);
      ReapEndedWorkers();
      if (g_workers.empty())
        return true;
    }
    if (clock.elapsed() >= ms)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

namespace {

// On the worker: every call here may wait on the server.
QueueAnswer QueueAnswerOf(const QString& queue) {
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
  // The printer object starts on a page of its own (A4), whatever the queue
  // says: the queue's default paper is set as the queue's driver gives it.
  const QPageSize own = info.defaultPageSize();
  if (own.isValid() && !a.Printer->setPageSize(own))
    ErrorLog(QStringLiteral("TfrmTarrow"), QStringLiteral("txtPrintersNameChange"),
             QStringLiteral("The printer refused its queue's paper size ") + own.name(),
             QStringLiteral("EPrinter"));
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
  // The worker holds the cell; nothing of the window. It cannot be cut
  // (the print system's look-ups take no cancel): it ends on its own once
  // the server answers or the print system gives up on it.
  const bool started = StartPrintWorker("tarrow-server", g_running, [cell = m_cell, queue] {
    std::optional<QueueAnswer> answer;
    try {
      answer = QueueAnswerOf(queue);
    } catch (const std::exception& e) {
      LogException(QStringLiteral("TfrmTarrow"), QStringLiteral("FillPrinterList"), e);
    } catch (...) {
      ErrorLog(QStringLiteral("TfrmTarrow"), QStringLiteral("FillPrinterList"),
               QStringLiteral("Unknown exception"), QStringLiteral("Exception"));
    }
    std::lock_guard<std::mutex> l(cell->lock);
    cell->answer = std::move(answer);
    cell->finished = true;
  });
  if (!started)
    m_cell->finished = true;  // answered with nothing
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

// ---------------------------------------------------------------- printing

namespace {

// The silence of one hand-over at a stretch: every answer of the server,
// and every piece of the job it took, ends a stretch.
struct Silence {
  const std::atomic<bool>* stop;
  int seconds = 0;
  time_t lastHeard = 0;  // the connection's own stamp of its last byte
  bool gaveUp = false;   // by its bound or its stop, not by the server
  void Heard() { seconds = 0; }
};

// Called by the print system after each silent second of the connection:
// nonzero waits on. A byte read or written since the last call (a reply
// that trickles in) ends the stretch.
int WaitOn(http_t* http, void* data) {
  auto* s = static_cast<Silence*>(data);
  const time_t heard = httpGetActivity(http);
  if (heard != s->lastHeard) {
    s->lastHeard = heard;
    s->Heard();
  }
  const bool on = !s->stop->load() && ++s->seconds < kPrintSilenceSeconds;
  s->gaveUp = s->gaveUp || !on;
  return on;
}

// Creates the job on queue and sends it file, all over http (the print
// system's own cupsPrintFile looks the queue up over a connection of its
// own, which no time-out of ours reaches). The job's number, or 0.
int SendJob(http_t* http, Silence& silence, const QByteArray& queue, const QString& file,
            const QByteArray& title, const std::vector<cups_option_t>& options) {
  char uri[1024];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                   "/printers/%s", queue.constData());
  const QByteArray resource = "/printers/" + queue;
  ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.constData());
  cups_option_t* opts = const_cast<cups_option_t*>(options.empty() ? nullptr : options.data());
  const int n = int(options.size());
  cupsEncodeOptions2(request, n, opts, IPP_TAG_OPERATION);
  cupsEncodeOptions2(request, n, opts, IPP_TAG_JOB);
  ipp_t* response = cupsDoRequest(http, request, resource.constData());
  silence.Heard();
  int id = 0;
  if (ipp_attribute_t* a = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
    id = ippGetInteger(a, 0);
  ippDelete(response);
  if (id <= 0)
    return 0;
  QFile in(file);
  bool sent = in.open(QIODevice::ReadOnly) &&
              cupsStartDocument(http, queue.constData(), id, title.constData(), CUPS_FORMAT_AUTO,
                                1) == HTTP_STATUS_CONTINUE;
  while (sent && !in.atEnd()) {
    const QByteArray chunk = in.read(64 * 1024);
    sent = !chunk.isEmpty() &&
           cupsWriteRequestData(http, chunk.constData(), size_t(chunk.size())) ==
               HTTP_STATUS_CONTINUE;
    if (sent)
      silence.Heard();  // the server takes the job: it is not silent
  }
  // The server's answer to the document says whether it took it.
  const bool taken = cupsFinishDocument(http, queue.constData()) == IPP_STATUS_OK && sent;
  if (!taken) {
    cupsCancelJob2(http, queue.constData(), id, 0);
    return 0;
  }
  return id;
}

int Submit(const PrintSubmission& job, const std::atomic<bool>& stop) {
  const QByteArray queue = job.Queue.toLocal8Bit(), title = job.Title.toLocal8Bit();
  std::vector<cups_option_t> options;
  for (const auto& [name, value] : job.Options)
    options.push_back({const_cast<char*>(name.constData()), const_cast<char*>(value.constData())});
  int cancel = 0;
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              kPrintSilenceSeconds * 1000, &cancel);
  int id = 0;
  Silence silence{&stop};
  if (http) {
    httpSetTimeout(http, 1.0, WaitOn, &silence);
    id = SendJob(http, silence, queue, job.File, title, options);
  }
  if (id <= 0) {
    // The print system's last word says nothing of a give-up of ours (it
    // still reads "Success" then).
    QString why;
    if (!http)
      why = QStringLiteral("no connection to the print server");
    else if (silence.gaveUp && stop.load())
      why = QStringLiteral("the print was given up");
    else if (silence.gaveUp)
      why = QStringLiteral("the print server kept silent for %1 s").arg(kPrintSilenceSeconds);
    else if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
      why = QString::fromUtf8(cupsLastErrorString());
    else
      why = QStringLiteral("the print server gave no reason");
    ErrorLog(QStringLiteral("TfrmTarrow"), QStringLiteral("btnPrintClick"),
             QStringLiteral("The queue %1 did not take the job: %2").arg(job.Queue, why),
             QStringLiteral("EPrinter"));
  }
  if (http)
    httpClose(http);
  QFile::remove(job.File);
  return std::max(id, 0);
}

} // namespace

namespace {

const QLatin1String kJobFilePrefix("tarrow-job-");

} // namespace

QString JobFileTemplate() {
  return QDir::tempPath() + QLatin1Char('/') + kJobFilePrefix +
         QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX");
}

QStringList JobFilesOf(qint64 pid) {
  const QDir temp(QDir::tempPath());
  QStringList out;
  for (const QString& name :
       temp.entryList({kJobFilePrefix + QString::number(pid) + QStringLiteral("-*")}, QDir::Files))
    out << temp.filePath(name);
  return out;
}

void RemoveStaleJobFiles() {
  const QDir temp(QDir::tempPath());
  for (const QString& name : temp.entryList({kJobFilePrefix + QStringLiteral("*")}, QDir::Files)) {
    bool ok = false;
    const qint64 pid = name.mid(kJobFilePrefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
    // A process that runs, ours or another's (EPERM: another user's), keeps
    // its files.
    if (!ok || pid <= 0 || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
      continue;
    QFile::remove(temp.filePath(name));
  }
}

PrintSubmission SubmissionOf(QPrinter& printer, const QString& file) {
  // As the printer's own engine hands a job to its queue.
  PrintSubmission job;
  job.Queue = printer.printerName().section(QLatin1Char('/'), 0, 0);  // without an instance
  job.File = file;
  job.Title = printer.docName();
  const QPageLayout layout = printer.pageLayout();
  auto add = [&](const char* name, const QByteArray& value) {
    job.Options.emplace_back(QByteArray(name), value);
  };
  add("media", layout.pageSize().key().toLocal8Bit());
  const int copies = printer.copyCount();
  if (copies > 1)
    add("copies", QByteArray::number(copies));
  if (copies > 1 && printer.collateCopies())
    add("Collate", "True");
  switch (printer.duplex()) {
  case QPrinter::DuplexAuto:
    add("sides", layout.orientation() == QPageLayout::Portrait ? "two-sided-long-edge"
                                                               : "two-sided-short-edge");
    break;
  case QPrinter::DuplexLongSide:
    add("sides", "two-sided-long-edge");
    break;
  case QPrinter::DuplexShortSide:
    add("sides", "two-sided-short-edge");
    break;
  default:
    add("sides", "one-sided");
    break;
  }
  if (layout.orientation() == QPageLayout::Landscape)
    add("landscape", "");
  const QStringList set = JobOptionsOf(printer);
  for (qsizetype i = 0; i + 1 < set.size(); i += 2)
    job.Options.emplace_back(set[i].toLocal8Bit(), set[i + 1].toLocal8Bit());
  return job;
}

struct TPrintJobRequest::Cell {
  std::atomic<bool> stop{false};
  std::atomic<bool> finished{false};
  std::atomic<int> id{0};
};

TPrintJobRequest::TPrintJobRequest(PrintSubmission job)
    : m_queue(job.Queue), m_cell(std::make_shared<Cell>()) {
  const bool started = StartPrintWorker("tarrow-print", g_printing, [cell = m_cell, job] {
    try {
      cell->id = Submit(job, cell->stop);
    } catch (...) {
      QFile::remove(job.File);
      cell->finished = true;
      throw;  // logged by the worker
    }
    cell->finished = true;
  });
  if (!started) {
    QFile::remove(job.File);
    m_cell->finished = true;  // not taken
  }
}

// Given up: its connection is cut at its next silent second.
TPrintJobRequest::~TPrintJobRequest() { m_cell->stop = true; }

bool TPrintJobRequest::Finished() const { return m_cell->finished.load(); }

int TPrintJobRequest::JobId() const { return m_cell->id.load(); }

int TPrintJobRequest::Running() { return g_printing.load(); }

} // namespace tarrow
