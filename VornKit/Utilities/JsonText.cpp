#include "VornKit/Utilities/JsonText.h"

namespace vorn::json {

std::string encode(const nlohmann::json& value, EncodingStyle style) {
  std::string text = value.dump(style.pretty ? 2 : -1, ' ', false,
                                nlohmann::json::error_handler_t::replace);
  if (!style.escapeSlashes) {
    return text;
  }
  // A slash can only stand inside a string in JSON text, so every one of them
  // is a character of a key or a value.
  std::string escaped;
  escaped.reserve(text.size() + text.size() / 16);
  for (const char character : text) {
    if (character == '/') {
      escaped.push_back('\\');
    }
    escaped.push_back(character);
  }
  return escaped;
}

std::optional<nlohmann::json> decode(std::string_view text, size_t enclosingDepth) {
  // The parser's own tree builder (what parse() uses), behind the bound.
  nlohmann::json value;
  nlohmann::detail::json_sax_dom_parser<nlohmann::json> builder(value, false);
  if (!saxParse(text, builder, enclosingDepth) || builder.is_errored()) {
    return std::nullopt;
  }
  return value;
}

namespace {

bool isSpace(char character) {
  return character == ' ' || character == '\t' || character == '\n' || character == '\r';
}

size_t skipSpace(std::string_view text, size_t index) {
  while (index < text.size() && isSpace(text[index])) {
    ++index;
  }
  return index;
}

std::string_view trimmedSpace(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isSpace(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// Just past the quote that closes the string opening at `quote`; npos when
// none does. A backslash takes the byte after it along, whatever it is.
size_t endOfString(std::string_view text, size_t quote) {
  for (size_t index = quote + 1; index < text.size(); ++index) {
    if (text[index] == '\\') {
      ++index;
    } else if (text[index] == '"') {
      return index + 1;
    }
  }
  return std::string_view::npos;
}

// The members of the array or object (`open` '[' or '{') that `text` holds
// whole, keys left empty for an array. Brackets are counted, not matched,
// and never followed by a call: a piece in which they do not pair is the
// parser's to refuse.
std::optional<std::vector<MemberText>> cut(std::string_view text, char open) {
  const char close = open == '[' ? ']' : '}';
  // A byte order mark before the text, as the parser takes it.
  size_t index = skipSpace(text, text.starts_with("\xEF\xBB\xBF") ? 3 : 0);
  if (index == text.size() || text[index] != open) {
    return std::nullopt;
  }
  std::vector<MemberText> members;
  index = skipSpace(text, index + 1);
  if (index < text.size() && text[index] == close) {
    return skipSpace(text, index + 1) == text.size() ? std::optional(members) : std::nullopt;
  }
  for (;;) {
    MemberText member;
    if (open == '{') {
      if (index == text.size() || text[index] != '"') {
        return std::nullopt;
      }
      const size_t end = endOfString(text, index);
      if (end == std::string_view::npos) {
        return std::nullopt;
      }
      member.key = text.substr(index, end - index);
      index = skipSpace(text, end);
      if (index == text.size() || text[index] != ':') {
        return std::nullopt;
      }
      ++index;
    }
    // The value runs to the next comma or closing bracket outside any
    // string and any bracket it opens.
    const size_t start = index;
    size_t depth = 0;
    for (; index < text.size(); ++index) {
      const char character = text[index];
      if (character == '"') {
        const size_t end = endOfString(text, index);
        if (end == std::string_view::npos) {
          return std::nullopt;
        }
        index = end - 1;
      } else if (character == '[' || character == '{') {
        ++depth;
      } else if (character == ']' || character == '}') {
        if (depth == 0) {
          break;
        }
        --depth;
      } else if (character == ',' && depth == 0) {
        break;
      }
    }
    if (index == text.size()) {
      return std::nullopt;
    }
    member.value = trimmedSpace(text.substr(start, index - start));
    members.push_back(member);
    if (text[index] == ',') {
      index = skipSpace(text, index + 1);
      continue;
    }
    if (text[index] != close) {
      return std::nullopt;
    }
    return skipSpace(text, index + 1) == text.size() ? std::optional(std::move(members)) : std::nullopt;
  }
}

}  // namespace

std::optional<std::vector<std::string_view>> elementTexts(std::string_view text) {
  const std::optional<std::vector<MemberText>> members = cut(text, '[');
  if (!members) {
    return std::nullopt;
  }
  std::vector<std::string_view> elements;
  elements.reserve(members->size());
  for (const MemberText& member : *members) {
    elements.push_back(member.value);
  }
  return elements;
}

std::optional<std::vector<MemberText>> memberTexts(std::string_view text) { return cut(text, '{'); }

}  // namespace vorn::json
