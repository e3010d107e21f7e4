#include "editor/ScreenFileReader.h"
#include "editor/ScreenWriter.h"
#include "editor/StandardValueTables.h"
#include "editor/XmlDoc.h"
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
  EXPECT_EQ("Corrected d-Exponent", map.GetUserValue("DXC"));
  EXPECT_EQ("LAGDEPTH", map.GetStandardValue("Lagged Depth"));
  EXPECT_EQ("Lagged Depth", map.GetUserValue("LAGDEPTH"));
  EXPECT_EQ("Error", map.GetStandardValue("Nobody"));
  // The depth items offer the depth indexes, in table order.
  std::vector<std::string> depthUsers;
  for (const auto& e : map.DepthStandardValues()) depthUsers.push_back(e.UserValue);
  EXPECT_EQ(depthUsers, (std::vector<std::string>{"Hole Depth", "Bit Depth", "Hole Depth TVD", "Lagged Depth"}));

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
  table->standardvalue = "Lagged Depth";
  screen->Children.push_back(table.get());
  m.ScreenObjects.push_back(std::move(screen));
  m.ScreenObjects.push_back(std::move(table));
  const ScreenXmlResult xml = ScreenXML(*m.Screen(), m.StandardValues);
  ASSERT_TRUE(xml.ok);
  EXPECT_NE(std::string::npos, xml.text.find("<standardvalue>LAGDEPTH</standardvalue>"));
  EditorModel back;
  back.StandardValues = map;
  ASSERT_TRUE(ReadXmlFile(back, xml.text, true));
  ASSERT_EQ(2u, back.PastedObjects.size());
  EXPECT_EQ("Lagged Depth", back.PastedObjects[1]->standardvalue);
}

TEST_F(StandardValueTablesTest, UnreadableTablesLeaveAnEmptyMapAndALogEntry) {
  // No installation scripts: the database cannot be made.
  StandardValueMap map({{"A", "a"}}, {});
  EXPECT_FALSE(LoadStandardValueTables(map));
  EXPECT_TRUE(map.StandardValues().empty());
  EXPECT_TRUE(ErrorLogText().contains("LoadStandardValueTables"));
}

namespace {

// Element paths with their texts, in document order.
void Collect(const pugi::xml_node& n, const std::string& path, std::vector<std::string>& out) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element)
      continue;
    std::string p = path + "/" + c.name();
    for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute())
      p += std::string("[@") + a.name() + "=" + a.value() + "]";
    const bool leaf = !c.find_child([](pugi::xml_node x) { return x.type() == pugi::node_element; });
    out.push_back(leaf ? p + " := " + c.child_value() : p);
    Collect(c, p, out);
  }
}

std::vector<std::string> Sequence(const std::string& xml) {
  pugi::xml_document doc;
  std::string error;
  EXPECT_TRUE(LoadXml(doc, xml, error)) << error;
  std::vector<std::string> out;
  Collect(doc, "", out);
  return out;
}

} // namespace

TEST_F(StandardValueTablesTest, EveryTypeFixtureIsWrittenElementForElement) {
  // The shared every-type screen is in the writer's own form: reading it and
  // writing it again gives the same elements, in the same order, with the
  // same texts (F18 and F15 numbers, standard values, labels of each kind).
  InstallProgramData(QStringLiteral("db"));
  EditorModel m;
  ASSERT_TRUE(LoadStandardValueTables(m.StandardValues));
  const QString fixture = testenv::FixturePath(QStringLiteral("screens/every_type.xml"));
  ASSERT_TRUE(ReadXmlFile(m, fixture.toStdString(), false));
  const ScreenXmlResult xml = ScreenXML(*m.Screen(), m.StandardValues);
  ASSERT_TRUE(xml.ok);
  const std::vector<std::string> want = Sequence(testenv::ReadTextFile(fixture).toStdString());
  const std::vector<std::string> got = Sequence(xml.text);
  for (size_t i = 0; i < std::min(want.size(), got.size()); ++i) {
    // Texts longer than their field come back cut to it.
    const size_t eq = got[i].find(" := ");
    const size_t len = eq == std::string::npos ? 0 : QString::fromStdString(got[i].substr(eq + 4)).size();
    if (want[i] != got[i] && want[i].rfind(got[i], 0) == 0 &&
        (len == kExtenWidth - 1 || len == kUnitTextWidth - 1 || len == kValueTextWidth - 1 ||
         len == kNameWidth - 1 || len == kTextWidth - 1))
      continue;
    ASSERT_EQ(want[i], got[i]) << "element " << i;
  }
  EXPECT_EQ(want.size(), got.size());
}
