#include "VornKit/Utilities/VornByteFormatter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace vorn {
namespace {

struct ByteCase {
  int64_t bytes;
  const char* text;
};

struct DurationCase {
  double seconds;
  const char* text;
};

struct RateCase {
  double rate;
  const char* text;
};

const ByteCase byteCases[] = {
    {-5, "0 B"},          {0, "0 B"},
    {999, "999 B"},       {1'000, "1.0 KB"},
    {1'550, "1.6 KB"},    {999'999, "1000.0 KB"},
    {1'500'000, "1.5 MB"}, {999'999'999, "1000.0 MB"},
    {2'500'000'000, "2.50 GB"}, {1'000'000'000'000, "1.00 TB"},
    {std::numeric_limits<int64_t>::max(), "9223372.04 TB"},
};

const DurationCase durationCases[] = {
    {7, "00:07"},       {59.5, "01:00"},    {3'599.4, "59:59"}, {3'599.5, "1:00:00"},
    {-12, "00:00"},     {90'061, "25:01:01"}, {97'389, "27:03:09"}, {0.49, "00:00"},
};

// Only negative and not-a-number rates count as 0; an infinite rate is past
// every threshold and prints like printf's "%.2f" of it.
const RateCase rateCases[] = {
    {-1, "0 B/s"},     {std::nan(""), "0 B/s"}, {512, "512 B/s"},    {999.5, "1000 B/s"},
    {1'500, "1.5 KB/s"}, {2'345'678, "2.3 MB/s"}, {2.5e12, "2500.00 GB/s"},
    {999'999'999, "1000.0 MB/s"}, {1e9, "1.00 GB/s"},
    {-std::numeric_limits<double>::infinity(), "0 B/s"},
    {std::numeric_limits<double>::infinity(), "inf GB/s"},
};

// Every text must be the same whatever the process locale.
void expectAllTables() {
  for (const auto& [bytes, text] : byteCases) {
    EXPECT_EQ(VornByteFormatter::format(bytes), text) << bytes;
  }
  for (const auto& [seconds, text] : durationCases) {
    EXPECT_EQ(VornByteFormatter::formatDuration(seconds), text) << seconds;
  }
  for (const auto& [rate, text] : rateCases) {
    EXPECT_EQ(VornByteFormatter::formatRate(rate), text) << rate;
  }
}

TEST(VornByteFormatterTest, TablesInCLocale) { expectAllTables(); }

TEST(VornByteFormatterTest, TablesIgnoreGermanAndTurkishLocales) {
  for (const char* name : {"de_DE.UTF-8", "tr_TR.UTF-8"}) {
    if (std::setlocale(LC_ALL, name) == nullptr) {
      GTEST_SKIP() << "locale " << name << " is not installed (scripts/install-deps generates it)";
    }
    SCOPED_TRACE(name);
    expectAllTables();
  }
  std::setlocale(LC_ALL, "C");
}

// A size in a text of the interface takes the language's decimal sign, so
// that a Turkish line never writes the dot in both meanings ("2,55 GB ·
// 59.115 dosya"); the process's locale plays no part.
TEST(VornByteFormatterTest, ASizeForALanguageTakesItsDecimalSign) {
  struct Case {
    VornLanguage language;
    int64_t bytes;
    const char* text;
  };
  const Case cases[] = {
      {VornLanguage::en, 2'550'000'000, "2.55 GB"}, {VornLanguage::tr, 2'550'000'000, "2,55 GB"},
      {VornLanguage::tr, 999, "999 B"},             {VornLanguage::tr, 999'999, "1000,0 KB"},
      {VornLanguage::de, 1'500'000, "1,5 MB"},      {VornLanguage::ja, 1'500'000, "1.5 MB"},
  };
  for (const char* locale : {"C", "tr_TR.UTF-8", "en_US.UTF-8"}) {
    if (std::setlocale(LC_ALL, locale) == nullptr) {
      continue;
    }
    for (const Case& c : cases) {
      EXPECT_EQ(VornByteFormatter::format(c.bytes, c.language), c.text) << c.language << " under " << locale;
    }
  }
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(VornByteFormatter::formatRate(1'500, VornLanguage::tr), "1,5 KB/s");
  EXPECT_EQ(VornByteFormatter::formatRate(512, VornLanguage::tr), "512 B/s");
}

// Above the last threshold the text is printf's "%.2f GB/s" however large
// the rate: every digit of the largest finite double, and "inf" for infinity.
TEST(VornByteFormatterTest, HugeRatesPrintLikePrintf) {
  std::setlocale(LC_NUMERIC, "C");  // printf is the reference, in the C locale
  for (const double rate : {1e15, 1e300, std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::infinity()}) {
    char expected[512];
    std::snprintf(expected, sizeof expected, "%.2f GB/s", rate / 1e9);
    EXPECT_EQ(VornByteFormatter::formatRate(rate), expected) << rate;
  }
}

TEST(VornByteFormatterTest, SavingsPercent) {
  EXPECT_EQ(VornByteFormatter::savingsPercent(0, 10), 0);
  EXPECT_EQ(VornByteFormatter::savingsPercent(200, 50), 75);
  EXPECT_EQ(VornByteFormatter::savingsPercent(100, 150), -50);
  EXPECT_GT(VornByteFormatter::savingsPercent(1, std::numeric_limits<int64_t>::min()), 1e20);
}

TEST(VornByteFormatterTest, CsvSafeField) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"", "\"\""},
      {"-5", "\"'-5\""},
      {"=SUM(A1)", "\"'=SUM(A1)\""},
      {"+1", "\"'+1\""},
      {"@cmd", "\"'@cmd\""},
      {"\tx", "\"'\tx\""},
      {"\rx", "\"'\rx\""},
      {"\r\nx", "\"'\r\nx\""},
      {"=\xCC\x81x", "\"'=\xCC\x81x\""},  // a combining mark does not hide the lead
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"=\"x\"", "\"'=\"\"x\"\"\""},
  };
  for (const auto& [text, field] : cases) {
    EXPECT_EQ(VornByteFormatter::csvSafeField(text), field) << text;
  }
}

}  // namespace
}  // namespace vorn
