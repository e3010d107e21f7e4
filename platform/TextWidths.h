// Text widths remembered per thread and font. Labels of many tracks and
// gauges repeat the same few texts, and measuring a text is the costly part
// of laying it out.
#pragma once

#include <QHash>
#include <QString>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// The widths of one font (Key tells fonts apart), shared by every memo of
// that font on this thread: at most 32 fonts of 4,096 texts each. Plain
// strings and numbers, safe to destroy after the application.
template <class Key, class W>
class TTextWidthMemo {
public:
  explicit TTextWidthMemo(const Key& font) : m_widths(TableOf(font)) {}

  // The remembered width of text, or measure(text) remembered.
  template <class Measure>
  W Width(const QString& text, Measure&& measure) {
    constexpr qsizetype kMaxTexts = 4096;
    if (const auto it = m_widths->constFind(text); it != m_widths->cend())
      return *it;
    if (m_widths->size() >= kMaxTexts)
      m_widths->clear();
    const W w = measure(text);
    m_widths->insert(text, w);
    return w;
  }

private:
  using Table = QHash<QString, W>;
  static std::shared_ptr<Table> TableOf(const Key& key) {
    constexpr size_t kMaxFonts = 32;
    thread_local std::vector<std::pair<Key, std::shared_ptr<Table>>> fonts;
    for (const auto& [k, widths] : fonts)
      if (k == key)
        return widths;
    if (fonts.size() >= kMaxFonts)
      fonts.erase(fonts.begin());
    fonts.emplace_back(key, std::make_shared<Table>());
    return fonts.back().second;
  }

  std::shared_ptr<Table> m_widths;
};

} // namespace platform
