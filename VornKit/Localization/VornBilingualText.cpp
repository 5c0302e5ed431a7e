/*
 * Builds, joins, picks and hashes texts held in two languages, extending both sides together so
 * that they stay parallel.
 */
#include "VornKit/Localization/VornBilingualText.h"

#include "VornKit/Localization/VornText.h"

#include <utility>

namespace vorn {

VornBilingualText VornBilingualText::untranslated(std::string text) {
  // Copied beforehand, because the order in which arguments are evaluated is not fixed and the
  // move could empty `text` first.
  std::string turkish = text;
  return VornBilingualText(std::move(text), std::move(turkish));
}

VornBilingualText VornBilingualText::of(const std::function<std::string(VornLanguage)>& render) {
  return VornBilingualText(render(VornLanguage::en), render(VornLanguage::tr));
}

std::string VornBilingualText::in(VornLanguage language) const { return vornText(english, turkish, language); }

VornBilingualText& VornBilingualText::operator+=(const VornBilingualText& piece) {
  english += piece.english;
  turkish += piece.turkish;
  return *this;
}

VornBilingualText& VornBilingualText::operator+=(std::string_view sameInBoth) {
  english += sameInBoth;
  turkish += sameInBoth;
  return *this;
}

}  // namespace vorn

size_t std::hash<vorn::VornBilingualText>::operator()(const vorn::VornBilingualText& text) const noexcept {
  const size_t english = std::hash<std::string>{}(text.english);
  // A plain XOR of the two hashes would give 0 for every text with equal halves, as untranslated()
  // makes them.
  return english ^ (std::hash<std::string>{}(text.turkish) + 0x9e3779b97f4a7c15ULL + (english << 6) + (english >> 2));
}
