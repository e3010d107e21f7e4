// A comment box's message grid is built when the box is first painted or
// its grid first asked for, not with the box: each grid is a table view with
// its headers, models and style sheet, and a box out of view needs none.
// Built late, it must come out as the grid built with the box would stand
// by then: the same pictures, columns, rows, place and handlers, after
// resizes and edits made before it was built.
#include "SelvaneFixture.h"

#include "editor/model/EveryType.h"
#include "editor/controls/BuildSteps.h"
#include "editor/controls/DesignerBuild.h"
#include "editor/controls/DesignerWidgets.h"
#include "editor/windows/InspectorFrame.h"

#include <QHeaderView>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

#include <memory>
#include <string>
#include <vector>

namespace {

using editor::ObjectFont;
using editor::ScreenObject;
using namespace designer;
using namespace designer::steps;

// The comment box as it was built before, grid and all at once: the
// reference.
void CommentBoxBuiltWhole(DesignerHost& host, ScreenObject& rec, QWidget* parentControl) {
  auto* outer = Outer<TPanel>(host, rec, parentControl, false, false);
  outer->SetBorderSingle(true);
  SetControlColor(outer, rec.color);
  const int tag = Tag(outer);
  CommentBoxTitlePanel(outer);
  auto* grid = new TNextGrid(outer);
  SetAlign(grid, Align::Client);
  SetTag(grid, tag);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setObjectName(TagName("DataMsg", outer));
  SetControlColor(grid, rec.color);
  LayoutAligned(outer);
  grid->setColumnCount(2);
  grid->SetColumnName(0, QStringLiteral("TimeCol"));
  grid->SetColumnName(1, QStringLiteral("MsgCol"));
  grid->horizontalHeader()->hide();
  grid->setColumnWidth(0, rec.TimeColWidth);
  grid->setColumnWidth(1, std::max(0, grid->width() - rec.TimeColWidth - 3));
  grid->setShowGrid(true);
  SetGridColors(grid, rec.color, rec.color);
  FillCommentSampleRows(grid, rec);
  host.HookControl(grid, HandlerSet::CommentBoxGrid);
  Finish(host, outer, rec, HandlerSet::CommentBoxOuter);
}

TNextGrid* GridChildOf(const QWidget* box) {
  return box->findChild<TNextGrid*>(TagName("DataMsg", box), Qt::FindDirectChildrenOnly);
}

// Everything of the two grids that their users read or the screen shows.
void ExpectGridsAlike(const TNextGrid* g, const TNextGrid* r) {
  ASSERT_TRUE(g && r);
  EXPECT_EQ(g->geometry(), r->geometry());
  EXPECT_EQ(g->isVisible(), r->isVisible());
  EXPECT_EQ(g->isHidden(), r->isHidden());
  EXPECT_EQ(Tag(g), Tag(g->parentWidget()));
  EXPECT_EQ(Tag(r), Tag(r->parentWidget()));
  EXPECT_EQ(g->selectionBehavior(), r->selectionBehavior());
  EXPECT_EQ(g->horizontalHeader()->isHidden(), r->horizontalHeader()->isHidden());
  EXPECT_EQ(g->styleSheet(), r->styleSheet());
  EXPECT_EQ(g->palette(), r->palette());
  EXPECT_EQ(g->contextMenuPolicy(), r->contextMenuPolicy());
  EXPECT_EQ(g->acceptDrops(), r->acceptDrops());
  ASSERT_EQ(g->columnCount(), r->columnCount());
  ASSERT_EQ(g->rowCount(), r->rowCount());
  for (int c = 0; c < g->columnCount(); ++c) {
    EXPECT_EQ(g->ColumnName(c), r->ColumnName(c));
    EXPECT_EQ(g->columnWidth(c), r->columnWidth(c)) << "column " << c;
  }
  for (int row = 0; row < g->rowCount(); ++row) {
    EXPECT_EQ(g->rowHeight(row), r->rowHeight(row)) << "row " << row;
    for (int c = 0; c < g->columnCount(); ++c) {
      const QTableWidgetItem* a = g->item(row, c);
      const QTableWidgetItem* b = r->item(row, c);
      ASSERT_TRUE(a && b);
      EXPECT_EQ(a->text(), b->text());
      EXPECT_EQ(a->font(), b->font());
      EXPECT_EQ(a->foreground(), b->foreground());
      EXPECT_EQ(a->background(), b->background());
    }
  }
}

// The widget children of a box in their order, by name: the grid stands
// where the grid built with the box stood.
std::vector<QString> WidgetChildren(const QWidget* box) {
  std::vector<QString> names;
  for (const QObject* o : box->children())
    if (o->isWidgetType())
      names.push_back(o->objectName());
  return names;
}

struct BareHost : DesignerHost {
  explicit BareHost(QWidget* s) : surface(s) {}
  QWidget* Surface() override { return surface; }
  void ListObjectName(const std::string&) override {}
  void HookControl(QWidget* c, HandlerSet) override { c->setContextMenuPolicy(Qt::CustomContextMenu); }
  QWidget* surface;
};

} // namespace

// Every mix of size (one with no room for the grid), time column, colours
// and fonts: the box is built without its grid, and the box painted
// (first and once settled) is the box built whole, pixel for pixel, its
// grid the same grid.
TEST(CommentBoxBuild, ABoxPaintsAsTheBoxBuiltWhole) {
  QWidget surface;
  surface.resize(1000, 700);
  BareHost host(&surface);
  surface.show();
  const std::vector<QSize> sizes = {{420, 150}, {200, 80}, {120, 40}, {60, 200}};
  const std::vector<int> timeColumns = {0, 80, 300};
  const std::vector<TColor> colours = {0xFFFFFF, 0x000000, 0x80C0FF};
  const std::vector<std::pair<TColor, TColor>> rowColours = {{0xFFFFFF, 0xE0E0E0},
                                                             {0xFF0000, 0x00FF00}};
  int id = 0;
  for (const QSize& size : sizes)
    for (int timeColumn : timeColumns)
      for (TColor colour : colours)
        for (const auto& [row1, row2] : rowColours)
          for (int fonts = 0; fonts < 2; ++fonts) {
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                         " time " + std::to_string(timeColumn) + " colour " +
                         std::to_string(colour) + " fonts " + std::to_string(fonts));
            // One number for both: the names and tags of their parts alike.
            ScreenObject recs[2];
            ++id;
            for (ScreenObject& rec : recs) {
              rec.type = editor::otCommentBox;
              rec.id = id;
              rec.Name = "box" + std::to_string(id);
              rec.width = size.width();
              rec.height = size.height();
              rec.color = colour;
              rec.TimeColWidth = timeColumn;
              rec.Msg1Color = row1;
              rec.Msg2Color = row2;
              if (fonts) {
                rec.Font = testmodel::Font("Tahoma", 8, 0x0000FF, true, false, false, false);
                rec.CurveTextfont =
                    testmodel::Font("DejaVu Serif", 12, 0x008000, false, true, true, false);
              }
            }
            BuildCommentBox(host, recs[0], &surface, false, false);
            CommentBoxBuiltWhole(host, recs[1], &surface);
            std::unique_ptr<QWidget> box(recs[0].DesignerControl), whole(recs[1].DesignerControl);
            ASSERT_TRUE(box && whole);
            EXPECT_FALSE(GridChildOf(box.get())) << "the grid was built with the box";
            QCoreApplication::processEvents();
            const QImage first = box->grab().toImage();
            EXPECT_EQ(first, whole->grab().toImage()) << "first painting";
            QCoreApplication::processEvents();
            EXPECT_EQ(box->grab().toImage(), whole->grab().toImage()) << "settled";
            ExpectGridsAlike(GridChildOf(box.get()), GridChildOf(whole.get()));
            EXPECT_EQ(WidgetChildren(box.get()), WidgetChildren(whole.get()));
          }
}

namespace {

class CommentBoxOnTheSurface : public SelvaneTest {
protected:
  void SetUp() override {
    SelvaneTest::SetUp();
    Start();
    main->SetSurfaceSize(1000, 800);
    QCoreApplication::processEvents();
  }
  QWidget* DropBox(QPoint at, const char* name) {
    Drop(&Surface(), at, "  Comment Box");
    ScreenObject* rec = Find(name);
    return rec ? rec->DesignerControl : nullptr;
  }
  void Edit(const char* name, const char* item, const char* text) {
    ScreenObject* rec = Find(name);
    main->ShowObjectProperties(rec);
    main->Inspector->UserEdit(rec->type, QString::fromLatin1(item), QString::fromLatin1(text));
  }
};

} // namespace

// Pairs of boxes dropped alike, in one the grid asked for at once (as
// when it was built with its box), in the other left to be built late:
// resized with and without the surface's resize step and edited in the
// inspector before the late grid was built, each pair shows and behaves
// alike.
TEST_F(CommentBoxOnTheSurface, AGridBuiltLateIsTheGridBuiltAtOnce) {
  using Action = std::function<void(const std::string&)>;
  const Action resizeAlone = [this](const std::string& name) {
    QWidget* c = Find(name.c_str())->DesignerControl;
    c->resize(c->width() + 37, c->height() + 11);
  };
  const Action resizeBySurface = [this](const std::string& name) {
    QWidget* c = Find(name.c_str())->DesignerControl;
    c->resize(c->width() - 60, c->height() + 5);
    Surface().ControlResize(c);
  };
  const Action resizeInInspector = [this](const std::string& name) {
    Edit(name.c_str(), "txtCommentBoxWidth", "233");
  };
  const Action edits = [this](const std::string& name) {
    Edit(name.c_str(), "txtCommentBoxMsg2Color", "#C0C0C0");
    Edit(name.c_str(), "txtCommentBoxFontIsBold", "true");
    Edit(name.c_str(), "txtCommentBoxTimeColWidth", "90");
    Edit(name.c_str(), "txtCommentBoxBackColor", "#004080");
  };
  const std::vector<std::pair<const char*, std::vector<Action>>> scenarios = {
      {"resized alone", {resizeAlone}},
      {"resized by the surface", {resizeBySurface}},
      {"resized in the inspector", {resizeInInspector}},
      {"edited", {edits}},
      {"resized alone, then edited", {resizeAlone, edits}},
  };
  int n = 0;
  for (const auto& [what, actions] : scenarios) {
    SCOPED_TRACE(what);
    const std::string early = "CommentBox" + std::to_string(++n);
    const std::string late = "CommentBox" + std::to_string(++n);
    Drop(&Surface(), {20, 20 + 90 * (n / 2 - 1)}, "  Comment Box");
    Drop(&Surface(), {500, 20 + 90 * (n / 2 - 1)}, "  Comment Box");
    ASSERT_TRUE(Find(early.c_str()) && Find(late.c_str()));
    QWidget* a = Find(early.c_str())->DesignerControl;
    QWidget* b = Find(late.c_str())->DesignerControl;
    ASSERT_TRUE(CommentBoxGrid(a));
    ASSERT_FALSE(GridChildOf(b)) << "the grid was built with the box";
    for (const Action& act : actions) {
      act(early);
      act(late);
    }
    QCoreApplication::processEvents();
    ExpectGridsAlike(GridChildOf(b), GridChildOf(a));
    EXPECT_EQ(WidgetChildren(b).size(), WidgetChildren(a).size());
    EXPECT_EQ(b->grab().toImage(), a->grab().toImage());

    // Pressed through its grid, the late box is the one selected.
    TNextGrid* grid = GridChildOf(b);
    ASSERT_TRUE(grid);
    Press(grid->viewport(), {5, 5});
    Release(grid->viewport(), {5, 5});
    EXPECT_EQ(b, Surface().CurrentControl());
  }
}
