#pragma once
// The paper sources of a print queue and the one a job is printed from.
// A CUPS queue offers its sources as the InputSlot choices of its PPD, and a
// job takes the chosen one as its InputSlot option.
#include <QString>
#include <QStringList>
#include <vector>

class QPrinter;

namespace tarrow {

struct InputSlot {
  QString Keyword;  // the choice a job names
  QString Text;     // what the user reads
};

struct InputSlots {
  std::vector<InputSlot> Slots;
  QString Default;  // keyword of the queue's default source; may be empty
};

// The InputSlot choices of queue's PPD, in its order; none when the queue
// has no PPD, or a PPD without paper sources. Asks the print server: never
// on the user's thread.
InputSlots InputSlotsOf(const QString& queue);

// The options printer hands its queue with a job, as option, value,
// option, value.
QStringList JobOptionsOf(QPrinter& printer);

// The job printer prints next goes on keyword's source (empty: the queue's
// own choice). Other options of the job stay.
void SetInputSlot(QPrinter& printer, const QString& keyword);
QString InputSlotOf(QPrinter& printer);

} // namespace tarrow
