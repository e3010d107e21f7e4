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
#include <algorithm>
#include <cmath>
#include <tuple>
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
// the same text twice, and the nested records stay where they were. The
// record of no known type, which no save keeps, is named on the first read.
TEST_F(EditorRobustTest, NestedScrollsSurviveASecondSave) {
  auto save = [&](const std::string& path) {
    EditorModel m;
    EXPECT_TRUE(ReadXmlFile(m, path, false));
    return m.Screen() ? Saved(m) : std::string();
  };
  const std::string first = save(testenv::FixturePath("screens/nested_scrolls.xml").toStdString());
  ASSERT_EQ(prompter.MessageTexts().size(), 1u);
  EXPECT_TRUE(prompter.MessageTexts()[0].contains("\"unknown\" (id 7)"));
  prompter.Clear();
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

// Where every record of a model stands: parent id, id, type and name of each
// record reached from the screen record, in walk order.
using Placement = std::tuple<int, int, int, std::string>;
static std::vector<Placement> Placements(const EditorModel& m) {
  std::vector<Placement> out;
  if (!m.Screen())
    return out;
  std::vector<const ScreenObject*> todo{m.Screen()};
  while (!todo.empty()) {
    const ScreenObject* p = todo.back();
    todo.pop_back();
    for (const ScreenObject* c : p->Children) {
      out.emplace_back(p->id, c->id, c->type, c->Name);
      todo.push_back(c);
    }
  }
  return out;
}

// Tracks and lithology columns inside a frame, beside a label, and inside a
// record that is no graph scroll: read, save, read, save gives the same text
// twice, and every record of the first read stands in the same place after
// the second.
TEST_F(EditorRobustTest, TracksOutsideAScrollSurviveASecondSave) {
  auto screen = [](const std::string& inner) {
    return "<screen screenName=\"s\">" + inner + "</screen>";
  };
  const std::string frame = "<object id=\"3\"><type>Frame</type><Name>frame</Name>";
  const std::string depth = "<graph id=\"8\"><type>DepthGraph</type><Name>depth</Name></graph>";
  const std::string lith =
      "<lithology id=\"9\"><type>Lithology</type><Name>column</Name></lithology>";
  const std::string label = "<object id=\"4\"><type>Label</type><Name>label</Name></object>";
  const struct {
    const char* what;
    std::string file;
    size_t placed;  // records the first read puts in the screen
  } cases[] = {
      {"a depth graph in a frame", testenv::ReadTextFile(testenv::FixturePath("screens/track_in_a_frame.xml")).toStdString(), 2},
      {"a lithology column in a frame", screen(frame + "<graphes>" + lith + "</graphes></object>"), 2},
      {"a track and a column beside a label in a frame",
       screen(frame + label + "<graphes>" + depth + lith + "</graphes></object>"), 4},
      {"a track inside a label", screen(frame + "<object id=\"4\"><type>Label</type><graphes>" + depth +
                                        "</graphes></object></object>"), 3},
      {"a column inside a track", screen(frame + "<graphes><graph id=\"8\"><type>TimeGraph</type><graphes>" +
                                         lith + "</graphes></graph></graphes></object>"), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    prompter.Clear();
    const QString path = TempPath("in.xml"), copy = TempPath("first.xml");
    ASSERT_TRUE(testenv::WriteTextFile(path, QByteArray::fromStdString(c.file)));
    EditorModel first;
    ASSERT_TRUE(ReadXmlFile(first, path.toStdString(), false));
    EXPECT_EQ(Placements(first).size(), c.placed);
    const std::string saved1 = Saved(first);
    ASSERT_TRUE(testenv::WriteTextFile(copy, QByteArray::fromStdString(saved1)));
    EditorModel second;
    ASSERT_TRUE(ReadXmlFile(second, copy.toStdString(), false));
    EXPECT_EQ(Saved(second), saved1);
    auto sorted = [](std::vector<Placement> v) {
      std::sort(v.begin(), v.end());
      return v;
    };
    EXPECT_EQ(sorted(Placements(second)), sorted(Placements(first)));
    EXPECT_TRUE(prompter.Records().empty());
  }
}

// What a save cannot write back where it stands is left out of the screen on
// reading, with one log entry and one message naming it: a record of no
// known type with what it holds, an object inside a track, a track directly
// in the screen, an object that stands in no object. The screen keeps the
// rest, and a second save gives the first save's text.
TEST_F(EditorRobustTest, WhatASaveCannotKeepIsLeftOutAndNamed) {
  const struct {
    const char* what;
    const char* file;
    const char* named;
    size_t placed;
  } cases[] = {
      {"a record of no known type",
       R"(<screen screenName="s"><object id="1"><type>Frame</type><Name>frame</Name>
          <object id="2"><type>NoSuchType</type><Name>strange</Name>
            <object id="3"><type>Label</type><Name>inside</Name></object></object></object></screen>)",
       "\"strange\" (id 2)", 1},
      {"an object inside a track",
       R"(<screen screenName="s"><object id="1"><type>PerformanceGraph</type><Name>scroll</Name>
          <object id="2"><type>TimeGraph</type><Name>track</Name>
            <object id="3"><type>Label</type><Name>label in a track</Name></object></object></object></screen>)",
       "\"label in a track\" (Label, id 3)", 2},
      {"a track directly in the screen",
       R"(<screen screenName="s"><object id="1"><type>Label</type><Name>label</Name></object>
          <object id="2"><type>DepthGraph</type><Name>lone track</Name></object></screen>)",
       "\"lone track\" (Depth Graph, id 2)", 1},
      {"an object in no object",
       R"(<screen screenName="s"><object id="1"><type>Label</type><Name>label</Name></object>
          <box><object id="2"><type>Label</type><Name>boxed</Name></object></box></screen>)",
       "\"boxed\" (Label, id 2)", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    prompter.Clear();
    const int blocks = ErrorLogBlocks();
    const QString path = TempPath("in.xml"), copy = TempPath("first.xml");
    ASSERT_TRUE(testenv::WriteTextFile(path, c.file));
    EditorModel first;
    ASSERT_TRUE(ReadXmlFile(first, path.toStdString(), false));
    EXPECT_EQ(Placements(first).size(), c.placed);
    ASSERT_EQ(prompter.MessageTexts().size(), 1u);
    EXPECT_TRUE(prompter.MessageTexts()[0].contains(c.named)) << prompter.MessageTexts()[0].toStdString();
    EXPECT_EQ(ErrorLogBlocks(), blocks + 1);
    const std::string saved1 = Saved(first);
    ASSERT_TRUE(testenv::WriteTextFile(copy, QByteArray::fromStdString(saved1)));
    prompter.Clear();
    EditorModel second;
    ASSERT_TRUE(ReadXmlFile(second, copy.toStdString(), false));
    EXPECT_EQ(Saved(second), saved1);
    EXPECT_EQ(Placements(second), Placements(first));
    EXPECT_TRUE(prompter.Records().empty());
  }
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
