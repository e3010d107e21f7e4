// Palette objects dropped on the surface, frames and graph scrolls, with
// synthetic drag-and-drop events, and the records they start with.
#include "SelvaneFixture.h"

#include "controls/CurveHeader.h"
#include "controls/Lithology.h"
#include "controls/TimeTrack.h"
#include "editor/controls/DesignerWidgets.h"
#include "editor/controls/NewObjects.h"
#include "support/Pixels.h"
#include "viewer/document/ScreenReader.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

using editor::ScreenObject;

// Gives where a drop lands along one axis: the nearest ten, with a five going up, plus one. So 23
// becomes 21 and 47 becomes 51.
int RoundUpDown(int v) { return TWorkSpace_Frm::RoundUpDown_Ten(v) + 1; }

class DropTest : public SelvaneTest {
protected:
  // The record of the latest drop, which relies on new records being appended. The list owns it
  // through a pointer, so the result, like any record found earlier, stays valid while the list
  // grows.
  ScreenObject* Last() { return main->Model.ScreenObjects.back().get(); }
};

// Drops a label and a frame first to serve as targets, then runs a table of drops onto them and
// the bare surface. Each row either makes one record under the expected parent or must change
// nothing.
TEST_F(DropTest, WhatEachTargetTakes) {
  Start();
  TWorkSpace_Frm& s = Surface();
  // A fixed start makes the names predictable: the label takes 7, the frame 8, and the two table
  // rows that create something take 9 and 10.
  s.NextObjectNumber = 7;
  Drop(&s, {23, 47}, "  Label");
  ScreenObject* label = Find("Label7");
  ASSERT_TRUE(label);
  EXPECT_EQ(QPoint(21, 51), label->DesignerControl->pos());
  EXPECT_EQ(QStringLiteral("Label 7"), qobject_cast<TLabel*>(label->DesignerControl)->text());
  EXPECT_EQ(8, s.NextObjectNumber);
  EXPECT_TRUE(s.Modified);

  Drop(&s, {200, 10}, "  Frame");  // frame8 at (201, 11)
  ScreenObject* frame = Find("frame8");
  ASSERT_TRUE(frame);
  QWidget* framePanel = frame->DesignerControl;
  ASSERT_EQ(20, s.TitleHeight(8));

  struct Case {
    QWidget* target;
    QPoint at;
    const char* caption;
    int createdType;  // 0: nothing
    ScreenObject* parent;
  };
  // Graphs and the lithology column are refused by the surface and by a frame, a frame refuses
  // another frame, and a label takes nothing. The two leading spaces belong to the captions. The
  // parent is read only in rows that create something, so the others leave it null.
  const Case cases[] = {
      {&s, {400, 500}, "  Time Based Graph", 0, nullptr},
      {&s, {400, 500}, "  Depth Based Graph", 0, nullptr},
      {&s, {400, 500}, "  Lithology", 0, nullptr},
      {&s, {300, 500}, "  Value Box", editor::otTextBox, main->Model.Screen()},
      {&s, {300, 500}, "  Nonsense", 0, nullptr},
      {framePanel, {40, 40}, "  Frame", 0, nullptr},
      {framePanel, {40, 40}, "  Comment Box", editor::otCommentBox, frame},
      {framePanel, {40, 40}, "  Lithology", 0, nullptr},
      {label->DesignerControl, {1, 1}, "  Label", 0, nullptr},
      {label->DesignerControl, {1, 1}, "  Time Based Graph", 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    // Both are read afresh in every round, because rows that succeed move them on for the rows
    // after them.
    const size_t before = main->Model.ScreenObjects.size();
    const int number = s.NextObjectNumber;
    // Earlier drops have set the flag, so it is cleared for the checks below to show what this
    // drop alone did.
    s.Modified = false;
    Drop(c.target, c.at, c.caption);
    // A refused drop must not use up a number or mark the screen as changed. The round ends here,
    // since Last() would return a record from an earlier drop.
    if (!c.createdType) {
      EXPECT_EQ(before, main->Model.ScreenObjects.size());
      EXPECT_EQ(number, s.NextObjectNumber);
      EXPECT_FALSE(s.Modified);
      continue;
    }
    // Stops the test if nothing was added, as Last() would then hand the checks below the wrong
    // record.
    ASSERT_EQ(before + 1, main->Model.ScreenObjects.size());
    EXPECT_EQ(number + 1, s.NextObjectNumber);
    EXPECT_TRUE(s.Modified);
    ScreenObject* r = Last();
    EXPECT_EQ(c.createdType, r->type);
    EXPECT_EQ(number, r->id);
    EXPECT_EQ(number, designer::Tag(r->DesignerControl));
    EXPECT_EQ(c.parent->Children.back(), r);
    EXPECT_EQ(c.parent->DesignerControl, r->DesignerControl->parentWidget());
    // The position is counted within the parent: a drop at (40, 40) in the frame stands at (41,
    // 41) there, wherever the frame is.
    EXPECT_EQ(QPoint(RoundUpDown(c.at.x()), RoundUpDown(c.at.y())), r->DesignerControl->pos());
    EXPECT_EQ(QString::fromStdString(r->Name), main->txtScreenObjects->itemText(main->txtScreenObjects->count() - 1));
  }
}

// Follows how a graph scroll shares its width: each plotting object added narrows those already
// there, and records, tracks and headers must all agree afterwards.
TEST_F(DropTest, GraphScrollsAndTheirTracks) {
  Start();
  TWorkSpace_Frm& s = Surface();
  Drop(&s, {30, 40}, "  ScrollBox");  // object 1
  ScreenObject* gs = Find("graph_scroll1");
  ASSERT_TRUE(gs);
  // Dropped at y 40, the scroll stands at 100 to leave room above for its header, 98 high from y
  // 0, and a gap of 2.
  EXPECT_EQ(QRect(31, 100, 350, 300), gs->DesignerControl->geometry());
  ASSERT_TRUE(gs->HeaderControl);
  EXPECT_EQ(QRect(31, 0, 350, 98), gs->HeaderControl->geometry());

  Drop(&s, {500, 10}, "  Frame");  // object 2
  ScreenObject* frame = Find("frame2");
  Drop(frame->DesignerControl, {10, 147}, "  ScrollBox");  // object 3
  ScreenObject* inFrame = Find("graph_scroll3");
  ASSERT_TRUE(inFrame);
  EXPECT_EQ(frame->DesignerControl, inFrame->DesignerControl->parentWidget());
  // The same sum inside a frame: the header starts at 24 and is 149 high, and with the gap of 2
  // the scroll starts at 175.
  EXPECT_EQ(QRect(11, 24, 350, 149), inFrame->HeaderControl->geometry());
  EXPECT_EQ(175, inFrame->DesignerControl->y());
  EXPECT_EQ(frame->Children.back(), inFrame);

  Drop(gs->DesignerControl, {5, 5}, "  Time Based Graph");  // object 4
  // The name holds the number of the scroll, then the track's own: object 4 in scroll 1.
  ScreenObject* t1 = Find("timeGraph1_4");
  ASSERT_TRUE(t1);
  // A lone track gets the scroll's width less 23: 350 - 23 = 327.
  EXPECT_EQ(327, t1->width);
  // A track passes the drop on to its scroll, so the new graph becomes its sibling and not its
  // child.
  Drop(t1->DesignerControl, {5, 5}, "  Time Based Graph");  // object 5, onto the first track
  ScreenObject* t2 = Find("timeGraph1_5");
  ASSERT_TRUE(t2);
  EXPECT_EQ(gs->Children.size(), 2u);
  // Two tracks share 327 in whole pixels, 163 each, with the odd one left over.
  EXPECT_EQ(QRect(0, 0, 163, 8700), t1->DesignerControl->geometry());
  EXPECT_EQ(163, t2->DesignerControl->x());
  EXPECT_EQ(0, t1->left);
  EXPECT_EQ(163, t1->width);
  EXPECT_EQ(163, t2->left);
  EXPECT_EQ(QRect(0, 0, 163, 98), t1->HeaderControl->geometry());
  EXPECT_EQ(QRect(163, 0, 163, 98), t2->HeaderControl->geometry());
  EXPECT_EQ(QStringLiteral("GraphHeader1_5"), t2->HeaderControl->objectName());

  Drop(gs->DesignerControl, {5, 5}, "  Lithology");  // object 6
  ScreenObject* lith = Find("Lithology1_6");
  ASSERT_TRUE(lith);
  EXPECT_EQ(109, lith->width);  // (350 - 23) / 3
  // Third in the row, after two tracks that have shrunk to 109 each.
  EXPECT_EQ(218, lith->left);
  EXPECT_EQ(7, s.NextObjectNumber);
  // Plotting objects into the graph scroll in the frame.
  Drop(inFrame->DesignerControl, {5, 5}, "  Depth Based Graph");
  EXPECT_TRUE(Find("depthGraph3_7"));
}

// Start() is not called: the records come straight from NewObjectRecord, with no drop involved.
TEST_F(DropTest, NewRecordsStartWithTheirTypesSettings) {
  struct Case {
    const char* caption;
    int type;
    QSize size;
  } cases[] = {
      {"  Frame", editor::otFrame, {550, 450}},
      {"  Lithology Header", editor::otLithologyHeader, {200, 180}},
      {"  Picture", editor::otPicture, {32, 32}},
      {"  Parameter Box", editor::otValueBox, {100, 100}},
      {"  Value Box", editor::otTextBox, {121, 21}},
      {"  Analouge Guage", editor::otAnalogGauge, {120, 120}},
      {"  Linear Guage", editor::otLinearGauge, {40, 120}},
      {"  Tank", editor::otTank, {30, 80}},
      {"  Data Table", editor::otDataTable, {350, 250}},
      {"  Comment Box", editor::otCommentBox, {400, 350}},
      {"  ScrollBox", editor::otGraphScroll, {350, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    auto r = designer::NewObjectRecord(c.type, 3, {11, 21});
    // The captions and type names do not always match: "Parameter Box" makes an otValueBox, while
    // "Value Box" makes an otTextBox.
    EXPECT_EQ(c.type, designer::PaletteType(QString::fromLatin1(c.caption)));
    EXPECT_EQ(c.size, QSize(r->width, r->height));
    EXPECT_EQ(QPoint(11, 21), QPoint(r->left, r->top));
    EXPECT_EQ(3, r->id);
    EXPECT_EQ(std::string(designer::NamePrefix(c.type)) + "3", r->Name);
  }
  auto label = designer::NewObjectRecord(editor::otLabel, 7, {});
  EXPECT_EQ(1, label->lbltype);
  EXPECT_EQ(2, label->Precision);
  EXPECT_TRUE(label->ApplyPrecision);
  EXPECT_EQ(255, label->MaxAlarmcolor);
  EXPECT_EQ(65535, label->MinAlarmcolor);
  EXPECT_TRUE(label->standardvalue.empty());
  auto table = designer::NewObjectRecord(editor::otDataTable, 1, {});
  EXPECT_EQ(10, table->TimeInterval);
  // The f is needed, because 0.1 as a float does not equal 0.1 as a double.
  EXPECT_EQ(0.1f, table->DepthInterval);
  EXPECT_EQ(0, table->Tabletype);
  EXPECT_TRUE(table->Curves.empty());
  auto graph = designer::NewObjectRecord(editor::otTimeGraph, 1, {});
  EXPECT_EQ(30, graph->CurveSpace);
  EXPECT_TRUE(graph->showComments);
  EXPECT_EQ('T', graph->base);
  ASSERT_TRUE(graph->Headerfont);
  EXPECT_EQ("Tohama", graph->Headerfont->Name);
  EXPECT_EQ(8, graph->Headerfont->size);
  EXPECT_EQ('D', designer::NewObjectRecord(editor::otDepthGraph, 1, {})->base);
  auto cb = designer::NewObjectRecord(editor::otCommentBox, 1, {});
  EXPECT_EQ(16711680, cb->Msg1Color);
  EXPECT_EQ(255, cb->Msg2Color);
  EXPECT_EQ(130, cb->TimeColWidth);
  auto frame = designer::NewObjectRecord(editor::otFrame, 1, {});
  EXPECT_EQ("Frame Title", frame->TitleText);
  EXPECT_EQ(0xF0CAA6, frame->TitleColor);
}

// Drops objects of many kinds, saves them through the Save As dialog and reads the file back with
// the viewer's reader, comparing it with the controls on the surface.
TEST_F(DropTest, AScreenBuiltWithTheMouseIsSavedAsShownAndTheViewerReadsIt) {
  Start();
  // Gives the drops room: the comment box lands at y 801 and is 350 high, so it ends at 1151.
  main->SetSurfaceSize(1300, 1200);
  TWorkSpace_Frm& s = Surface();
  Drop(&s, {10, 10}, "  Frame");                      // 1
  ScreenObject* frame = Find("frame1");
  Drop(frame->DesignerControl, {20, 40}, "  Parameter Box");  // 2
  Drop(frame->DesignerControl, {150, 40}, "  Analouge Guage"); // 3
  Drop(&s, {600, 10}, "  ScrollBox");                 // 4
  ScreenObject* gs = Find("graph_scroll4");
  Drop(gs->DesignerControl, {5, 5}, "  Time Based Graph");    // 5
  Drop(gs->DesignerControl, {5, 5}, "  Depth Based Graph");   // 6
  Drop(&s, {600, 500}, "  Tank");                     // 7
  Drop(&s, {700, 500}, "  Linear Guage");             // 8
  Drop(&s, {10, 500}, "  Data Table");                // 9
  Drop(&s, {10, 800}, "  Comment Box");               // 10
  Drop(&s, {800, 500}, "  Picture");                  // 11
  Drop(&s, {900, 500}, "  Label");                    // 12
  // Twelve drops and the screen's own record.
  ASSERT_EQ(13u, main->Model.ScreenObjects.size());
  EXPECT_EQ(0, ErrorLogBlocks()) << ErrorLogText().toStdString();

  const QString path = TempPath("built.xml");
  // Queued before the click, since the scripted prompter answers the dialog while btnSaveAsClick()
  // runs.
  prompter.PushPath(path);
  ASSERT_TRUE(main->btnSaveAsClick());
  viewer::ScreenObjectList read;
  HelperAppManager::ReadScreenXml(path, read);
  ASSERT_EQ(13u, read.size());
  // Starts after the screen's own record. Matching by index also checks that the file keeps the
  // records in order.
  for (size_t i = 1; i < read.size(); ++i) {
    const ScreenObject& r = *main->Model.ScreenObjects[i];
    SCOPED_TRACE(r.Name);
    EXPECT_EQ(r.type, read[i]->type);
    EXPECT_EQ(QString::fromStdString(r.Name), read[i]->Name);
    // Taken from the control and not the record, so the file is held to what the surface shows.
    const QRect shown = r.DesignerControl->geometry();
    EXPECT_EQ(shown.x(), read[i]->left);
    EXPECT_EQ(shown.width(), read[i]->width);
    EXPECT_EQ(shown.height(), read[i]->height);
    // Time and depth graphs are compared in everything here but their top.
    if (r.type != editor::otTimeGraph && r.type != editor::otDepthGraph) {
      EXPECT_EQ(shown.y(), read[i]->top);
    }
  }
  // Leaves a picture for people to look at; no check depends on it.
  pixels::SaveArtefact(s.grab().toImage(), QStringLiteral("selvane-dropped.png"));
}

} // namespace
