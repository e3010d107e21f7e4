#include "print/window/PaperSources.h"

#include "common/ErrorLog.h"

#include <QFile>
#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>
#include <QVariant>

#include <cups/cups.h>
#include <cups/ppd.h>

namespace tarrow {

namespace {

// The job options a printer's CUPS engine hands to the queue with the job,
// as option, value, option, value: the key its own print dialog sets them by.
const auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

} // namespace

// The PPD interface is what names a queue's InputSlot choices; CUPS keeps
// it, marked as old.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

InputSlots InputSlotsOf(const QString& queue) {
  InputSlots out;
  if (queue.isEmpty())
    return out;
  const char* file = cupsGetPPD(queue.toLocal8Bit().constData());
  if (!file)  // a queue without a PPD (a driverless one) names no sources
    return out;
  const QByteArray path(file);
  if (ppd_file_t* ppd = ppdOpenFile(path.constData())) {
    if (const ppd_option_t* option = ppdFindOption(ppd, "InputSlot")) {
      out.Default = QString::fromUtf8(option->defchoice).trimmed();
      for (int i = 0; i < option->num_choices; ++i) {
        const ppd_choice_t& c = option->choices[i];
        InputSlot slot{QString::fromUtf8(c.choice).trimmed(), QString::fromUtf8(c.text).trimmed()};
        if (slot.Keyword.isEmpty())
          continue;
        if (slot.Text.isEmpty())
          slot.Text = slot.Keyword;
        out.Slots.push_back(slot);
      }
    }
    ppdClose(ppd);
  } else {
    ErrorLog(QStringLiteral("TfrmTarrow"), QStringLiteral("FillPaperLists"),
             QStringLiteral("Cannot read the PPD of ") + queue, QStringLiteral("EPrinter"));
  }
  QFile::remove(QString::fromLocal8Bit(path));  // a copy made for us
  return out;
}

#pragma GCC diagnostic pop

QStringList JobOptionsOf(QPrinter& printer) {
  return printer.printEngine()->property(kCupsOptions).toStringList();
}

QString InputSlotOf(QPrinter& printer) {
  const QStringList options = JobOptionsOf(printer);
  for (qsizetype i = 0; i + 1 < options.size(); i += 2)
    if (options[i] == QLatin1String("InputSlot"))
      return options[i + 1];
  return {};
}

void SetInputSlot(QPrinter& printer, const QString& keyword) {
  QPrintEngine* engine = printer.printEngine();
  const QStringList old = JobOptionsOf(printer);
  QStringList options;
  for (qsizetype i = 0; i + 1 < old.size(); i += 2)
    if (old[i] != QLatin1String("InputSlot"))
      options << old[i] << old[i + 1];
  if (!keyword.isEmpty())
    options << QStringLiteral("InputSlot") << keyword;
  engine->setProperty(kCupsOptions, options);
}

} // namespace tarrow
