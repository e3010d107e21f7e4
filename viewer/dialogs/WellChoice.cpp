/*
 * Emits DropDown before the base class opens the list, so directly connected slots finish first.
 */
#include "viewer/dialogs/WellChoice.h"

TDropDownCombo::TDropDownCombo(QWidget* parent) : QComboBox(parent) { setEditable(false); }

void TDropDownCombo::showPopup() {
  emit DropDown();
  QComboBox::showPopup();
}
