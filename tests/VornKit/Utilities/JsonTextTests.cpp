// Reading JSON from a file, another program or the network: every document
// within the nesting bound reads as the parser reads it, none past it builds
// anything, and a text cut at its top level keeps damage inside the piece
// that holds it.

#include "VornKit/Utilities/JsonText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vorn {
namespace {

// `depth` arrays one inside the other, the innermost holding `inner`.
std::string nestedArrays(size_t depth, std::string_view inner = "") {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

// `depth` objects one inside the other, each the value of "k".
std::string nestedObjects(size_t depth) {
  std::string text;
  // Adds depth - 1 openings, since the final "{}" is itself a level: depth 3 gives {"k":{"k":{}}}.
  // The depth must be at least 1, or depth - 1 wraps round.
  for (size_t level = 1; level < depth; ++level) {
    text += R"({"k":)";
  }
  return text + "{}" + std::string(depth - 1, '}');
}

struct DepthCase {
  const char* name;
  std::string text;
  // Levels that already surround the text when it was cut from a larger document; they count
  // toward the bound.
  size_t enclosingDepth;
  bool read;

  // GoogleTest prints a parameter through this; without it, a case would appear as a dump of raw
  // bytes.
  friend void PrintTo(const DepthCase& test, std::ostream* stream) { *stream << test.name; }
};

class JsonDepthBoundTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(JsonDepthBoundTest, ADocumentReadsUpToTheBoundAndNotPastIt) {
  const std::optional<nlohmann::json> value = json::decode(GetParam().text, GetParam().enclosingDepth);
  ASSERT_EQ(value.has_value(), GetParam().read);
  if (value) {
    EXPECT_EQ(*value, nlohmann::json::parse(GetParam().text)) << "as the parser itself reads it";
  }
}

constexpr size_t bound = json::maximumDepth;

// The bound counts open levels, not brackets seen. An object around bound arrays is one past it,
// while two siblings of bound - 1 inside one array each reach exactly the bound. For cut text the
// sum counts: bound - 2 with 2 around it fits, bound - 1 with 2 does not.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonDepthBoundTest,
    ::testing::Values(DepthCase{"ArraysAtTheBound", nestedArrays(bound, "1"), 0, true},
                      DepthCase{"ArraysOnePast", nestedArrays(bound + 1, "1"), 0, false},
                      DepthCase{"ObjectsAtTheBound", nestedObjects(bound), 0, true},
                      DepthCase{"ObjectsOnePast", nestedObjects(bound + 1), 0, false},
                      DepthCase{"MixedOnePast", "{\"a\":" + nestedArrays(bound) + "}", 0, false},
                      // The crafted file: 150,000 levels in 300 KB.
                      DepthCase{"FarPast", nestedArrays(150'000), 0, false},
                      DepthCase{"DeepButLater", "[1, 2, " + nestedArrays(bound) + "]", 0, false},
                      DepthCase{"SiblingsAtTheBoundEach", "[" + nestedArrays(bound - 1) + "," + nestedArrays(bound - 1) + "]",
                                0, true},
                      DepthCase{"CutFromADocumentAtTheBound", nestedArrays(bound - 2), 2, true},
                      DepthCase{"CutFromADocumentOnePast", nestedArrays(bound - 1), 2, false},
                      DepthCase{"Scalar", "\"text\"", 0, true}),
    [](const ::testing::TestParamInfo<DepthCase>& info) { return info.param.name; });

// Records how deep the events it was handed went.
struct DepthRecorder : nlohmann::json_sax<nlohmann::json> {
  // depth is the number of containers open now and deepest its highest value so far; values counts
  // scalars, not keys or containers.
  size_t depth = 0;
  size_t deepest = 0;
  size_t values = 0;

  // The comma counts the value and then returns true, which tells the parser to go on.
  bool null() override { return ++values, true; }
  bool boolean(bool) override { return ++values, true; }
  bool number_integer(number_integer_t) override { return ++values, true; }
  bool number_unsigned(number_unsigned_t) override { return ++values, true; }
  bool number_float(number_float_t, const string_t&) override { return ++values, true; }
  bool string(string_t&) override { return ++values, true; }
  bool binary(binary_t&) override { return ++values, true; }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return --depth, true; }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override { return --depth, true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  bool open() {
    deepest = std::max(deepest, ++depth);
    return true;
  }
};

TEST(JsonSaxBoundTest, AHandlerIsNeverHandedAnythingPastTheBound) {
  DepthRecorder recorder;
  // saxParse() must stop before the level past the bound is reported, not merely fail afterward:
  // the recorder has seen exactly bound levels and no value.
  EXPECT_FALSE(json::saxParse(nestedArrays(150'000, "1"), recorder));
  EXPECT_EQ(recorder.deepest, bound);
  EXPECT_EQ(recorder.values, 0U) << "the innermost value lies past the bound";

  DepthRecorder cut;
  // One level is taken by the enclosing document, so the handler sees bound - 1 of these arrays.
  EXPECT_FALSE(json::saxParse(nestedArrays(bound), cut, 1));
  EXPECT_EQ(cut.deepest, bound - 1);

  DepthRecorder plain;
  EXPECT_TRUE(json::saxParse(R"({"a": [1, {"b": null}], "c": "d"})", plain));
  // The object, the array and the inner object make three levels; 1, null and "d" are the three
  // values.
  EXPECT_EQ(plain.deepest, 3U);
  EXPECT_EQ(plain.values, 3U);
  // The recorder can be reused here because its counts are not read again.
  EXPECT_FALSE(json::saxParse(R"({"a": 1} x)", plain)) << "the whole text is one document";
  EXPECT_FALSE(json::saxParse("[\"caf\xE9\"]", plain)) << "a byte that is not UTF-8";
}

struct CutCase {
  const char* name;
  std::string text;
  // No value means that the text cannot be cut at all; an empty list means an empty container.
  std::optional<std::vector<std::string>> pieces;  // keys and values in turn for an object

  friend void PrintTo(const CutCase& test, std::ostream* stream) { *stream << test.name; }
};

class JsonElementCutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(JsonElementCutTest, AnArrayIsCutAtItsOwnCommas) {
  const auto elements = json::elementTexts(GetParam().text);
  ASSERT_EQ(elements.has_value(), GetParam().pieces.has_value());
  if (elements) {
    EXPECT_EQ(std::vector<std::string>(elements->begin(), elements->end()), *GetParam().pieces);
  }
}

using Pieces = std::vector<std::string>;

// The cut looks at brackets, strings and top-level commas, not at whether a piece is valid JSON.
// So {"a" 1} comes out whole, and the three commas of [1,,2,] give four pieces, two of them empty.
// Space around a piece is dropped. A quote after a backslash does not end a string, so a ] behind
// it is still text. No result comes back when the outer array is not closed by its own bracket or
// when more text follows.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonElementCutTest,
    ::testing::Values(
        CutCase{"Empty", " [ ] ", Pieces{}},
        CutCase{"AfterAByteOrderMark", "\xEF\xBB\xBF[1, 2]", Pieces{"1", "2"}},
        CutCase{"Scalars", "[1, \"a\" ,null]", Pieces{"1", "\"a\"", "null"}},
        CutCase{"NestedCommasStayInside", R"([{"a": [1, 2], "b": "x,y"}, [3, {"c": 4}]])",
                Pieces{R"({"a": [1, 2], "b": "x,y"})", R"([3, {"c": 4}])"}},
        CutCase{"BracketsAndEscapesInStrings", R"(["]", "\"]", "\\", "}{"])",
                Pieces{R"("]")", R"("\"]")", R"("\\")", R"("}{")"}},
        CutCase{"ABadByteStaysInItsElement", "[{\"label\": \"caf\xE9\"}, {\"label\": \"ok\"}]",
                Pieces{"{\"label\": \"caf\xE9\"}", "{\"label\": \"ok\"}"}},
        CutCase{"ADeepElement", "[" + nestedArrays(150'000) + ", 1]", Pieces{nestedArrays(150'000), "1"}},
        CutCase{"MissingElements", "[1,,2,]", Pieces{"1", "", "2", ""}},
        CutCase{"AFaultInsideAnElement", R"([{"a" 1}, 2])", Pieces{R"({"a" 1})", "2"}},
        CutCase{"NotAnArray", R"({"a": 1})", std::nullopt},
        CutCase{"Unclosed", R"([{"a": 1},)", std::nullopt},
        CutCase{"AnUnclosedString", R"([{"a": "x}, 1])", std::nullopt},
        CutCase{"ClosedByTheWrongBracket", R"([1, 2})", std::nullopt},
        CutCase{"TextAfterward", R"([1] 2)", std::nullopt},
        CutCase{"Nothing", "", std::nullopt}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return info.param.name; });

class JsonMemberCutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(JsonMemberCutTest, AnObjectIsCutIntoKeysAndValues) {
  const auto members = json::memberTexts(GetParam().text);
  ASSERT_EQ(members.has_value(), GetParam().pieces.has_value());
  if (members) {
    Pieces pieces;
    for (const json::MemberText& member : *members) {
      // Key and value alternate, so a missing value shows as an empty string in its place instead
      // of shifting the rest.
      pieces.emplace_back(member.key);
      pieces.emplace_back(member.value);
    }
    EXPECT_EQ(pieces, *GetParam().pieces);
  }
}

// Keys keep their quotes and escapes. A missing value is a fault left to that piece, but a key
// that is not a string, a missing colon or a trailing comma spoils the whole object, unlike the
// trailing comma of an array.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonMemberCutTest,
    ::testing::Values(
        CutCase{"Empty", "{}", Pieces{}},
        CutCase{"Members", R"({ "a" : 1, "b\"": {"c": [1, 2]}, "d": "e" })",
                Pieces{R"("a")", "1", R"("b\"")", R"({"c": [1, 2]})", R"("d")", R"("e")"}},
        CutCase{"AMissingValue", R"({"a": , "b": 2})", Pieces{R"("a")", "", R"("b")", "2"}},
        CutCase{"AKeyThatIsNoString", R"({a: 1})", std::nullopt},
        CutCase{"NoColon", R"({"a" 1})", std::nullopt},
        CutCase{"ATrailingComma", R"({"a": 1,})", std::nullopt},
        CutCase{"AnArray", "[1]", std::nullopt}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vorn
