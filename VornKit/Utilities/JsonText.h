#pragma once
// JSON text as the system writes it: keys of every object in sorted order
// (nlohmann::json keeps objects in a std::map), UTF-8 written as it is with any
// invalid byte replaced by U+FFFD, and optionally forward slashes escaped as
// "\/" for files whose format asks for it.
//
// And JSON text as the system reads it, from a file, another program or the
// network: every reader goes through decode() or saxParse() here, never
// through nlohmann's parse() itself. Both refuse a document whose values
// nest deeper than maximumDepth before anything deeper is built: the
// parser itself keeps its place without recursing, but copying, comparing,
// writing and reading such a value recurse once per level, so a small file
// of brackets would overflow the stack of whoever touched it. A document
// past the bound is damage, as text that is not JSON is.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::json {

struct EncodingStyle {
  bool pretty = true;          // two-space indentation; compact otherwise
  bool escapeSlashes = false;  // "/" inside strings written as "\/"
};

std::string encode(const nlohmann::json& value, EncodingStyle style = {});

// The most arrays and objects a document read may hold one inside the
// other: "[]" is 1 deep, "[{}]" 2. Far more than any document of the
// system's nests; far less than the stack the recursive operations need.
inline constexpr size_t maximumDepth = 128;

namespace detail {

// Hands a parser's events on to `handler`, and stops the parse at the first
// array or object that would open past the bound: the handler never sees
// it, so nothing deeper is built.
template <class Handler>
class DepthBoundEvents {
 public:
  DepthBoundEvents(Handler& handler, size_t depth) : handler_(handler), depth_(depth) {}

  bool null() { return handler_.null(); }
  bool boolean(bool value) { return handler_.boolean(value); }
  bool number_integer(nlohmann::json::number_integer_t value) { return handler_.number_integer(value); }
  bool number_unsigned(nlohmann::json::number_unsigned_t value) { return handler_.number_unsigned(value); }
  bool number_float(nlohmann::json::number_float_t value, const nlohmann::json::string_t& text) {
    return handler_.number_float(value, text);
  }
  bool string(nlohmann::json::string_t& value) { return handler_.string(value); }
  bool binary(nlohmann::json::binary_t& value) { return handler_.binary(value); }
  bool key(nlohmann::json::string_t& value) { return handler_.key(value); }
  bool start_object(size_t count) { return open() && handler_.start_object(count); }
  bool end_object() {
    --depth_;
    return handler_.end_object();
  }
  bool start_array(size_t count) { return open() && handler_.start_array(count); }
  bool end_array() {
    --depth_;
    return handler_.end_array();
  }
  template <class Exception>
  bool parse_error(size_t position, const std::string& token, const Exception& error) {
    return handler_.parse_error(position, token, error);
  }

 private:
  bool open() {
    if (depth_ >= maximumDepth) {
      return false;
    }
    ++depth_;
    return true;
  }

  Handler& handler_;
  size_t depth_;
};

}  // namespace detail

// Runs the parser over the whole of `text`, handing its events to `handler`
// (nlohmann's SAX interface), within the nesting bound: true when the text
// was JSON, no deeper than maximumDepth and the handler went on to its end.
// `enclosingDepth`: the arrays and objects around a text cut from a larger
// document (see elementTexts), which count towards the bound.
template <class Handler>
bool saxParse(std::string_view text, Handler& handler, size_t enclosingDepth = 0) {
  detail::DepthBoundEvents<Handler> bounded(handler, enclosingDepth);
  return nlohmann::json::sax_parse(text, &bounded);
}

// Parses a whole text; nothing when it is not JSON or nests past the bound.
std::optional<nlohmann::json> decode(std::string_view text, size_t enclosingDepth = 0);

// A text cut at the top level of the array or object it holds, by its
// brackets, quotes and commas alone, so that each element can be read on its
// own and damage inside one (a byte that is not UTF-8, nesting past the
// bound, a fault of syntax that leaves the brackets paired) stays there.
// Each piece is trimmed of white space; an empty one (as in "[1,,2]") stands
// for a missing element. Nothing when the text is not an array (or an
// object), or its quotes and brackets do not close where they must. Not a
// check of the text: what each piece holds is the parser's to judge.
std::optional<std::vector<std::string_view>> elementTexts(std::string_view text);

struct MemberText {
  std::string_view key;    // as written, quotes and escapes included
  std::string_view value;  // as elementTexts cuts an element
};
std::optional<std::vector<MemberText>> memberTexts(std::string_view text);

}  // namespace vorn::json
