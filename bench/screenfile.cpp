// The editor's screen file writer and the two screen readers on nested and
// flat screens: time and text size must grow with the number of records.
#include "editor/ScreenFileReader.h"
#include "editor/ScreenWriter.h"
#include "viewer/document/ScreenReader.h"

#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// A screen of n frames, each inside the one before (nested) or all side by
// side (flat), each with a label.
void Build(editor::EditorModel& m, int n, bool nested) {
  using namespace editor;
  auto screen = std::make_unique<ScreenObject>();
  screen->type = otScreen;
  screen->Name = "bench";
  m.ScreenObjects.push_back(std::move(screen));
  ScreenObject* parent = m.Screen();
  for (int i = 1; i <= n; ++i) {
    auto frame = std::make_unique<ScreenObject>();
    frame->type = otFrame;
    frame->id = i;
    frame->Name = "frame" + std::to_string(i);
    ScreenObject* f = frame.get();
    m.ScreenObjects.push_back(std::move(frame));
    parent->Children.push_back(f);
    auto label = std::make_unique<ScreenObject>();
    label->type = otLabel;
    label->id = n + i;
    label->Name = "label" + std::to_string(i);
    label->text = "text of the label";
    f->Children.push_back(label.get());
    m.ScreenObjects.push_back(std::move(label));
    if (nested)
      parent = f;
  }
}

void BM_WriteScreen(benchmark::State& state) {
  editor::EditorModel m;
  Build(m, static_cast<int>(state.range(0)), state.range(1) != 0);
  size_t bytes = 0;
  for (auto _ : state) {
    const editor::ScreenXmlResult r = editor::ScreenXML(*m.Screen(), m.StandardValues);
    bytes = r.text.size();
    benchmark::DoNotOptimize(r.text.data());
  }
  if (bytes == 0)
    bench::Fail(state, "the writer wrote no text");
  state.counters["text_bytes"] = static_cast<double>(bytes);
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(state.range(0));
}
// 8,000 nested frames: the case that took 57 s and wrote 1.47 GB.
BENCHMARK(BM_WriteScreen)
    ->Args({1000, 0})->Args({8000, 0})->Args({1000, 1})->Args({8000, 1})
    ->Unit(benchmark::kMillisecond);

// Readers on a flat screen of n frames (nested files end at 256 levels).
void BM_ReadScreen(benchmark::State& state) {
  editor::EditorModel m;
  Build(m, static_cast<int>(state.range(0)), false);
  const std::string text = editor::ScreenXML(*m.Screen(), m.StandardValues).text;
  const QByteArray bytes = QByteArray::fromStdString(text);
  // Every frame and label back, and the root.
  const size_t records = size_t(2 * state.range(0) + 1);
  for (auto _ : state) {
    size_t read = 0;
    if (state.range(1) == 0) {
      viewer::ScreenObjectList list;
      HelperAppManager::ReadScreenXmlBytes(bytes, list);
      benchmark::DoNotOptimize(list.data());
      read = list.size();
    } else {
      editor::EditorModel back;
      editor::ReadXmlFile(back, text, true);
      benchmark::DoNotOptimize(back.PastedObjects.data());
      read = back.PastedObjects.size();
    }
    if (read < records) {
      bench::Fail(state, "the reader read " + std::to_string(read) + " of " +
                             std::to_string(records) + " records");
      break;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadScreen)->Args({1000, 0})->Args({8000, 0})->Args({1000, 1})->Args({8000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  // A reader's failure is logged: into a data folder of the run's own.
  QTemporaryDir dir;
  if (!bench::UseFoldersIn(dir, true))
    return 1;
  return bench::RunBenchmarks(argc, argv);
}
