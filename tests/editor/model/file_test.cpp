/*
 * Checks the screen file from both sides: the XML text the writer makes from a model, and the
 * records the reader makes from XML. Most tests start from a model with every object type, write
 * it, and then query the text by XPath or read it into a fresh model and compare. Others feed the
 * reader small hand-written documents to pin down defaults, nesting and what remains after a
 * failed load. The saving tests also watch the file on disk, the messages shown and the error log,
 * since a failed save must leave the old file as it was.
 */
#include "Compare.h"
#include "EveryType.h"
#include "editor/ScreenFileReader.h"
#include "editor/ScreenWriter.h"
#include "editor/XmlDoc.h"
#include "platform/Prompter.h"
#include "support/FullDisk.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace editor;

namespace {

// The element names directly inside the element at path, in order.
std::vector<std::string> ChildNames(const std::string& xml, const char* xpath) {
  pugi::xml_document doc;
  std::string error;
  EXPECT_TRUE(LoadXml(doc, xml, error)) << error;
  std::vector<std::string> out;
  // Takes the first match only. Without a match the node is null, which is reported here, and the
  // list comes back empty.
  const pugi::xml_node n = doc.select_node(xpath).node();
  EXPECT_TRUE(n) << xpath;
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element)
      out.push_back(c.name());
  return out;
}

std::string Text(const std::string& xml, const char* xpath) {
  pugi::xml_document doc;
  std::string error;
  EXPECT_TRUE(LoadXml(doc, xml, error)) << error;
  const pugi::xml_node n = doc.select_node(xpath).node();
  EXPECT_TRUE(n) << xpath;
  // The result is copied into a string before doc, which owns the characters, is destroyed. A null
  // node gives an empty text.
  return n.child_value();
}

using Names = std::vector<std::string>;

class ScreenFileTest : public MorwickTest {
protected:
  void SetUp() override {
    MorwickTest::SetUp();
    // Creates the test's temporary folder, which the saving tests write into.
    QDir().mkpath(TempPath(QString()));
    testmodel::Build(model);
  }
  std::string Write() {
    const ScreenXmlResult r = ScreenXML(*model.Screen(), model.StandardValues);
    // Not an ASSERT, because those need a function without a return value. After a failure the
    // caller still gets whatever text there is.
    EXPECT_TRUE(r.ok);
    return r.text;
  }
  EditorModel model;
  platform::ScriptedPrompter prompter;
  platform::ScopedPrompter scoped{&prompter};
};

} // namespace

TEST_F(ScreenFileTest, WriterElementOrderOfEveryType) {
  const std::string xml = Write();
  // Matches only at position 0, so the declaration must be the first thing in the text.
  EXPECT_EQ(0u, xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0));
  // These five stand together, in this order, in every object; what differs is what comes before
  // and after them.
  const Names geometry = {"Name", "width", "height", "top", "left"};
  // Puts the geometry between head and tail: {"type"} and {"color", "font"} give type, Name,
  // width, height, top, left, color, font.
  auto with = [&](Names head, Names tail) {
    Names n = std::move(head);
    n.insert(n.end(), geometry.begin(), geometry.end());
    n.insert(n.end(), tail.begin(), tail.end());
    return n;
  };
  const Names font7 = {"Name", "size", "color", "bold", "italic", "underline", "strikeOut"};
  // The screen has no Name, top or left among its elements. Objects inside frame 1 and the graph
  // scroll are not in this list, since only direct children count.
  EXPECT_EQ((Names{"width", "height", "HistoryScreen", "exten", "background", "PicSize", "object",
                   "object", "object", "object", "object", "object", "object", "object", "object",
                   "object", "object", "object", "object"}),
            ChildNames(xml, "/screen"));
  // The rows pin the order as well as the set of elements. Pairs of rows show where the form
  // depends on the record: a frame's title has only a height but a value box's has a full
  // placement, a text label has no standardvalue but the value and unit labels do, and the two
  // data tables differ in TimeInterval against standardvalue and DepthInterval.
  struct Case {
    const char* xpath;
    Names names;
  } cases[] = {
      {"//object[@id='1']", with({"type"}, {"color", "title", "object", "object"})},
      {"//object[@id='1']/title", {"text", "color", "height", "font"}},
      {"//object[@id='1']/title/font", font7},
      {"//object[@id='2']",
       with({"type", "standardvalue"}, {"color", "MaxAlarmcolor", "MinAlarmcolor", "Pramborderstyle",
                                        "Precision", "ApplyPrecision", "ShowAs", "title", "value",
                                        "unit"})},
      {"//object[@id='2']/title", {"text", "color", "height", "width", "top", "left", "font"}},
      {"//object[@id='2']/unit",
       {"text", "color", "height", "width", "top", "left", "Automatic", "font"}},
      {"//object[@id='5']", with({"type"}, {"exten", "background", "PicSize"})},
      {"//object[@id='6']", with({"type"}, {"color", "font"})},
      {"//object[@id='7']",
       with({"type", "standardvalue"}, {"color", "MaxAlarmcolor", "MinAlarmcolor", "borderstyle",
                                        "ShowAs", "Precision", "ApplyPrecision", "text", "font"})},
      // Labels: text label, value label, unit label.
      {"//object[@id='4']",
       with({"type"}, {"ShowAs", "color", "MaxAlarmcolor", "MinAlarmcolor", "lbltype", "text", "font"})},
      {"//object[@id='8']", with({"type", "standardvalue", "Precision", "ApplyPrecision"},
                                 {"ShowAs", "color", "MaxAlarmcolor", "MinAlarmcolor", "lbltype",
                                  "text", "font"})},
      {"//object[@id='9']", with({"type", "standardvalue"}, {"ShowAs", "color", "MaxAlarmcolor",
                                                             "MinAlarmcolor", "lbltype", "text", "font"})},
      {"//object[@id='10']",
       with({"type", "standardvalue"},
            {"color", "MaxAlarmcolor", "MinAlarmcolor", "text", "font", "min", "max", "scaleColor",
             "majorTicksColor", "minorTicksColor", "GuageLabelColor", "unit"})},
      {"//object[@id='10']/unit", {"text", "Automatic", "font"}},
      {"//object[@id='11']",
       with({"type", "standardvalue"},
            {"color", "MaxAlarmcolor", "MinAlarmcolor", "text", "font", "min", "max", "scaleColor",
             "majorTicksColor", "minorTicksColor", "GuageLabelColor", "orientation"})},
      {"//object[@id='12']",
       with({"type", "standardvalue"}, {"color", "BorderColor", "TankStyle", "MaxAlarmcolor",
                                        "MinAlarmcolor", "min", "max", "scaleColor", "orientation"})},
      {"//object[@id='13']", with({"type"}, {"color", "HeaderTop", "graphes"})},
      {"//object[@id='13']/graphes", {"graph", "graph", "lithology"}},
      {"//graph[@id='14']",
       with({"type", "base"},
            {"scale", "HintStyle", "HintBackColor", "HintBorderBackColor", "logarithmic",
             "verticalLines", "MinorGridLines", "HMinorGridLines", "MinorGridcolor", "MinorGridstyle",
             "hideGridValue", "showComments", "lineThickness", "CurveSpace", "backcolor", "Gridcolor",
             "headerColor", "Basefont", "Commentfont", "secBasetfont", "CurveTextfont", "Headerfont",
             "curves"})},
      {"//graph[@id='15']/Basefont", {"Name", "size", "color", "bold"}},
      {"//graph[@id='15']/Headerfont", {"Name", "size", "bold"}},
      {"//graph[@id='14']/curves/curve[@id='1']",
       {"standardvalue", "Depthstandardvalue", "min", "max", "Color", "LineThickness", "Curve_Style",
        "Hashering_Style", "Hashering_Color", "CurveTitle", "HideCurve", "Unit", "AutomaticUnit",
        "ApplyPrecision", "Precision", "IsHistogram", "IsReversed", "HideValues",
        "HideQuarterValues", "CurveType", "XHistogramInterval", "YHistogramInterval",
        "TextDistance"}},
      {"//lithology[@id='16']",
       with({"type"}, {"scale", "standardvalue", "backcolor", "lithologyType", "hintBackcolor",
                       "Hintfont"})},
      {"//object[@id='17']", with({"type"}, {"TimeInterval", "Tabletype", "color", "borderstyle",
                                             "IgnoreNullValues", "font", "curves"})},
      {"//object[@id='18']",
       with({"type"}, {"standardvalue", "DepthInterval", "Tabletype", "color", "borderstyle",
                       "IgnoreNullValues", "font", "curves"})},
      {"//object[@id='18']/curves/curve", {"standardvalue", "CurveTitle", "ApplyPrecision", "Precision"}},
      {"//object[@id='19']",
       with({"type"}, {"TimeColWidth", "color", "Gridcolor", "Msg1Color", "Msg2Color", "Timefont",
                       "Messagefont"})},
      {"//object[@id='19']/Messagefont", font7},
  };
  for (const auto& c : cases) {
    // The path is printed with a failure, as the table's rows share this one line.
    EXPECT_EQ(c.names, ChildNames(xml, c.xpath)) << c.xpath;
  }

  // Fixes the exact spelling of values. The float nearest 0.1 is written with 18 significant
  // digits for the depth graph's scale and the gauge's max, but with 15 for the lithology's scale.
  // A negative exponent has two digits, as in E-06, and a positive one has no plus sign, as in
  // E20. Text made only of spaces must survive, and special characters must read back as they
  // were.
  struct TextCase {
    const char* xpath;
    const char* text;
  } texts[] = {
      {"//graph[@id='14']/type", "TimeGraph"},
      {"//graph[@id='14']/base", "Time"},
      {"//graph[@id='15']/type", "DepthGraph"},
      {"//graph[@id='15']/base", "Depth"},
      {"//graph[@id='15']/scale", "0.100000001490116119"},
      {"//graph[@id='14']/scale", "30"},
      {"//lithology[@id='16']/scale", "0.100000001490116"},
      {"//lithology[@id='16']/lithologyType", "Interpreted"},
      {"//object[@id='18']/DepthInterval", "0.5"},
      {"//object[@id='10']/min", "-12.5"},
      {"//object[@id='10']/max", "0.100000001490116119"},
      {"//object[@id='11']/min", "9.99999974737875164E-06"},
      {"//object[@id='11']/max", "3.00000006012263203E20"},
      {"//object[@id='2']/standardvalue", "HKLA"},
      {"//graph[@id='15']/standardvalue", "DEPHEMEAS"},
      {"//graph[@id='15']/curves/curve/Depthstandardvalue", "ROPD"},
      {"//graph[@id='14']/curves/curve[@id='2']/standardvalue", "Error"},
      {"//graph[@id='14']/curves/curve[@id='1']/Depthstandardvalue", "Error"},
      {"//lithology[@id='16']/standardvalue", "DXC"},
      {"//object[@id='18']/standardvalue", "GASD"},
      {"//object[@id='1']/title/text", "A & B < C > D \" E ' F"},
      {"//object[@id='3']/title/text", "   "},
      {"//object[@id='1']/color", "-16777201"},
      {"/screen/HistoryScreen", "true"},
  };
  for (const auto& t : texts) {
    EXPECT_EQ(t.text, Text(xml, t.xpath)) << t.xpath;
  }
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(LoadXml(doc, xml, error)) << error;
  // The name is an attribute, so its quotes and angle brackets have to be escaped there too.
  EXPECT_STREQ("Every <type> & \"all\"", doc.document_element().attribute("screenName").value());
}

TEST_F(ScreenFileTest, SmallestFormsOfScreenGraphScrollAndTables) {
  EditorModel m;
  auto screen = std::make_unique<ScreenObject>();
  screen->type = otScreen;
  screen->Name = "empty";
  screen->width = 10;
  screen->height = 20;
  m.ScreenObjects.push_back(std::move(screen));
  ScreenXmlResult r = ScreenXML(*m.Screen(), m.StandardValues);
  ASSERT_TRUE(r.ok);
  // Without a background the screen has no exten, background or PicSize element at all.
  EXPECT_EQ((Names{"width", "height", "HistoryScreen"}), ChildNames(r.text, "/screen"));

  ScreenObject* gs = testmodel::Add(m, m.Screen(), otGraphScroll, 1, "gs", 0, 0, 10, 10);
  ScreenObject* lith = testmodel::Add(m, m.Screen(), otLithology, 2, "l", 0, 0, 10, 10);
  // A letter for no particular lithology type; the writer is expected to fall back to "Cuttings".
  lith->lithologyType = 'X';
  r = ScreenXML(*m.Screen(), m.StandardValues);
  ASSERT_TRUE(r.ok);
  // A graph scroll without graphs leaves out the graphes element.
  EXPECT_EQ((Names{"type", "Name", "width", "height", "top", "left", "color", "HeaderTop"}),
            ChildNames(r.text, "//object[@id='1']"));
  EXPECT_EQ("Cuttings", Text(r.text, "//lithology/lithologyType"));
  // The record has no standard value set, and the file then says "Error" instead of leaving the
  // element empty.
  EXPECT_EQ("Error", Text(r.text, "//lithology/standardvalue"));
  ScreenObject* g = testmodel::Add(m, gs, otTimeGraph, 3, "g", 0, 0, 10, 10);
  (void)g;
  r = ScreenXML(*m.Screen(), m.StandardValues);
  // Unlike graphes, the curves element is written even when it has no children; ChildNames would
  // report a missing one.
  EXPECT_EQ(Names{}, ChildNames(r.text, "//graph/curves"));
}

TEST_F(ScreenFileTest, RoundTripOfEveryTypeFieldForField) {
  const std::string path = TempPath("every.xml").toStdString();
  ASSERT_TRUE(SaveScreenFile(model, QString::fromStdString(path)));
  // The file's lines end in carriage return and line feed; the reader takes them.
  QFile saved(QString::fromStdString(path));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();
  // Makes sure there are plenty of line ends, so that the next comparison cannot pass on a file
  // with none.
  EXPECT_GT(bytes.count("\r\n"), 100);
  // Every line feed belongs to a pair, so there is no bare one.
  EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
  EditorModel back;
  // The file holds standard values; the reader needs the vocabulary to turn them back into the
  // user's names.
  back.StandardValues = testmodel::Vocabulary();
  // With false the second argument is a path and the records go into ScreenObjects. With true it
  // is the XML itself and they go into PastedObjects.
  ASSERT_TRUE(ReadXmlFile(back, path, false));
  EXPECT_TRUE(prompter.Records().empty());
  ASSERT_EQ(model.ScreenObjects.size(), back.ScreenObjects.size());
  testmodel::ExpectSameTree(*model.Screen(), *back.Screen());
  // Document order: parents before children, in the flat list too.
  for (size_t i = 0; i < model.ScreenObjects.size(); ++i) {
    EXPECT_EQ(model.ScreenObjects[i]->id, back.ScreenObjects[i]->id);
  }
  // Records read from a file are not marked as pasted.
  EXPECT_EQ(0, back.Screen()->FromClipboard);

  // Open, save, open, save: the second text equals the first.
  const std::string first = ScreenXML(*back.Screen(), back.StandardValues).text;
  EditorModel again;
  again.StandardValues = testmodel::Vocabulary();
  // Reads the text directly, so the screen to write again is the first of PastedObjects.
  ASSERT_TRUE(ReadXmlFile(again, first, true));
  const std::string second = ScreenXML(*again.PastedObjects[0], again.StandardValues).text;
  // Whatever the first reading filled in must already be in the first text, or the second one
  // would differ.
  EXPECT_EQ(first, second);
}

TEST_F(ScreenFileTest, DepthStandardValueOnlyTheDepthTableNamesSurvives) {
  const std::string xml = Write();
  EditorModel back;
  back.StandardValues = testmodel::Vocabulary();
  ASSERT_TRUE(ReadXmlFile(back, xml, true));
  ScreenObject* table = nullptr;
  ScreenObject* depthGraph = nullptr;
  // The list is flat, so the graph inside the graph scroll is found without walking the tree.
  for (auto& r : back.PastedObjects) {
    if (r->id == 18) table = r.get();
    if (r->id == 15) depthGraph = r.get();
  }
  ASSERT_TRUE(table && depthGraph);
  // GASD in the file becomes this name again, though it is a depth name and not one of the
  // ordinary ones.
  EXPECT_EQ("Total Gas by Depth", table->standardvalue);
  EXPECT_EQ("ROP by Depth", depthGraph->Curves[0]->Depthstandardvalue);
  EXPECT_EQ("GASD", Text(xml, "//object[@id='18']/standardvalue"));
}

TEST_F(ScreenFileTest, ReaderPlacesElementsByTheirParents) {
  // The same element names appear at several levels here, and some elements come before the one
  // that creates their target. Indexes into the list follow the document: 0 is the screen, 1 to 3
  // are the objects with those ids, 4 and 5 the graphs, 6 the frame and 7 its label.
  const char* text = R"(<screen screenName="s">
  <object id="1"><type>Value Box</type><Name>vb</Name><width>100</width>
    <title><text>t</text><height>5</height><width>77</width><top>3</top></title>
    <value><width>9</width><height>8</height></value>
  </object>
  <object id="2"><type>CommentBox</type><Gridcolor>4242</Gridcolor>
    <Timefont><size>99</size><Name>Arial</Name><size>8</size><underline>true</underline></Timefont>
  </object>
  <object id="3"><type>PerformanceGraph</type><graphes>
    <graph id="4"><type>DepthGraph</type><base>time</base><standardvalue>DEPHEMEAS</standardvalue>
      <Basefont><Name>B</Name><color>123</color></Basefont>
      <curves><curve id="1"><standardvalue>HKLA</standardvalue></curve>
              <curve id="2"><Depthstandardvalue>DEPBTMEAS</Depthstandardvalue></curve></curves>
    </graph>
    <graph id="5"><type>TimeGraph</type><base>Time</base><curves/></graph>
  </graphes></object>
  <object id="6"><type>Frame</type><title><height>30</height></title>
    <object id="7"><type>Label</type><text>  a  b  </text></object></object>
</screen>)";
  EditorModel m;
  m.StandardValues = testmodel::Vocabulary();
  ASSERT_TRUE(ReadXmlFile(m, text, true));
  auto& L = m.PastedObjects;
  ASSERT_EQ(8u, L.size());
  const ScreenObject& vb = *L[1];
  // The widths inside title and value, 77 and 9, must not reach the object's own width.
  EXPECT_EQ(100, vb.width);
  ASSERT_TRUE(vb.TitleRect);
  // In the title, height comes first and creates the placement, so the width and top after it are
  // kept.
  EXPECT_EQ(77, vb.TitleRect->width);
  EXPECT_EQ(3, vb.TitleRect->top);
  EXPECT_EQ(5, vb.TitleRect->height);
  // A placement field before the element that creates the placement is lost.
  ASSERT_TRUE(vb.ValueRect);
  EXPECT_EQ(0, vb.ValueRect->width);
  // The document gives no alarm colors and no tank style; these are the values a new record gets.
  EXPECT_EQ(255, vb.MaxAlarmcolor);
  EXPECT_EQ(65535, vb.MinAlarmcolor);
  EXPECT_EQ(1, vb.TankStyle);

  const ScreenObject& cb = *L[2];
  EXPECT_EQ(4242, cb.Gridcolor);
  ASSERT_TRUE(cb.Font);
  // The size 99 stands before the Name that creates the font and is lost; the 8 after it counts.
  EXPECT_EQ(8, cb.Font->size);
  // The text says true, but a comment box font carries no underline, so the reader ignores it.
  EXPECT_FALSE(cb.Font->underline);

  const ScreenObject& dg = *L[4];
  EXPECT_EQ(otDepthGraph, dg.type);
  EXPECT_EQ('D', dg.base);  // only "Time" gives 'T'
  // Not in the document, so this is the reader's default for a graph.
  EXPECT_EQ(2, dg.HintStyle);
  ASSERT_TRUE(dg.Basefont);
  EXPECT_EQ(123, dg.Basefont->color);
  // The color 123 belongs to the Basefont and must not end up in the graph itself.
  EXPECT_EQ(0, dg.color);
  ASSERT_TRUE(dg.CurveTextfont);
  // The graph has no CurveTextfont element, yet the record still gets a font, with a default name.
  EXPECT_EQ("Arial", dg.CurveTextfont->Name);
  ASSERT_EQ(2u, dg.Curves.size());
  // The first curve has no Depthstandardvalue of its own and still reads "Hole Depth"; the second
  // names DEPBTMEAS and gets "Bit Depth".
  EXPECT_EQ("Hole Depth", dg.Curves[0]->Depthstandardvalue);
  EXPECT_EQ("Hook Load", dg.Curves[0]->standardvalue);
  EXPECT_EQ("Bit Depth", dg.Curves[1]->Depthstandardvalue);
  EXPECT_EQ(2, dg.Curves[0]->Hashering_Style);
  EXPECT_EQ(16711680, dg.Curves[0]->Hashering_Color);
  EXPECT_EQ('T', L[5]->base);
  // Children point to the same records that the flat list owns.
  EXPECT_EQ((std::vector<ScreenObject*>{L[4].get(), L[5].get()}), L[3]->Children);

  const ScreenObject& frame = *L[6];
  ASSERT_TRUE(frame.TitleRect);
  EXPECT_EQ(30, frame.TitleRect->height);
  // The title gave only a height, so the other numbers stay 0.
  EXPECT_EQ(0, frame.TitleRect->width);
  EXPECT_EQ((std::vector<ScreenObject*>{L[7].get()}), frame.Children);
  // Spaces at both ends and the double space inside are part of the text and must not be trimmed.
  EXPECT_EQ("  a  b  ", L[7]->text);
  // The mark is set on an object directly under the screen, not on one nested in a frame.
  EXPECT_EQ(0, L[7]->FromClipboard);
  EXPECT_EQ(1, frame.FromClipboard);
  // Objects 1, 2, 3 and 6; the graphs and the label belong to their containers.
  EXPECT_EQ(4u, L[0]->Children.size());
}

TEST_F(ScreenFileTest, NestedObjectsFollowTheirOwnElementWhateverTheIds) {
  // A frame that repeats the id of an earlier object (0 is the screen's):
  // its label stays in the frame and is saved there once.
  const char* text = R"(<screen screenName="s">
  <object id="0"><type>Frame</type><Name>f</Name>
    <object id="9"><type>Label</type><Name>inner</Name></object></object>
  <object id="9"><type>Frame</type><Name>g</Name>
    <object id="10"><type>Label</type><Name>inner2</Name></object></object>
</screen>)";
  EditorModel m;
  ASSERT_TRUE(ReadXmlFile(m, text, true));
  auto& L = m.PastedObjects;
  ASSERT_EQ(5u, L.size());
  EXPECT_EQ(2u, L[0]->Children.size());
  // Label inner has the same id, 9, as the second frame. A search for the parent by id could hang
  // inner2 under that label, or take frame 0 for the screen.
  EXPECT_EQ((std::vector<ScreenObject*>{L[2].get()}), L[1]->Children);
  EXPECT_EQ((std::vector<ScreenObject*>{L[4].get()}), L[3]->Children);
  EXPECT_TRUE(L[2]->Children.empty());
}

TEST_F(ScreenFileTest, FailedLoadsAreLoggedAndShownAndKeepWhatWasRead) {
  // The last column is the number of records left after the failure. In the third case these are
  // the screen and object 1, read before the object without an id; text that does not parse leaves
  // none.
  struct Case {
    const char* name;
    const char* text;
    size_t records;
  } cases[] = {
      {"not xml", "<screen screenName='a'><object id='1'>", 0},
      {"no screenName", "<screen><width>1</width></screen>", 0},
      {"object without id", "<screen screenName='a'><object id='1'/><object/></screen>", 2},
      {"curve without id",
       "<screen screenName='a'><object id='1'><curves><curve/></curves></object></screen>", 2},
      {"parent id not a number",
       "<screen screenName='a'><object id='x1'><object id='2'/></object></screen>", 2},
      {"another document", "<html><body>hello</body></html>", 0},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so that the single message expected below is this case's own.
    prompter.Clear();
    // The log keeps growing over the cases, so each one is measured against the count before it.
    const int blocks = ErrorLogBlocks();
    EditorModel m;
    EXPECT_FALSE(ReadXmlFile(m, c.text, true)) << c.name;
    EXPECT_EQ(c.records, m.PastedObjects.size()) << c.name;
    EXPECT_EQ(blocks + 1, ErrorLogBlocks()) << c.name;
    ASSERT_EQ(1u, prompter.Records().size()) << c.name;
    EXPECT_EQ(QStringLiteral("Communication Error.\n if you continue receive the same Message, "
                             "please contact the system adminstrator."),
              prompter.Records()[0].text);
    EXPECT_EQ(platform::MsgIcon::Error, prompter.Records()[0].icon);
  }
  EXPECT_TRUE(ErrorLogText().contains("ReadXmlFile"));
  EditorModel m;
  // A path to no file fails by returning false as well.
  EXPECT_FALSE(ReadXmlFile(m, TempPath("missing.xml").toStdString(), false));
}

TEST_F(ScreenFileTest, WriterDropsForbiddenCharactersAndCutsLongTexts) {
  ScreenObject* label = nullptr;
  for (auto& r : model.ScreenObjects)
    if (r->id == 8) label = r.get();
  // The literal is split because a hex escape takes in every hex digit that follows: "\x01b" would
  // be one character and not two. Both control characters must vanish, while the ampersand is kept
  // and escaped.
  label->text = std::string("a\x01" "b\x1f" "c&d");
  // Longer than the 250 characters that are left after writing and reading back.
  label->Name = std::string(300, 'n');
  const std::string xml = Write();
  EXPECT_EQ("abc&d", Text(xml, "//object[@id='8']/text"));
  EditorModel back;
  ASSERT_TRUE(ReadXmlFile(back, xml, true));
  for (auto& r : back.PastedObjects)
    if (r->id == 8) {
      EXPECT_EQ(std::string(250, 'n'), r->Name);
    }
}

TEST_F(ScreenFileTest, PicturesFromFilesAndUnreadablePicturesRefuseTheSave) {
  // A picture chosen from a file is stored in the file.
  const QString png = TempPath("pic.jpg");
  // The length is given explicitly: three bytes of low value and the five letters make 8.
  ASSERT_TRUE(testenv::WriteTextFile(png, QByteArray("\x01\x02\x03hello", 8)));
  ScreenObject* pic = nullptr;
  for (auto& r : model.ScreenObjects)
    if (r->type == otPicture) pic = r.get();
  // A stored picture takes precedence over a path, so it is removed to make the writer open the
  // file.
  pic->background.clear();
  pic->PicturePath = png.toStdString();
  std::string xml = Write();
  EXPECT_EQ(".jpg", Text(xml, "//object[@id='5']/exten"));
  // The base64 form of those 8 bytes: the first three give AQID, "hel" gives aGVs and "lo" gives
  // bG8=.
  EXPECT_EQ("AQIDaGVsbG8=", Text(xml, "//object[@id='5']/background"));
  // Counts the bytes of the picture, not the 12 characters of its base64 text.
  EXPECT_EQ("8", Text(xml, "//object[@id='5']/PicSize"));
  // Both set: the stored picture wins and the path is not opened.
  model.Screen()->BackImagePath = TempPath("nowhere.png").toStdString();
  xml = Write();
  EXPECT_EQ(".png", Text(xml, "/screen/exten"));

  // An unreadable picture: the old file stays, the user is told which object.
  const QString path = TempPath("screen.xml");
  ASSERT_TRUE(testenv::WriteTextFile(path, "old contents"));
  // A picture object needs a picture from somewhere, so having neither source is an error. A
  // screen without a background is not, which is why the first two cases name only the picture. In
  // the third the picture is readable again and only the background is missing.
  struct Case {
    const char* name;
    std::string picturePath;
    std::string backImagePath;
    const char* mentions;
  } cases[] = {
      {"missing picture file", TempPath("gone.png").toStdString(), "", "\"Logo\""},
      {"no picture at all", "", "", "\"Logo\""},
      {"missing background", png.toStdString(), TempPath("gone2.png").toStdString(), "background"},
  };
  // Without this the stored background would win and the missing file in the third case would go
  // unnoticed.
  model.Screen()->background.clear();
  for (const auto& c : cases) {
    prompter.Clear();
    // Both paths are set for every case, so nothing carries over from the one before.
    pic->PicturePath = c.picturePath;
    model.Screen()->BackImagePath = c.backImagePath;
    EXPECT_FALSE(SaveScreenFile(model, path)) << c.name;
    EXPECT_EQ("old contents", testenv::ReadTextFile(path)) << c.name;
    ASSERT_EQ(1u, prompter.MessageTexts().size()) << c.name;
    EXPECT_TRUE(prompter.MessageTexts()[0].contains(QString::fromUtf8(c.mentions))) << c.name;
    // The writer itself reports the failure, so other callers than the save can see it too.
    EXPECT_FALSE(ScreenXML(*model.Screen(), model.StandardValues).ok) << c.name;
  }
  EXPECT_TRUE(ErrorLogText().contains("Picture_AsXml"));
  EXPECT_TRUE(ErrorLogText().contains("ScreenXML"));
}

TEST_F(ScreenFileTest, FailedWriteLeavesTheOldFileAndSaysSo) {
  // A folder that does not exist, and a folder in the file's place.
  prompter.Clear();
  // The save does not create missing folders.
  EXPECT_FALSE(SaveScreenFile(model, TempPath("no/such/folder/s.xml")));
  ASSERT_EQ(1u, prompter.MessageTexts().size());
  EXPECT_TRUE(prompter.MessageTexts()[0].contains("cannot be written"));

  const QString dir = TempPath("adir.xml");
  ASSERT_TRUE(QDir().mkpath(dir));
  prompter.Clear();
  EXPECT_FALSE(SaveScreenFile(model, dir));
  // The folder in the file's place must not be removed or replaced by the attempt.
  EXPECT_TRUE(QFileInfo(dir).isDir());
  EXPECT_EQ(1u, prompter.MessageTexts().size());

  // A good save replaces the old file whole.
  const QString path = TempPath("s.xml");
  ASSERT_TRUE(testenv::WriteTextFile(path, "old"));
  prompter.Clear();
  EXPECT_TRUE(SaveScreenFile(model, path));
  EXPECT_TRUE(prompter.Records().empty());
  // The writer's text has plain line feeds and the file has pairs, so the expected text is
  // converted before comparing.
  EXPECT_EQ(QString::fromStdString(Write()).replace(QStringLiteral("\n"), QStringLiteral("\r\n")),
            testenv::ReadTextFile(path));
}

TEST_F(ScreenFileTest, FullDiskKeepsTheOldFileAndSaysSo) {
  testenv::FullDisk disk(TempPath("full"));
  // Where no such disk can be set up, the test is skipped with the reason and does not fail.
  if (!disk.Available())
    GTEST_SKIP() << disk.Why().toStdString();
  // A file of some kilobytes, as most screens are: a buffered write keeps
  // all of it until the end.
  EditorModel small;
  small.StandardValues = testmodel::Vocabulary();
  ASSERT_TRUE(ReadXmlFile(small, MORWICK_SOURCE_DIR "/tests/fixtures/screens/scrolling.xml", false));
  const auto size = qint64(ScreenXML(*small.Screen(), small.StandardValues).text.size());
  // Larger than the room that is left, or the save would simply succeed.
  ASSERT_GT(size, testenv::FullDisk::Room());
  // Small enough to stay in a write buffer, so the lack of space may show only when the buffer is
  // flushed, and the save has to notice it even then.
  ASSERT_LT(size, 16384);
  const QString path = TempPath("full/s.xml");
  // Written before the disk is filled, while there is still room for it.
  ASSERT_TRUE(testenv::WriteTextFile(path, "old contents"));
  disk.Fill();
  prompter.Clear();
  EXPECT_FALSE(SaveScreenFile(small, path));
  disk.Lift();
  EXPECT_EQ("old contents", testenv::ReadTextFile(path));
  ASSERT_EQ(1u, prompter.MessageTexts().size());
  EXPECT_TRUE(prompter.MessageTexts()[0].contains("cannot be written"));
  // The message must also tell the user that the earlier file is still there.
  EXPECT_TRUE(prompter.MessageTexts()[0].contains("the file on disk is unchanged"));
  // One failure gives one entry in the log, even if several steps of the save notice it.
  EXPECT_EQ(ErrorLogBlocks(), 1);
  EXPECT_TRUE(ErrorLogText().contains("SaveScreenFile"));
}
