#pragma once
// The texts of one language, merged from its packs: exact translations, and
// pattern translations indexed by the first (or last) two or three characters
// of their literal text. Immutable once built; safe to share between threads.

#include "VornKit/Localization/CompiledTemplate.h"
#include "VornKit/Utilities/StringMap.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class LoadedLanguageCatalog {
 public:
  LoadedLanguageCatalog() = default;  // the empty catalogue
  LoadedLanguageCatalog(StringMap<std::string> strings, const std::map<std::string, std::string>& templates);

  static const LoadedLanguageCatalog& empty();

  // The exact translation of the key, else of the English text, else the
  // first template that fits the English text.
  std::optional<std::string> lookup(std::optional<std::string_view> key, std::string_view en) const;

  bool isEmpty() const { return strings_.empty() && byPrefix_.empty() && bySuffix_.empty(); }
  const StringMap<std::string>& strings() const { return strings_; }
  const StringMap<std::vector<CompiledTemplate>>& byPrefix() const { return byPrefix_; }
  const StringMap<std::vector<CompiledTemplate>>& bySuffix() const { return bySuffix_; }

 private:
  StringMap<std::string> strings_;
  StringMap<std::vector<CompiledTemplate>> byPrefix_;
  StringMap<std::vector<CompiledTemplate>> bySuffix_;
};

}  // namespace vorn
