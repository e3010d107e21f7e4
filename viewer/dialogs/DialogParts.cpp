/*
 * Shared helpers for building and checking dialogs, independent of each other except that the
 * marker finds its picture through ViewerIconPath.
 */
#include "viewer/dialogs/DialogParts.h"

#include "platform/Paths.h"

#include <QPixmap>

TErrorMarker::TErrorMarker(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("err1"));
  setPixmap(QPixmap(ViewerIconPath(QStringLiteral("error-marker.png"))));
  resize(16, 16);
  hide();
}

void TErrorMarker::ShowAt(QWidget* box, const QString& hint) {
  setToolTip(hint);
  // The box may sit inside panels: place the marker in this marker's parent.
  const QPoint topRight = box->mapTo(parentWidget(), QPoint(box->width(), 0));
  // A box 100 wide at (20, 40) in the marker's parent puts the marker at (123, 40).
  move(topRight.x() + 3, topRight.y());
  show();
  // Widgets created after the marker would otherwise cover it.
  raise();
  box->setFocus();
}

QString ViewerIconPath(const QString& name) {
  return platform::JoinPath(platform::ProgramFolder(), QStringLiteral("Icons/") + name);
}

QString TrimBlanksAndControls(const QString& s) {
  qsizetype b = 0, e = s.size();
  // Anything up to 0x20 is cut, so a no-break space stays; text of blanks alone gives an empty
  // string.
  while (b < e && s[b].unicode() <= 0x20)
    ++b;
  while (e > b && s[e - 1].unicode() <= 0x20)
    --e;
  return s.mid(b, e - b);
}

void AddOkCancelRow(QBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel) {
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  ok = new QPushButton(QStringLiteral("OK"));
  ok->setDefault(true);
  cancel = new QPushButton(QStringLiteral("Cancel"));
  bottom->addWidget(ok);
  bottom->addWidget(cancel);
  layout->addLayout(bottom);
}
