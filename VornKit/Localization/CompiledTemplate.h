#pragma once
// One pattern translation of a language pack, such as "Deleted {0} files" →
// "{0} Dateien gelöscht", compiled once so that matching an English text is a
// few plain searches. Counts are in user-perceived characters.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class CompiledTemplate {
 public:
  // Fails without a "{0}" in `source` or with fewer than two literal
  // characters. Placeholders are recognised in order: "{0}", then "{1}" after
  // it, and so on; the first one missing ends the recognition.
  static std::optional<CompiledTemplate> compile(std::string_view source, std::string_view target);

  // The translation of `text`, or nothing when the text does not fit the
  // pattern (every captured value must be non-empty).
  std::optional<std::string> apply(std::string_view text) const;

  // As apply(), for a caller that has already counted the text's characters.
  std::optional<std::string> apply(std::string_view text, size_t textCharacterCount) const;

  const std::vector<std::string>& sourceLiterals() const { return sourceLiterals_; }
  int placeholderCount() const { return placeholderCount_; }
  const std::string& targetTemplate() const { return targetTemplate_; }
  size_t literalWeight() const { return literalWeight_; }
  const std::string& leadingLiteral() const { return sourceLiterals_.front(); }
  const std::string& trailingLiteral() const { return sourceLiterals_.back(); }

 private:
  CompiledTemplate() = default;

  std::vector<std::string> sourceLiterals_;
  int placeholderCount_ = 0;
  std::string targetTemplate_;
  size_t literalWeight_ = 0;
};

}  // namespace vorn
