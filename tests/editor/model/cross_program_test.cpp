// The viewer reads what the editor writes: every record the viewer builds
// equals the editor's, with the user's names turned into standard values.
#include "Compare.h"
#include "EveryType.h"
#include "editor/ScreenWriter.h"
#include "support/TestEnv.h"
#include "viewer/document/ScreenReader.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace editor;

namespace viewer {
// The viewer's names for the fields the editor names otherwise.
inline const std::optional<ObjectFont>& MainFont(const ScreenObject& o) { return o.font; }
// These helpers sit in the viewer's namespace so that the field walk, a template, finds them by
// the type of its argument when it is given a viewer record. The editor's versions in testmodel do
// not accept that type.
inline const QString& PictureBackground(const ScreenObject& o) { return o.ObjectBackground; }
// The viewer keeps curves by value, while the editor's list holds pointers.
inline const CurveObj& CurveAt(const ScreenObject& o, size_t i) { return o.Curves[i]; }
} // namespace viewer

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The viewer's reader against the editor's writer: it holds every field the
// file carries, user's names turned into standard values.
struct ViewerCheck {
  const StandardValueMap& values;
  std::string where;
  // The viewer holds some numbers in narrower or wider types.
  template <class A, class B> void Same(const char* name, const A& want, const B& got) {
    EXPECT_EQ(want, got) << where << " " << name;
  }
  // Chosen over the template for text fields, because std::string and QString have no common
  // comparison.
  void Same(const char* name, const std::string& want, const QString& got) {
    EXPECT_EQ(Q(want), got) << where << " " << name;
  }
  void Standard(const char* name, const std::string& user, const QString& got) {
    // The editor's record holds the user's name and the viewer's the standard value, so the
    // expected side goes through the map first.
    EXPECT_EQ(Q(values.GetStandardValue(user)), got) << where << " " << name;
  }
  void Font(const char* name, const std::unique_ptr<editor::ObjectFont>& w,
            const std::optional<viewer::ObjectFont>& g, int fields) {
    // A missing font ends only this function; the walk goes on with the next field. It also keeps
    // the lines below from reading an absent font.
    ASSERT_TRUE(w && g) << where << " " << name;
    EXPECT_EQ(Q(w->Name), g->Name) << where << " " << name;
    EXPECT_EQ(w->size, g->size) << where << " " << name;
    // The count selects the fields: 3 stands for name, size and bold, 4 adds color, 5 adds italic,
    // and 7 adds underline and strikeOut.
    if (fields != testmodel::kF3) {
      EXPECT_EQ(w->color, g->color) << where << " " << name;
    }
    EXPECT_EQ(w->bold, g->bold) << where << " " << name;
    if (fields >= testmodel::kF5) {
      EXPECT_EQ(w->italic, g->italic) << where << " " << name;
    }
    if (fields == testmodel::kF7) {
      EXPECT_EQ(w->underline, g->underline) << where << " " << name;
      EXPECT_EQ(w->strikeOut, g->strikeOut) << where << " " << name;
    }
  }
  void Rect(const char* name, const std::unique_ptr<editor::ObjectRect>& w,
            const std::optional<viewer::ObjectRect>& g, bool heightOnly) {
    ASSERT_TRUE(w && g) << where << " " << name;
    EXPECT_EQ(w->height, g->height) << where << " " << name;
    // A frame's title has only its height in the file, so its other three numbers are not
    // compared.
    if (!heightOnly) {
      EXPECT_EQ(w->width, g->width) << where << " " << name;
      EXPECT_EQ(w->top, g->top) << where << " " << name;
      EXPECT_EQ(w->left, g->left) << where << " " << name;
    }
  }
  template <class P> bool Present(const char* name, const P& got) {
    EXPECT_TRUE(got) << where << " " << name;
    // The caller reads the part's members only on true, so a missing part is one failure and not a
    // crash.
    return static_cast<bool>(got);
  }
  bool Count(const char* name, size_t want, size_t got) {
    EXPECT_EQ(want, got) << where << " " << name;
    // Unequal lists are not walked, as the index would run past the end of the shorter one.
    return want == got;
  }
};

void ExpectSame(const editor::ScreenObject& w, const viewer::ScreenObject& g,
                const StandardValueMap& values) {
  // The walk picks its fields by the editor record's type, so with different types its results
  // would mean nothing.
  ASSERT_EQ(w.type, g.type) << w.Name;
  ViewerCheck check{values, w.Name};
  testmodel::WalkRecordFields(w, g, check);
  // The same tree: children by id, in order.
  std::vector<int> wc, gc;
  // The two trees hold pointers to different record types, so ids stand for the children.
  for (const auto* c : w.Children)
    wc.push_back(c->id);
  for (const auto* c : g.Children)
    gc.push_back(c->id);
  EXPECT_EQ(wc, gc) << w.Name;
}

class CrossProgramTest : public MorwickTest {};

} // namespace

TEST_F(CrossProgramTest, ViewerReadsWhatTheEditorWrites) {
  EditorModel model;
  testmodel::Build(model);
  const ScreenXmlResult xml = ScreenXML(*model.Screen(), model.StandardValues);
  ASSERT_TRUE(xml.ok);
  viewer::ScreenObjectList list;
  try {
    HelperAppManager::ReadScreenXmlBytes(QByteArray::fromStdString(xml.text), list);
  } catch (const HelperAppManager::ScreenReadError& e) {
    // Reports the reader's message and error class and ends the test, instead of letting the
    // exception escape without them.
    FAIL() << e.what() << " (" << e.errorClass() << ")";
  }
  // Must hold before the loop, which pairs the records of both lists by index.
  ASSERT_EQ(model.ScreenObjects.size(), list.size());
  for (size_t i = 0; i < list.size(); ++i)
    ExpectSame(*model.ScreenObjects[i], *list[i], model.StandardValues);
}
