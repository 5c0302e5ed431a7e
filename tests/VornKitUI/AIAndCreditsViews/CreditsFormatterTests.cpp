// How the credits views write and read numbers: credits grouped as the
// language writes them, the "%.2f"-style texts always with a point, and the
// cap fields' input rules; also under a Turkish process locale, which must
// not leak into the texts that are specified as C-locale numbers.

#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsUIFormatter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace vorn {
namespace {

using namespace VornCreditsUIFormatter;

// Runs each test twice: in the C locale and with the whole process in
// tr_TR.UTF-8 (a comma as the decimal mark of printf and strtod).
class CreditsFormatterTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    saved_ = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, GetParam()) == nullptr) {
      std::setlocale(LC_ALL, saved_.c_str());
      GTEST_SKIP() << "locale " << GetParam() << " is not installed";
    }
  }
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

 private:
  std::string saved_;
};

TEST_P(CreditsFormatterTest, CreditsFollowTheLanguageNotTheProcessLocale) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    double credits;
    const char* english;
    const char* turkish;
  };
  const Case cases[] = {
      {0, "0", "0"},           {-4, "0", "0"},           {nan, "0", "0"},           {infinity, "0", "0"},
      {1234.4, "1,234", "1.234"}, {5.5, "5.5", "5,5"},   {12.25, "12.25", "12,25"}, {3.001, "3", "3"},
      {0.5, "0.5", "0,5"},     {250.7, "251", "251"},    {99.996, "100", "100"},    {1'000'000, "1,000,000", "1.000.000"},
      // Half to even at two digits below 100.
      {0.125, "0.12", "0,12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.credits);
    EXPECT_EQ(formatCredits(c.credits, VornLanguage::en), c.english);
    EXPECT_EQ(formatCredits(c.credits, VornLanguage::tr), c.turkish);
  }
}

TEST_P(CreditsFormatterTest, ContextWindowsAndBytesUseAPoint) {
  const std::pair<int64_t, const char*> windows[] = {
      {0, ""},          {-5, ""},           {512, "512 ctx"},     {999, "999 ctx"},       {1'000, "1K ctx"},
      {1'999, "1K ctx"}, {128'000, "128K ctx"}, {999'999, "999K ctx"}, {1'048'576, "1M ctx"}, {2'000'000, "2M ctx"},
      {1'500'000, "1.5M ctx"}, {1'960'000, "2M ctx"},
  };
  for (const auto& [tokens, text] : windows) {
    SCOPED_TRACE(tokens);
    EXPECT_EQ(formatContextWindow(tokens), text);
  }
  const std::pair<int64_t, const char*> sizes[] = {
      {0, ""}, {1, "0 MB"}, {524'288'000, "500 MB"}, {1'073'741'824, "1.0 GB"}, {8'589'934'592, "8.0 GB"},
  };
  for (const auto& [bytes, text] : sizes) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(formatBytes(bytes, VornLanguage::en), text);
  }
  EXPECT_EQ(formatBytes(8'589'934'592, VornLanguage::tr), "8,0 GB");
}

TEST_P(CreditsFormatterTest, CapInputReadsSpacesAndCommasTheSameEverywhere) {
  struct Case {
    const char* text;
    bool valid;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"", true, std::nullopt},      {"   \n", true, std::nullopt}, {" 2,5 ", true, 2.5},
      {"1 500", true, 1500},         {"1,000", true, 1.0},          {"1 000", true, 1000},
      {"12.5", true, 12.5},          {"0", true, std::nullopt},     {"0.0", true, std::nullopt},
      {"abc", false, std::nullopt},  {"-3", false, std::nullopt},   {"inf", false, std::nullopt},
      {"nan", false, std::nullopt},  {"1e999", false, std::nullopt}, {"12abc", false, std::nullopt},
      {"1.2.3", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const LimitInput parsed = parseLimitInput(c.text);
    EXPECT_EQ(parsed.valid, c.valid);
    EXPECT_EQ(parsed.value, c.value);
  }
}

TEST_P(CreditsFormatterTest, EditableNumbersAreWholeOrTwoDecimalsWithAPoint) {
  const std::pair<std::optional<double>, const char*> cases[] = {
      {std::nullopt, ""}, {0.0, ""},          {-1.0, ""},         {std::numeric_limits<double>::infinity(), ""},
      {500.0, "500"},     {499.996, "500"},   {12.5, "12.50"},    {0.004, "0"},
      {7.3, "7.30"},    {1e12 + 0.5, "1000000000000.50"},
  };
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(value ? *value : -99);
    EXPECT_EQ(editableNumberText(value), text);
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, CreditsFormatterTest, ::testing::Values("C", "tr_TR.UTF-8"));

}  // namespace
}  // namespace vorn
