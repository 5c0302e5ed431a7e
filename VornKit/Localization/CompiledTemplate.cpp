#include "VornKit/Localization/CompiledTemplate.h"

#include "VornKit/Utilities/UnicodeText.h"

namespace vorn {
namespace {

std::string placeholderToken(int index) {
  std::string token = "{";
  token += std::to_string(index);
  token += '}';
  return token;
}

void replaceAll(std::string& text, std::string_view token, std::string_view value) {
  size_t position = 0;
  while ((position = text.find(token, position)) != std::string::npos) {
    text.replace(position, token.size(), value);
    position += value.size();
  }
}

}  // namespace

std::optional<CompiledTemplate> CompiledTemplate::compile(std::string_view source,
                                                          std::string_view target) {
  CompiledTemplate compiled;
  size_t position = 0;
  int count = 0;
  for (;;) {
    const std::string token = placeholderToken(count);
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
  if (text.size() < trailing.size() || text.size() - trailing.size() < freeStart) {
    return std::nullopt;
  }
  const std::string_view free = text.substr(freeStart, text.size() - trailing.size() - freeStart);

  std::vector<std::string_view> captured;
  captured.reserve(static_cast<size_t>(placeholderCount_));
  size_t cursor = 0;
  for (size_t inner = 1; inner + 1 < sourceLiterals_.size(); ++inner) {
    const std::string& literal = sourceLiterals_[inner];
    if (literal.empty()) {
      return std::nullopt;
    }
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

  std::string result = targetTemplate_;
  for (size_t index = 0; index < captured.size(); ++index) {
    replaceAll(result, placeholderToken(static_cast<int>(index)), captured[index]);
  }
  return result;
}

}  // namespace vorn
