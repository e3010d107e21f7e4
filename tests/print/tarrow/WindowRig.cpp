/*
 * Gives print tests a CUPS server of their own, job files of a chosen length and ways to read back
 * what was printed. StartAndUse runs the chain: Start writes the configuration, launches cupsd,
 * waits for its socket and adds the queue, and only then is the client library pointed at that
 * socket. LastJobOf and JobAttribute ask whatever server the library points at, so they need that
 * last step, while the lpadmin calls name the socket themselves. Set-up steps that return a string
 * give the reason of a failure, and an empty string means success. The wait functions bound each
 * wait in milliseconds and either record a test failure or return false.
 */
#include "WindowRig.h"

#include "print/window/PageWriter.h"
#include "print/window/PrintServer.h"

#include <cups/cups.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <cmath>

namespace tarrowrig {

void UseCupsServer(const QString& socket) {
  // The environment variable reaches child processes started from here on; the call below sets the
  // library inside this process.
  qputenv("CUPS_SERVER", socket.toLocal8Bit());
  // The client library keeps the server it first used.
  cupsSetServer(socket.toLocal8Bit().constData());
}

namespace {

// Lets w's events run while (w.*busy)() holds, ms at most.
void WaitWhile(tarrow::TfrmTarrow& w, bool (tarrow::TfrmTarrow::*busy)() const, int ms,
               const char* what) {
  QElapsedTimer clock;
  clock.start();
  // The window polls for the answer on a timer: its ticks wake the wait.
  while ((w.*busy)() && clock.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  // The state decides, not the clock: an answer handled in the last round of events passes even if
  // that round ended after ms. The failure is not fatal, so the calling test goes on.
  if ((w.*busy)())
    ADD_FAILURE() << what << " within " << ms << " ms";
}

} // namespace

void WaitForPrintServer(tarrow::TfrmTarrow& w, int ms) {
  WaitWhile(w, &tarrow::TfrmTarrow::AskingPrintServer, ms,
            "the print server did not answer the window");
}

void WaitForPrinting(tarrow::TfrmTarrow& w, int ms) {
  WaitWhile(w, &tarrow::TfrmTarrow::Printing, ms, "the queue did not take the window's print");
}

bool WaitForNoThreadNamed(qint64 pid, const QString& name, int ms) {
  QElapsedTimer clock;
  clock.start();
  // Linux lists a process's threads here, one folder per thread id, with the name in comm. The
  // kernel keeps only 15 characters of a name, so a longer one given here would match nothing and
  // the wait would end at once with true. A process that is gone lists no threads, which also
  // counts as true.
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  for (;;) {
    bool found = false;
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
      found = found || testenv::ReadTextFile(tasks.filePath(tid + "/comm")).trimmed() == name;
    if (!found)
      return true;
    // Checked after a look at the threads, so even ms = 0 looks once.
    if (clock.elapsed() >= ms)
      return false;
    QThread::msleep(20);
  }
}

void WaitForPrintServerWorkers(int ms) {
  auto running = [] {
    return tarrow::TPrintServerRequest::Running() + tarrow::TPrintJobRequest::Running() +
           tarrow::TPageWriter::Running();
  };
  // The thread sleeps between looks and handles no events, unlike the waits above that take a
  // window; the counters alone tell when the workers have ended.
  QElapsedTimer clock;
  clock.start();
  while (running() > 0 && clock.elapsed() < ms)
    QThread::msleep(10);
  if (running() > 0)
    ADD_FAILURE() << running() << " workers of the print window still ran after " << ms << " ms";
}

namespace {

// Job text of a time column of the given body rows (time factor 5 on an
// 8 x 11 inch page).
QByteArray JobText(int rows, bool curve) {
  // A sample a minute, as a time track of a week holds them, to its end.
  QByteArray points;
  // Ten seconds go to each unit of height, so rows = 1000 gives samples at 0, 60, ... 9960, which
  // is 167 points. Without curve the condition fails at once and the points stay empty. The values
  // swing between 10 and 90, inside the curve's range of 0 to 100 set below.
  for (int s = 0; curve && s <= rows * 10; s += 60)
    points += "<point>" + QByteArray::number(s) + ",0-" +
              QByteArray::number(50 + 40 * std::sin(s / 5400.0), 'f', 2) + "</point>";
  QByteArray t;
  // Only the height and the points vary between jobs. The top of 40 is counted again in
  // WriteJobOfPages, so a change here must be made there too, or the page count shifts.
  t += "<Tarrowjob><well>Alder 7</well><wellbore>ST1</wellbore><mode>preview</mode>"
       "<type>TimeGraph</type><printtime>6</printtime><startIndex>1797292800</startIndex>"
       "<object id=\"3\"><type>PerformanceGraph</type><Name>graph_scroll3</Name>"
       "<width>420</width><top>40</top><graphes>"
       "<graph id=\"5\"><type>TimeGraph</type><base>Time</base><Name>g</Name>"
       "<width>400</width><height>" +
       QByteArray::number(rows) +
       "</height><top>0</top><left>10</left><color>16777215</color><scale>10</scale>"
       "<verticalLines>4</verticalLines><backcolor>16777215</backcolor>"
       "<Gridcolor>12632256</Gridcolor><headerColor>14745599</headerColor>"
       "<lineThickness>1</lineThickness><CurveSpace>20</CurveSpace>"
       "<Basefont><Name>DejaVu Sans</Name><size>8</size><color>0</color><bold>false</bold>"
       "</Basefont><Commentfont><Name>DejaVu Sans</Name><size>8</size><color>0</color>"
       "<bold>false</bold></Commentfont><CurveTextfont><Name>DejaVu Sans</Name><size>8</size>"
       "<bold>false</bold></CurveTextfont><secBasetfont><Name>DejaVu Sans</Name><size>8</size>"
       "<bold>false</bold></secBasetfont><Headerfont><Name>DejaVu Sans</Name><size>8</size>"
       "<bold>true</bold></Headerfont>"
       "<curves><curve id=\"1\"><min>0</min><max>100</max><Color>255</Color>"
       "<LineThickness>1</LineThickness><CurveTitle>ROP</CurveTitle><Unit>m/h</Unit>"
       "<CurveType>0</CurveType></curve></curves><points>" +
       points + "</points><comments></comments></graph></graphes></object></Tarrowjob>";
  return t;
}

} // namespace

void WriteJobOfPages(const QString& path, int pages, const tarrow::PageMetrics& m, bool curve) {
  // The body ends half way down the last page.
  const float f = m.Base() / 60.0f;
  const int bandBottom = int(40 * f + float(tarrow::kCoverRows));
  // The rows left for the body on the first page, under the cover and the column's top of 40
  // units.
  const int first = m.Height - (bandBottom + 5);
  // The first page takes first rows, each middle page a full height and the last one half a
  // height. With a height of 1000 and first = 400, three pages need 400 + 1000 + 500 = 1900 rows;
  // at a factor of 5 the job then says 380. Stopping half way leaves room for rounding, which
  // could otherwise tip the body onto one page more or less. Fewer than two pages fill half of
  // first.
  const int bodyRows = pages < 2 ? first / 2 : first + (pages - 2) * m.Height + m.Height / 2;
  ASSERT_TRUE(testenv::WriteTextFile(path, JobText(int(float(bodyRows) / f), curve)));
}

QString PdfInfo(const QString& pdf, const QString& key) {
  QProcess p;
  p.start(QStringLiteral("pdfinfo"), {pdf});
  if (!p.waitForFinished(30000))
    return {};
  // The colon is part of the match, so the key "Page" does not take the line "Pages:". For "Page
  // size" the result is the rest of that line without its padding, as in "612 x 792 pts (letter)".
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
    if (line.startsWith(key + ':'))
      return line.mid(key.size() + 1).trimmed();
  return {};
}

QStringList PdfImagesList(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
  if (!p.waitForFinished(60000))
    return {};
  QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  // A heading line and a line of dashes.
  return lines.size() >= 2 ? lines.mid(2) : QStringList();
}

PrivateCups::PrivateCups() = default;

PrivateCups::~PrivateCups() {
  if (m_stopped)
    Resume();  // a stopped server would keep its signal to end
  if (m_cupsd) {
    // cupsd gets ten seconds to end by itself before it is killed, and the last wait collects the
    // killed process. All this comes before the members go, so the server has been told to end
    // before its temporary folder is removed.
    m_cupsd->terminate();
    if (!m_cupsd->waitForFinished(10000))
      m_cupsd->kill();
    m_cupsd->waitForFinished(5000);
  }
}

bool PrivateCups::Stop() {
  if (!m_cupsd || m_cupsd->state() != QProcess::Running)
    return false;
  // The flag records whether the signal was sent, since QProcess still reports a stopped process
  // as running. Resume and the destructor rely on it.
  m_stopped = ::kill(pid_t(m_cupsd->processId()), SIGSTOP) == 0;
  return m_stopped;
}

bool PrivateCups::Resume() {
  if (!m_cupsd || !m_stopped)
    return false;
  // A failed signal leaves the flag set, so Resume can be tried again.
  m_stopped = ::kill(pid_t(m_cupsd->processId()), SIGCONT) != 0;
  return !m_stopped;
}

QString PrivateCups::Socket() const { return m_dir.filePath(QStringLiteral("cups.sock")); }

QString PrivateCups::NewestSpooledFile() const {
  const QDir spool(m_dir.filePath(QStringLiteral("spool")));
  // CUPS names a job's first document d, the job number padded with zeros, then -001. Reversed
  // name order therefore puts the newest first: d00012-001 comes before d00009-001. The files
  // outlast their jobs because Start sets PreserveJobFiles.
  const QStringList files =
      spool.entryList({QStringLiteral("d*-001")}, QDir::Files, QDir::Name | QDir::Reversed);
  return files.isEmpty() ? QString() : spool.filePath(files.front());
}

QString PrivateCups::Log() const {
  return testenv::ReadTextFile(m_dir.filePath(QStringLiteral("log/error_log")));
}

QString PrivateCups::StateText() const {
  if (!m_cupsd)
    return QStringLiteral("cupsd never started");
  QString s = m_cupsd->state() == QProcess::Running
                  ? QStringLiteral("cupsd runs")
                  : QStringLiteral("cupsd ended (%1 %2)")
                        .arg(m_cupsd->exitStatus() == QProcess::CrashExit ? "crashed" : "exit")
                        .arg(m_cupsd->exitCode());
  s += QFileInfo::exists(Socket()) ? QStringLiteral(", socket there") : QStringLiteral(", no socket");
  if (m_stopped)
    s += QStringLiteral(", stopped");
  return s + QStringLiteral("\n") + Log().right(3000);
}

namespace {
// AddQueue falls back on this PPD, and both writers below start from it.
const char kPdfPpd[] = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
} // namespace

bool WriteTraysPpd(const QString& path) {
  QFile base(QString::fromLatin1(kPdfPpd));
  if (!base.open(QIODevice::ReadOnly))
    return false;
  QByteArray text = base.readAll();
  // The leading line break starts the group on a line of its own even if the base text does not
  // end with one.
  text += "\n*OpenUI *InputSlot/Paper Source: PickOne\n"
          "*OrderDependency: 20 AnySetup *InputSlot\n"
          "*DefaultInputSlot: Upper\n"
          "*InputSlot Upper/Upper Tray: \"\"\n"
          "*InputSlot Lower/Lower Tray: \"\"\n"
          "*InputSlot Manual/Manual Feed: \"\"\n"
          "*CloseUI: *InputSlot\n";
  return testenv::WriteTextFile(path, text);
}

bool WritePaperPpd(const QString& path, const QByteArray& defaultKey,
                   const QByteArray& withoutKey) {
  QFile base(QString::fromLatin1(kPdfPpd));
  if (!base.open(QIODevice::ReadOnly))
    return false;
  QByteArray out;
  // With defaultKey "Legal" and withoutKey "A4", "*DefaultPageSize: Letter" becomes
  // "*DefaultPageSize: Legal" and lines such as "*PageSize A4/..." are dropped. A paper has an
  // entry under each of the four keywords, so they change together. The slash in the match keeps
  // longer names such as "A4Small".
  for (const QByteArray& line : base.readAll().split('\n')) {
    QByteArray l = line;
    for (const char* key : {"PageSize", "PageRegion", "ImageableArea", "PaperDimension"}) {
      const QByteArray def = QByteArray("*Default") + key + ": ";
      if (l.startsWith(def))
        l = def + defaultKey;
      if (!withoutKey.isEmpty() && l.startsWith(QByteArray("*") + key + ' ' + withoutKey + '/'))
        l.clear();
    }
    // Drops the lines cleared above but keeps those that were blank in the base.
    if (!l.isEmpty() || line.isEmpty())
      out += l + '\n';
  }
  return testenv::WriteTextFile(path, out);
}

int LastJobOf(const QString& queue) {
  cups_job_t* jobs = nullptr;
  // The 0 asks for the jobs of all users, and finished jobs count too, so a job that printed
  // quickly is still found. A failed request gives a negative count, which skips the loop and
  // returns 0, as for an empty queue.
  const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toLocal8Bit().constData(), 0,
                             CUPS_WHICHJOBS_ALL);
  int last = 0;
  for (int i = 0; i < n; ++i)
    last = std::max(last, jobs[i].id);
  cupsFreeJobs(n, jobs);
  return last;
}

QString JobAttribute(int id, const char* name) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  // The URI only names the job; the request travels over the default connection, to the server set
  // by UseCupsServer.
  const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(id);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "all");
  // cupsDoRequest frees the request itself, so only the response is deleted below.
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  QString value;
  if (ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_ZERO)) {
    // Enums and integers come back as decimal text, so a completed job's job-state reads "9". Only
    // the first value of an attribute is returned.
    const ipp_tag_t tag = ippGetValueTag(a);
    value = tag == IPP_TAG_ENUM || tag == IPP_TAG_INTEGER
                ? QString::number(ippGetInteger(a, 0))
                : QString::fromUtf8(ippGetString(a, 0, nullptr));
  }
  ippDelete(response);
  return value;
}

QString PrivateCups::Start(const QString& queue, const QString& ppdFile) {
  const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"),
                                                       {"/usr/sbin", "/sbin", "/usr/bin"});
  const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"),
                                                         {"/usr/sbin", "/usr/bin"});
  if (cupsd.isEmpty() || lpadmin.isEmpty())
    return QStringLiteral("cupsd or lpadmin is not installed");
  if (!QFileInfo::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf")))
    return QStringLiteral("the cups-pdf backend is not installed");
  const QString d = m_dir.path();
  // The filters run as another user: they must reach the spool below.
  QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                               QFileDevice::ExeOther);
  for (const char* sub : {"etc/ppd", "spool", "tmp", "cache", "state", "log"})
    QDir(d).mkpath(QString::fromLatin1(sub));
  // The filters' scratch files, as in /tmp.
  if (::chmod(QFile::encodeName(d + "/tmp").constData(), 01777) != 0)
    return QStringLiteral("cannot open the server's temporary folder");
  // The open access rules let lpadmin add queues without asking for a password. PreserveJobFiles
  // keeps the documents that NewestSpooledFile looks for.
  const QByteArray conf = "Listen " + Socket().toLocal8Bit() +
                          "\nLogLevel info\nWebInterface No\nBrowsing No\nPreserveJobFiles Yes\n"
                          "DefaultAuthType None\n"
                          "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                          "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                          "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                          "</Policy>\n";
  const QByteArray dir = d.toLocal8Bit();
  // Everything the server writes goes under the temporary folder, while its programs and data are
  // the installed ones; the backend checked for above lies under this ServerBin.
  const QByteArray files = "ServerRoot " + dir + "/etc\nRequestRoot " + dir +
                           "/spool\nTempDir " + dir + "/tmp\nCacheDir " + dir +
                           "/cache\nStateDir " + dir + "/state\nErrorLog " + dir +
                           "/log/error_log\nAccessLog " + dir + "/log/access_log\nPageLog " + dir +
                           "/log/page_log\nPrintcap " + dir +
                           "/printcap\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                           "SystemGroup root\n";
  if (!testenv::WriteTextFile(d + "/etc/cupsd.conf", conf) ||
      !testenv::WriteTextFile(d + "/etc/cups-files.conf", files))
    return QStringLiteral("cannot write the server's configuration");
  m_cupsd = std::make_unique<QProcess>();
  m_cupsd->setProcessChannelMode(QProcess::MergedChannels);
  // With -f cupsd stays in the foreground, so the process held here is the server itself. Stop,
  // Resume and the destructor signal its id, which would be the wrong one if it went into the
  // background.
  m_cupsd->start(cupsd, {"-f", "-c", d + "/etc/cupsd.conf", "-s", d + "/etc/cups-files.conf"});
  if (!m_cupsd->waitForStarted(10000))
    return QStringLiteral("cupsd did not start: ") + m_cupsd->errorString();
  // Up to 100 looks, 100 ms apart, give the socket about ten seconds to appear. lpadmin can
  // connect only once it is there, so the queue is added last.
  for (int i = 0; i < 100 && !QFileInfo::exists(Socket()); ++i) {
    if (m_cupsd->state() != QProcess::Running)
      return QStringLiteral("cupsd ended: ") + QString::fromLocal8Bit(m_cupsd->readAll()) + Log();
    QThread::msleep(100);
  }
  if (!QFileInfo::exists(Socket()))
    return QStringLiteral("cupsd made no socket: ") + Log();
  return AddQueue(queue, ppdFile);
}

namespace {

// lpadmin on the server at socket with args; empty when it succeeded.
QString Lpadmin(const QString& socket, const QStringList& args) {
  const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"),
                                                         {"/usr/sbin", "/usr/bin"});
  QProcess admin;
  admin.setProcessChannelMode(QProcess::MergedChannels);
  // The socket goes in by -h, so this works before UseCupsServer has been called, as when Start
  // adds the first queue.
  admin.start(lpadmin, QStringList{"-h", socket} + args);
  // The fixed words keep the result from being empty when lpadmin printed nothing or could not
  // start; callers would take an empty one for success.
  if (!admin.waitForFinished(30000) || admin.exitCode() != 0)
    return QStringLiteral("lpadmin failed: ") + QString::fromLocal8Bit(admin.readAll());
  return {};
}

} // namespace

QString PrivateCups::AddQueue(const QString& queue, const QString& ppdFile) {
  const QString ppd = ppdFile.isEmpty() ? QString::fromLatin1(kPdfPpd) : ppdFile;
  // After -p, the option -E enables the queue and lets it accept jobs; placed before it, lpadmin
  // would read it as a request for encryption.
  return Lpadmin(Socket(), {"-p", queue, "-E", "-v", "cups-pdf:/", "-P", ppd});
}

QString PrivateCups::SetDefault(const QString& queue) { return Lpadmin(Socket(), {"-d", queue}); }

QString PdfFolderOfUser() {
  // The home folder comes from the user database, and HOME counts only when the user has no entry
  // there, so a changed HOME does not move the folder.
  const passwd* pw = getpwuid(getuid());
  return QString::fromLocal8Bit(pw ? pw->pw_dir : qgetenv("HOME").constData()) + "/PDF";
}

PdfOutputs::PdfOutputs(const QString& pattern)
    : m_lock(QDir::tempPath() + QStringLiteral("/tarrow-cups-pdf.lock")),
      m_folder(PdfFolderOfUser()), m_pattern(pattern) {
  // Zero turns off expiry by age, so a run that holds the folder longer than QLockFile's default
  // of 30 seconds keeps it. The lock call below waits without a limit for another holder.
  m_lock.setStaleLockTime(0);
  m_held = m_lock.lock();
  // Old files go only under the lock; without it they could be the output of another run.
  if (m_held)
    for (const QString& old : Files())
      QFile::remove(m_folder + '/' + old);
}

QStringList PdfOutputs::Files() const {
  return QDir(m_folder).entryList({m_pattern}, QDir::Files);
}

QString PdfOutputs::First() const {
  const QStringList files = Files();
  return files.isEmpty() ? QString() : m_folder + '/' + files.front();
}

QString StartAndUse(PrivateCups& cups, const QString& queue, const QString& ppd) {
  const QString why = cups.Start(queue, ppd);
  // After a failed start the client library is left pointing where it did before.
  if (why.isEmpty())
    UseCupsServer(cups.Socket());
  return why;
}

} // namespace tarrowrig
