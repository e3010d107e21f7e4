// The refresh of the value controls from the published value list: number
// formats, alarm colours and sound, and the top panel's toolbar values.
#include "RealTimeRig.h"

#include "common/EpicDate.h"
#include "controls/instruments/AnalogGauge.h"
#include "controls/instruments/LinearGauge.h"
#include "controls/instruments/Tank.h"
#include "platform/Color.h"
#include "support/Pixels.h"

#include <QDateTime>
#include <QLineEdit>
#include <QScreen>
#include <QTreeWidget>
#include <QWindow>

using screen::real_data_struct;
using viewer::ScreenObject;

namespace {

constexpr TColor kRed = platform::clRed;
constexpr TColor kBlue = platform::clBlue;

class RefreshTest : public RealTimeTest {
protected:
  void SetUp() override {
    RealTimeTest::SetUp();
    w = Build("window_builders.xml");
    // The channels the refresh matches, as a real-time start stores them.
    for (const char* n : {"lblValue", "vbShow0", "vbShow1", "txtStd", "gauge", "linear", "tank"})
      Named(w, n)->RealtimeMnemonic = Named(w, n)->standardvalue;
  }
  void Publish(std::vector<real_data_struct> values) {
    w->Shared->RealTimeValues.Replace(std::move(values));
  }
  static real_data_struct Value(const QString& mnemonic, const QString& value,
                                const QString& uom = "kN") {
    real_data_struct r;
    r.mnemonic = mnemonic;
    r.value = value;
    r.uom = uom;
    r.dTim = "2025-12-15T12:00:00Z";
    return r;
  }
  QLabel* BoxLabel(const char* part, const QString& name = "vbShow0") const {
    ScreenObject* o = Named(w, name);
    return o->DisplayControl->findChild<QLabel*>(part + QString::number(o->id));
  }
  static QColor Background(const QWidget* c) { return c->palette().color(QPalette::Window); }
  Alarm_struct& Alarm(const QString& standardValue) {
    for (Alarm_struct& a : w->AlarmList)
      if (a.name == standardValue)
        return a;
    throw std::runtime_error("no alarm record");
  }

  TMDIForm* w = nullptr;
};

TEST_F(RefreshTest, ValueTextsByShowAsAndPrecision) {
  ScreenObject* box = Named(w, "vbShow0");
  struct Case {
    int showAs;
    bool applyPrecision;
    int precision;
    QString value;
    QString shown;
  };
  const QString activity5 = *localdb::FindActivity(5);
  const std::vector<Case> cases = {
      {0, true, 2, "12.346", "12.35"},
      {0, true, 2, "7", "7.00"},
      {0, false, 2, "12.346", "12.346"},
      {0, true, 0, "-3.5", "-4"},
      // The file's precision is kept to 0-15.
      {0, true, 40, "1.5", "1.500000000000000"},
      {0, true, -3, "1.5", "2"},
      {1, false, 0, "3725", "1 H : 2 M : 5 S"},
      {1, false, 0, "0", "0 H : 0 M : 0 S"},
      {1, false, 0, "-3725", "-1 H : 2 M : 5 S"},
      {1, false, 0, "59.9", "0 H : 0 M : 59 S"},
      {2, false, 0, "5", activity5},
      {2, false, 0, "999", "Undefined Status"},
      {2, false, 0, "walking", "Undefined Status"},
      {7, false, 0, "1", "Undefined Status"},  // an unknown form writes nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.toStdString() + " as " + std::to_string(c.showAs));
    box->ShowAs = c.showAs;
    box->ApplyPrecision = c.applyPrecision;
    box->Precision = c.precision;
    Publish({Value("WOBA", c.value)});
    w->RealTimeTimerTimer();
    EXPECT_EQ(BoxLabel("prefix")->text(), c.shown);
  }
  EXPECT_EQ(TMDIForm::TimeSpanText(std::numeric_limits<int>::min()), "-596523 H : 14 M : 8 S");
  EXPECT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
}

TEST_F(RefreshTest, TextThatIsNoNumberIsShownAsItCameAndTheRestGoesOn) {
  ScreenObject* box = Named(w, "vbShow0");
  box->ApplyPrecision = true;
  box->Precision = 1;
  auto* edit = qobject_cast<QLineEdit*>(Named(w, "txtStd")->DisplayControl);
  ASSERT_TRUE(edit);
  // The value box comes before the text box in the screen.
  Publish({Value("WOBA", "abc"), Value("ROPA", "12.5")});
  w->RealTimeTimerTimer();
  EXPECT_TRUE(w->Shared->RealTimeGate);
  EXPECT_EQ(BoxLabel("prefix")->text(), "abc");
  EXPECT_EQ(edit->text(), "12.5");
  EXPECT_EQ(ErrorLogBlocks(), 1);
  EXPECT_TRUE(ErrorLogText().contains("RealTimeTimerTimer"));
  EXPECT_TRUE(ErrorLogText().contains("EConvertError"));
  // Logged once, not once a tick; the next controls keep updating.
  Publish({Value("WOBA", "abc"), Value("ROPA", "13.5")});
  w->RealTimeTimerTimer();
  w->RealTimeTimerTimer();
  EXPECT_EQ(edit->text(), "13.5");
  EXPECT_EQ(ErrorLogBlocks(), 1);
  // A number again, then no number again: that is a new failure.
  Publish({Value("WOBA", "7.26"), Value("ROPA", "13.5")});
  w->RealTimeTimerTimer();
  EXPECT_EQ(BoxLabel("prefix")->text(), "7.3");
  Publish({Value("WOBA", "abc"), Value("ROPA", "13.5")});
  w->RealTimeTimerTimer();
  EXPECT_EQ(ErrorLogBlocks(), 2);
}

TEST_F(RefreshTest, AlarmBlinksWhileOutsideItsLimits) {
  ScreenObject* box = Named(w, "vbShow0");
  box->MaxAlarmcolor = kRed;
  box->MinAlarmcolor = kBlue;
  box->UnitAutomatic = true;
  Alarm_struct& a = Alarm("WOBA");
  a.on = true;
  a.min = 10;
  a.max = 100;
  host.keepsPlaying = true;
  QWidget* panel = box->DisplayControl;
  const QColor red = platform::TColorToQColor(kRed);
  auto normal = [&] {
    return Background(panel) == platform::TColorToQColor(box->color) &&
           Background(BoxLabel("prefix")) == platform::TColorToQColor(box->ValueColor) &&
           Background(BoxLabel("unit")) == platform::TColorToQColor(box->UnitColor) &&
           Background(BoxLabel("title")) == platform::TColorToQColor(box->TitleColor);
  };
  auto inAlarm = [&](const QColor& c) {
    return Background(panel) == c && Background(BoxLabel("prefix")) == c &&
           Background(BoxLabel("unit")) == c && Background(BoxLabel("title")) == c;
  };

  // Listed twice: still one blink and one alarm a tick.
  Publish({Value("WOBA", "150"), Value("WOBA", "150")});
  for (bool alarmColour : {true, false, true}) {
    w->RealTimeTimerTimer();
    EXPECT_TRUE(alarmColour ? inAlarm(red) : normal());
    EXPECT_TRUE(w->AlarmActive);
  }
  w->grab().save(testenv::ArtefactPath("realtime_value_box_in_alarm.png"));
  EXPECT_EQ(BoxLabel("unit")->text(), "kN");
  // The sound starts once: it plays on until it ends.
  EXPECT_EQ(host.plays, 1);
  host.playing = false;
  w->RealTimeTimerTimer();
  EXPECT_EQ(host.plays, 2);

  // Below the minimum: the other colour.
  Publish({Value("WOBA", "2")});
  w->RealTimeTimerTimer();
  EXPECT_TRUE(inAlarm(platform::TColorToQColor(kBlue)));

  // Back inside: normal colours, no alarm, no sound; the limits themselves
  // are inside.
  host.playing = false;
  const int plays = host.plays;
  for (const char* inside : {"50", "100", "10"}) {
    SCOPED_TRACE(inside);
    Publish({Value("WOBA", inside)});
    w->RealTimeTimerTimer();
    EXPECT_TRUE(normal());
    EXPECT_FALSE(w->AlarmActive);
    EXPECT_EQ(host.plays, plays);
  }

  // Off: normal colours whatever the value; muted or unavailable: silent.
  a.on = false;
  Publish({Value("WOBA", "500")});
  w->RealTimeTimerTimer();
  EXPECT_TRUE(normal());
  EXPECT_FALSE(w->AlarmActive);
  a.on = true;
  for (bool* silencer : {&host.muted, &host.unavailable}) {
    *silencer = true;
    w->RealTimeTimerTimer();
    EXPECT_TRUE(w->AlarmActive);
    EXPECT_EQ(host.plays, plays);
    *silencer = false;
  }
}

TEST_F(RefreshTest, LabelsGaugesAndTank) {
  ScreenObject* label = Named(w, "lblValue");
  label->MaxAlarmcolor = kRed;
  Alarm("HKLA").on = true;
  Alarm("HKLA").max = 100;
  ScreenObject* gauge = Named(w, "gauge");
  gauge->UnitAutomatic = true;
  gauge->MaxAlarmcolor = kRed;
  Alarm("SPPA").on = true;
  Alarm("SPPA").max = 1000;
  Named(w, "linear")->UnitAutomatic = true;

  Publish({Value("HKLA", "150.5"), Value("SPPA", "1500", "kPa"), Value("TQA", "12.25", "kN.m"),
           Value("TVA", "1234.5", "m3")});
  auto* l = qobject_cast<QLabel*>(label->DisplayControl);
  auto* g = qobject_cast<instruments::TAnalogGauge*>(gauge->DisplayControl);
  auto* lin = qobject_cast<instruments::TLinearGauge*>(Named(w, "linear")->DisplayControl);
  auto* tank = qobject_cast<instruments::TTank*>(Named(w, "tank")->DisplayControl);
  ASSERT_TRUE(l && g && lin && tank);
  const QString linearCaption = lin->CaptionText();

  // A value label blinks opaque in its alarm colour and transparent in its
  // own, whichever it starts from.
  std::vector<bool> opaque;
  for (int i = 0; i < 3; ++i) {
    w->RealTimeTimerTimer();
    opaque.push_back(l->autoFillBackground());
    EXPECT_EQ(l->autoFillBackground(), Background(l) == platform::TColorToQColor(kRed));
  }
  EXPECT_NE(opaque[0], opaque[1]);
  EXPECT_NE(opaque[1], opaque[2]);
  EXPECT_EQ(l->text(), "150.5");

  EXPECT_DOUBLE_EQ(g->Value(), 1500);
  EXPECT_EQ(g->AdditionalCaptionText(0), "kPa");
  EXPECT_TRUE(g->Color() == kRed || g->Color() == gauge->color);
  EXPECT_DOUBLE_EQ(lin->Value(), 12.25);
  EXPECT_EQ(lin->CaptionText(), linearCaption);  // a linear gauge shows no unit
  EXPECT_DOUBLE_EQ(tank->Value(), 1234.5);
  EXPECT_EQ(tank->toolTip(), "1234.5");

  // A unit label shows the unit.
  label->lbltype = 2;
  w->RealTimeTimerTimer();
  EXPECT_EQ(l->text(), "kN");
  // A channel without its record leaves the control as it is.
  Publish({});
  tank->SetValue(3);
  w->RealTimeTimerTimer();
  EXPECT_DOUBLE_EQ(tank->Value(), 3);
}

// What a pass leaves on screen is what a fresh paint of the window shows,
// for every pair of values one pass after the other: the same value, a new
// value of the same text, a new text, a new unit, into and out of the alarm
// colours; and the data table's rows, added where the table has room and
// below its view once it is full, and its old rows going. A pass leaves
// alone what did not change; a skip that hid a change shows here.
TEST_F(RefreshTest, WhatAPassLeavesOnScreenIsAFreshPaint) {
  for (viewer::CurveObj& c : Named(w, "tblTime")->Curves)
    c.RealtimeMnemonic = c.standardvalue;
  const char* names[] = {"vbShow0", "txtStd", "lblValue", "gauge", "linear", "tank"};
  for (const char* n : names) {
    ScreenObject* o = Named(w, n);
    o->ApplyPrecision = true;
    o->Precision = 2;
    o->MaxAlarmcolor = kRed;
    o->UnitAutomatic = true;
    for (Alarm_struct& a : w->AlarmList)
      if (a.name == o->standardvalue) {
        a.on = true;
        a.max = 100;
      }
  }
  host.keepsPlaying = true;
  w->show();
  ASSERT_TRUE(WaitFor([&] { return w->windowHandle() && w->windowHandle()->isExposed(); }));
  struct State {
    const char* value;
    const char* uom;
  };
  const State states[] = {{"12.341", "kN"},   // 12.34
                          {"12.344", "kN"},   // 12.34 as well
                          {"57.5", "kN"},     // another text
                          {"57.5", "kPa"},    // another unit
                          {"150.5", "kN"}};   // past the alarm's limit: it blinks
  // A second a pass: each pass adds a table row.
  int64_t at = GetEpicDateFromWitsmlDate("2025-12-15T12:00:00Z");
  auto pass = [&](const State& st) {
    std::vector<real_data_struct> values;
    for (const char* n : names)
      values.push_back(Value(Named(w, n)->standardvalue, st.value, st.uom));
    values.push_back(Value("RPMA", st.value, st.uom));
    ++at;
    for (real_data_struct& v : values)
      v.dTim = QDateTime::fromSecsSinceEpoch(at, Qt::UTC).toString("yyyy-MM-dd'T'HH:mm:ss'Z'");
    Publish(values);
    w->RealTimeTimerTimer();
    // The repaints the pass asked for reach the screen.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  };
  auto* table = qobject_cast<QTreeWidget*>(Named(w, "tblTime")->DisplayControl);
  ASSERT_TRUE(table);
  int compared = 0;
  for (const State& from : states)
    for (const State& to : states) {
      SCOPED_TRACE(std::string(from.value) + " " + from.uom + " then " + to.value + " " + to.uom);
      pass(from);
      pass(to);
      if (&from == &states[4] && &to == &states[4]) {
        // A day later: the table's old rows go.
        const int rows = table->topLevelItemCount();
        at += 86400;
        pass(to);
        EXPECT_LT(table->topLevelItemCount(), rows);
      }
      const QImage onScreen =
          w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
      const QImage fresh = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
      ASSERT_EQ(onScreen.size(), fresh.size());
      int differing = 0;
      for (int y = 0; y < fresh.height(); ++y)
        for (int x = 0; x < fresh.width(); ++x)
          differing += onScreen.pixel(x, y) != fresh.pixel(x, y);
      EXPECT_EQ(differing, 0);
      if (differing > 0) {
        pixels::SaveArtefact(onScreen, QStringLiteral("realtime_pass_on_screen"));
        pixels::SaveArtefact(fresh, QStringLiteral("realtime_pass_fresh"));
      }
      ++compared;
    }
  EXPECT_EQ(compared, 25);
  EXPECT_GT(table->topLevelItemCount(), 0);
}

TEST_F(RefreshTest, ToolbarValuesGoToTheTopPanel) {
  const std::map<QString, QString> channels = {
      {"ACTIVITYCODE", "ACTC"}, {"DEPHEMEAS", "DMEA"}, {"DEPHEVERT", "DVER"}, {"DEPBTMEAS", "DBTM"}};
  for (TMDIForm::ToolBarStruct& t : w->ToolBarValues)
    if (channels.count(t.StandardValue))
      t.RealtimeMnemonic = channels.at(t.StandardValue);
  auto label = [&](const char* n) { return host.TopPanelLabel(n)->text(); };

  // Nothing published yet: the labels keep their texts.
  w->UpdateMainInterfaceToolbar();
  EXPECT_EQ(label("txtDepth"), "-");

  w->TimeZoneOffset = 3600;
  Publish({Value("ACTC", "1", "unitless"), Value("DMEA", "1523.456", "m"),
           Value("DVER", "1400", "m"), Value("DBTM", "-0.004", "m")});
  w->UpdateMainInterfaceToolbar();
  EXPECT_EQ(label("txtOperation"), *localdb::FindActivity(1));
  EXPECT_EQ(label("txtDepth"), "1523.46 m");
  EXPECT_FLOAT_EQ(w->LastMeasuredDepth, 1523.456f);
  EXPECT_EQ(label("txtTime"), "15/12/2025 13:0:0");
  EXPECT_EQ(label("txtTVDDepth"), "1400.00 m");
  EXPECT_EQ(label("txtBitDepth"), "-0.00 m");
}

} // namespace
