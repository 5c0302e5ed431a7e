/*
 * Finds the translation of a text, trying exact entries before patterns. The constructor compiles
 * the patterns and files each usable one in a single bucket, keyed by the start of its leading
 * literal or, when that is too short, by the end of its trailing one. lookup() cuts keys the same
 * way from the text it is asked about, so only patterns from matching buckets are tried.
 */
#include "VornKit/Localization/LoadedLanguageCatalog.h"

#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>

namespace vorn {
namespace {

std::optional<std::string> firstApplying(const StringMap<std::vector<CompiledTemplate>>& index,
                                         std::string_view bucket, std::string_view text,
                                         size_t characterCount) {
  const auto found = index.find(bucket);
  if (found == index.end()) {
    return std::nullopt;
  }
  for (const CompiledTemplate& compiled : found->second) {
    if (auto result = compiled.apply(text, characterCount)) {
      return result;
    }
  }
  return std::nullopt;
}

}  // namespace

LoadedLanguageCatalog::LoadedLanguageCatalog(StringMap<std::string> strings,
                                             const std::map<std::string, std::string>& templates)
    : strings_(std::move(strings)) {
  for (const auto& [source, target] : templates) {
    // An empty target would turn each matching text into an empty one.
    if (target.empty()) {
      continue;
    }
    auto compiled = CompiledTemplate::compile(source, target);
    if (!compiled) {
      continue;
    }
    const std::string& leading = compiled->leadingLiteral();
    const std::string& trailing = compiled->trailingLiteral();
    if (unicode::graphemeCount(leading) >= 2) {
      // "Deleted {0} files" goes under "Del". A literal of just two characters gives a
      // two-character key, which is why lookup() tries both widths.
      byPrefix_[std::string(unicode::graphemePrefix(leading, 3))].push_back(std::move(*compiled));
    } else if (unicode::graphemeCount(trailing) >= 2) {
      bySuffix_[std::string(unicode::graphemeSuffix(trailing, 3))].push_back(std::move(*compiled));
    }
    // A pattern with no literal of two characters at either end is never used.
  }
  // Puts the more specific pattern first: "Deleted {0} files" (weight 14) is tried before "Deleted
  // {0}" (8), which would also fit "Deleted 3 files". Equal weights keep the map's order by source
  // text.
  const auto heaviestFirst = [](const CompiledTemplate& left, const CompiledTemplate& right) {
    return left.literalWeight() > right.literalWeight();
  };
  for (auto* index : {&byPrefix_, &bySuffix_}) {
    for (auto& [bucket, list] : *index) {
      std::stable_sort(list.begin(), list.end(), heaviestFirst);
    }
  }
}

const LoadedLanguageCatalog& LoadedLanguageCatalog::empty() {
  static const LoadedLanguageCatalog catalog;
  return catalog;
}

std::optional<std::string> LoadedLanguageCatalog::lookup(std::optional<std::string_view> key,
                                                         std::string_view en) const {
  if (key) {
    // An empty translation counts as missing, and the search goes on with the English text.
    if (const auto found = strings_.find(*key); found != strings_.end() && !found->second.empty()) {
      return found->second;
    }
  }
  if (const auto found = strings_.find(en); found != strings_.end() && !found->second.empty()) {
    return found->second;
  }
  if (byPrefix_.empty() && bySuffix_.empty()) {
    return std::nullopt;
  }
  const size_t characterCount = unicode::graphemeCount(en);
  // A pattern needs two literal characters and a non-empty capture, so nothing shorter than three
  // can fit.
  if (characterCount < 3) {
    return std::nullopt;
  }
  // Weights are compared only within a bucket: a fit under three characters beats a heavier one
  // under two, and a prefix fit beats a suffix fit.
  for (const size_t width : {size_t{3}, size_t{2}}) {
    if (auto result = firstApplying(byPrefix_, unicode::graphemePrefix(en, width), en, characterCount)) {
      return result;
    }
  }
  for (const size_t width : {size_t{3}, size_t{2}}) {
    if (auto result = firstApplying(bySuffix_, unicode::graphemeSuffix(en, width), en, characterCount)) {
      return result;
    }
  }
  return std::nullopt;
}

}  // namespace vorn
