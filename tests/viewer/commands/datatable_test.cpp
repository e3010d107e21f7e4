// The data table's rows from a history export: one date form for history
// and live rows; a live table keeps what its screen keeps of the past.
#include "CommandsRig.h"

#include "viewer/screen/HistoryEntries.h"

#include <QTreeWidget>

namespace {

class DataTableTest : public CommandsTest {};

TEST_F(DataTableTest, HistoryRowsReadAsLiveRowsDo) {
  Build();
  viewer::ScreenObject* time = Record("DataTable10");
  viewer::ScreenObject* depth = Record("DataTable11");
  ASSERT_TRUE(time && depth);
  const struct {
    viewer::ScreenObject* table;
    QByteArray first;
    QString caption;
  } cases[] = {
      {time, "2026-12-15 16:18:00", "15/12/2026 16:18:0"},
      {time, "2026-01-02 03:04:05", "2/1/2026 3:4:5"},
      {depth, "1234.5", "1234.5"},  // a depth table keeps its depths
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first.toStdString());
    auto* view = qobject_cast<QTreeWidget*>(c.table->DisplayControl);
    ASSERT_TRUE(view);
    view->clear();
    screen::DataTableLog_Struct e;
    e.Grid = view;
    e.Object = c.table;
    e.Tabletype = c.table->Tabletype;
    e.Text = "header\n" + c.first + ",1.5\n";
    window->ReadDataFileDataTable(e);
    ASSERT_EQ(view->topLevelItemCount(), 1);
    EXPECT_EQ(view->topLevelItem(0)->text(0), c.caption);
  }
}

// A live depth table's rows carry no time: it keeps its downloaded rows or
// a row for every refresh of the span the screen keeps, whichever is more,
// and drops the oldest beyond that; what stays is what the export writes.
TEST_F(DataTableTest, ALiveDepthTableKeepsItsHistoryOrTheKeptSpanOfRows) {
  Build();
  viewer::ScreenObject* depth = Record("DataTable11");
  ASSERT_TRUE(depth);
  auto* view = qobject_cast<QTreeWidget*>(depth->DisplayControl);
  ASSERT_TRUE(view);
  for (auto& c : depth->Curves)
    c.RealtimeMnemonic = c.standardvalue;
  const struct {
    int historyRows;
    int64_t keptSeconds;  // one refresh a second: as many rows
    int kept;
  } cases[] = {{3, 5, 5}, {8, 5, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.historyRows);
    view->clear();
    screen::DataTableLog_Struct e;
    e.Grid = view;
    e.Object = depth;
    e.Tabletype = depth->Tabletype;
    e.Text = "header\n";
    for (int i = 0; i < c.historyRows; ++i)
      e.Text += QByteArray::number(100 + i) + ",1.5\n";
    window->ReadDataFileDataTable(e);
    ASSERT_EQ(view->topLevelItemCount(), c.historyRows);
    window->KeptHistorySeconds = c.keptSeconds;
    for (int i = 0; i < 20; ++i) {
      std::vector<screen::real_data_struct> values;
      for (const auto& k : depth->Curves)
        values.push_back({"2026-12-15T12:00:00Z", QString::number(200 + i), "7", "7.5",
                          k.standardvalue, "u"});
      window->Shared->RealTimeValues.Replace(values);
      window->RefreshDataTable(depth);
    }
    ASSERT_EQ(view->topLevelItemCount(), c.kept);
    // The newest rows stay, in order.
    EXPECT_EQ(view->topLevelItem(c.kept - 1)->text(0), "219");
    EXPECT_EQ(view->topLevelItem(0)->text(0), QString::number(220 - c.kept));
  }
}

} // namespace
