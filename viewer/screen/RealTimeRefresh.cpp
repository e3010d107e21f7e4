// The real-time refresh: once a tick the values the real-time thread last
// published go into the screen's value controls, with number formats,
// alarm colours and the alarm sound; and the toolbar values into the main
// window's top panel. Tracks, tables and the comment box take their share
// in HistoryRefresh.cpp.
#include "viewer/screen/MDIScreenForm.h"

#include "common/EpicDate.h"
#include "common/ErrorLog.h"
#include "controls/DepthTrack.h"
#include "controls/TimeTrack.h"
#include "controls/instruments/AnalogGauge.h"
#include "controls/instruments/LinearGauge.h"
#include "controls/instruments/Tank.h"
#include "localdb/LocalTables.h"
#include "platform/Color.h"
#include "platform/NumText.h"
#include "platform/TimeUtil.h"
#include "viewer/threads/Session.h"
#include "viewer/screen/ScreenHost.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>

using screen::real_data_struct;
using viewer::ScreenObject;

namespace {

constexpr const char* kColorProperty = "screenColor";
constexpr int kMaxPrecision = 15;

// Gives a control a background colour and remembers it: the blink compares
// with what was given, not with what the style made of it.
void SetControlColor(QWidget* w, TColor color, bool opaque = true) {
  if (!w)
    return;
  // Most ticks give a control the colour it has: a new palette would be
  // built and handed to every child for nothing.
  const QVariant given = w->property(kColorProperty);
  if (given.isValid() && given.toInt() == color && w->autoFillBackground() == opaque)
    return;
  w->setAutoFillBackground(opaque);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, platform::TColorToQColor(color));
  pal.setColor(QPalette::Base, platform::TColorToQColor(color));
  w->setPalette(pal);
  w->setProperty(kColorProperty, color);
}

bool HasColor(const QWidget* w, TColor color) {
  const QVariant v = w->property(kColorProperty);
  if (v.isValid())
    return v.toInt() == color;
  return w->palette().color(QPalette::Window) == platform::TColorToQColor(color);
}

const real_data_struct* FirstRecord(const std::vector<real_data_struct>& values,
                                    const QString& mnemonic) {
  for (const real_data_struct& r : values)
    if (r.mnemonic == mnemonic)
      return &r;
  return nullptr;
}

const real_data_struct* LastRecord(const std::vector<real_data_struct>& values,
                                   const QString& mnemonic) {
  for (auto it = values.rbegin(); it != values.rend(); ++it)
    if (it->mnemonic == mnemonic)
      return &*it;
  return nullptr;
}

// The text of a value by the object's ShowAs; nothing for an unknown one.
// A value that the number format cannot read is shown as it came
// (converted false).
std::optional<QString> ValueText(const ScreenObject& o, const real_data_struct& r, bool& converted) {
  converted = true;
  switch (o.ShowAs) {
    case 0: {
      if (!o.ApplyPrecision)
        return r.value;
      const std::optional<double> v = platform::ParseDouble(r.value);
      if (!v) {
        converted = false;
        return r.value;
      }
      // The screen file's precision, kept to what a double holds.
      return platform::QFormatFixed(*v, std::clamp(o.Precision, 0, kMaxPrecision));
    }
    case 1: return TMDIForm::TimeSpanText(platform::LeadingInt(r.value));
    case 2: return TMDIForm::ActivityName(platform::LeadingInt(r.value));
    default: return std::nullopt;
  }
}

enum class AlarmState { None, Normal, Blink };

// A track whose history download ended without a single row (every
// request failed) follows now all the same, as a screen without history
// would: its entry gets the one row the track refresh reads, which says
// where the track's data begins. While windows are still to come the
// history may yet arrive, and live samples wait for it.
void TakeLiveWithoutHistory(std::vector<screen::curveLogstruct>& entries, int windowsLeft,
                            const ScreenObject* o) {
  if (windowsLeft > 0)
    return;
  for (screen::curveLogstruct& e : entries) {
    if (e.Object != o || !e.Rows.empty() || !e.Track)
      continue;
    log_data row;
    if (auto* t = qobject_cast<TGraphicControl2*>(e.Track.data())) {
      row.Time = t->StartTime();
      row.DownloadStart = t->StartTime();
    } else if (auto* d = qobject_cast<TGraphicControl3*>(e.Track.data())) {
      row.Depth = d->TopDepth();
    } else {
      continue;
    }
    e.Rows.push_back(std::move(row));
  }
}

} // namespace

QString TMDIForm::TimeSpanText(int seconds) {
  // A negative span is its positive twin after a sign (int64: the most
  // negative int has one).
  const int64_t s = seconds < 0 ? -static_cast<int64_t>(seconds) : seconds;
  return QLatin1String(seconds < 0 ? "-" : "") + QString::number(s / 3600) +
         QStringLiteral(" H : ") + QString::number((s / 60) % 60) + QStringLiteral(" M : ") +
         QString::number(s % 60) + QStringLiteral(" S");
}

QString TMDIForm::ActivityName(int code) {
  if (std::optional<QString> name = localdb::FindActivity(code))
    return *name;
  return QStringLiteral("Undefined Status");
}

namespace {

// The alarm rule of one object with value v: None when the object has no
// alarm record (colours stay), Normal when its alarm is off or v is inside
// the limits, Blink (with the alarm colour to use) when v is outside.
AlarmState CheckAlarm(const TMDIForm& w, const ScreenObject& o, double v, TColor& alarmColor) {
  auto it = std::find_if(w.AlarmList.begin(), w.AlarmList.end(),
                         [&](const Alarm_struct& a) { return a.name == o.standardvalue; });
  if (it == w.AlarmList.end())
    return AlarmState::None;
  if (!it->on)
    return AlarmState::Normal;
  if (v > static_cast<double>(it->max)) {
    alarmColor = o.MaxAlarmcolor;
    return AlarmState::Blink;
  }
  if (v < static_cast<double>(it->min)) {
    alarmColor = o.MinAlarmcolor;
    return AlarmState::Blink;
  }
  return AlarmState::Normal;
}

void StartAlarmSound() {
  screen::ScreenHost& host = screen::Host();
  if (!host.AlarmSoundUnavailable() && !host.AlarmMuted() && !host.AlarmPlaying())
    host.PlayAlarm();
}

} // namespace

void TMDIForm::RealTimeTimerTimer() {
  Shared->RealTimeGate = false;
  AlarmActive = false;
  TickValues = Shared->RealTimeValues.Snapshot();
  TickMessages = Shared->RealTimeMessages.Snapshot();
  TakeTopUps();
  using namespace viewer::ObjectType;
  for (size_t i = 1; i < ScreenObjects.size(); ++i) {
    ScreenObject* r = ScreenObjects[i].get();
    if (r->type == Frame || r->type == LithologyHeader || r->type == Picture ||
        r->type == PerformanceGraph)
      continue;
    // One control that fails leaves the others updating.
    try {
      RefreshObject(WellID, WellboreID, r);
    } catch (const std::exception& e) {
      LogException(objectName(), "RealTimeTimerTimer", e);
    }
  }
  Shared->RealTimeGate = true;
  CheckLiveData();
}

void TMDIForm::NoteConversion(const ScreenObject& o, const QString& value, bool converted) {
  const auto it = std::find(m_unconverted.begin(), m_unconverted.end(), o.id);
  if (converted) {
    if (it != m_unconverted.end())
      m_unconverted.erase(it);
    return;
  }
  if (it != m_unconverted.end())
    return;
  m_unconverted.push_back(o.id);
  ErrorLog(objectName(), QStringLiteral("RealTimeTimerTimer"),
           QLatin1Char('\'') + value + QStringLiteral("' is not a valid floating point value"),
           QStringLiteral("EConvertError"));
}

QString TMDIForm::StaleNote() const {
  if (!m_stale)
    return {};
  return QStringLiteral(" - no data since ") +
         QString::fromStdString(GetDateFromEpic(Shared->LastGoodReply.load() + TimeZoneOffset));
}

void TMDIForm::CheckLiveData() {
  screen::ScreenHost& host = screen::Host();
  if (Session* s = host.session())
    host.SessionRefused(s->TokenExpired());
  const int64_t last = Shared->LastGoodReply.load();
  const bool stale =
      RealThreadRunning() && last > 0 &&
      platform::UtcNow() - last >= 3 * static_cast<int64_t>(std::max(1, host.RefreshControlsSec()));
  if (stale == m_stale)
    return;
  m_stale = stale;
  setWindowTitle(m_caption + StaleNote());
  if (!stale)
    UpdateMainInterfaceToolbar();
}

void TMDIForm::RefreshObject(const QString&, const QString&, ScreenObject* o) {
  using namespace viewer::ObjectType;
  if (!o)
    return;
  if ((o->type == TimeGraph || o->type == DepthGraph) && !HistoryMode)
    TakeLiveWithoutHistory(Download.HistoryEntries, Download.HistoryWindowsLeft, o);
  switch (o->type) {
    case TimeGraph: RefreshTimeTrack(o); return;
    case DepthGraph: RefreshDepthTrack(o); return;
    case DataTable: RefreshDataTable(o); return;
    case CommentBox: RefreshCommentBox(o); return;
    case ValueBox:
    case TextBox:
    case Label:
    case AnalogGauge:
    case LinearGauge:
    case Tank: break;
    default: return;
  }
  QWidget* control = o->DisplayControl;
  if (!control || o->RealtimeMnemonic.isEmpty())
    return;
  // A channel listed twice is shown once: the last record decides.
  const real_data_struct* r = o->type == ValueBox ? LastRecord(TickValues, o->RealtimeMnemonic)
                                                  : FirstRecord(TickValues, o->RealtimeMnemonic);
  if (!r)
    return;

  TColor alarmColor = 0;
  auto blinkOrNormal = [&](double v, const std::function<bool()>& isNormal,
                           const std::function<void(TColor)>& setAlarm,
                           const std::function<void()>& setNormal) {
    const AlarmState s = CheckAlarm(*this, *o, v, alarmColor);
    if (s == AlarmState::None)
      return;
    if (s == AlarmState::Normal) {
      setNormal();
      return;
    }
    if (isNormal())
      setAlarm(alarmColor);
    else
      setNormal();
    AlarmActive = true;
    StartAlarmSound();
  };

  switch (o->type) {
    case ValueBox: {
      const QString tag = QString::number(o->id);
      auto* prefix = control->findChild<QLabel*>(QStringLiteral("prefix") + tag);
      auto* title = control->findChild<QLabel*>(QStringLiteral("title") + tag);
      auto* unit = control->findChild<QLabel*>(QStringLiteral("unit") + tag);
      bool converted = true;
      if (const std::optional<QString> text = ValueText(*o, *r, converted); text && prefix)
        prefix->setText(*text);
      NoteConversion(*o, r->value, converted);
      if (o->ShowAs != 0)
        break;
      blinkOrNormal(
          platform::LeadingDouble(r->value), [&] { return HasColor(control, o->color); },
          [&](TColor c) {
            for (QWidget* w : {control, static_cast<QWidget*>(prefix), static_cast<QWidget*>(unit),
                               static_cast<QWidget*>(title)})
              SetControlColor(w, c);
          },
          [&] {
            SetControlColor(control, o->color);
            SetControlColor(prefix, o->ValueColor);
            SetControlColor(unit, o->UnitColor);
            SetControlColor(title, o->TitleColor);
          });
      if (o->UnitAutomatic && unit)
        unit->setText(r->uom);
      break;
    }
    case TextBox: {
      auto* edit = qobject_cast<QLineEdit*>(control);
      if (!edit)
        break;
      bool converted = true;
      if (const std::optional<QString> text = ValueText(*o, *r, converted)) {
        // The same text again leaves the edit as setText would, without
        // laying it out and painting it anew.
        if (edit->text() != *text)
          edit->setText(*text);
        else if (edit->hasSelectedText())
          edit->deselect();
        edit->setCursorPosition(0);
      }
      NoteConversion(*o, r->value, converted);
      if (o->ShowAs == 0)
        blinkOrNormal(
            platform::LeadingDouble(r->value), [&] { return HasColor(edit, o->color); },
            [&](TColor c) { SetControlColor(edit, c); }, [&] { SetControlColor(edit, o->color); });
      break;
    }
    case Label: {
      auto* label = qobject_cast<QLabel*>(control);
      if (!label)
        break;
      if (o->lbltype == 2) {
        label->setText(r->uom);
        break;
      }
      if (o->lbltype != 1)
        break;
      bool converted = true;
      if (const std::optional<QString> text = ValueText(*o, *r, converted))
        label->setText(*text);
      NoteConversion(*o, r->value, converted);
      // In its alarm colour the label is opaque; in its own, transparent.
      if (o->ShowAs == 0)
        blinkOrNormal(
            platform::LeadingDouble(r->value), [&] { return HasColor(label, o->color); },
            [&](TColor c) { SetControlColor(label, c, true); },
            [&] { SetControlColor(label, o->color, false); });
      break;
    }
    case AnalogGauge:
    case LinearGauge:
    case Tank: {
      auto* g = qobject_cast<instruments::TInstrument*>(control);
      if (!g)
        break;
      const double v = platform::LeadingDouble(r->value);
      g->SetValue(v);
      if (o->type == Tank) {
        QString tip = platform::QFormatGeneral(v, 15);
        if (g->toolTip() != tip)
          g->setToolTip(std::move(tip));
        g->setToolTipDuration(-1);
      }
      blinkOrNormal(
          v, [&] { return g->Color() == o->color; }, [&](TColor c) { g->SetColor(c); },
          [&] { g->SetColor(o->color); });
      if (o->type == AnalogGauge && o->UnitAutomatic)
        if (auto* a = qobject_cast<instruments::TAnalogGauge*>(g); a && a->AdditionalCaptionCount() > 0)
          a->SetAdditionalCaptionText(0, r->uom);
      break;
    }
    default: break;
  }
}

void TMDIForm::UpdateMainInterfaceToolbar() {
  OwnMethod own(*this);
  try {
    screen::ScreenHost& host = screen::Host();
    const std::vector<real_data_struct> values = Shared->RealTimeValues.Snapshot();
    if (values.empty()) {
      // Nothing came at all: the time says since when.
      if (QLabel* l = host.TopPanelLabel(QStringLiteral("txtTime")); l && m_stale)
        l->setText(StaleNote().mid(3));
      return;
    }
    auto depthText = [](const real_data_struct& r) {
      return platform::QFormatFixed(platform::LeadingDouble(r.value), 2) + QLatin1Char(' ') + r.uom;
    };
    auto set = [&](const char* name, const QString& text) {
      if (QLabel* l = host.TopPanelLabel(QString::fromLatin1(name)))
        l->setText(text);
    };
    for (const ToolBarStruct& entry : ToolBarValues) {
      const real_data_struct* r = entry.RealtimeMnemonic.isEmpty()
                                      ? nullptr
                                      : FirstRecord(values, entry.RealtimeMnemonic);
      if (!r)
        continue;
      const QString& sv = entry.StandardValue;
      if (sv == QLatin1String("ACTIVITYCODE")) {
        set("txtOperation", ActivityName(platform::LeadingInt(r->value)));
      } else if (sv == QLatin1String("DEPHEMEAS")) {
        set("txtDepth", depthText(*r));
        LastMeasuredDepth = platform::ClampToFloat(platform::LeadingDouble(r->value));
        const int64_t t = GetEpicDateFromWitsmlDate(r->dTim.toStdString()) + TimeZoneOffset;
        // Stale, the time shown is when the data stopped: the note says so.
        set("txtTime", m_stale ? StaleNote().mid(3) : QString::fromStdString(GetDateFromEpic(t)));
      } else if (sv == QLatin1String("DEPHEVERT")) {
        set("txtTVDDepth", depthText(*r));
      } else if (sv == QLatin1String("DEPBTMEAS")) {
        set("txtBitDepth", depthText(*r));
      } else {
        continue;
      }
      // Input stays out; a close queued meanwhile waits for this method.
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
  } catch (const std::exception& e) {
    LogException(objectName(), "UpdateMainInterfaceToolbar", e);
  }
}
