#pragma once
// The live values that reached each screen window: what its refresh took
// in (TickValues), a value counted once per channel and time stamp. A
// window whose real-time requests fail keeps an empty list, or the last
// values it had, and takes in nothing new.
#include "viewer/screen/MDIScreenForm.h"

#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench {

class LiveValues {
public:
  // Looks at what each window's last refresh took in.
  void Look(const std::vector<std::unique_ptr<TMDIForm>>& windows) {
    for (const auto& w : windows) {
      Window& seen = m_windows[w.get()];
      for (const screen::real_data_struct& v : w->TickValues) {
        if (v.value.isEmpty())
          continue;
        QString& last = seen.lastTime[v.mnemonic];
        if (last != v.dTim) {
          last = v.dTim;
          ++seen.taken;
        }
      }
    }
  }
  // Values window took in since it was first looked at.
  size_t Taken(const TMDIForm* window) const {
    const auto it = m_windows.find(window);
    return it == m_windows.end() ? 0 : it->second.taken;
  }
  // Values window took in since the last Mark (or since it was first
  // looked at).
  size_t SinceMark(const TMDIForm* window) const {
    const auto it = m_windows.find(window);
    return it == m_windows.end() ? 0 : it->second.taken - it->second.atMark;
  }
  void Mark() {
    for (auto& [w, seen] : m_windows)
      seen.atMark = seen.taken;
  }
  // The windows closed: their records go (a new window may get an old
  // one's address).
  void Forget() { m_windows.clear(); }

private:
  struct Window {
    std::map<QString, QString> lastTime;  // by channel
    size_t taken = 0, atMark = 0;
  };
  std::map<const TMDIForm*, Window> m_windows;
};

} // namespace bench
