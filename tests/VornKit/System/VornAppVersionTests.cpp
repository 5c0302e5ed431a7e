/*
 * Checks how an app version is read from a bundle's info dictionary, how version text becomes
 * three numbers, and which version transitions are accepted. Reading, display, ordering, JSON and
 * bumps have plain tests. Parsing and transitions are driven by tables: a row becomes one named
 * test, and the parameterised body compares the result or the error with what the row expects. The
 * transition rows rely on the constants declared just above them.
 */
#include "VornKit/System/VornAppVersion.h"
#include "VornKit/System/VornSemVerError.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace vorn {
namespace {

// Fills in nothing but the info dictionary, so the bundle's other fields keep their defaults.
VornBundle bundleWith(nlohmann::json info) {
  VornBundle bundle;
  bundle.infoDictionary = std::move(info);
  return bundle;
}

TEST(VornAppVersionTest, ReadsBundleWithFallbacks) {
  // The fallbacks "1.0.0" and "100" differ from the bundle values used below, so a result shows
  // which source each field came from.
  const auto read = [](nlohmann::json info) {
    return VornAppVersion::current(bundleWith(std::move(info)), "1.0.0", "100");
  };
  EXPECT_EQ(read({{"CFBundleShortVersionString", " 2.4.1\n"}, {"CFBundleVersion", "512"}}),
            (VornAppVersion{"2.4.1", "512"}));
  // An empty string counts as absent. The missing build number falls back in the same way.
  EXPECT_EQ(read({{"CFBundleShortVersionString", ""}}), (VornAppVersion{"1.0.0", "100"}));
  // U+00A0 is a no-break space outside ASCII. Trimming that knew only ASCII blanks would leave it
  // in place and the fallback would not be used.
  EXPECT_EQ(read({{"CFBundleShortVersionString", " \u00A0\t"}}).shortVersion, "1.0.0");
  // Numbers are not turned into text: 2.4 and 512 both give way to the fallback strings.
  EXPECT_EQ(read({{"CFBundleShortVersionString", 2.4}, {"CFBundleVersion", 512}}),
            (VornAppVersion{"1.0.0", "100"}));
  EXPECT_EQ(read(nlohmann::json::object()), (VornAppVersion{"1.0.0", "100"}));
}

// The two macros must hold the version and build number that the test program's own bundle
// carries, or this fails.
TEST(VornAppVersionTest, MainBundleCarriesTheBuildsVersion) {
  const auto version = VornAppVersion::current(VornBundle::main(), "1.0.0", "100");
  EXPECT_EQ(version.shortVersion, VORN_TEST_APP_VERSION);
  EXPECT_EQ(version.buildNumber, VORN_TEST_APP_BUILD);
}

TEST(VornAppVersionTest, DisplayForms) {
  const VornAppVersion version{"1.1.2", "107"};
  EXPECT_EQ(version.tag(), "v1.1.2");
  EXPECT_EQ(version.detailedDisplay(), "v1.1.2 (107)");
  EXPECT_EQ(version.semVer(), (VornSemVer{1, 1, 2}));
  // Two parts are not padded to 1.1.0; the result is empty.
  EXPECT_EQ((VornAppVersion{"1.1", "1"}).semVer(), std::nullopt);
}

// One parsing row. The name becomes part of the test name, so GoogleTest needs it to be unique and
// free of blanks and punctuation. An empty expected value means that the text must be refused.
struct ParseCase {
  const char* name;
  const char* text;
  std::optional<VornSemVer> expected;
};

class SemVerParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SemVerParseTest, Parses) {
  EXPECT_EQ(VornSemVer::parsing(GetParam().text), GetParam().expected) << "'" << GetParam().text << "'";
}

// Blanks are dropped only at the ends, and one leading v of either case is allowed. A piece may
// carry a plus sign or leading zeros, but no minus sign. The Largest and TooLarge rows sit on both
// sides of the int64_t limit: ...807 fits, while ...808 must be refused and not wrap to a negative
// number.
INSTANTIATE_TEST_SUITE_P(
    Texts, SemVerParseTest,
    ::testing::Values(ParseCase{"Plain", "1.2.3", VornSemVer{1, 2, 3}},
                      ParseCase{"LowerV", "v1.2.3", VornSemVer{1, 2, 3}},
                      ParseCase{"UpperV", "V1.2.3", VornSemVer{1, 2, 3}},
                      ParseCase{"BlanksAround", " \t1.2.3\n", VornSemVer{1, 2, 3}},
                      ParseCase{"LeadingZero", "01.2.3", VornSemVer{1, 2, 3}},
                      ParseCase{"PlusSign", "1.+2.3", VornSemVer{1, 2, 3}},
                      ParseCase{"Largest", "9223372036854775807.0.0",
                                VornSemVer{std::numeric_limits<int64_t>::max(), 0, 0}},
                      ParseCase{"TwoParts", "1.2", std::nullopt},
                      ParseCase{"FourParts", "1.2.3.4", std::nullopt},
                      ParseCase{"EmptyPiece", "1..3", std::nullopt},
                      ParseCase{"Negative", "1.2.-3", std::nullopt},
                      ParseCase{"PreRelease", "1.2.3-beta", std::nullopt},
                      ParseCase{"DoubleV", "vv1.2.3", std::nullopt},
                      ParseCase{"Empty", "", std::nullopt},
                      ParseCase{"InnerBlank", "1. 2.3", std::nullopt},
                      ParseCase{"TooLarge", "9223372036854775808.0.0", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VornSemVerTest, ParseThrowsWithUntrimmedText) {
  try {
    VornSemVer::parse(" 1.2 ");
    // Reached only when nothing was thrown. FAIL records the failure and returns from the test.
    FAIL() << "expected invalidFormat";
  } catch (const VornSemVerError& error) {
    // The text fails because it has two parts, not because of its blanks, yet the error quotes it
    // with the blanks kept.
    EXPECT_EQ(error, VornSemVerError::invalidFormat(" 1.2 "));
    EXPECT_STREQ(error.what(), "Invalid SemVer 2.0.0 string: ' 1.2 ' (expected MAJOR.MINOR.PATCH).");
  }
}

TEST(VornSemVerTest, ClampsOrdersAndEncodes) {
  // make raises a negative component to 0, whereas the brace form stores it as given, which the
  // decoding check below depends on.
  EXPECT_EQ(VornSemVer::make(-1, 2, 3), (VornSemVer{0, 2, 3}));
  EXPECT_LT((VornSemVer{1, 9, 9}), (VornSemVer{2, 0, 0}));
  // Components compare as numbers. Compared as text, "1.2.10" would come before "1.2.3".
  EXPECT_LT((VornSemVer{1, 2, 3}), (VornSemVer{1, 2, 10}));
  EXPECT_EQ((VornSemVer{1, 2, 3}).description(), "1.2.3");
  EXPECT_EQ(nlohmann::json(VornSemVer{1, 2, 3}), nlohmann::json::parse(R"({"major":1,"minor":2,"patch":3})"));
  // Decoding keeps what it reads, even a negative component.
  EXPECT_EQ(nlohmann::json::parse(R"({"major":-1,"minor":2,"patch":3})").get<VornSemVer>(),
            (VornSemVer{-1, 2, 3}));
  // A missing component is an error and is not read as 0.
  EXPECT_ANY_THROW(nlohmann::json::parse(R"({"major":1,"minor":2})").get<VornSemVer>());
  EXPECT_EQ(nlohmann::json(VornVersionBumpKind::minor), "minor");
  EXPECT_ANY_THROW(nlohmann::json("huge").get<VornVersionBumpKind>());
}

// A bump resets the components to its right, so minor turns 1.2.3 into 1.3.0. A build bump leaves
// all three numbers alone.
TEST(VornSemVerTest, Bumps) {
  const VornSemVer version{1, 2, 3};
  EXPECT_EQ(version.bumped(VornVersionBumpKind::build), (VornSemVer{1, 2, 3}));
  EXPECT_EQ(version.bumped(VornVersionBumpKind::patch), (VornSemVer{1, 2, 4}));
  EXPECT_EQ(version.bumped(VornVersionBumpKind::minor), (VornSemVer{1, 3, 0}));
  EXPECT_EQ(version.bumped(VornVersionBumpKind::major), (VornSemVer{2, 0, 0}));
}

// One transition row. An empty refusal means that the step is allowed, and the message is then not
// looked at.
struct TransitionCase {
  const char* name;
  VornSemVer from;
  VornSemVer to;
  VornVersionBumpKind kind;
  std::optional<VornSemVerError::Kind> refusal;
  const char* message;
};

class SemVerTransitionTest : public ::testing::TestWithParam<TransitionCase> {};

TEST_P(SemVerTransitionTest, AppliesReleasePolicy) {
  const auto& param = GetParam();
  // Allowed rows leave here, so the refusal is dereferenced below only when it holds a value.
  if (!param.refusal) {
    EXPECT_NO_THROW(VornSemVer::validateTransition(param.from, param.to, param.kind));
    return;
  }
  try {
    VornSemVer::validateTransition(param.from, param.to, param.kind);
    FAIL() << "expected a refusal";
  } catch (const VornSemVerError& error) {
    EXPECT_EQ(error.kind(), *param.refusal);
    EXPECT_STREQ(error.what(), param.message);
  }
}

constexpr auto build = VornVersionBumpKind::build;
constexpr auto patch = VornVersionBumpKind::patch;
constexpr auto minor = VornVersionBumpKind::minor;
constexpr auto major = VornVersionBumpKind::major;
constexpr auto downgrade = VornSemVerError::Kind::downgradeNotAllowed;
constexpr auto multiStep = VornSemVerError::Kind::multiStepJumpBlocked;
constexpr auto unexpected = VornSemVerError::Kind::unexpectedBumpKind;
// The expected messages spell this version out as 1.2.3, so a change here means changing them too.
constexpr VornSemVer base{1, 2, 3};
constexpr int64_t largest = std::numeric_limits<int64_t>::max();

// A lower target is a downgrade whatever bump was asked for. Raising the requested component by
// more than one is a jump, and a single step that does not fit the requested kind is unexpected.
// The last two rows guard the arithmetic: largest + 1 and largest - (-5) both overflow int64_t, so
// neither may be computed directly as a signed value.
INSTANTIATE_TEST_SUITE_P(
    Transitions, SemVerTransitionTest,
    ::testing::Values(
        TransitionCase{"PatchStep", base, {1, 2, 4}, patch, {}, ""},
        TransitionCase{"MinorStep", base, {1, 3, 0}, minor, {}, ""},
        TransitionCase{"MajorStep", base, {2, 0, 0}, major, {}, ""},
        TransitionCase{"SameBuild", base, base, build, {}, ""},
        TransitionCase{"Downgrade", base, {1, 2, 2}, major, downgrade,
                       "Version downgrade blocked: 1.2.3 -> 1.2.2."},
        TransitionCase{"PatchJump", base, {1, 2, 5}, patch, multiStep,
                       "Multi-step version jump blocked by Velmora policy: 1.2.3 -> 1.2.5. Only +1 "
                       "increments are permitted."},
        TransitionCase{"MinorJump", base, {1, 4, 0}, minor, multiStep,
                       "Multi-step version jump blocked by Velmora policy: 1.2.3 -> 1.4.0. Only +1 "
                       "increments are permitted."},
        TransitionCase{"MajorJump", base, {3, 0, 0}, major, multiStep,
                       "Multi-step version jump blocked by Velmora policy: 1.2.3 -> 3.0.0. Only +1 "
                       "increments are permitted."},
        TransitionCase{"MinorAskedAsPatch", base, {1, 3, 0}, patch, unexpected,
                       "Transition 1.2.3 -> 1.3.0 does not match requested 'patch' bump."},
        TransitionCase{"MinorWithPatch", base, {1, 3, 1}, minor, unexpected,
                       "Transition 1.2.3 -> 1.3.1 does not match requested 'minor' bump."},
        TransitionCase{"MajorWithMinor", base, {2, 1, 0}, major, unexpected,
                       "Transition 1.2.3 -> 2.1.0 does not match requested 'major' bump."},
        TransitionCase{"StayAskedAsPatch", base, base, patch, unexpected,
                       "Transition 1.2.3 -> 1.2.3 does not match requested 'patch' bump."},
        // A component at the largest value has no next version.
        TransitionCase{"NoStepBeyondLargest", {1, 2, largest}, {1, 2, largest}, patch, unexpected,
                       "Transition 1.2.9223372036854775807 -> 1.2.9223372036854775807 does not "
                       "match requested 'patch' bump."},
        TransitionCase{"HugeDifferenceIsAJump", {-5, 0, 0}, {largest, 0, 0}, major, multiStep,
                       "Multi-step version jump blocked by Velmora policy: -5.0.0 -> "
                       "9223372036854775807.0.0. Only +1 increments are permitted."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorn
