#pragma once
// A user-visible text kept in English and Turkish until it is shown, so that
// a result made before a change of the interface language reads in the new
// one: the one who shows it renders it (in(language)) at every paint. Pieces
// join pairwise; a piece that is the same in every language (a number, a
// name, a path, a tool's or the system's own words) joins both texts alike.
// A plain value, safe from any thread.

#include "VornKit/Localization/VornLanguage.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vorn {

struct VornBilingualText {
  std::string english;
  std::string turkish;

  VornBilingualText() = default;
  VornBilingualText(std::string englishText, std::string turkishText)
      : english(std::move(englishText)), turkish(std::move(turkishText)) {}

  // A text that exists in one form only: a name, a tool's output, the
  // system's error text, or a text someone else made in one language.
  static VornBilingualText untranslated(std::string text);
  // What `render` says in English and in Turkish: for a value that knows
  // its own texts per language (an error, a state's name).
  static VornBilingualText of(const std::function<std::string(VornLanguage)>& render);

  // Through vornText: the Turkish text for Turkish, English for English and
  // for every language without a text of its own here.
  std::string in(VornLanguage language) const;
  bool empty() const { return english.empty() && turkish.empty(); }

  VornBilingualText& operator+=(const VornBilingualText& piece);
  VornBilingualText& operator+=(std::string_view sameInBoth);

  friend VornBilingualText operator+(VornBilingualText text, const VornBilingualText& piece) {
    return text += piece;
  }
  friend VornBilingualText operator+(VornBilingualText text, std::string_view sameInBoth) { return text += sameInBoth; }
  friend VornBilingualText operator+(std::string_view sameInBoth, const VornBilingualText& text) {
    return VornBilingualText(std::string(sameInBoth) + text.english, std::string(sameInBoth) + text.turkish);
  }

  friend bool operator==(const VornBilingualText&, const VornBilingualText&) = default;
};

}  // namespace vorn

template <>
struct std::hash<vorn::VornBilingualText> {
  size_t operator()(const vorn::VornBilingualText& text) const noexcept;
};
