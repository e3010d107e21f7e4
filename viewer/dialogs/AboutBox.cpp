/*
 * Builds the About box once, in its constructor, from child widgets at fixed pixel positions:
 * three pictures, a version line, a notice and OK. The pictures are loaded from the Icons folder
 * under the program folder. Just the height can vary, because the notice is measured before the
 * button and the window size are set.
 */
#include "viewer/dialogs/AboutBox.h"

#include "platform/Paths.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

namespace {
// The label becomes a child of parent, which deletes it. A file that cannot be loaded gives a null
// pixmap, so its place stays blank and the rest of the box is unaffected.
QLabel* Picture(QWidget* parent, const QString& file, const QRect& r) {
  auto* l = new QLabel(parent);
  l->setGeometry(r);
  l->setScaledContents(true);
  l->setPixmap(QPixmap(platform::JoinPath(platform::ProgramFolder(), "Icons/" + file)));
  return l;
}
} // namespace

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("About Morwick"));
  // CustomizeWindowHint with the title hint alone leaves out the close button, so the box is left
  // by OK or Esc.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint);
  Picture(this, QStringLiteral("about-banner.png"), QRect(0, 0, 311, 177));
  Picture(this, QStringLiteral("about-logo-small.png"), QRect(20, 190, 38, 33));
  Picture(this, QStringLiteral("about-logo-wide.png"), QRect(66, 190, 193, 33));
  lblVersion = new QLabel(QStringLiteral("Version : 2.1.0.0 Beta"), this);
  QFont f = lblVersion->font();
  f.setPixelSize(13);
  f.setBold(true);
  lblVersion->setFont(f);
  lblVersion->setStyleSheet(QStringLiteral("color: red;"));
  lblVersion->setGeometry(20, 235, 271, 20);
  auto* notice = lblNotice = new QLabel(
      QStringLiteral("Morwick follows a drilling operation as it happens: live and historical "
                     "well data from a WITSML-style data server, laid out in screens of time "
                     "and depth tracks, lithology, gauges, tanks and tables.\n\n"
                     "Part of the Brennick Morwick suite with the screen editor Selvane and the "
                     "print program Tarrow."),
      this);
  // Wrapping must be on before heightForWidth is asked: without it a label reports -1 and grow
  // would stay 0.
  notice->setWordWrap(true);
  notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Fonts wider than those the box was laid out for wrap the notice into
  // more lines: the notice, the button below it and the box grow by what the
  // text lacks, and nothing else moves.
  const int grow = std::max(0, notice->heightForWidth(271) - 100);
  // If the text needs 130 pixels at width 271, grow is 30: the notice is 130 high, OK sits at y
  // 405 and the box is 445 high.
  notice->setGeometry(20, 262, 271, 100 + grow);
  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setDefault(true);
  btnOk->setGeometry(118, 375 + grow, 75, 25);
  setFixedSize(311, 415 + grow);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}
