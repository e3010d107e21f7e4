/*
 * Runs copy, cut and paste on a small model of six records: a screen holding a frame with a label,
 * a text box, and a graph scroll with a graph. Copied text lands in an in-memory clipboard, and
 * pasted records come back through a surface that gives them numbers and bare widgets. The tests
 * then look at the clipboard text, the record tree and the saved XML, so a record that is lost,
 * doubled or hung under the wrong parent shows up in at least one of them. Surface and model must
 * agree: a record's widget is made after its id and name are set, and it goes when the record is
 * deleted.
 */
#include "EveryType.h"
#include "editor/Clipboard.h"
#include "editor/ScreenWriter.h"
#include "editor/XmlDoc.h"
#include "platform/Prompter.h"
#include "support/TestEnv.h"

#include <QVariant>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>

using namespace editor;
using testmodel::Add;

namespace {

// Starts with a text no copy produces, so a copy that writes an empty text can be told from one
// that writes nothing.
class MemoryClipboard : public ClipboardText {
public:
  QString Text() const override { return text; }
  void SetText(const QString& t) override { text = t; }
  QString text = QStringLiteral("untouched");
};

// A design surface of plain widgets that numbers pasted objects as the
// editor's does.
class FakeSurface : public DesignSurface {
public:
  explicit FakeSurface(EditorModel& m) : model(m) {}
  ~FakeSurface() override {
    // Only widgets still in the map are deleted here; DeleteTree erases the ones it has already
    // freed.
    for (auto& [w, owned] : widgets)
      delete owned;
  }

  QWidget* Make(ScreenObject* rec) {
    // The widget gets no Qt parent, even for a nested record. Deleting a frame's widget therefore
    // does not delete its label's widget, and each one is freed through the map.
    auto* w = new QWidget;
    // The name and the id are copied into the widget, so both must be final in the record before
    // Make is called.
    w->setObjectName(QString::fromStdString(rec->Name));
    w->setProperty("Tag", rec->id);
    rec->DesignerControl = w;
    widgets[w] = w;
    return w;
  }
  void MakeAll() {
    for (auto& r : model.ScreenObjects)
      if (r->type != otScreen)
        Make(r.get());
  }

  QWidget* CurrentControl() const override { return current; }
  std::vector<QWidget*> SelectedControls() const override { return selected; }
  void DeleteControl(QWidget* control) override {
    // The name is taken first because DeleteTree frees the control; it is needed again for the
    // list of deletions.
    const std::string name = ControlName(control);
    ScreenObject* rec = FindByName(model.ScreenObjects, name);
    ASSERT_TRUE(rec);
    DeleteTree(rec);
    // Only controls passed in by the caller are listed. Children removed by the recursion are not,
    // so cutting a frame with its label adds just the frame's name.
    deleted.push_back(name);
  }
  void HideGrips(bool) override { ++gripsHidden; }
  void ClearSelection(bool all) override {
    if (all) {
      selected.clear();
      current = nullptr;
    }
    ++cleared;
  }
  void BuildPastedControls(ScreenObject* source, ScreenObject* target, QPoint) override {
    ++builds;
    // The callback runs for the records being adopted. It numbers, names and gives a widget to
    // each, and its false result at failAt reports that the build of that record failed.
    AdoptPastedRecords(model, source, target, [&](ScreenObject* rec, ScreenObject*) {
      const int n = nextObjectNumber++;
      rec->id = n;
      // Everything but frames and graph scrolls is named obj, graphs included. With numbers from
      // 100, a pasted frame with one label becomes frame100 and obj101.
      const char* prefix = rec->type == otFrame ? "frame" : rec->type == otGraphScroll ? "graph_scroll" : "obj";
      rec->Name = prefix + std::to_string(n);
      Make(rec);
      return failAt != n;
    });
  }

  void DeleteTree(ScreenObject* rec) {
    // Walks a copy of the list, because deleting a child's record also takes it out of its
    // parent's Children.
    for (ScreenObject* c : std::vector<ScreenObject*>(rec->Children))
      DeleteTree(c);
    QWidget* w = rec->DesignerControl;
    // A record whose widget this surface did not make, or has already freed, loses only its
    // record.
    if (widgets.count(w)) {
      delete w;
      widgets.erase(w);
    }
    if (current == w)
      current = nullptr;
    model.DeleteRecord(rec);
  }

  EditorModel& model;
  QWidget* current = nullptr;
  std::vector<QWidget*> selected;
  std::map<QWidget*, QWidget*> widgets;
  std::vector<std::string> deleted;
  // Object numbers start at 100, so failAt = -1 matches none of them and no build fails.
  int gripsHidden = 0, cleared = 0, builds = 0, nextObjectNumber = 100, failAt = -1;
};

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  // The search resumes one character after the last hit, so overlapping hits count too: "aa" is
  // found twice in "aaa".
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
    ++n;
  return n;
}

class ClipboardTest : public MorwickTest {
protected:
  void SetUp() override {
    MorwickTest::SetUp();
    model.StandardValues = testmodel::Vocabulary();
    auto screen = std::make_unique<ScreenObject>();
    screen->type = otScreen;
    screen->Name = "s";
    // The raw pointer stays good after the move, since only the owning pointer moves into the list
    // and not the record.
    s = screen.get();
    model.ScreenObjects.push_back(std::move(screen));
    frame = Add(model, s, otFrame, 1, "frame1", 10, 10, 200, 300);
    inner = Add(model, frame, otLabel, 2, "label2", 20, 30, 20, 80);
    inner->text = "inside";
    text = Add(model, s, otTextBox, 3, "text3", 300, 10, 20, 80);
    text->standardvalue = "Hook Load";
    gs = Add(model, s, otGraphScroll, 4, "graph_scroll4", 10, 400, 500, 400);
    graph = Add(model, gs, otTimeGraph, 5, "graph5", 0, 0, 400, 200);
    graph->Curves.push_back(testmodel::Curve(1, "Hook Load", "", 0, 1, 1));
    // Must come after the last Add: records added later would have no widget to select.
    surface.MakeAll();
  }
  std::string Saved() { return ScreenXML(*model.Screen(), model.StandardValues).text; }
  QWidget* W(ScreenObject* r) { return r->DesignerControl; }

  EditorModel model;
  ScreenObject *s, *frame, *inner, *text, *gs, *graph;
  // Declared after model, so it is destroyed before the model it refers to.
  FakeSurface surface{model};
  MemoryClipboard clipboard;
  platform::ScriptedPrompter prompter;
  platform::ScopedPrompter scoped{&prompter};
};

} // namespace

TEST_F(ClipboardTest, ThreeCopiedObjectsGiveOneCutCopyDocument) {
  // The selection order differs from the order on the screen, and the document is expected to
  // follow the selection: 3, 1, 4.
  surface.selected = {W(text), W(frame), W(gs)};
  CopyControls(model, surface, clipboard);
  const std::string t = clipboard.text.toStdString();
  // With a start position of 0, rfind can match only at the beginning, so this tests the prefix.
  EXPECT_EQ(0u, t.rfind("<CutCopy screenName=\"CutCopyScreen\">\n", 0));
  // The closing tag is 10 characters long, so it must be the very end of the text, with no line
  // break after it.
  EXPECT_EQ(t.size() - 10, t.rfind("</CutCopy>"));
  EXPECT_EQ(0, Count(t, "<?xml"));
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(LoadXml(doc, t, error)) << error;
  std::vector<std::string> ids;
  for (pugi::xml_node c : doc.document_element().children())
    ids.push_back(std::string(c.name()) + c.attribute("id").value());
  EXPECT_EQ((std::vector<std::string>{"object3", "object1", "object4"}), ids);
  // Nested objects travel inside their container's element.
  EXPECT_TRUE(doc.select_node("/CutCopy/object[@id='1']/object[@id='2']"));
  EXPECT_TRUE(doc.select_node("/CutCopy/object[@id='4']/graphes/graph[@id='5']"));
  // The record holds the user's name "Hook Load"; the clipboard carries the standard value HKLA
  // instead.
  EXPECT_EQ("HKLA", std::string(doc.select_node("/CutCopy/object[@id='3']/standardvalue").node().child_value()));
  EXPECT_TRUE(ValidControls(clipboard.text));
  EXPECT_FALSE(ValidGraphControl(clipboard.text));
  EXPECT_EQ(6u, model.ScreenObjects.size());  // copying changes nothing
}

TEST_F(ClipboardTest, NothingSelectedEmptiesTheClipboardAndPastesNothing) {
  CopyControls(model, surface, clipboard);
  EXPECT_EQ(QString(), clipboard.text);
  PasteControls(model, surface, clipboard);
  EXPECT_EQ(0, surface.builds);
  // A single control without a record gives the empty text too.
  QWidget stray;
  // No record has this name. The widget is not in the surface's map either, so only the test's own
  // scope destroys it.
  stray.setObjectName("nobody");
  surface.current = &stray;
  clipboard.text = "x";
  CopyControls(model, surface, clipboard);
  EXPECT_EQ(QString(), clipboard.text);
}

TEST_F(ClipboardTest, CutRemovesTheObjectWithItsChildren) {
  surface.current = W(frame);
  surface.selected = {W(frame)};
  CutControls(model, surface, clipboard);
  EXPECT_TRUE(clipboard.text.contains("<Name>label2</Name>"));
  EXPECT_EQ(nullptr, FindByName(model.ScreenObjects, "frame1"));
  EXPECT_EQ(nullptr, FindByName(model.ScreenObjects, "label2"));
  // Six records less the frame and its label.
  EXPECT_EQ(4u, model.ScreenObjects.size());
  EXPECT_EQ(1, surface.gripsHidden);
  EXPECT_EQ(nullptr, surface.current);
  EXPECT_EQ(0, Count(Saved(), "frame1"));
  EXPECT_EQ(2u, s->Children.size());
}

TEST_F(ClipboardTest, CutOfAFrameAndItsSelectedLabelSkipsTheLabel) {
  // Deleting the frame also frees the label's widget, so the cut must not hand that widget to
  // DeleteControl afterwards.
  surface.selected = {W(frame), W(inner), W(text)};
  CutControls(model, surface, clipboard);
  const std::string t = clipboard.text.toStdString();
  EXPECT_EQ(1, Count(t, "<Name>label2</Name>"));
  EXPECT_EQ(1, Count(t, "<Name>text3</Name>"));
  EXPECT_EQ((std::vector<std::string>{"frame1", "text3"}), surface.deleted);
  EXPECT_EQ(1, surface.cleared);
  EXPECT_EQ(3u, model.ScreenObjects.size());
}

TEST_F(ClipboardTest, PastedFrameWithALabelIsSavedWithTheLabelOnce) {
  surface.current = W(frame);
  CopyControls(model, surface, clipboard);
  // With no control current, the pastes go to the screen itself, whose children grow from three to
  // five.
  surface.current = nullptr;
  PasteControls(model, surface, clipboard);
  PasteControls(model, surface, clipboard);  // and again: the first paste stays intact
  ASSERT_EQ(2, surface.builds);
  // Each paste adds a frame and a label: 6 + 2 + 2.
  ASSERT_EQ(10u, model.ScreenObjects.size());
  ScreenObject* pastedFrame = FindByName(model.ScreenObjects, "frame100");
  ScreenObject* pastedLabel = FindByName(model.ScreenObjects, "obj101");
  ASSERT_TRUE(pastedFrame && pastedLabel);
  EXPECT_EQ((std::vector<ScreenObject*>{pastedLabel}), pastedFrame->Children);
  // Only the nested label has KeepPosition set; the frame at the top of the paste does not.
  EXPECT_EQ(0, pastedFrame->KeepPosition);
  EXPECT_EQ(1, pastedLabel->KeepPosition);
  EXPECT_EQ(1, pastedFrame->FromClipboard);
  EXPECT_EQ(5u, s->Children.size());
  const std::string saved = Saved();
  // The original label and the two pasted ones. A label listed under both the screen and its frame
  // would be saved twice and raise this count.
  EXPECT_EQ(3, Count(saved, "<text>inside</text>"));
  EXPECT_EQ(1, Count(saved, "<Name>obj101</Name>"));
  // Into a selected frame.
  surface.current = W(frame);
  PasteControls(model, surface, clipboard);
  EXPECT_EQ(2u, frame->Children.size());
  EXPECT_EQ(4, Count(Saved(), "<text>inside</text>"));
}

TEST_F(ClipboardTest, LoneGraphGoesIntoTheSelectedGraphScrollOnce) {
  surface.current = W(graph);
  CopyControls(model, surface, clipboard);
  EXPECT_TRUE(ValidGraphControl(clipboard.text));
  // Without a graph scroll selected the graph is not pasted anywhere.
  for (QWidget* target : {static_cast<QWidget*>(nullptr), W(frame), W(text)}) {
    surface.current = target;
    PasteControls(model, surface, clipboard);
    EXPECT_EQ(0, surface.builds);
  }
  surface.current = W(gs);
  PasteControls(model, surface, clipboard);
  ASSERT_EQ(1, surface.builds);
  ScreenObject* pasted = FindByName(model.ScreenObjects, "obj100");
  ASSERT_TRUE(pasted);
  EXPECT_EQ((std::vector<ScreenObject*>{graph, pasted}), gs->Children);
  // The screen still has three children: the pasted graph belongs to the graph scroll alone.
  EXPECT_EQ(4u, s->Children.size() + 1);
  EXPECT_EQ(1u, pasted->Curves.size());
  EXPECT_EQ(1, Count(Saved(), "<Name>obj100</Name>"));
  // Object text is refused by a selected graph scroll.
  surface.current = W(text);
  CopyControls(model, surface, clipboard);
  surface.current = W(gs);
  PasteControls(model, surface, clipboard);
  // Still the one build from the graph paste above.
  EXPECT_EQ(1, surface.builds);
}

TEST_F(ClipboardTest, TextFromAnotherProgramIsRefused) {
  // The last text is well-formed and even holds an object, but its root is not CutCopy, so it is
  // refused like the rest.
  const char* foreign[] = {"", "   \n", "hello", "<html><body/></html>", "<CutCopy><object",
                           "<screen screenName=\"x\"><object id=\"1\"/></screen>"};
  for (const char* t : foreign) {
    clipboard.text = QString::fromUtf8(t);
    EXPECT_FALSE(ValidControls(clipboard.text)) << t;
    EXPECT_FALSE(ValidGraphControl(clipboard.text)) << t;
    PasteControls(model, surface, clipboard);
  }
  EXPECT_EQ(0, surface.builds);
  // A refused text is written to the error log without showing the user a message.
  EXPECT_TRUE(prompter.Records().empty());
  EXPECT_TRUE(ErrorLogText().contains("ValidControls"));
  EXPECT_EQ(6u, model.ScreenObjects.size());
}

TEST_F(ClipboardTest, WhichFirstObjectMakesGraphText) {
  // Only the first element decides: a graph that follows an object does not make graph text. The
  // type name is compared with its case, so "timegraph" fails, and an empty CutCopy fails as well.
  struct Case {
    const char* text;
    bool graph;
  } cases[] = {
      {"<CutCopy screenName=\"CutCopyScreen\">\n<graph id=\"1\"><type>DepthGraph</type></graph></CutCopy>", true},
      {"<CutCopy screenName=\"CutCopyScreen\">\n<lithology id=\"1\"><type>Lithology</type></lithology></CutCopy>", true},
      {"<CutCopy screenName=\"CutCopyScreen\">\n<object id=\"1\"><type>PerformanceGraph</type></object>"
       "<graph id=\"2\"><type>TimeGraph</type></graph></CutCopy>", false},
      {"<CutCopy screenName=\"CutCopyScreen\">\n<graph id=\"1\"><type>timegraph</type></graph></CutCopy>", false},
      {"<CutCopy screenName=\"CutCopyScreen\"></CutCopy>", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.graph, ValidGraphControl(QString::fromUtf8(c.text))) << c.text;
  }
}

TEST_F(ClipboardTest, ABuildThatStopsLeavesNoReferenceToUnbuiltRecords) {
  surface.current = W(frame);
  CopyControls(model, surface, clipboard);
  surface.current = nullptr;
  // The frame takes number 100 and is built; the label takes 101 and fails.
  surface.failAt = 101;  // the label inside the pasted frame
  PasteControls(model, surface, clipboard);
  ScreenObject* pastedFrame = FindByName(model.ScreenObjects, "frame100");
  ASSERT_TRUE(pastedFrame);
  // The second paste runs to its end with numbers 102 and 103.
  surface.failAt = -1;
  PasteControls(model, surface, clipboard);  // frees the records of the first paste
  // The label that was not built is neither in the frame nor in the screen.
  EXPECT_TRUE(pastedFrame->Children.empty());
  EXPECT_EQ(nullptr, FindByName(model.ScreenObjects, "obj101"));
  const std::string saved = Saved();
  EXPECT_EQ(1, Count(saved, "<Name>frame100</Name>"));
  EXPECT_EQ(2, Count(saved, "<text>inside</text>"));  // the copied frame and the second paste each hold one
}
