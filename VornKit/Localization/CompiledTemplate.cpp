/*
 * Matches a text against a pattern with numbered placeholders and carries the matched values into
 * a target pattern. compile() cuts the source at its placeholders, so n of them leave n + 1
 * literals, some of which may be empty. apply() checks length, start and end first, then finds the
 * inner literals from left to right and captures what lies between them. substituted() writes the
 * captures into the target, which may use them in another order, repeatedly or not at all.
 */
#include "VornKit/Localization/CompiledTemplate.h"

#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>

namespace vorn {
namespace {

std::string placeholderToken(int index) {
  std::string token = "{";
  token += std::to_string(index);
  token += '}';
  return token;
}

// Fills the placeholders of `target` with `values` in one pass over the
// target. Captured text is never searched again: a file name that contains
// "{1}" stays as it is instead of taking the next value (and a few such names
// cannot make the result grow without bound).
std::string substituted(std::string_view target, const std::vector<std::string_view>& values) {
  std::vector<std::string> tokens;
  tokens.reserve(values.size());
  for (size_t index = 0; index < values.size(); ++index) {
    tokens.push_back(placeholderToken(static_cast<int>(index)));
  }
  std::string result;
  result.reserve(target.size());
  size_t position = 0;
  while (position < target.size()) {
    const size_t brace = target.find('{', position);
    if (brace == std::string_view::npos) {
      break;
    }
    result.append(target.substr(position, brace - position));
    position = brace;
    bool replaced = false;
    // Each token ends in its closing brace, so "{1}" does not match the start of "{10}" and the
    // order of trying does not matter.
    for (size_t index = 0; index < tokens.size(); ++index) {
      if (target.substr(brace).starts_with(tokens[index])) {
        result.append(values[index]);
        position += tokens[index].size();
        replaced = true;
        break;
      }
    }
    // A brace that opens no known placeholder stays as text. Stepping past it keeps the loop
    // moving: with one value, "{5}" comes out as "{5}".
    if (!replaced) {
      result.push_back('{');
      ++position;
    }
  }
  result.append(target.substr(std::min(position, target.size())));
  return result;
}

}  // namespace

std::optional<CompiledTemplate> CompiledTemplate::compile(std::string_view source,
                                                          std::string_view target) {
  CompiledTemplate compiled;
  size_t position = 0;
  int count = 0;
  for (;;) {
    const std::string token = placeholderToken(count);
    // The search starts after the previous token, so "{1} of {0}" has one placeholder, {0}, and
    // "{1} of " is its leading literal.
    const size_t found = source.find(token, position);
    if (found == std::string_view::npos) {
      break;
    }
    compiled.sourceLiterals_.emplace_back(source.substr(position, found - position));
    position = found + token.size();
    ++count;
  }
  if (count == 0) {
    return std::nullopt;
  }
  // Kept even when empty, so that the leading and trailing literals are two separate entries.
  compiled.sourceLiterals_.emplace_back(source.substr(position));
  compiled.placeholderCount_ = count;
  for (const auto& literal : compiled.sourceLiterals_) {
    compiled.literalWeight_ += unicode::graphemeCount(literal);
  }
  if (compiled.literalWeight_ < 2) {
    return std::nullopt;
  }
  compiled.targetTemplate_.assign(target);
  return compiled;
}

std::optional<std::string> CompiledTemplate::apply(std::string_view text) const {
  return apply(text, unicode::graphemeCount(text));
}

std::optional<std::string> CompiledTemplate::apply(std::string_view text,
                                                   size_t textCharacterCount) const {
  if (textCharacterCount < literalWeight_) {
    return std::nullopt;
  }
  const std::string& leading = leadingLiteral();
  const std::string& trailing = trailingLiteral();
  if (text.substr(0, leading.size()) != leading) {
    return std::nullopt;
  }
  if (text.size() < trailing.size() || text.substr(text.size() - trailing.size()) != trailing) {
    return std::nullopt;
  }
  const size_t freeStart = leading.size();
  // Where the two literals would overlap in the text, the unsigned length below would wrap around.
  if (text.size() < trailing.size() || text.size() - trailing.size() < freeStart) {
    return std::nullopt;
  }
  const std::string_view free = text.substr(freeStart, text.size() - trailing.size() - freeStart);

  std::vector<std::string_view> captured;
  captured.reserve(static_cast<size_t>(placeholderCount_));
  size_t cursor = 0;
  for (size_t inner = 1; inner + 1 < sourceLiterals_.size(); ++inner) {
    const std::string& literal = sourceLiterals_[inner];
    // Two placeholders side by side, as in "{0}{1}", give no border to split at, so such a pattern
    // fits no text.
    if (literal.empty()) {
      return std::nullopt;
    }
    // The first occurrence counts and no other split is tried: "{0} of {1}" on "3 of 10 of 12"
    // captures "3" and "10 of 12". A literal found right at the cursor would mean an empty
    // capture.
    const size_t found = free.find(literal, cursor);
    if (found == std::string_view::npos || found == cursor) {
      return std::nullopt;
    }
    captured.push_back(free.substr(cursor, found - cursor));
    cursor = found + literal.size();
  }
  if (cursor >= free.size()) {
    return std::nullopt;
  }
  captured.push_back(free.substr(cursor));

  return substituted(targetTemplate_, captured);
}

}  // namespace vorn
