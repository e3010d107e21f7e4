#pragma once
// The picture of a palette item, by its caption (leading blanks ignored);
// an unknown caption gets a plain box.
#include <QIcon>
#include <QString>

QIcon PaletteIcon(const QString& caption);
