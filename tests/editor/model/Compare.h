#pragma once
// Field-for-field comparison of two record trees, over the fields each
// object type uses and the screen file carries.
#include "EveryType.h"
#include "RecordFields.h"
#include "editor/EditorModel.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

namespace testmodel {

using namespace editor;

// A user's name after writing and reading: names the tables do not hold
// come back empty.
inline std::string Mapped(const std::string& userValue) {
  static const StandardValueMap values = Vocabulary();
  return values.GetUserValue(values.GetStandardValue(userValue));
}

inline void ExpectFont(const std::unique_ptr<ObjectFont>& want, const std::unique_ptr<ObjectFont>& got,
                       int fields, const std::string& where) {
  ASSERT_TRUE(got) << where;
  const ObjectFont w = want ? *want : ObjectFont{};
  EXPECT_EQ(w.Name, got->Name) << where;
  EXPECT_EQ(w.size, got->size) << where;
  EXPECT_EQ(fields == kF3 ? 0 : w.color, got->color) << where;
  EXPECT_EQ(w.bold, got->bold) << where;
  EXPECT_EQ(fields >= kF5 ? w.italic : false, got->italic) << where;
  EXPECT_EQ(fields == kF7 ? w.underline : false, got->underline) << where;
  EXPECT_EQ(fields == kF7 ? w.strikeOut : false, got->strikeOut) << where;
}

inline void ExpectRect(const std::unique_ptr<ObjectRect>& want, const std::unique_ptr<ObjectRect>& got,
                       bool heightOnly, const std::string& where) {
  ASSERT_TRUE(got) << where;
  const ObjectRect w = want ? *want : ObjectRect{};
  EXPECT_EQ(w.height, got->height) << where;
  EXPECT_EQ(heightOnly ? 0 : w.width, got->width) << where;
  EXPECT_EQ(heightOnly ? 0 : w.top, got->top) << where;
  EXPECT_EQ(heightOnly ? 0 : w.left, got->left) << where;
}

// The editor's reader against its writer: a field the file does not carry
// comes back as its default, a user's name as the tables map it.
struct ReadBackCheck {
  std::string where;
  template <class T> void Same(const char* name, const T& want, const T& got) {
    EXPECT_EQ(want, got) << where << " " << name;
  }
  void Standard(const char* name, const std::string& want, const std::string& got) {
    EXPECT_EQ(Mapped(want), got) << where << " " << name;
  }
  void Font(const char* name, const std::unique_ptr<ObjectFont>& want,
            const std::unique_ptr<ObjectFont>& got, int fields) {
    ExpectFont(want, got, fields, where + " " + name);
  }
  void Rect(const char* name, const std::unique_ptr<ObjectRect>& want,
            const std::unique_ptr<ObjectRect>& got, bool heightOnly) {
    ExpectRect(want, got, heightOnly, where + " " + name);
  }
  template <class P> bool Present(const char* name, const P& got) {
    EXPECT_TRUE(got) << where << " " << name;
    return static_cast<bool>(got);
  }
  bool Count(const char* name, size_t want, size_t got) {
    EXPECT_EQ(want, got) << where << " " << name;
    return want == got;
  }
};

// want: the model written; got: what was read back.
inline void ExpectSameTree(const ScreenObject& w, const ScreenObject& g, const std::string& path = "") {
  const std::string where = path + "/" + w.Name;
  ASSERT_EQ(w.type, g.type) << where;
  ReadBackCheck check{where};
  WalkRecordFields(w, g, check);
  // Beyond the table: everything else a graph's curve carries.
  if (Uses(w.type, {otTimeGraph, otDepthGraph}) && w.Curves.size() == g.Curves.size()) {
    for (size_t i = 0; i < w.Curves.size(); ++i) {
      ScreenCurve expected = *w.Curves[i];
      expected.standardvalue = Mapped(expected.standardvalue);
      expected.Depthstandardvalue = Mapped(expected.Depthstandardvalue);
      EXPECT_TRUE(expected == *g.Curves[i]) << where << " curve " << i << ": curve fields differ";
    }
  }
  ASSERT_EQ(w.Children.size(), g.Children.size()) << where;
  for (size_t i = 0; i < w.Children.size(); ++i)
    ExpectSameTree(*w.Children[i], *g.Children[i], where);
}

} // namespace testmodel
