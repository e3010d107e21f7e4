/*
 * Loads the standard value tables from the local database into a map that translates between the
 * user's names and the short standard ones. One test takes a depth name through ScreenXML and back
 * through ReadXmlFile, with the same map on both sides; the other makes the load fail. The
 * thread's database is closed after each test, before the base fixture's teardown.
 */
#include "editor/ScreenFileReader.h"
#include "editor/ScreenWriter.h"
#include "editor/StandardValueTables.h"
#include "localdb/LocalTables.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace editor;

class StandardValueTablesTest : public MorwickTest {
protected:
  void TearDown() override {
    localdb::CloseThreadDatabase();
    MorwickTest::TearDown();
  }
};

TEST_F(StandardValueTablesTest, InstalledTablesMapDepthValuesBothWays) {
  InstallProgramData(QStringLiteral("db"));
  StandardValueMap map;
  ASSERT_TRUE(LoadStandardValueTables(map));
  EXPECT_EQ("HKLA", map.GetStandardValue("Hook Load"));
  EXPECT_EQ("ROPD", map.GetStandardValue("ROP by Depth"));
  EXPECT_EQ("Corrected d-Exponent", map.GetUserValue("DXC"));
  EXPECT_EQ("Error", map.GetStandardValue("Nobody"));

  // A depth table's index that only the depth table names survives a save and a read.
  EditorModel m;
  m.StandardValues = map;
  auto screen = std::make_unique<ScreenObject>();
  screen->type = otScreen;
  screen->Name = "s";
  auto table = std::make_unique<ScreenObject>();
  table->type = otDataTable;
  table->id = 1;
  table->Tabletype = 1;
  table->standardvalue = "Total Gas by Depth";
  // Children holds a plain pointer while ScreenObjects owns the object, so the pointer has to be
  // taken before the table is moved away below.
  screen->Children.push_back(table.get());
  m.ScreenObjects.push_back(std::move(screen));
  m.ScreenObjects.push_back(std::move(table));
  const ScreenXmlResult xml = ScreenXML(*m.Screen(), m.StandardValues);
  ASSERT_TRUE(xml.ok);
  EXPECT_NE(std::string::npos, xml.text.find("<standardvalue>GASD</standardvalue>"));
  EditorModel back;
  back.StandardValues = map;
  ASSERT_TRUE(ReadXmlFile(back, xml.text, true));
  ASSERT_EQ(2u, back.PastedObjects.size());
  EXPECT_EQ("Total Gas by Depth", back.PastedObjects[1]->standardvalue);
}

TEST_F(StandardValueTablesTest, UnreadableTablesLeaveAnEmptyMapAndALogEntry) {
  // No installation scripts: the database cannot be made.
  StandardValueMap map({{"A", "a"}}, {});
  // The map starts with an entry, so finding it empty afterwards shows that a failed load clears
  // old values.
  EXPECT_FALSE(LoadStandardValueTables(map));
  EXPECT_TRUE(map.StandardValues().empty());
  EXPECT_TRUE(ErrorLogText().contains("LoadStandardValueTables"));
}
