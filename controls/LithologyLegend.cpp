/*
 * Fills a scrolling panel with captioned pattern tiles read from a folder. InitializeControl walks
 * the folder's bitmaps and hands each to DrawImage, which places it at the running position held
 * in NextTileLeft, LastCaptionRight and RowTop, then enlarges the scrolled area to fit.
 */
#include "controls/LithologyLegend.h"

#include "common/ErrorLog.h"
#include "platform/Paths.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

TLithologyHeaderControl::TLithologyHeaderControl(QWidget* owner) : QScrollArea(owner) {
  m_area = new QWidget;
  m_area->resize(1, 1);
  setWidget(m_area);
  // The area keeps the size DrawImage gives it, and the scroll bars follow from that.
  setWidgetResizable(false);
}

TLithologyHeaderControl::~TLithologyHeaderControl() = default;

void TLithologyHeaderControl::InitializeControl(const QString& folder) {
  Folder = folder;
  setFrameShape(QFrame::Box);
  setLineWidth(1);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QDir dir(folder);
  // An empty path needs its own test, since QDir takes it as the current directory, which exists.
  if (folder.isEmpty() || !dir.exists()) {
    ErrorLog(objectName(), QStringLiteral("TLithologyHeaderControl::InitializeControl"),
             QStringLiteral("Cannot Open Specified Path : ") + folder, QStringLiteral("UnKnown"));
    return;
  }
  // Name order without regard to case, so the legend lists the patterns in
  // the same order whatever the case of their file names.
  const QStringList entries =
      dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
  for (const QString& name : entries) {
    const QString path = platform::JoinPath(folder, name);
    if (!path.endsWith(QLatin1String(".bmp")) && !path.endsWith(QLatin1String(".BMP")))
      continue;
    if (!DrawImage(path, name.left(name.size() - 4))) {
      // An unreadable bitmap ends the listing; the tiles before it stay.
      ErrorLog(objectName(), QStringLiteral("TLithologyHeaderControl::InitializeControl"),
               QStringLiteral("Cannot read the bitmap ") + path,
               QStringLiteral("EInvalidGraphic"));
      return;
    }
  }
  NotYetFilled = false;
}

bool TLithologyHeaderControl::DrawImage(const QString& file, const QString& caption) {
  const QImage bitmap(file);
  if (bitmap.isNull())
    return false;

  QImage picture(30, 30, QImage::Format_RGB32);
  picture.fill(Qt::white);
  {
    // The block ends the painter before the picture is turned into a pixmap. Small bitmaps repeat
    // to fill the tile and larger ones are cropped.
    QPainter p(&picture);
    for (int y = 0; y < 30; y += bitmap.height())
      for (int x = 0; x < 30; x += bitmap.width())
        p.drawImage(x, y, bitmap);
  }
  auto* tile = new QLabel(m_area);
  tile->setFixedSize(30, 30);
  tile->setPixmap(QPixmap::fromImage(picture));
  tile->setToolTip(caption);

  auto* label = new QLabel(m_area);
  label->setText(caption);
  label->setFont(font());
  label->setFixedSize(84, label->sizeHint().height());

  // In a panel 300 wide, tiles land at 5, 109 and 213; the fourth would need 84 + 302 + 18 = 404,
  // so it starts a new row 55 pixels down.
  if (84 + LastCaptionRight + 18 > width()) {
    RowTop += 55;
    NextTileLeft = 5;
    LastCaptionRight = 5;
  }
  tile->move(NextTileLeft, RowTop);
  label->move(tile->x(), tile->y() + 32);
  LastCaptionRight = label->x() + label->width() + 5;
  NextTileLeft = LastCaptionRight + 15;

  tile->show();
  label->show();
  Tiles.append(tile);
  Captions.append(label);
  // childrenRect leaves out hidden children, so both labels are shown first. right() and bottom()
  // are the last pixels covered, hence the added 1.
  const QRect used = m_area->childrenRect();
  m_area->resize(std::max(1, used.right() + 1), std::max(1, used.bottom() + 1));
  return true;
}

void TLithologyHeaderControl::paint() {
  if (!NotYetFilled)
    InitializeControl(Folder);
}
