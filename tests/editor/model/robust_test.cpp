// Crafted and awkward input for the editor's screen files and clipboard:
// deep nesting, bytes that are not UTF-8, carriage returns, negative zero,
// and the writer's growth with nested frames.
#include "EveryType.h"
#include "editor/ScreenFileReader.h"
#include "editor/ScreenWriter.h"
#include "editor/XmlDoc.h"
#include "platform/Prompter.h"
#include "support/TestEnv.h"
#include "viewer/document/ScreenReader.h"

#include <QDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace editor;

namespace {

class EditorRobustTest : public MorwickTest {
protected:
  void SetUp() override {
    MorwickTest::SetUp();
    QDir().mkpath(TempPath(QString()));
  }
  ScreenObject* NewScreen(EditorModel& m, const char* name) {
    auto screen = std::make_unique<ScreenObject>();
    screen->type = otScreen;
    screen->Name = name;
    m.ScreenObjects.push_back(std::move(screen));
    return m.Screen();
  }
  std::string Saved(const EditorModel& m) {
    const ScreenXmlResult r = ScreenXML(*m.Screen(), m.StandardValues);
    EXPECT_TRUE(r.ok);
    return r.text;
  }
  platform::ScriptedPrompter prompter;
  platform::ScopedPrompter scoped{&prompter};
};

std::string Deep(const char* root, int levels) {
  std::string s = std::string("<") + root + " screenName='s'><object id='1'><Name>kept</Name></object>";
  for (int i = 0; i < levels; ++i)
    s += "<a>";
  s += "<object id='2'/>";
  for (int i = 0; i < levels; ++i)
    s += "</a>";
  return s + "</" + root + ">";
}

} // namespace

// Nesting tens of thousands deep, in a file or on the clipboard, ends the
// load with one log entry and one message; the records before it stay.
TEST_F(EditorRobustTest, DeepNestingEndsTheLoadOnce) {
  const QString path = TempPath("deep.xml");
  ASSERT_TRUE(testenv::WriteTextFile(path, QByteArray::fromStdString(Deep("screen", 50000))));
  const struct {
    const char* what;
    std::string source;
    bool fromText;
  } cases[] = {
      {"file", path.toStdString(), false},
      {"clipboard", Deep("CutCopy", 50000), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    prompter.Clear();
    const int blocks = ErrorLogBlocks();
    EditorModel m;
    EXPECT_FALSE(ReadXmlFile(m, c.source, c.fromText));
    const ScreenObjectList& list = c.fromText ? m.PastedObjects : m.ScreenObjects;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->Name, "kept");
    EXPECT_EQ(ErrorLogBlocks(), blocks + 1);
    EXPECT_EQ(prompter.Records().size(), 1u);
  }
  EXPECT_TRUE(ErrorLogText().contains("256 levels"));
  // Just inside the limit a file reads whole.
  EditorModel m;
  EXPECT_TRUE(ReadXmlFile(m, Deep("screen", 253), true));
  EXPECT_EQ(m.PastedObjects.size(), 3u);
}

// More objects than a window can hold: the first 20,000 are read and kept,
// with one log entry and one box that names the limit; the file counts as
// read, so it opens with them.
TEST_F(EditorRobustTest, ObjectsPastTheLimitAreLeftOutOnce) {
  const QString path = TempPath("flat.xml");
  for (const int n : {20000, 30000}) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(testenv::WriteTextFile(path, testenv::FlatScreenFile(n)));
    prompter.Clear();
    const int blocks = ErrorLogBlocks();
    EditorModel m;
    EXPECT_TRUE(ReadXmlFile(m, path.toStdString(), false));
    ASSERT_EQ(m.ScreenObjects.size(), 20001u);
    EXPECT_EQ(m.ScreenObjects.back()->id, 20000);
    EXPECT_EQ(m.ScreenObjects.back()->Name, "Label20000");
    EXPECT_EQ(m.Screen()->Children.size(), 20000u);
    EXPECT_EQ(ErrorLogBlocks() - blocks, n > 20000 ? 1 : 0);
    ASSERT_EQ(prompter.MessageTexts().size(), n > 20000 ? 1u : 0u);
    if (n > 20000) {
      EXPECT_TRUE(prompter.MessageTexts()[0].contains("20,000"));
    }
  }
}

// A graph scroll holding another scroll and a label beside its track, and
// one holding only a record of no known type: read, save, read, save gives
// the same text twice, and the nested records stay where they were.
TEST_F(EditorRobustTest, NestedScrollsSurviveASecondSave) {
  auto save = [&](const std::string& path) {
    EditorModel m;
    EXPECT_TRUE(ReadXmlFile(m, path, false));
    return m.Screen() ? Saved(m) : std::string();
  };
  const std::string first = save(testenv::FixturePath("screens/nested_scrolls.xml").toStdString());
  const QString copy = TempPath("first.xml");
  ASSERT_TRUE(testenv::WriteTextFile(copy, QByteArray::fromStdString(first)));
  EXPECT_EQ(first, save(copy.toStdString()));
  EditorModel back;
  ASSERT_TRUE(ReadXmlFile(back, copy.toStdString(), false));
  auto childIds = [&](const char* name) {
    std::vector<int> ids;
    if (const ScreenObject* r = FindByName(back.ScreenObjects, name))
      for (const ScreenObject* c : r->Children)
        ids.push_back(c->id);
    return ids;
  };
  EXPECT_EQ(childIds("outer scroll"), (std::vector<int>{2, 3, 5}));
  EXPECT_EQ(childIds("inner scroll"), (std::vector<int>{4}));
  EXPECT_TRUE(prompter.Records().empty());
}

// Nested frames are written in one pass: twice the frames give twice the
// text (a text built level by level grew with the square of the nesting).
TEST_F(EditorRobustTest, WriterGrowsLinearlyWithNestedFrames) {
  auto nested = [&](int frames) {
    EditorModel m;
    ScreenObject* parent = NewScreen(m, "s");
    for (int i = 1; i <= frames; ++i)
      parent = testmodel::Add(m, parent, otFrame, i, ("frame" + std::to_string(i)).c_str(), 1, 1, 10, 10);
    const std::string text = Saved(m);
    // The structure is right all the way down.
    pugi::xml_document doc;
    std::string error;
    EXPECT_TRUE(LoadXml(doc, text, error)) << error;
    pugi::xml_node n = doc.document_element();
    int depth = 0;
    while ((n = n.child("object")))
      ++depth;
    EXPECT_EQ(depth, frames);
    // The clipboard's text of the outer frame is the same element.
    WriteFailures fail;
    EXPECT_EQ(Object_AsXml(*m.Screen()->Children[0], m.StandardValues, fail).empty(), false);
    return text.size();
  };
  const size_t small = nested(1000), large = nested(2000);
  EXPECT_LT(static_cast<double>(large) / small, 2.1) << small << " " << large;
  EXPECT_LT(large / 2000, 4096u); // bytes per frame, indentation included
}

// Bytes that are not UTF-8 are decoded once, on reading: the first save
// writes U+FFFD for each, and every later read and save changes nothing.
TEST_F(EditorRobustTest, BadBytesDecodeOnceAndASecondSaveChangesNothing) {
  const std::string name = std::string(240, 'n') + "\xFF\xFE" + std::string(8, 'm');
  const std::string file = "<screen screenName='s\xC3'><object id='1'><type>Frame</type><Name>" +
                           name + "</Name><title><text>t\xE2\x82</text></title></object></screen>";
  const QString path = TempPath("bad.xml");
  ASSERT_TRUE(testenv::WriteTextFile(path, QByteArray::fromStdString(file)));
  EditorModel first;
  ASSERT_TRUE(ReadXmlFile(first, path.toStdString(), false));
  const std::string R = "\xEF\xBF\xBD";
  EXPECT_EQ(first.ScreenObjects[0]->Name, "s" + R);
  EXPECT_EQ(first.ScreenObjects[1]->Name, std::string(240, 'n') + R + R + std::string(8, 'm'));
  EXPECT_EQ(first.ScreenObjects[1]->TitleText, "t" + R + R);
  const std::string saved1 = Saved(first);
  EditorModel second;
  ASSERT_TRUE(ReadXmlFile(second, saved1, true));
  EXPECT_EQ(second.PastedObjects[1]->Name, first.ScreenObjects[1]->Name);
  second.ScreenObjects = std::move(second.PastedObjects);
  EXPECT_EQ(Saved(second), saved1);
}

// A carriage return inside a text survives a save and a read in both
// programs; zero is written "0", never "-0".
TEST_F(EditorRobustTest, CarriageReturnsAndZeroSurviveASave) {
  EditorModel m;
  m.StandardValues = testmodel::Vocabulary();
  ScreenObject* screen = NewScreen(m, "top\rline");
  ScreenObject* label = testmodel::Add(m, screen, otLabel, 1, "label1", 1, 1, 10, 10);
  label->text = "one\r\ntwo\rthree";
  label->Font = testmodel::Font("Arial", 8, 0, false, false, false, false);
  ScreenObject* gauge = testmodel::Add(m, screen, otAnalogGauge, 2, "gauge2", 1, 1, 10, 10);
  gauge->Gauge = std::make_unique<GaugeScale>();
  gauge->Gauge->min = -0.0f;
  gauge->Gauge->max = 5;
  const std::string text = Saved(m);
  EXPECT_NE(text.find("<min>0</min>"), std::string::npos);
  EXPECT_EQ(text.find("-0<"), std::string::npos);
  EXPECT_NE(text.find("one&#13;\ntwo&#13;three"), std::string::npos);

  EditorModel back;
  ASSERT_TRUE(ReadXmlFile(back, text, true));
  ASSERT_EQ(back.PastedObjects.size(), 3u);
  EXPECT_EQ(back.PastedObjects[0]->Name, "top\rline");
  EXPECT_EQ(back.PastedObjects[1]->text, "one\r\ntwo\rthree");
  ASSERT_TRUE(back.PastedObjects[2]->Gauge);
  EXPECT_FALSE(std::signbit(back.PastedObjects[2]->Gauge->min));

  viewer::ScreenObjectList list;
  HelperAppManager::ReadScreenXmlBytes(QByteArray::fromStdString(text), list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->Name, QStringLiteral("top\rline"));
  EXPECT_EQ(list[1]->text, QStringLiteral("one\r\ntwo\rthree"));
}
