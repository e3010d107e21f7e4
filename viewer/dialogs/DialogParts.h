#pragma once
// Small pieces the viewer's dialogs share: the input error marker, the
// OK/Cancel row and the program folder's icons.
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QString>

// The small error icon that a dialog puts beside the offending box, with
// the message as its hint.
class TErrorMarker : public QLabel {
public:
  explicit TErrorMarker(QWidget* parent);
  // Shows the marker 3 pixels right of box, at its top, with hint, and
  // moves the focus to box.
  void ShowAt(QWidget* box, const QString& hint);
};

// Adds the bottom row of a dialog to layout: OK (the default button) and
// Cancel at the right.
void AddOkCancelRow(QBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel);

// Program folder + "/Icons/" + name.
QString ViewerIconPath(const QString& name);

// The text without leading and trailing blanks and control characters.
QString TrimBlanksAndControls(const QString& s);
