#pragma once
// The print window over a job file, and a private CUPS server for the
// tests that print through a real queue.
#include "TarrowRig.h"
#include "print/window/MainForm.h"

#include <QLockFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace tarrowrig {

// Points the print system at socket (a missing socket: no printers at all).
void UseCupsServer(const QString& socket);

// Lets the window's events run until its question to the print server is
// answered; a failure of the test when that takes more than ms.
void WaitForPrintServer(tarrow::TfrmTarrow& w, int ms = 60000);
// The same until the print the window hands to its queue is taken (or
// given up).
void WaitForPrinting(tarrow::TfrmTarrow& w, int ms = 60000);
// True once process pid has no thread of the given name (what the print
// window names its workers: "tarrow-server", "tarrow-print"); false when
// one still runs after ms.
bool WaitForNoThreadNamed(qint64 pid, const QString& name, int ms);

// Until every worker of the print window (its questions and its prints)
// has ended, given up or not; a failure of the test when that takes more
// than ms.
void WaitForPrintServerWorkers(int ms = 60000);

// Writes a job that makes the given number of pages (one time column) on
// pages of metrics m; with curve, its curve has a sample a minute.
void WriteJobOfPages(const QString& path, int pages, const tarrow::PageMetrics& m,
                     bool curve = false);

// A PPD of the PDF printer with paper sources of its own: "Upper" (the
// default), "Lower" and "Manual"; written to path. False when the PDF
// printer's PPD is not installed.
bool WriteTraysPpd(const QString& path);
// A PPD of the PDF printer whose default paper is defaultKey (as "Letter"),
// without the size withoutKey when one is named; written to path. False
// when the PDF printer's PPD is not installed.
bool WritePaperPpd(const QString& path, const QByteArray& defaultKey,
                   const QByteArray& withoutKey = QByteArray());

// The value of the attribute name of job id on the print server, as the
// server keeps it (numbers and states in decimal); empty when it has none.
QString JobAttribute(int id, const char* name);
// The newest job of queue; 0 when there is none.
int LastJobOf(const QString& queue);

// pdfinfo's value of key for a PDF file; empty when it cannot be read.
QString PdfInfo(const QString& pdf, const QString& key);
// The pictures of a PDF file as `pdfimages -list` lists them, a line each
// (its heading left out).
QStringList PdfImagesList(const QString& pdf);

// The folder the PDF queue writes into: the PDF folder of the job's user.
QString PdfFolderOfUser();

// The PDF queue's files of one title in that folder. Another run of these
// tests prints there at the same time: the folder is held (a lock) from
// the start, and the files of an earlier run are removed.
class PdfOutputs {
public:
  // pattern: the file names, as "Tarrow_Doc*.pdf".
  explicit PdfOutputs(const QString& pattern);
  bool Held() const { return m_held; }
  QString Folder() const { return m_folder; }
  QStringList Files() const;
  // The path of the first file; empty while there is none.
  QString First() const;

private:
  QLockFile m_lock;
  QString m_folder, m_pattern;
  bool m_held = false;
};

// cupsd on a socket in its own folder with one PDF queue.
class PrivateCups {
public:
  PrivateCups();
  ~PrivateCups();
  // Empty when the server runs; else why it cannot. The queue prints to
  // PDF with the PPD ppd (empty: the PDF printer's own).
  QString Start(const QString& queue, const QString& ppd = QString());
  // One more queue on the running server, the same way; empty when added.
  QString AddQueue(const QString& queue, const QString& ppd = QString());
  // Makes queue the server's default; empty when done.
  QString SetDefault(const QString& queue);
  QString Folder() const { return m_dir.path(); }
  QString Socket() const;
  QString Log() const;
  // Whether the server still runs and its socket is there, with the end of
  // its log: what a row that found no server says.
  QString StateText() const;
  // Stops the server (SIGSTOP): it takes connections and answers none.
  // Resume lets it go on.
  bool Stop();
  bool Resume();
  // The document of the newest job as the queue received it (the server
  // keeps its job files); empty when there is none.
  QString NewestSpooledFile() const;

private:
  QTemporaryDir m_dir;
  std::unique_ptr<QProcess> m_cupsd;
  bool m_stopped = false;
};

// Starts cups with the queue and points the print system at it; empty when
// it runs, else why it cannot (the test then skips).
QString StartAndUse(PrivateCups& cups, const QString& queue, const QString& ppd = QString());

} // namespace tarrowrig
