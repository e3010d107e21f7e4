#pragma once
// The simulated well: every value is a pure function of the seed and the
// UTC second, so any window of history can be generated on demand and the
// same seed always gives the same numbers. Only a small table of 30-minute
// activity blocks (and one of formation bands) is kept, grown as needed.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace witsml {

// One real-time channel of the simulated rig.
struct ChannelInfo {
  const char* standard;     // standard value (VxStandard)
  const char* mnemonic;     // server mnemonic
  const char* unit;
  const char* description;
  int group;                // 0 drilling group, 1 mud and gas group
};
// The real-time channels in a fixed order; their index is the channel id.
const std::vector<ChannelInfo>& RealtimeChannels();
int ChannelIndexByMnemonic(const std::string& mnemonic);
int ChannelIndexByStandard(const std::string& standard);

// One curve of the depth-indexed log.
struct DepthCurveInfo {
  const char* standard;
  const char* mnemonic;
  const char* unit;
  const char* description;
  const char* source;       // standard value of the time channel it samples; "" for special curves
};
const std::vector<DepthCurveInfo>& DepthCurves();
int DepthCurveIndexByMnemonic(const std::string& mnemonic);
int DepthCurveIndexByStandard(const std::string& standard);

struct LithShare {
  std::string code;         // rock code
  int percent = 100;
};
struct LithInterval {
  int top = 0, bottom = 0;  // metres
  std::vector<LithShare> shares;
};
struct WellMessage {
  int64_t time = 0;         // UTC epoch seconds
  std::string text;
};

class SimWell {
public:
  SimWell(uint64_t seed, int64_t spud, double spudDepth);

  int64_t Spud() const { return m_spud; }
  double SpudDepth() const { return m_spudDepth; }

  int Activity(int64_t t);
  double HoleDepth(int64_t t);
  double BitDepth(int64_t t);
  double VerticalDepth(double md) const;
  // Numeric value of a channel at second t (DATETIME gives t itself).
  double Value(int channel, int64_t t);
  // The value as the server writes it.
  std::string ValueText(int channel, int64_t t);

  // The second at which the hole first reached depth d, if it did by now.
  std::optional<int64_t> TimeAtDepth(double d, int64_t now);
  std::string DepthValueText(int curve, double d, int64_t now);

  // Intervals overlapping [top, bottom] that were drilled by now.
  std::vector<LithInterval> Cuttings(double top, double bottom, int64_t now);
  std::vector<LithInterval> Interpreted(double top, double bottom, int64_t now);

  // Messages the rig generated with from <= time <= to, in time order.
  std::vector<WellMessage> Messages(int64_t from, int64_t to);

private:
  struct Block {
    int64_t start;
    double holeStart;
    double rop;        // m/h while drilling, else 0
    int activity;
  };
  struct Band {
    int top, bottom;
    int rock, second;  // indexes into the rock list
  };
  Block BlockAt(int64_t t);
  // The depths at t within the block that holds t.
  double HoleDepthIn(const Block& b, int64_t t) const;
  double BitDepthIn(const Block& b, int64_t t, double hole) const;
  Block BlockByIndex(int64_t k);
  // Makes blocks up to k (under m_lock).
  void GrowBlocks(int64_t k);
  Block& BlockSlot(int64_t k) const { return m_chunks[k / kChunk][k % kChunk]; }
  Band BandAt(int depth);
  double Noise(int stream, int64_t t, int period) const;  // smooth, 0..1
  double Jitter(int stream, int64_t t) const;              // -1..1

  uint64_t m_seed;
  int64_t m_spud;
  double m_spudDepth;
  std::mutex m_lock;
  // The activity blocks, made in order under m_lock and never moved: the
  // first m_madeBlocks are read without the lock (every value of every
  // reply row reads one, from many server threads at once). Chunks of
  // kChunk blocks, kChunks of them: 2^24 half hours, some 950 years.
  static constexpr int64_t kChunk = 4096, kChunks = 4096;
  std::unique_ptr<std::unique_ptr<Block[]>[]> m_chunks;
  std::atomic<int64_t> m_madeBlocks{0};
  std::vector<Band> m_bands;
};

// The rock codes the mud log uses.
const std::vector<std::string>& RockCodes();

// "YYYY-MM-DDThh:mm:ssZ" of a UTC second; "YYYY-MM-DD hh:mm:ss" when plain.
std::string UtcText(int64_t t, bool plain = false);
// Fixed-point text with the given decimals, locale-free.
std::string FixedText(double v, int decimals);

} // namespace witsml
