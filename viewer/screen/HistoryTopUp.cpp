// The seconds between a download's newest rows and real time's first pass:
// asked for once per time-track curve when real time starts after a
// download, and drawn before the live values that came meanwhile.
#include "viewer/screen/MDIScreenForm.h"

#include "common/EpicDate.h"
#include "controls/TimeTrack.h"
#include "localdb/LocalTables.h"
#include "viewer/screen/ScreenHost.h"
#include "viewer/threads/HistoryThread.h"
#include "viewer/threads/Session.h"

#include <algorithm>
#include <limits>

using viewer::ScreenObject;

namespace {

// A download whose newest rows lie further back than this before its start
// did not reach now (a week in the past, a well that stopped logging): real
// time has nothing of it to join.
constexpr int64_t kTopUpReachSeconds = 600;

} // namespace

int64_t TMDIForm::NewestCurveTime(const TGraphicControl2& track, int curveId) {
  const auto* c = track.Data().FindCurve(curveId);
  return c && !c->Points.empty() ? c->Points.back().Time : std::numeric_limits<int64_t>::min();
}

void TMDIForm::StartTopUps() {
  StopTopUps();
  Session* session = screen::Host().session();
  if (!session || HistoryMode || m_destroyed)
    return;
  for (const auto& rec : ScreenObjects) {
    ScreenObject* r = rec.get();
    auto* track = qobject_cast<TGraphicControl2*>(r->DisplayControl);
    if (r->type != viewer::ObjectType::TimeGraph || !track)
      continue;
    for (const viewer::CurveObj& c : r->Curves) {
      const int64_t newest = NewestCurveTime(*track, c.id);
      if (newest == std::numeric_limits<int64_t>::min())
        continue;
      const int64_t newestUtc = newest - TimeZoneOffset;
      if (newestUtc < Download.StartedUtc - kTopUpReachSeconds)
        continue;
      const auto row = CurveLogMapping(true, c);
      if (!row)
        continue;
      // One window from the second after the newest row: never cached (it
      // is the newest), no messages (real time brings those).
      auto job = std::make_unique<TThreadScreen>(
          *session, WellID, WellboreID, row->WitsmlWellLogID, row->WitsmlLogHeaderID,
          row->WellLogMnemonic, r->type, newestUtc + 1, false, true, false, QString(), ' ',
          TFlagCell(Shared, &Shared->PauseFlag), TFlagCell(Shared, &Shared->StopFlag));
      job->TwelveHourWindows = true;
      job->WindowCount = 1;
      job->TimeZoneOffset = TimeZoneOffset;
      TopUp u;
      u.track = track;
      u.object = r;
      u.curveId = c.id;
      u.ready = job->WindowReady;
      u.since.start();
      AdoptThread(StartJob(std::move(job)));
      m_topUps.push_back(std::move(u));
    }
  }
}

void TMDIForm::StopTopUps() {
  // Their threads are the window's: a stop or rebuild gives them up with
  // the others; each one's wait for its hand-over ends here.
  for (TopUp& u : m_topUps)
    if (u.ready)
      u.ready->Stop();
  m_topUps.clear();
}
