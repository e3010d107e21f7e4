// The data table's rows from a history export: one date form for history
// and live rows.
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

} // namespace
