// Gauges, tanks, data tables and comment boxes on the design surface, with
// the fixed sample content they show there.
#include "editor/controls/BuildSteps.h"

#include "common/ErrorLog.h"
#include "controls/instruments/AnalogGauge.h"
#include "controls/instruments/LinearGauge.h"
#include "controls/instruments/Tank.h"
#include "platform/Paths.h"

#include <QFile>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <mutex>
#include <set>

namespace designer {

using editor::ScreenObject;
using namespace steps;

// Copies the record's font field by field. A missing font gives a default-constructed
// TInstrumentFont, so callers can pass a record's font pointer unchecked. The size goes over as
// stored, without the fallback to 8 and the cap of 2000 that ToQFont applies.
instruments::TInstrumentFont InstrumentFont(const editor::ObjectFont* f) {
  instruments::TInstrumentFont out;
  if (!f)
    return out;
  out.Name = QString::fromStdString(f->Name);
  out.Size = f->size;
  out.Color = f->color;
  out.Bold = f->bold;
  out.Italic = f->italic;
  out.Underline = f->underline;
  out.StrikeOut = f->strikeOut;
  return out;
}

// Gives a reference, not a copy: either the record's own scale, valid only while rec.Gauge lives,
// or one shared default that lasts for the program. Builders can therefore read limits and colours
// without a null check.
const editor::GaugeScale& ScaleOf(const ScreenObject& rec) {
  static const editor::GaugeScale kNone;
  return rec.Gauge ? *rec.Gauge : kNone;
}

void SetGridColors(QTableWidget* grid, TColor background, TColor lines) {
  SetControlColor(grid, background);
  grid->setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; background-color: %2; }")
                          .arg(platform::TColorToQColor(lines).name(),
                               platform::TColorToQColor(background).name()));
}

void FillCommentSampleRows(QTableWidget* grid, const ScreenObject& rec) {
  // Sample rows in the record's time and message fonts and row colours.
  grid->setRowCount(0);
  // Going through zero rows first drops the old items with their fonts and colours. Only rows are
  // made here, so the grid must already have its two columns.
  grid->setRowCount(2);
  for (int row = 0; row < 2; ++row) {
    const QColor back = platform::TColorToQColor(row % 2 == 0 ? rec.Msg1Color : rec.Msg2Color);
    const std::pair<const editor::ObjectFont*, const char*> cells[2] = {
        {rec.Font.get(), "time"}, {rec.CurveTextfont.get(), "Message"}};
    for (int col = 0; col < 2; ++col) {
      auto* item = new QTableWidgetItem(QString::fromLatin1(cells[col].second));
      // A record without this font leaves the cell in the grid's own font and text colour; the
      // row's background is still set below.
      if (const editor::ObjectFont* f = cells[col].first) {
        QFont qf = ToQFont(*f);
        qf.setUnderline(false);
        qf.setStrikeOut(false);
        item->setFont(qf);
        item->setForeground(platform::TColorToQColor(f->color));
      }
      item->setBackground(back);
      grid->setItem(row, col, item);
    }
  }
  // Comes last because row heights depend on the fonts the items have just been given.
  grid->resizeRowsToContents();
}

namespace {

void GaugeColours(instruments::TGauge* g, const ScreenObject& rec) {
  const auto& s = ScaleOf(rec);
  g->SetColor(rec.color);
  g->SetHandColor(s.scaleColor);
  g->SetMajorTicksColor(s.majorTicksColor);
  g->SetMinorTicksColor(s.minorTicksColor);
  g->SetLabelsColor(s.GuageLabelColor);
}

} // namespace

void BuildAnalogGauge(DesignerHost& host, ScreenObject& rec, QWidget* parentControl, bool renumber,
                      bool pasted) {
  auto* g = Outer<instruments::TAnalogGauge>(host, rec, parentControl, renumber, pasted);
  const auto& s = ScaleOf(rec);
  g->SetCaptionFontProportional(false);
  // Creates the caption that index 0 addresses in the unit text and unit font calls below, so it
  // has to come before them.
  g->AddAdditionalCaption();
  g->SetMaximum(s.max);
  g->SetMinimum(s.min);
  g->SetValue(s.min);
  g->SetCaptionText(QString::fromStdString(rec.text));
  g->SetBorderShape(instruments::TBorderShape::Rectangle);
  g->SetInnerBevel(instruments::TBevelStyle::None);
  g->SetOuterBevel(instruments::TBevelStyle::None);
  g->SetGlassVisible(false);
  GaugeColours(g, rec);
  g->SetCaptionFont(InstrumentFont(rec.Font.get()));
  g->SetAdditionalCaptionText(0, QString::fromStdString(rec.UnitText));
  g->SetAdditionalCaptionFont(0, InstrumentFont(rec.UnitFont.get()));
  Finish(host, g, rec, HandlerSet::Instrument);
}

void BuildLinearGauge(DesignerHost& host, ScreenObject& rec, QWidget* parentControl, bool renumber,
                      bool pasted) {
  auto* g = Outer<instruments::TLinearGauge>(host, rec, parentControl, renumber, pasted);
  const auto& s = ScaleOf(rec);
  g->SetCaptionFontProportional(false);
  g->SetCaptionText(QString::fromStdString(rec.text));
  g->SetGlassVisible(false);
  g->SetMaximum(s.max);
  g->SetMinimum(s.min);
  g->SetValue(s.min);
  g->SetInnerBevel(instruments::TBevelStyle::None);
  g->SetOuterBevel(instruments::TBevelStyle::None);
  GaugeColours(g, rec);
  // Zero leaves the gauge unturned; every other orientation turns it by 90 degrees.
  g->SetRotationAngle(s.orientation != 0 ? 90 : 0);
  g->SetCaptionFont(InstrumentFont(rec.Font.get()));
  Finish(host, g, rec, HandlerSet::Instrument);
}

void BuildTank(DesignerHost& host, ScreenObject& rec, QWidget* parentControl, bool renumber,
               bool pasted) {
  auto* t = Outer<instruments::TTank>(host, rec, parentControl, renumber, pasted);
  const auto& s = ScaleOf(rec);
  t->SetMaximum(s.max);
  t->SetMinimum(s.min);
  t->SetValue(50);
  t->SetKind(instruments::TTank::KindFromTankStyle(rec.TankStyle));
  t->SetInnerBevel(instruments::TBevelStyle::None);
  t->SetOuterBevel(instruments::TBevelStyle::None);
  t->SetBevelsProportional(false);
  t->SetBorderColor(rec.BorderColor);
  t->SetColor(rec.color);
  t->AddColorItem(s.scaleColor);
  // The tank's rule is the opposite of the linear gauge's.
  t->SetRotationAngle(s.orientation == 0 ? 90 : 0);
  Finish(host, t, rec, HandlerSet::Instrument);
}

void BuildDataTable(DesignerHost& host, ScreenObject& rec, QWidget* parentControl, bool renumber,
                    bool pasted) {
  auto* grid = Outer<TNextGrid>(host, rec, parentControl, renumber, pasted);
  SetControlColor(grid, rec.color);
  grid->SetCurveColumns(rec);
  // Building writes back into the record: the count is brought in line with the curves that just
  // became columns, so three curves give three columns and a count of 3.
  rec.CurveCount = static_cast<int32_t>(rec.Curves.size());
  Finish(host, grid, rec, HandlerSet::DataTable);
}

// The panel and its two parts share the box's Tag and carry it in their names, for example
// "Title7", "btnSendMessage7" and "Msgbox7" for Tag 7. The box must therefore have its Tag before
// this runs. The panel is only marked as docked at the bottom here; the caller lays out the box
// itself.
QWidget* CommentBoxTitlePanel(TPanel* outer) {
  const int tag = Tag(outer);
  auto* bottom = new TPanel(outer);
  bottom->setObjectName(TagName("Title", outer));
  bottom->SetBorderSingle(true);
  bottom->resize(outer->width(), 50);
  SetAlign(bottom, Align::Bottom);
  SetTag(bottom, tag);

  auto* send = new TSpeedButton(bottom);
  SetTag(send, tag);
  send->setObjectName(TagName("btnSendMessage", outer));
  // Docking at the right keeps the width of 100 and replaces the height with what the panel has
  // inside: 50 less a one-pixel border above and below, which is 48.
  send->resize(100, 48);
  SetAlign(send, Align::Right);
  send->setText(QStringLiteral("Send"));
  send->setIcon(QIcon(QPixmap::fromImage(IconPicture(QStringLiteral("Send_Arrow.bmp")))));

  auto* memo = new TMemo(bottom);
  SetTag(memo, tag);
  memo->setObjectName(TagName("Msgbox", outer));
  memo->setReadOnly(true);
  SetAlign(memo, Align::Client);
  // Done by hand because a widget that is not shown yet gets its resize event only on showing. The
  // button takes its strip at the right and the memo fills the rest.
  LayoutAligned(bottom);
  return bottom;
}

namespace {

// A comment box's message grid, built when the box is first painted or its
// grid first asked for: each grid is a table view with two headers, their
// models and a style sheet, and a box out of view needs none of it. What
// the grid is built from is taken with the box, so that it comes out as the
// grid built then would stand now.
class TCommentGridPlan : public QObject {
public:
  // The box is the plan's parent and deletes it if the grid is never built. The host is kept by
  // reference and must outlive the plan. The message column gets what the time column leaves less
  // 3 pixels: 298 wide with a time column of 80 gives 215, and a time column wider than the grid
  // gives 0.
  TCommentGridPlan(DesignerHost& host, const ScreenObject& rec, TPanel* box, QWidget* title,
                   int gridWidth)
      : QObject(box), m_host(host), m_box(box), m_title(title), m_color(rec.color),
        m_timeWidth(rec.TimeColWidth),
        m_messageWidth(std::max(0, gridWidth - rec.TimeColWidth - 3)) {
    // Colours and fonts are copied into a private record, so later changes to rec, or its
    // deletion, do not reach the grid.
    m_rows.Msg1Color = rec.Msg1Color;
    m_rows.Msg2Color = rec.Msg2Color;
    if (rec.Font)
      m_rows.Font = std::make_unique<editor::ObjectFont>(*rec.Font);
    if (rec.CurveTextfont)
      m_rows.CurveTextfont = std::make_unique<editor::ObjectFont>(*rec.CurveTextfont);
    box->installEventFilter(this);
  }

  // Must run once only; both callers check m_built first. The filter comes off before anything
  // else, since m_built is set only at the end and a paint of the box in between would otherwise
  // start a second build.
  TNextGrid* Build() {
    m_box->removeEventFilter(this);
    auto* grid = new TNextGrid(m_box);
    SetAlign(grid, Align::Client);
    SetTag(grid, Tag(m_box));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setObjectName(TagName("DataMsg", m_box));
    SetControlColor(grid, m_color);
    LayoutAligned(m_box);
    grid->setColumnCount(2);
    grid->SetColumnName(0, QStringLiteral("TimeCol"));
    grid->SetColumnName(1, QStringLiteral("MsgCol"));
    grid->horizontalHeader()->hide();
    grid->setColumnWidth(0, m_timeWidth);
    grid->setColumnWidth(1, m_messageWidth);
    grid->setShowGrid(true);
    // Lines and background both take the box's colour, so the lines show only against cells of
    // another colour.
    SetGridColors(grid, m_color, m_color);
    FillCommentSampleRows(grid, m_rows);
    m_host.HookControl(grid, HandlerSet::CommentBoxGrid);
    // Where it stood when built with the box: over the title panel, under
    // whatever came into the box since.
    const QObjectList& parts = m_box->children();
    // A new child goes to the end of the list, which is the top of the stack. With title, A, grid
    // as children, the grid is put under A, giving title, grid, A. The loop must stop there,
    // because stackUnder reorders the very list being walked.
    for (qsizetype i = parts.indexOf(m_title) + 1; i < parts.size(); ++i)
      if (auto* later = qobject_cast<QWidget*>(parts[i]); later && later != grid) {
        grid->stackUnder(later);
        break;
      }
    // A child added to a box already on show stays hidden until shown itself. In a box not yet
    // visible, the grid appears along with it.
    if (m_box->isVisible()) {
      grid->show();
      grid->LayOutNow();
    }
    m_built = true;
    // Deletion has to wait for the event loop, because Build may be running inside this object's
    // own eventFilter. Until then the plan is still a child of the box, and Built tells
    // CommentBoxGrid to pass over it.
    deleteLater();
    return grid;
  }
  bool Built() const { return m_built; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_box && event->type() == QEvent::Paint && !m_built)
      Build();
    // The paint event is passed on, so the box still draws itself after the grid has been built.
    return false;
  }

private:
  DesignerHost& m_host;
  TPanel* m_box;
  QWidget* m_title;
  bool m_built = false;
  TColor m_color;
  int m_timeWidth;
  int m_messageWidth;
  ScreenObject m_rows;  // the sample rows' fonts and colours
};

} // namespace

void BuildCommentBox(DesignerHost& host, ScreenObject& rec, QWidget* parentControl, bool renumber,
                     bool pasted) {
  auto* outer = Outer<TPanel>(host, rec, parentControl, renumber, pasted);
  outer->SetBorderSingle(true);
  SetControlColor(outer, rec.color);
  QWidget* title = CommentBoxTitlePanel(outer);
  // The grid will fill what the title panel leaves.
  const QRect client = LayoutAligned(outer);
  // The width is read after the border is set: a box 300 wide leaves 298. The title panel takes
  // height only. No pointer is kept, as the box owns the plan.
  new TCommentGridPlan(host, rec, outer, title, std::max(0, client.width()));
  Finish(host, outer, rec, HandlerSet::CommentBoxOuter);
}

TNextGrid* CommentBoxGrid(QWidget* box) {
  if (!box)
    return nullptr;
  // TCommentGridPlan has no Q_OBJECT macro, so qobject_cast cannot tell it apart and dynamic_cast
  // is used.
  for (QObject* o : box->children())
    if (auto* plan = dynamic_cast<TCommentGridPlan*>(o); plan && !plan->Built())
      return plan->Build();
  // Finds a grid already built by its name, which holds the Tag the box had at building; a box
  // given another Tag needs its grid renamed too.
  return box->findChild<TNextGrid*>(TagName("DataMsg", box), Qt::FindDirectChildrenOnly);
}

QImage DrawnIcon(const QString& fileName) {
  QImage img(32, 32, QImage::Format_ARGB32);
  // A new QImage has undefined pixels, so it is cleared before drawing.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  if (fileName == QLatin1String("Send_Arrow.bmp")) {
    img.fill(Qt::white);
    QPainterPath arrow;
    arrow.moveTo(4, 12);
    arrow.lineTo(18, 12);
    arrow.lineTo(18, 5);
    arrow.lineTo(29, 16);
    arrow.lineTo(18, 27);
    arrow.lineTo(18, 20);
    arrow.lineTo(4, 20);
    arrow.closeSubpath();
    p.fillPath(arrow, QColor(0x2E, 0x7D, 0x32));
  } else if (fileName == QLatin1String("Interpreted.png") ||
             fileName == QLatin1String("Cuttings.png")) {
    const bool interpreted = fileName.startsWith('I');
    p.fillRect(img.rect(), interpreted ? QColor(0xF5, 0xDE, 0xB3) : QColor(0xD0, 0xD8, 0xE0));
    p.setPen(QPen(QColor(0x60, 0x40, 0x20), 1));
    // Draws four layer lines, at y = 4, 11, 18 and 25.
    for (int y = 4; y < 32; y += 7)
      p.drawLine(2, y, 29, y);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(16);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(img.rect(), Qt::AlignCenter, interpreted ? QStringLiteral("I") : QStringLiteral("C"));
  } else {
    p.setPen(Qt::darkGray);
    p.drawRect(0, 0, 31, 31);
  }
  return img;
}

QImage IconPicture(const QString& fileName) {
  const QString path = platform::JoinPath(platform::JoinPath(platform::ProgramFolder(), "Icons"),
                                          fileName);
  QImage img;
  if (QFile::exists(path) && img.load(path) && !img.isNull())
    return img;
  // Logged once per run and name: every comment box of a screen would
  // otherwise add the same entry.
  static std::mutex lock;
  static std::set<QString> logged;
  {
    std::lock_guard<std::mutex> guard(lock);
    // Only the log entry is held to once per path. The file itself is tried on every call, so an
    // icon put in place later is picked up without a restart.
    if (logged.insert(path).second)
      ErrorLog(QStringLiteral("WorkSpace_Frm"), QStringLiteral("IconPicture"),
               QStringLiteral("Cannot read the icon ") + path + QStringLiteral("; drawn instead"),
               QStringLiteral("EFOpenError"));
  }
  return DrawnIcon(fileName);
}

} // namespace designer
