/*
 * Layers partly filled styles field by field. Merge lays one style over another and leaves fields
 * unset where neither sets them, while Apply writes the set fields into a CGridLook, which holds a
 * value for every field. A new style field needs a line in both, or it is silently lost.
 */
#include "shell/grid/grid_style.h"

#include <vector>

namespace {
template <typename T>
void Take(std::optional<T>& to, const std::optional<T>& from) {
  if (from) to = from;
}
template <typename T>
void Set(T& to, const std::optional<T>& from) {
  if (from) to = *from;
}
}  // namespace

void CGridStyle::Merge(const CGridStyle& over) {
  Take(control, over.control);
  Take(interior, over.interior);
  Take(textColor, over.textColor);
  Take(font, over.font);
  Take(hAlign, over.hAlign);
  Take(vAlign, over.vAlign);
  Take(frame, over.frame);
  Take(readOnly, over.readOnly);
  Take(enabled, over.enabled);
  Take(wrapText, over.wrapText);
  Take(arrow, over.arrow);
  Take(choices, over.choices);
  Take(picture, over.picture);
}

// A field set to its default, such as readOnly = false, still counts as set, so such a style is
// not empty.
bool CGridStyle::IsEmpty() const { return *this == CGridStyle{}; }

void CGridLook::Apply(const CGridStyle& style) {
  Set(control, style.control);
  Set(interior, style.interior);
  Set(textColor, style.textColor);
  Set(font, style.font);
  Set(hAlign, style.hAlign);
  Set(vAlign, style.vAlign);
  Set(frame, style.frame);
  Set(readOnly, style.readOnly);
  Set(enabled, style.enabled);
  Set(wrapText, style.wrapText);
  Set(arrow, style.arrow);
  Set(choices, style.choices);
  Set(picture, style.picture);
}

std::vector<std::string> SplitGridChoices(const std::string& choices) {
  std::vector<std::string> out;
  size_t start = 0;
  // A trailing newline gives one last round with start at size(), whose empty item is dropped:
  // "A\r\n\nB\n" yields "A" and "B".
  while (start <= choices.size()) {
    size_t end = choices.find('\n', start);
    if (end == std::string::npos) end = choices.size();
    std::string item = choices.substr(start, end - start);
    if (!item.empty() && item.back() == '\r') item.pop_back();
    if (!item.empty()) out.push_back(std::move(item));
    start = end + 1;
  }
  return out;
}
