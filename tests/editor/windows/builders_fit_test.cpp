// The design surface's labels fitted to their text with sizes measured once
// per font and text, value box labels given their colours and font in one
// change, and data table columns set at once: each against the way it was
// done before (measured every time, two changes, one column at a time),
// over every mix of fonts, sizes, styles, texts and columns.
#include "editor/controls/BuildSteps.h"
#include "editor/controls/DesignerBuild.h"
#include "editor/controls/DesignerWidgets.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPalette>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using editor::ObjectFont;
using editor::ScreenObject;

// The ways before, kept as the reference.
void FitToTextAsBefore(TLabel* l) {
  const QFontMetrics fm(l->font());
  l->resize(fm.size(0, l->text().isEmpty() ? QStringLiteral(" ") : l->text()));
}

void ValueBoxLabelAsBefore(TPanel* panel, const char* prefix, const std::string& caption,
                           const editor::ObjectRect* r, TColor color, const ObjectFont* font) {
  auto* l = new TLabel(panel);
  l->setText(QString::fromStdString(caption));
  if (r)
    l->setGeometry(r->left, r->top, r->width, r->height);
  l->setObjectName(designer::steps::TagName(prefix, panel));
  if (caption.empty())
    l->setText(l->objectName());
  designer::SetControlColor(l, color);
  designer::ApplyFont(l, font);
  l->SetTransparent(false);
  FitToTextAsBefore(l);
}

void CurveColumnsAsBefore(TNextGrid* grid, const ScreenObject& table) {
  grid->setColumnCount(0);
  for (const auto& c : table.Curves) {
    const int n = grid->columnCount();
    grid->setColumnCount(n + 1);
    auto* item = new QTableWidgetItem(QString::fromStdString(c->CurveTitle));
    item->setTextAlignment(Qt::AlignCenter);
    grid->setHorizontalHeaderItem(n, item);
  }
}

const std::vector<std::string> kFamilies = {"DejaVu Sans", "DejaVu Serif", "Nimbus Mono PS",
                                            "Tahoma", ""};
const std::vector<int> kSizes = {1, 6, 8, 9, 12, 20, 48};
const std::vector<QString> kTexts = {
    QString(),          QStringLiteral(" "),         QStringLiteral("0.0"),
    QStringLiteral("kN"), QStringLiteral("Hook & Load"), QStringLiteral("WWWWiiii"),
    QStringLiteral("two\nlines"), QStringLiteral("tab\there"),
    QString::fromUtf8("Dr\xC3\xBC" "ck \xE2\x82\xAC \xE4\xB8\xAD")};

std::vector<ObjectFont> EveryFont() {
  std::vector<ObjectFont> fonts;
  for (const auto& family : kFamilies)
    for (int size : kSizes)
      for (int style = 0; style < 16; ++style) {
        ObjectFont f;
        f.Name = family;
        f.size = size;
        f.bold = style & 1;
        f.italic = style & 2;
        f.underline = style & 4;
        f.strikeOut = style & 8;
        f.color = 0x102030 * (style + 1);
        fonts.push_back(f);
      }
  return fonts;
}

class BuildersFitTest : public ::testing::Test {
protected:
  QWidget surface;
};

} // namespace

// The size a label takes from its text, measured once and then remembered,
// is the one the font's metrics give, the first time and the times after
// (a second label of the same font and text), and again once the font was
// put aside for others; a label without a font of its own measures in the
// font it inherits.
TEST_F(BuildersFitTest, ALabelFitsItsTextAsTheMetricsMeasureIt) {
  const std::vector<ObjectFont> fonts = EveryFont();
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    for (const ObjectFont& f : fonts) {
      SCOPED_TRACE(f.Name + " " + std::to_string(f.size));
      TLabel first(&surface), again(&surface), reference(&surface);
      for (TLabel* l : {&first, &again, &reference})
        designer::ApplyFont(l, &f);
      for (const QString& text : kTexts) {
        SCOPED_TRACE(text.toStdString());
        first.SetCaption(text);
        again.SetCaption(text);
        reference.setText(text);
        FitToTextAsBefore(&reference);
        ASSERT_EQ(first.size(), reference.size());
        ASSERT_EQ(again.size(), reference.size());
      }
    }
  }
  TLabel plain(&surface), reference(&surface);
  for (const QString& text : kTexts) {
    plain.SetLabelFont(nullptr);
    plain.SetCaption(text);
    reference.setText(text);
    FitToTextAsBefore(&reference);
    EXPECT_EQ(plain.size(), reference.size());
  }
}

// A value box's title, value and unit labels, for every mix of font (of
// each family and none), colour, caption (none too) and place (none too):
// text, place, size, palette, font, filling and pixels as the labels built
// before had them.
TEST_F(BuildersFitTest, ValueBoxLabelsAreBuiltAsBefore) {
  surface.resize(400, 300);
  std::vector<std::unique_ptr<ObjectFont>> fonts;
  fonts.push_back(nullptr);
  int style = 0;
  for (const auto& family : kFamilies) {
    auto f = std::make_unique<ObjectFont>();
    f->Name = family;
    f->size = kSizes[size_t(style) % kSizes.size()];
    f->bold = style & 1;
    f->italic = style & 2;
    f->underline = style & 4;
    f->color = 0x203040 * (style + 1);
    ++style;
    fonts.push_back(std::move(f));
  }
  const std::vector<std::string> captions = {"", "Hook Load", "0.00", "kN & m"};
  const std::vector<TColor> colours = {0xFFFFFF, 0x000000, 0x00C0FF, 0x8000FF};
  std::vector<std::unique_ptr<editor::ObjectRect>> rects;
  rects.push_back(nullptr);
  rects.push_back(std::make_unique<editor::ObjectRect>());
  rects.back()->left = 3;
  rects.back()->top = 24;
  rects.back()->width = 80;
  rects.back()->height = 20;
  struct Host : designer::DesignerHost {
    explicit Host(QWidget* s) : surface(s) {}
    QWidget* Surface() override { return surface; }
    void ListObjectName(const std::string&) override {}
    void HookControl(QWidget*, designer::HandlerSet) override {}
    QWidget* surface;
  } host(&surface);
  ScreenObject rec;
  rec.type = editor::otValueBox;
  rec.width = 160;
  rec.height = 60;
  rec.color = 0xE0E0E0;
  int k = 0;
  for (const auto& font : fonts)
    for (const auto& caption : captions)
      for (TColor colour : colours)
        for (const auto& rect : rects) {
          SCOPED_TRACE(caption + " " + (font ? font->Name : "no font"));
          rec.id = ++k;
          rec.Name = "box" + std::to_string(k);
          // Boxes of other colours come between, as on a screen, and what
          // the boxes stand on changes a colour their labels keep.
          rec.color = k % 3 ? 0xE0E0E0 : 0x80FF80;
          QPalette around = surface.palette();
          around.setColor(QPalette::Highlight, k % 2 ? Qt::darkBlue : Qt::darkGreen);
          surface.setPalette(around);
          rec.TitleText = rec.ValueText = rec.UnitText = caption;
          rec.TitleColor = rec.ValueColor = rec.UnitColor = colour;
          for (auto* f : {&rec.TitleFont, &rec.ValueFont, &rec.UnitFont})
            *f = font ? std::make_unique<ObjectFont>(*font) : nullptr;
          for (auto* r : {&rec.TitleRect, &rec.ValueRect, &rec.UnitRect})
            *r = rect ? std::make_unique<editor::ObjectRect>(*rect) : nullptr;
          designer::BuildObject(host, rec, &surface, false, false);
          std::unique_ptr<QWidget> box(rec.DesignerControl);
          ASSERT_TRUE(qobject_cast<TPanel*>(box.get()));
          TPanel before(&surface);
          designer::SetTag(&before, designer::Tag(box.get()));
          designer::SetControlColor(&before, rec.color);
          before.resize(box->size());
          for (const char* prefix : {"title", "prefix", "unit"})
            ValueBoxLabelAsBefore(&before, prefix, caption, rect.get(), colour, font.get());
          for (const char* prefix : {"title", "prefix", "unit"}) {
            SCOPED_TRACE(prefix);
            const QString name = designer::steps::TagName(prefix, box.get());
            auto* l = box->findChild<TLabel*>(name);
            auto* r = before.findChild<TLabel*>(name);
            ASSERT_TRUE(l && r);
            EXPECT_EQ(l->text(), r->text());
            EXPECT_EQ(l->geometry(), r->geometry());
            EXPECT_EQ(l->font(), r->font());
            EXPECT_EQ(l->palette(), r->palette());
            EXPECT_EQ(l->palette().resolveMask(), r->palette().resolveMask());
            EXPECT_EQ(l->autoFillBackground(), r->autoFillBackground());
            EXPECT_EQ(l->grab().toImage(), r->grab().toImage());
          }
          rec.DesignerControl = nullptr;
        }
}

// A data table's columns, built or replaced, for every count of curves and
// every mix of titles: the columns, captions, sizes and pixels of the grid
// that added them one by one.
TEST_F(BuildersFitTest, DataTableColumnsAreSetAsWhenAddedOneByOne) {
  const std::vector<std::string> titles = {"", "Hook Load", "ROP", "A very long curve title",
                                           "&", "\xC3\xA9t\xC3\xA9"};
  for (size_t count = 0; count <= 6; ++count) {
    for (size_t first = 0; first < titles.size(); ++first) {
      SCOPED_TRACE(std::to_string(count) + " from " + titles[first]);
      ScreenObject table;
      for (size_t c = 0; c < count; ++c) {
        auto curve = std::make_unique<editor::ScreenCurve>();
        curve->CurveTitle = titles[(first + c) % titles.size()];
        table.Curves.push_back(std::move(curve));
      }
      TNextGrid grid(&surface), reference(&surface);
      for (TNextGrid* g : {&grid, &reference})
        g->resize(420, 120);
      // Built, then replaced by the columns of a table one curve shorter,
      // as the curve dialog does.
      for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        grid.SetCurveColumns(table);
        CurveColumnsAsBefore(&reference, table);
        ASSERT_EQ(grid.columnCount(), reference.columnCount());
        for (int c = 0; c < grid.columnCount(); ++c) {
          EXPECT_EQ(grid.horizontalHeaderItem(c)->text(),
                    reference.horizontalHeaderItem(c)->text());
          EXPECT_EQ(grid.horizontalHeaderItem(c)->textAlignment(),
                    reference.horizontalHeaderItem(c)->textAlignment());
          EXPECT_EQ(grid.columnWidth(c), reference.columnWidth(c));
        }
        EXPECT_EQ(grid.grab().toImage(), reference.grab().toImage());
        if (!table.Curves.empty())
          table.Curves.pop_back();
      }
    }
  }
}
