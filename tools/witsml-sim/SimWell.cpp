/*
 * Simulates a drilling well whose measurements, rock layers and rig messages are computed from a
 * seed, a spud time and a spud depth. Time is cut into half-hour blocks, each with one rig
 * activity and one drilling rate, and every block takes its starting depth from the one before it.
 * A value at a time comes from its block plus hashed noise; a value at a depth first finds the
 * time at which the hole passed that depth. Blocks and rock bands are made on demand and kept,
 * both grown under the same lock, while finished blocks are read without it. Random draws are
 * keyed by seed, stream and position, so the order of calls does not change a result.
 */
#include "tools/witsml-sim/SimWell.h"

#include "platform/TimeUtil.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace witsml {

namespace {

// Messages() tests for its six-hour mud check only at block starts, so this length has to divide
// 21600 evenly.
constexpr int64_t kBlockSeconds = 1800;
constexpr double kPi = 3.14159265358979323846;

// The numbers are sent out as activity codes and also index kActivityNames, so the gap from 7 to 9
// has to stay.
enum Act { Drilling = 1, Reaming = 2, Circulating = 3, TripIn = 4, TripOut = 5, Connection = 6,
           RigRepair = 10, Weather = 11, OtherAct = 12 };

// The mixing step of SplitMix64: neighbouring inputs give unrelated outputs. It relies on unsigned
// arithmetic wrapping around.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}
// The arguments are mixed one inside the other, so swapping a and b gives another draw. Callers
// pass a stream number as a and a block, time or depth index as b; two uses sharing a stream
// number would be correlated.
uint64_t Hash(uint64_t seed, uint64_t a, uint64_t b = 0) { return Mix(Mix(seed ^ Mix(a)) ^ Mix(b + 0x51ED27ull)); }
// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The result is at
// least 0 and stays below 1.
double Unit(uint64_t h) { return static_cast<double>(h >> 11) * (1.0 / 9007199254740992.0); }

// The real-time channels by their index in RealtimeChannels().
enum Channel {
  // The position is also the noise stream of the channel in Value(), so inserting a channel in the
  // middle changes the simulated values of those after it.
  kActivityCode, kDateTime, kDepthVertical, kDepthMeasured, kBitDepth, kBlockPosition, kHookLoad,
  kWeightOnBit, kRotarySpeed, kTorque, kStandpipe, kFlowIn, kFlowOut, kPenetrationRate, kPump1, kPump2,
  kPitVolume, kMudDensity, kMudTemperature, kGas, kMethane, kEthane, kPropane, kIsoButane, kNormalButane,
  kHydrogenSulphide, kLagDepth, kChannelCount
};

const char* const kActivityNames[] = {"", "Drilling", "Reaming", "Circulating", "Tripping In", "Tripping Out",
                                      "Connection", "Running Casing", "Cementing", "Logging", "Rig Repair",
                                      "Waiting on Weather", "Other"};

} // namespace

// Built once on first use and then only read, so the returned reference stays valid and can be
// shared between threads.
const std::vector<ChannelInfo>& RealtimeChannels() {
  // In the order of enum Channel, by which Value() knows them.
  static const std::vector<ChannelInfo> channels = {
      {"ACTIVITYCODE", "ACTC", "unitless", "Rig activity code", 0},
      {"DATETIME", "TIME", "s", "Date and time of the sample", 0},
      {"DEPHEVERT", "DVER", "m", "Hole depth, true vertical", 0},
      {"DEPHEMEAS", "DMEA", "m", "Hole depth, measured", 0},
      {"DEPBTMEAS", "DBTM", "m", "Bit depth, measured", 0},
      {"BPOS", "BPOS", "m", "Block position", 0},
      {"HKLA", "HKLA", "kN", "Hook load, average", 0},
      {"WOBA", "WOBA", "kN", "Weight on bit, average", 0},
      {"RPMA", "RPMA", "rpm", "Rotary speed, average", 0},
      {"TQA", "TQA", "kN.m", "Rotary torque, average", 0},
      {"SPPA", "SPPA", "kPa", "Standpipe pressure, average", 0},
      {"MFIA", "MFIA", "L/min", "Mud flow in, average", 1},
      {"MFOA", "MFOA", "L/min", "Mud flow out, average", 1},
      {"ROPA", "ROPA", "m/h", "Rate of penetration, average", 0},
      {"SPM1", "SPM1", "spm", "Pump 1 strokes per minute", 1},
      {"SPM2", "SPM2", "spm", "Pump 2 strokes per minute", 1},
      {"TVA", "TVA", "m3", "Pit volume, total active", 1},
      {"MDIA", "MDIA", "g/cm3", "Mud density in, average", 1},
      {"MTIA", "MTIA", "degC", "Mud temperature in, average", 1},
      {"GASA", "GASA", "%", "Total gas, average", 1},
      {"METH", "METH", "ppm", "Methane C1", 1},
      {"ETH", "ETH", "ppm", "Ethane C2", 1},
      {"PRP", "PRP", "ppm", "Propane C3", 1},
      {"IBUT", "IBUT", "ppm", "Iso-butane iC4", 1},
      {"NBUT", "NBUT", "ppm", "Normal-butane nC4", 1},
      {"H2S", "H2S", "ppm", "Hydrogen sulphide", 1},
      // Last, so that the channel ids (and the noise streams) of the others stay.
      {"LAGDEPTH", "DLAG", "m", "Lagged depth (cuttings)", 0},
  };
  return channels;
}

// Exact, case-sensitive match; -1 when nothing matches, which ValueText() answers with an empty
// text.
int ChannelIndexByMnemonic(const std::string& mnemonic) {
  const auto& c = RealtimeChannels();
  for (size_t i = 0; i < c.size(); ++i)
    if (mnemonic == c[i].mnemonic) return static_cast<int>(i);
  return -1;
}

int ChannelIndexByStandard(const std::string& standard) {
  const auto& c = RealtimeChannels();
  for (size_t i = 0; i < c.size(); ++i)
    if (standard == c[i].standard) return static_cast<int>(i);
  return -1;
}

// The last field is the standard name of the real-time channel that DepthValueText() reads for the
// curve. It is empty for the index and for DXC, which are worked out there.
const std::vector<DepthCurveInfo>& DepthCurves() {
  static const std::vector<DepthCurveInfo> curves = {
      {"DEPHEMEAS", "DEPTH", "m", "Measured depth (index)", ""},
      {"DXC", "DXC", "unitless", "Corrected d-exponent", ""},
      {"ROPA", "ROP", "m/h", "Rate of penetration at depth", "ROPA"},
      {"WOBA", "WOB", "kN", "Weight on bit at depth", "WOBA"},
      {"RPMA", "RPM", "rpm", "Rotary speed at depth", "RPMA"},
      {"TQA", "TORQ", "kN.m", "Torque at depth", "TQA"},
      {"SPPA", "SPP", "kPa", "Standpipe pressure at depth", "SPPA"},
      {"GASA", "TGAS", "%", "Total gas at depth", "GASA"},
      {"METH", "C1", "ppm", "Methane at depth", "METH"},
  };
  return curves;
}

int DepthCurveIndexByMnemonic(const std::string& mnemonic) {
  const auto& c = DepthCurves();
  for (size_t i = 0; i < c.size(); ++i)
    if (mnemonic == c[i].mnemonic) return static_cast<int>(i);
  return -1;
}

int DepthCurveIndexByStandard(const std::string& standard) {
  const auto& c = DepthCurves();
  for (size_t i = 0; i < c.size(); ++i)
    if (standard == c[i].standard) return static_cast<int>(i);
  return -1;
}

// Bands keep positions in this list and draw them modulo its size, so adding, removing or
// reordering codes changes the rocks of every seed.
const std::vector<std::string>& RockCodes() {
  static const std::vector<std::string> rocks = {"SST", "SH",   "LST",  "DOL", "SLT", "CLY",
                                                 "MRL", "ANH", "SALT", "COAL", "CGL", "CHT"};
  return rocks;
}

std::string UtcText(int64_t t, bool plain) {
  return platform::FormatUtc(t, plain ? "%Y-%m-%d %H:%M:%S" : "%Y-%m-%dT%H:%M:%SZ");
}

// Writes with std::to_chars, which ignores the locale, so the decimal separator is a point
// everywhere.
std::string FixedText(double v, int decimals) {
  char buf[64];
  // NaN and infinity would come out as words in a numeric field.
  if (!std::isfinite(v)) v = 0;
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  std::string s(buf, r.ptr);
  // A small negative rounds to a signed zero: -0.004 with two decimals gives "-0.00", which
  // becomes "0.00". Texts with another digit, such as "-0.01", keep their sign.
  if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

// The table of chunk pointers gets its full size here and starts with null entries. It is not
// resized later, so readers without the lock can follow it while chunks are added.
SimWell::SimWell(uint64_t seed, int64_t spud, double spudDepth)
    : m_seed(seed), m_spud(spud), m_spudDepth(spudDepth),
      m_chunks(std::make_unique<std::unique_ptr<Block[]>[]>(kChunks)) {
  // Catches a channel list that no longer matches the enum, in builds where assert is active.
  assert(RealtimeChannels().size() == kChannelCount && ChannelIndexByStandard("WOBA") == kWeightOnBit &&
         ChannelIndexByStandard("LAGDEPTH") == kLagDepth);
}

// The caller holds m_lock. Blocks are made in order up to and including k, since each needs the
// depth and activity of its predecessor; nothing happens when k exists already. The relaxed load
// is enough because the count changes only under that lock.
void SimWell::GrowBlocks(int64_t k) {
  for (int64_t i = m_madeBlocks.load(std::memory_order_relaxed); i <= k; ++i) {
    if (!m_chunks[i / kChunk])
      m_chunks[i / kChunk] = std::make_unique<Block[]>(kChunk);
    Block b;
    b.start = m_spud + i * kBlockSeconds;
    b.holeStart = m_spudDepth;
    if (i > 0) {
      const Block& p = BlockSlot(i - 1);
      // Half an hour at the previous block's rate: from 1000 m at 20 m/h the next block starts at
      // 1010 m. Blocks that do not drill have rate 0 and hand their depth on unchanged.
      b.holeStart = p.holeStart + p.rop * kBlockSeconds / 3600.0;
    }
    // A trip out is always followed by the trip back in.
    if (i > 0 && BlockSlot(i - 1).activity == TripOut) {
      b.activity = TripIn;
    } else if (i == 0) {
      b.activity = Circulating;
    } else {
      // The limits are cumulative: 58 % of the draws drill, 12 % are connections, 10 % circulate,
      // 8 % ream, 5 % trip out, and the rest are stops.
      const double u = Unit(Hash(m_seed, 1000, static_cast<uint64_t>(i)));
      if (u < 0.58) b.activity = Drilling;
      else if (u < 0.70) b.activity = Connection;
      else if (u < 0.80) b.activity = Circulating;
      else if (u < 0.88) b.activity = Reaming;
      else if (u < 0.93) b.activity = TripOut;
      else if (u < 0.96) b.activity = RigRepair;
      else if (u < 0.98) b.activity = Weather;
      else b.activity = OtherAct;
    }
    b.rop = 0;
    if (b.activity == Drilling) {
      // Harder rock drills slower.
      const double hardness = Unit(Hash(m_seed, 2000, static_cast<uint64_t>(b.holeStart / 40.0)));
      // Stays between 6 and 28 m/h. With hardness 0.5 and a second draw of 0.5 it is 6 + 22 * 0.5
      // * 0.8 = 14.8.
      b.rop = 6.0 + 22.0 * (1.0 - hardness) * (0.6 + 0.4 * Unit(Hash(m_seed, 2001, static_cast<uint64_t>(i))));
    }
    BlockSlot(i) = b;
    // Published only once written: readers take it without the lock.
    m_madeBlocks.store(i + 1, std::memory_order_release);
  }
}

// The acquire load pairs with the release store in GrowBlocks(): a reader that sees the count also
// sees the finished blocks below it. Indexes outside the table are clamped to its first or last
// block.
SimWell::Block SimWell::BlockByIndex(int64_t k) {
  k = std::clamp<int64_t>(k, 0, kChunk * kChunks - 1);
  if (k < m_madeBlocks.load(std::memory_order_acquire))
    return BlockSlot(k);
  // If another thread made the block while this one waited, GrowBlocks() finds nothing left to do.
  // The mutex is not recursive, so code holding it must not call back into this method.
  std::lock_guard<std::mutex> guard(m_lock);
  GrowBlocks(k);
  return BlockSlot(k);
}

SimWell::Block SimWell::BlockAt(int64_t t) {
  // A time 4000 s after the spud falls into block 2, which covers 3600 to 5399 s. Earlier times
  // use block 0, as plain division would round them towards zero.
  const int64_t k = t < m_spud ? 0 : (t - m_spud) / kBlockSeconds;
  return BlockByIndex(k);
}

// Smooth noise between 0 and 1: a hashed value at each multiple of the period, joined by a cosine
// curve that is flat at both ends, so there are no kinks. Halfway between 0.2 and 0.8 it gives
// 0.5.
double SimWell::Noise(int stream, int64_t t, int period) const {
  // Rounds down for negative times too: t = -1 with period 90 gives k = -1, which keeps f from
  // going below 0.
  const int64_t k = t >= 0 ? t / period : (t - period + 1) / period;
  const double f = static_cast<double>(t - k * period) / period;
  const double a = Unit(Hash(m_seed, static_cast<uint64_t>(stream) * 7919u + 17u, static_cast<uint64_t>(k)));
  const double b = Unit(Hash(m_seed, static_cast<uint64_t>(stream) * 7919u + 17u, static_cast<uint64_t>(k + 1)));
  const double w = (1.0 - std::cos(f * kPi)) / 2.0;
  return a + (b - a) * w;
}

// An independent draw for each second, from -1 up to but not including 1. Its stream keys are
// spaced differently from those of Noise().
double SimWell::Jitter(int stream, int64_t t) const {
  return Unit(Hash(m_seed, static_cast<uint64_t>(stream) * 104729u + 3u, static_cast<uint64_t>(t))) * 2.0 - 1.0;
}

int SimWell::Activity(int64_t t) { return BlockAt(t).activity; }

double SimWell::HoleDepth(int64_t t) {
  if (t < m_spud) return m_spudDepth;
  return HoleDepthIn(BlockAt(t), t);
}

// The block has to be the one containing t. At its end this reaches the same depth that
// GrowBlocks() gives the next block as its start, so the hole deepens without jumps.
double SimWell::HoleDepthIn(const Block& b, int64_t t) const {
  return b.holeStart + b.rop * static_cast<double>(t - b.start) / 3600.0;
}

double SimWell::BitDepth(int64_t t) {
  if (t < m_spud) t = m_spud;
  const Block b = BlockAt(t);
  return BitDepthIn(b, t, HoleDepthIn(b, t));
}

// Only drilling keeps the bit on bottom throughout. A connection lifts it up to 3 m and sets it
// back, and reaming moves it between 0 and 10 m off bottom every ten minutes. A trip out runs from
// the hole depth to 0 and the following block brings it back: 900 s into a trip in, a 1200 m hole
// has the bit at 600 m.
double SimWell::BitDepthIn(const Block& b, int64_t t, double hole) const {
  const double s = static_cast<double>(t - b.start);
  switch (b.activity) {
  case Drilling: return hole;
  case Connection: return hole - 3.0 * std::sin(kPi * s / kBlockSeconds);
  case Circulating: return hole - 5.0;
  case Reaming: return hole - 5.0 - 5.0 * std::sin(2.0 * kPi * s / 600.0);
  case TripOut: return hole * (1.0 - s / kBlockSeconds);
  case TripIn: return hole * s / kBlockSeconds;
  default: return hole - 30.0;
  }
}

double SimWell::VerticalDepth(double md) const {
  // Vertical down to the kick-off point, then a tangent at about 18 degrees.
  const double kop = 800.0;
  // Both branches meet at 800 m. A measured depth of 1800 m gives 800 + 1000 * 0.951 = 1751 m.
  return md <= kop ? md : kop + (md - kop) * 0.951;
}

// Channels that follow from the block alone return from the first switch, before any noise is
// computed; the second adds noise, and the gas channels fall through to the end. Times before the
// spud read as the spud, and an unknown index gives 0.
double SimWell::Value(int channel, int64_t t) {
  if (t < m_spud) t = m_spud;
  const Block b = BlockAt(t);
  const int act = b.activity;
  const bool pumps = act == Drilling || act == Reaming || act == Circulating || act == Connection;
  const bool rotating = act == Drilling || act == Reaming;
  const double hole = HoleDepthIn(b, t);
  // Every reply row asks one value: the channel is told by its index, not
  // by its name, and the block is found once.
  switch (channel) {
  case kActivityCode: return act;
  case kDateTime: return static_cast<double>(t);
  case kDepthVertical: return VerticalDepth(hole);
  case kDepthMeasured: return hole;
  case kBitDepth: return BitDepthIn(b, t, hole);
  // Where the cuttings now at the surface came from: the deeper the hole, the longer their way up.
  case kLagDepth: return std::max(0.0, hole - std::max(0.0, 0.02 * hole));
  default: break;
  }
  // n drifts over 90 seconds and j flickers every second. Channels that must change more slowly
  // call Noise() again with a longer period.
  const double n = Noise(channel, t, 90);
  const double j = Jitter(channel, t);
  switch (channel) {
  case kBlockPosition:
    // The block comes down from 28 m to 2 m while the hole gains 28 m, then starts again at the
    // top. At 1000 m the remainder is 20, which gives about 9.4 m.
    if (act == Drilling) return 2.0 + 26.0 * (1.0 - std::fmod(hole, 28.0) / 28.0);
    if (act == TripIn || act == TripOut) return 2.0 + 26.0 * std::fmod(static_cast<double>(t - b.start), 120.0) / 120.0;
    return 12.0 + 4.0 * n;
  case kWeightOnBit: return act == Drilling ? 80.0 + 70.0 * n + 3.0 * j : std::max(0.0, 1.0 + j);
  case kHookLoad: {
    const double string = 350.0 + 0.42 * std::max(0.0, BitDepthIn(b, t, hole));
    // The weight resting on the bit is missing from the hook. Asking Value() at the same t gives
    // exactly what the weight channel reports: with 1000 m of string and 115 kN on the bit, 350 +
    // 420 - 115 = 655 kN before jitter.
    return string - (act == Drilling ? Value(kWeightOnBit, t) : 0.0) + 4.0 * j;
  }
  case kRotarySpeed: return rotating ? 100.0 + 60.0 * n + 2.0 * j : (act == Circulating ? 30.0 + j : 0.0);
  case kTorque: return rotating ? 8.0 + 12.0 * n + 0.4 * j : std::max(0.0, 0.3 + 0.2 * j);
  case kStandpipe: return pumps ? 15000.0 + 5000.0 * n + 60.0 * j : std::max(0.0, 80.0 + 50.0 * j);
  case kFlowIn: return pumps ? 2200.0 + 400.0 * n + 10.0 * j : 0.0;
  // Uses the noise stream of the inflow, not its own, so that the outflow follows the inflow at 98
  // %.
  case kFlowOut: return pumps ? (2200.0 + 400.0 * Noise(kFlowIn, t, 90)) * 0.98 + 15.0 * j : 0.0;
  // Varies around the block's rate for display; the hole itself deepens at the plain b.rop.
  case kPenetrationRate: return act == Drilling ? std::max(0.5, b.rop * (0.85 + 0.3 * n) + 0.5 * j) : 0.0;
  case kPump1:
  case kPump2: return pumps ? 90.0 + 20.0 * n + j : 0.0;
  case kPitVolume: return 80.0 + 20.0 * Noise(channel, t, 7200) + 0.2 * j;
  case kMudDensity: return 1.18 + 0.08 * Noise(channel, t, 21600) + 0.002 * j;
  case kMudTemperature: return 30.0 + 0.01 * hole + 6.0 * Noise(channel, t, 3600) + 0.1 * j;
  // The offset keeps the reading at zero until the noise passes about a quarter, so the gas shows
  // up only at times.
  case kHydrogenSulphide: return std::max(0.0, 2.0 * Noise(channel, t, 1800) - 0.5 + 0.1 * j);
  case kGas:
  case kMethane:
  case kEthane:
  case kPropane:
  case kIsoButane:
  case kNormalButane: break;
  default: return 0.0;
  }
  // Streams 900 to 902 lie beyond the channel indexes. All gas channels start from this one total
  // and so rise together; multiplying two noises gives a peak only when both are high. With both
  // at 0.5 while drilling the total is 1.8 % before jitter, and methane about 14400 ppm.
  const double gas = std::max(0.05, (act == Drilling ? 0.8 + 4.0 * Noise(900, t, 600) * Noise(901, t, 3000) : 0.3) +
                                        0.05 * Jitter(902, t));
  switch (channel) {
  case kMethane: return gas * 8000.0 * (0.9 + 0.2 * n);
  case kEthane: return gas * 900.0 * (0.9 + 0.2 * n);
  case kPropane: return gas * 300.0 * (0.9 + 0.2 * n);
  case kIsoButane: return gas * 60.0 * (0.9 + 0.2 * n);
  case kNormalButane: return gas * 80.0 * (0.9 + 0.2 * n);
  default: return gas;
  }
}

std::string SimWell::ValueText(int channel, int64_t t) {
  if (channel < 0 || channel >= static_cast<int>(RealtimeChannels().size())) return "";
  // Formatted from the integer time, with the same limit at the spud as Value().
  if (channel == kDateTime) return UtcText(t < m_spud ? m_spud : t);
  if (channel == kActivityCode) return std::to_string(Activity(t));
  const double v = Value(channel, t);
  switch (channel) {
  // Density moves only within about 0.08 g/cm3, which two decimals would flatten into steps.
  case kMudDensity: return FixedText(v, 3);
  case kStandpipe:
  case kFlowIn:
  case kFlowOut:
  case kMethane:
  case kEthane:
  case kPropane: return FixedText(v, 1);
  default: return FixedText(v, 2);
  }
}

// Gives no time for a depth above the spud depth, a depth not yet drilled at now, or a now before
// the spud.
std::optional<int64_t> SimWell::TimeAtDepth(double d, int64_t now) {
  if (d < m_spudDepth || now < m_spud || d > HoleDepth(now)) return std::nullopt;
  // Hole depth never decreases: bisect the blocks for the one in which the
  // hole passed d.
  int64_t lo = 0, hi = (now - m_spud) / kBlockSeconds;
  while (lo < hi) {
    const int64_t mid = (lo + hi) / 2;
    const Block b = BlockByIndex(mid);
    // Looks for the first block ending deeper than d. The strict comparison skips blocks that
    // stand still at d, so the answer lies in the block that drills on from there; if there is
    // none yet, the search ends at the current block.
    if (b.holeStart + b.rop * kBlockSeconds / 3600.0 > d) hi = mid;
    else lo = mid + 1;
  }
  const Block b = BlockByIndex(lo);
  int64_t t = b.start;
  // Only the current block can have rate 0 here, and then its start is used instead of dividing by
  // zero. In a block starting at 1000 m with 20 m/h, 1005 m is reached after 900 s.
  if (b.rop > 0) t += static_cast<int64_t>((d - b.holeStart) / b.rop * 3600.0);
  return std::min(t, now);
}

// Takes the real-time value at the moment the hole passed d, so the depth log agrees with the time
// log. Depths without such a moment give -9999, but the index curve repeats d in any case.
std::string SimWell::DepthValueText(int curve, double d, int64_t now) {
  const auto& curves = DepthCurves();
  if (curve < 0 || curve >= static_cast<int>(curves.size())) return "";
  const DepthCurveInfo& c = curves[static_cast<size_t>(curve)];
  if (std::string(c.standard) == "DEPHEMEAS") return FixedText(d, 2);
  const auto t = TimeAtDepth(d, now);
  if (!t) return "-9999";
  if (std::string(c.mnemonic) == "DXC") {
    // d-exponent in oilfield units, corrected for mud weight.
    const double rop = std::max(0.5, Value(ChannelIndexByStandard("ROPA"), *t)) * 3.281;
    const double rpm = std::max(1.0, Value(ChannelIndexByStandard("RPMA"), *t));
    // The factors turn kN into pounds-force and, above, m/h into feet per hour. The lower limits
    // on rate, speed and weight keep the logarithms below finite.
    const double wob = std::max(1.0, Value(ChannelIndexByStandard("WOBA"), *t)) * 224.8;
    const double mud = Value(ChannelIndexByStandard("MDIA"), *t);
    // Both logarithms are negative in the simulated range, so the quotient is positive. 20 m/h,
    // 130 rpm and 115 kN give about 1.44, and a mud of 1.22 g/cm3 corrects that to about 1.22.
    const double dexp = std::log10(rop / (60.0 * rpm)) / std::log10(12.0 * wob / (1.0e6 * 8.5));
    return FixedText(dexp * 1.03 / mud, 3);
  }
  return ValueText(ChannelIndexByStandard(c.source), *t);
}

// Bands are stacked from depth 0 without gaps until one covers the depth. The copy is returned
// because the vector may move when another call adds bands. Nothing here may ask for a block,
// which could take the same lock again.
SimWell::Band SimWell::BandAt(int depth) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (depth < 0) depth = 0;
  while (m_bands.empty() || m_bands.back().bottom <= depth) {
    Band b;
    b.top = m_bands.empty() ? 0 : m_bands.back().bottom;
    const uint64_t i = m_bands.size();
    // 40 to 120 m thick, in steps of 10.
    b.bottom = b.top + 40 + 10 * static_cast<int>(Hash(m_seed, 3000, i) % 9);
    const size_t n = RockCodes().size();
    b.rock = static_cast<int>(Hash(m_seed, 3001, i) % n);
    // Steps 1 to n - 1 places onward around the list, so the second rock differs from the first.
    // With 12 codes, rock 10 and a draw of 4 give (10 + 1 + 4) % 12 = 3.
    b.second = static_cast<int>((static_cast<size_t>(b.rock) + 1 + Hash(m_seed, 3002, i) % (n - 1)) % n);
    m_bands.push_back(b);
  }
  for (const Band& b : m_bands)
    if (depth >= b.top && depth < b.bottom) return b;
  return m_bands.back();
}

namespace {
// Depths asked for, within what the int arithmetic below holds (NaN: 0).
double SaneDepth(double d) { return std::isnan(d) ? 0.0 : std::clamp(d, -1e6, 1e6); }
} // namespace

// Samples lie on multiples of 5 m and are returned whole: asking for 1003 to 1012 gives 1000, 1005
// and 1010 as tops. A sample whose 5 m are not fully drilled at now is left out.
std::vector<LithInterval> SimWell::Cuttings(double top, double bottom, int64_t now) {
  std::vector<LithInterval> out;
  top = SaneDepth(top);
  bottom = SaneDepth(bottom);
  const int drilled = static_cast<int>(std::floor(HoleDepth(now)));
  const int step = 5;
  int from = std::max(static_cast<int>(std::floor(m_spudDepth / step)) * step,
                      static_cast<int>(std::floor(top / step)) * step);
  for (int d = from; d < bottom && d + step <= drilled; d += step) {
    const Band band = BandAt(d);
    LithInterval iv;
    iv.top = d;
    iv.bottom = d + step;
    const int main = 50 + 10 * static_cast<int>(Hash(m_seed, 4000, static_cast<uint64_t>(d)) % 5);
    // A third rock is allowed only up to a main share of 80, which leaves the second at least 10.
    // The shares add up to 100, for example 80, 10 and 10.
    const int third = (Hash(m_seed, 4001, static_cast<uint64_t>(d)) % 3 == 0 && main <= 80) ? 10 : 0;
    iv.shares.push_back({RockCodes()[static_cast<size_t>(band.rock)], main});
    iv.shares.push_back({RockCodes()[static_cast<size_t>(band.second)], 100 - main - third});
    if (third > 0) {
      const size_t k = (static_cast<size_t>(band.rock) + 5) % RockCodes().size();
      iv.shares.push_back({RockCodes()[k], third});
    }
    out.push_back(iv);
  }
  return out;
}

// Gives one interval of pure rock for each band touched. Intervals are cut at the spud depth and
// at the drilled depth but not at top and bottom, so a short request still gets the whole band.
std::vector<LithInterval> SimWell::Interpreted(double top, double bottom, int64_t now) {
  std::vector<LithInterval> out;
  top = SaneDepth(top);
  bottom = SaneDepth(bottom);
  const int drilled = static_cast<int>(std::floor(HoleDepth(now)));
  int d = std::max(0, static_cast<int>(std::floor(std::max(top, m_spudDepth))));
  while (d < bottom && d < drilled) {
    const Band band = BandAt(d);
    LithInterval iv;
    iv.top = std::max(band.top, static_cast<int>(std::floor(m_spudDepth)));
    iv.bottom = std::min(band.bottom, drilled);
    iv.shares.push_back({RockCodes()[static_cast<size_t>(band.rock)], 100});
    if (iv.bottom > iv.top) out.push_back(iv);
    // Moves on to the top of the next band, so each band is reported once.
    d = band.bottom;
  }
  return out;
}

// Walks the block starts inside the range, both ends included, and derives the messages from the
// blocks; nothing is stored between calls.
std::vector<WellMessage> SimWell::Messages(int64_t from, int64_t to) {
  std::vector<WellMessage> out;
  if (from < m_spud) from = m_spud;
  if (to < from) return out;
  // The rig reports every change of activity and a mud check every six hours.
  int64_t k = (from - m_spud + kBlockSeconds - 1) / kBlockSeconds;
  for (;; ++k) {
    const int64_t t = m_spud + k * kBlockSeconds;
    if (t > to) break;
    const Block b = BlockByIndex(k);
    // The first block counts as a change. A run of blocks with the same activity gives one
    // message, at its start.
    const bool changed = k == 0 || BlockByIndex(k - 1).activity != b.activity;
    if (changed) {
      const char* name = b.activity >= 1 && b.activity <= 12 ? kActivityNames[b.activity] : "Other";
      out.push_back({t, std::string(name) + " started at " + FixedText(HoleDepth(t), 1) + " m"});
    }
    // True at every twelfth block start except the spud. The message is dated a minute later than
    // its readings, which puts it after an activity message of the same block.
    if ((t - m_spud) % 21600 == 0 && t > m_spud) {
      out.push_back({t + 60, "Mud check: density " + FixedText(Value(ChannelIndexByStandard("MDIA"), t), 3) +
                                 " g/cm3, pit volume " + FixedText(Value(ChannelIndexByStandard("TVA"), t), 1) + " m3"});
    }
  }
  // The stable sort keeps messages of equal time in the order they were added.
  std::stable_sort(out.begin(), out.end(), [](const WellMessage& a, const WellMessage& b) { return a.time < b.time; });
  // The extra minute can carry a mud check past the end of the range: when to is exactly a block
  // start, the activity message stays and the check is dropped.
  out.erase(std::remove_if(out.begin(), out.end(), [&](const WellMessage& m) { return m.time < from || m.time > to; }),
            out.end());
  return out;
}

} // namespace witsml
