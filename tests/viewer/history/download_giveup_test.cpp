// A download given up reports every curve whose window had not come as
// failed, whether or not its thread ended at the cut before the screen
// window looked again.
#include "common/HttpClient.h"
#include "viewer/screen/HistoryDownloadJob.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(HistoryGiveUpTest, ACurveWhoseThreadEndedAtTheCutIsToldAsFailed) {
  for (const bool endedFirst : {false, true}) {
    SCOPED_TRACE(endedFirst ? "its thread ended before the window looked" : "still running");
    screen::THistoryDownload d;
    screen::curveLogstruct e;
    e.ObjectType = 10;
    e.Ready = std::make_shared<THistoryHandOver>();
    d.HistoryEntries.push_back(e);
    d.Begin(2);
    d.GiveUp();
    // The cut request's thread returns without a window and ends.
    if (endedFirst)
      d.HistoryEntries[0].Ready->MarkFinished();
    std::vector<std::shared_ptr<THistoryHandOver>> taken;
    EXPECT_TRUE(d.TakeDeliveredWindows(taken));
    EXPECT_TRUE(d.HistoryEntries[0].Complete);
    EXPECT_EQ(d.HistoryEntries[0].Status, HTTP_STATUS_RECEIVE_ERROR);
  }
}

} // namespace
