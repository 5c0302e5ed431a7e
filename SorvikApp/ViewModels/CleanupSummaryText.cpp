#include "SorvikApp/ViewModels/CleanupSummaryText.h"

#include "VornKit/Localization/VornNumberText.h"

#include <algorithm>
#include <array>
#include <optional>

namespace sorvik::cleanupSummary {
namespace {

// "{n}" is a count (written with its digits grouped in each language, read
// grouped or not), "{name}" any text of at least one character. `englishOne` is empty where the English form has no singular.
struct Wording {
  std::string_view englishOne;
  std::string_view englishOther;
  std::string_view turkish;
};

constexpr std::string_view countPlace = "{n}";
constexpr std::string_view namePlace = "{name}";

// In the order a recorded summary is tried: a form whose words are all
// fixed before the forms that take a name, so that "Smart Care safe
// cleanup (3 items)" is never read as an application called "Smart Care
// safe cleanup".
constexpr std::array<std::pair<Form, Wording>, 14> forms{{
    {Form::duplicateFiles, {"", "{n} duplicate file(s)", "{n} kopya dosya"}},
    {Form::similarPhotos, {"", "{n} similar photo(s)", "{n} benzer fotoğraf"}},
    {Form::largeFiles, {"", "{n} large file(s)", "{n} büyük dosya"}},
    {Form::systemJunkItems, {"", "{n} system junk item(s)", "{n} sistem çöpü öğesi"}},
    {Form::ghostLeftovers, {"", "{n} ghost leftover(s)", "{n} hayalet artık"}},
    {Form::privacyTraces, {"", "{n} privacy trace(s)", "{n} gizlilik izi"}},
    {Form::developerCacheFolders,
     {"{n} developer cache folder", "{n} developer cache folders", "{n} geliştirici önbellek klasörü"}},
    {Form::threatFindings, {"", "Remove {n} threat finding(s)", "{n} tehdit bulgusunu kaldır"}},
    {Form::smartCareSafeCleanup,
     {"Smart Care safe cleanup ({n} item)", "Smart Care safe cleanup ({n} items)",
      "Akıllı Bakım güvenli temizlik ({n} öğe)"}},
    {Form::undoRestored,
     {"Undo: {n} item restored from the Trash", "Undo: {n} items restored from the Trash",
      "Geri alma: {n} öğe Çöp Sepetinden geri yüklendi"}},
    {Form::shredded, {"", "Securely shredded {n} file(s) ({n}-pass)", "{n} dosya kalıcı öğütüldü ({n} geçiş)"}},
    {Form::emptiedTrash, {"", "Empty the Trash", "Çöp Sepeti Boşaltma"}},
    {Form::appLeftovers,
     {"{name} leftovers ({n} item)", "{name} leftovers ({n} items)", "{name} uygulama artıkları ({n} öğe)"}},
    {Form::appItems, {"{name} ({n} item)", "{name} ({n} items)", "{name} ({n} öğe)"}},
}};

constexpr std::array<std::pair<Tail, Wording>, 3> tails{{
    {Tail::unlinkedOnly,
     {"", "; {n} file(s) only unlinked, not overwritten (hard links)",
      "; {n} dosyanın yalnızca bağlantısı silindi, üzerine yazılmadı (sabit bağlantı)"}},
    {Tail::countedWhenMoved,
     {" ({n} item counted when moved there)", " ({n} items counted when moved there)",
      " ({n} öğe taşındığında sayılmıştı)"}},
    {Tail::names, {"", " ({n} names)", " ({n} adıyla)"}},
}};

template <typename Key, size_t count>
const Wording& wordingOf(const std::array<std::pair<Key, Wording>, count>& table, Key key) {
  for (const auto& [each, wording] : table) {
    if (each == key) {
      return wording;
    }
  }
  return table.front().second;
}

bool startsWithPlace(std::string_view pattern, std::string_view place) { return pattern.substr(0, place.size()) == place; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A count's digits grouped as `language` writes its counts ("1,024" /
// "1.024"); a value that is not a plain count is written as it is.
std::string countText(const std::string& value, vorn::VornLanguage language) {
  if (value.empty() || value.size() > 18 || !std::all_of(value.begin(), value.end(), isDigit)) {
    return value;
  }
  return vorn::vornGroupedCount(std::stoll(value), language);
}

// The length of the digit-group separator `text` starts with, as the
// languages and their regions group counts: a comma, a point, an
// apostrophe, a space, a no-break, narrow no-break or thin space; else 0.
size_t separatorLength(std::string_view text) {
  if (text.empty()) {
    return 0;
  }
  if (text.front() == ',' || text.front() == '.' || text.front() == '\'' || text.front() == ' ') {
    return 1;
  }
  for (const std::string_view space : {std::string_view("\xC2\xA0"), std::string_view("\xE2\x80\xAF"),
                                       std::string_view("\xE2\x80\x89")}) {
    if (text.substr(0, space.size()) == space) {
      return space.size();
    }
  }
  return 0;
}

// The pattern with its places filled in order, its counts grouped as
// `language` writes them; a place without a value is left empty.
std::string filled(std::string_view pattern, const std::vector<std::string>& values, vorn::VornLanguage language) {
  std::string result;
  size_t next = 0;
  while (!pattern.empty()) {
    std::string_view place;
    if (startsWithPlace(pattern, countPlace)) {
      place = countPlace;
    } else if (startsWithPlace(pattern, namePlace)) {
      place = namePlace;
    }
    if (place.empty()) {
      result += pattern.front();
      pattern.remove_prefix(1);
      continue;
    }
    if (next < values.size()) {
      result += place == countPlace ? countText(values[next], language) : values[next];
    }
    ++next;
    pattern.remove_prefix(place.size());
  }
  return result;
}

size_t placeCount(std::string_view pattern) {
  size_t places = 0;
  for (size_t at = pattern.find('{'); at != std::string_view::npos; at = pattern.find('{', at + 1)) {
    ++places;
  }
  return places;
}

// The value in the place of the pattern's first count, if any.
std::optional<std::string_view> firstCount(std::string_view pattern, const std::vector<std::string>& values) {
  size_t index = 0;
  for (size_t at = pattern.find('{'); at != std::string_view::npos; at = pattern.find('{', at + 1), ++index) {
    if (startsWithPlace(pattern.substr(at), countPlace)) {
      return index < values.size() ? std::optional<std::string_view>(values[index]) : std::nullopt;
    }
  }
  return std::nullopt;
}

// Both texts; the English form follows the first count: the singular for
// exactly 1.
vorn::VornBilingualText rendered(const Wording& wording, const std::vector<std::string>& values) {
  const bool one = !wording.englishOne.empty() && firstCount(wording.englishOther, values) == "1";
  return {filled(one ? wording.englishOne : wording.englishOther, values, vorn::VornLanguage::en),
          filled(wording.turkish, values, vorn::VornLanguage::tr)};
}

// Whether all of `text` is `pattern` with its places filled; the values of
// the places are added to `values` in order. Short patterns and one-line
// summaries: trying each length of a name is cheap.
bool matches(std::string_view pattern, std::string_view text, std::vector<std::string>& values) {
  if (pattern.empty()) {
    return text.empty();
  }
  if (startsWithPlace(pattern, countPlace)) {
    const std::string_view rest = pattern.substr(countPlace.size());
    // A count may be grouped (as written since counts are, in either
    // language) or not (as recorded before): its digits, a separator only
    // between two of them. Each place it may end is tried, the longest
    // first; its value is the digits alone.
    std::vector<std::pair<size_t, std::string>> ends;
    std::string digits;
    size_t at = 0;
    while (at < text.size()) {
      if (isDigit(text[at])) {
        digits += text[at];
        ++at;
        ends.emplace_back(at, digits);
        continue;
      }
      const size_t separator = digits.empty() ? 0 : separatorLength(text.substr(at));
      if (separator == 0 || at + separator >= text.size() || !isDigit(text[at + separator])) {
        break;
      }
      at += separator;
    }
    for (auto end = ends.rbegin(); end != ends.rend(); ++end) {
      values.push_back(end->second);
      if (matches(rest, text.substr(end->first), values)) {
        return true;
      }
      values.pop_back();
    }
    return false;
  }
  if (startsWithPlace(pattern, namePlace)) {
    const std::string_view rest = pattern.substr(namePlace.size());
    for (size_t length = 1; length <= text.size(); ++length) {
      values.emplace_back(text.substr(0, length));
      if (matches(rest, text.substr(length), values)) {
        return true;
      }
      values.pop_back();
    }
    return false;
  }
  return !text.empty() && text.front() == pattern.front() && matches(pattern.substr(1), text.substr(1), values);
}

// The patterns of one wording in one of the two languages.
std::vector<std::string_view> patternsIn(const Wording& wording, bool turkish) {
  if (turkish) {
    return {wording.turkish};
  }
  if (wording.englishOne.empty()) {
    return {wording.englishOther};
  }
  return {wording.englishOne, wording.englishOther};
}

// Whether the form's count is of the items a cleanup takes.
bool countsItems(Form form) {
  switch (form) {
    case Form::undoRestored:
    case Form::shredded:
    case Form::emptiedTrash:
      return false;
    default:
      return true;
  }
}

}  // namespace

WorkspaceText text(Form form, const std::vector<std::string>& values, vorn::VornLanguage language) {
  return WorkspaceText(rendered(wordingOf(forms, form), values), language);
}

WorkspaceText text(Tail tail, const std::vector<std::string>& values, vorn::VornLanguage language) {
  return WorkspaceText(rendered(wordingOf(tails, tail), values), language);
}

std::string inLanguage(std::string_view recorded, vorn::VornLanguage language) {
  for (const auto& [form, wording] : forms) {
    for (const bool turkish : {false, true}) {
      for (const std::string_view head : patternsIn(wording, turkish)) {
        std::vector<std::string> values;
        if (matches(head, recorded, values)) {
          return rendered(wording, values).in(language);
        }
        for (const auto& [tail, tailWording] : tails) {
          for (const std::string_view end : patternsIn(tailWording, turkish)) {
            values.clear();
            if (matches(std::string(head) + std::string(end), recorded, values)) {
              // The head's places come first, then the tail's.
              const auto split = values.end() - static_cast<std::ptrdiff_t>(placeCount(end));
              const std::vector<std::string> headValues(values.begin(), split);
              const std::vector<std::string> tailValues(split, values.end());
              return (rendered(wording, headValues) + rendered(tailWording, tailValues)).in(language);
            }
          }
        }
      }
    }
  }
  return std::string(recorded);
}

std::string withCount(std::string_view recorded, int64_t count) {
  for (const auto& [form, wording] : forms) {
    if (!countsItems(form)) {
      continue;
    }
    for (const bool turkish : {false, true}) {
      for (const std::string_view head : patternsIn(wording, turkish)) {
        std::vector<std::string> values;
        if (!matches(head, recorded, values)) {
          continue;
        }
        // The count is the value of "{n}", which follows the name where
        // the form has one.
        const size_t countAt = head.find(namePlace) != std::string_view::npos &&
                                       head.find(namePlace) < head.find(countPlace)
                                   ? 1
                                   : 0;
        if (countAt < values.size()) {
          values[countAt] = std::to_string(count);
        }
        const vorn::VornBilingualText again = rendered(wording, values);
        return turkish ? again.turkish : again.english;
      }
    }
  }
  return std::string(recorded);
}

}  // namespace sorvik::cleanupSummary
