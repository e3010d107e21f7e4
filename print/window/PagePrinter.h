#pragma once
// The print program's command line and the hand-over of finished page
// images to a printer (a system queue or a PDF file alike).
#include "print/pages/PageComposer.h"

#include <QImage>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QPrinter;

namespace tarrow {

// The job path of the command line: the arguments after the program name
// joined with single blanks (a path with blanks arrives split); none, the
// data folder's Tarrow_.xml.
QString JobPathFromArguments(const QStringList& arguments);

// The metrics pages are composed for on a printer's page layout.
PageMetrics MetricsOf(const QPageLayout& layout, bool portrait);

// Prints pages from..to (1-based, inclusive) as one job, each page image
// composed in its turn and stretched over the printable page. False, with
// one error-log entry, when the printer cannot take the job or the range is
// not within the pages.
bool PrintPages(QPrinter& printer, TPageComposer& pages, int from, int to);
// The same for pages composed already.
bool PrintPages(QPrinter& printer, const std::vector<QImage>& pages, int from, int to);
// The same with page(i) giving page i (0-based) in turn; a null page gives
// the job up (false, nothing logged: whoever gave it up knows).
bool PrintPages(QPrinter& printer, int from, int to, const std::function<QImage(int)>& page);

} // namespace tarrow
