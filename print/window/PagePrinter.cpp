/*
 * Paints page images onto a printer as one job, and works out the job path and the page metrics
 * that come before it. The overloads taking a composer or finished images check the range, then
 * feed the callback overload, which fetches and paints one page at a time. That one does not check
 * its range itself.
 */
#include "print/window/PagePrinter.h"

#include "common/ErrorLog.h"
#include "platform/Paths.h"

#include <QPainter>
#include <QPrinter>

#include <functional>

namespace tarrow {

QString JobPathFromArguments(const QStringList& arguments) {
  if (arguments.size() < 2)
    return platform::JoinPath(platform::CommonDataFolder(), QStringLiteral("Tarrow_.xml"));
  return arguments.mid(1).join(QLatin1Char(' '));
}

PageMetrics MetricsOf(const QPageLayout& layout, bool portrait) {
  PageMetrics m;
  // Measured at kPageDpi, not at the printer's resolution: PrintPages stretches the image to the
  // device's pixels.
  const QRect r = layout.paintRectPixels(kPageDpi);
  m.Width = r.width();
  m.Height = r.height();
  m.Dpi = kPageDpi;
  m.Portrait = portrait;
  return m;
}

namespace {

// With n = 3, 2..3 passes and 2..4 fails; with n = 0 every range fails, since to must be at least
// 1.
bool PageRangeHolds(int n, int from, int to) {
  if (from >= 1 && to >= from && to <= n)
    return true;
  ErrorLog("TfrmTarrow", "PrintPages",
           QStringLiteral("Page range %1-%2 of %3 pages").arg(from).arg(to).arg(n).toStdString(),
           "ERangeError");
  return false;
}

} // namespace

bool PrintPages(QPrinter& printer, int from, int to, const std::function<QImage(int)>& page) {
  QPainter painter;
  if (!painter.begin(&printer)) {
    ErrorLog(QStringLiteral("TfrmTarrow"), QStringLiteral("PrintPages"),
             QStringLiteral("The printer \"%1\" did not take the job").arg(printer.printerName()),
             QStringLiteral("EPrinter"));
    return false;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // A page is thin lines and small texts: stored lossily (PDF output would
  // take JPEG) every one of them rings.
  painter.setRenderHint(QPainter::LosslessImageRendering);
  // The painter's origin is the printable area's corner.
  const QRect target(QPoint(0, 0), printer.pageRect(QPrinter::DevicePixel).size().toSize());
  bool givenUp = false;
  for (int i = from; i <= to; ++i) {
    // Pages count from 1 here but from 0 in the callback: 2..3 asks for 1 and 2.
    const QImage image = page(i - 1);
    if (image.isNull()) {
      givenUp = true;
      break;
    }
    painter.drawImage(target, image);
    // Only between pages: a call after the last one would add a blank sheet.
    if (i < to && !printer.newPage())
      break;
  }
  // end() stands first so that it runs for a given-up print too.
  const bool ok = painter.end() && printer.printerState() != QPrinter::Error && !givenUp;
  if (!ok && !givenUp)
    ErrorLog(QStringLiteral("TfrmTarrow"), QStringLiteral("PrintPages"),
             QStringLiteral("Printing to \"%1\" failed").arg(printer.printerName()),
             QStringLiteral("EPrinter"));
  return ok;
}

bool PrintPages(QPrinter& printer, TPageComposer& pages, int from, int to) {
  return PageRangeHolds(pages.PageCount(), from, to) &&
         PrintPages(printer, from, to, [&](int i) { return pages.Page(i); });
}

bool PrintPages(QPrinter& printer, const std::vector<QImage>& pages, int from, int to) {
  return PageRangeHolds(int(pages.size()), from, to) &&
         PrintPages(printer, from, to, [&](int i) { return pages[size_t(i)]; });
}

} // namespace tarrow
