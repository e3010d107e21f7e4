#pragma once
// Writes the pages of one print onto its printer on a worker. The window
// composes each page on its own thread (the page composer's tracks are
// widgets) and hands it over, one page waiting at most; the worker paints
// it on the printer, whose engine packs the picture: most of a print's
// work, seconds for a day's pages.
#include <QImage>

#include <memory>

class QPrinter;

namespace tarrow {

class TPageWriter {
public:
  // Pages from..to (1-based) onto printer, which the worker holds until it
  // ends; nobody else touches the printer meanwhile.
  TPageWriter(std::shared_ptr<QPrinter> printer, int from, int to);
  // Gives the print up: the worker ends the job at the page it is on.
  ~TPageWriter();
  TPageWriter(const TPageWriter&) = delete;
  TPageWriter& operator=(const TPageWriter&) = delete;

  // True while the worker has room for the next page.
  bool Wants() const;
  // The next page, in order.
  void Give(QImage page);
  // How many pages the worker has taken to write so far.
  int PagesTaken() const;
  // Every page written and the job ended, or the job failed.
  bool Finished() const;
  // The job ended whole (once finished).
  bool Written() const;

  // Workers still running, given up or not (a seam for tests).
  static int Running();

private:
  struct Cell;
  std::shared_ptr<Cell> m_cell;
};

} // namespace tarrow
