#pragma once
// The lithology legend: a scrolling panel with one small tile per pattern
// bitmap of a folder, the pattern's name under it, flowing in rows.
#include <QList>
#include <QScrollArea>
#include <QString>

class QLabel;

class TLithologyHeaderControl : public QScrollArea {
  Q_OBJECT
public:
  explicit TLithologyHeaderControl(QWidget* owner = nullptr);
  ~TLithologyHeaderControl() override;

  QString Folder;
  int NextTileLeft = 5;
  int LastCaptionRight = 5;
  int RowTop = 5;
  bool NotYetFilled = true;

  // The tiles and captions in the order added (children of the scrolled
  // area).
  QList<QLabel*> Tiles;
  QList<QLabel*> Captions;

  void InitializeControl(const QString& folder);
  // False when the bitmap cannot be read; nothing is added then.
  bool DrawImage(const QString& file, const QString& caption);
  virtual void paint();

private:
  QWidget* m_area;
};
