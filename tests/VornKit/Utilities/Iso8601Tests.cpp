/*
 * Pins down how time points become ISO 8601 text and back. Formatting writes UTC with a Z; parse()
 * takes fractions and several offset forms and turns them into UTC, while parseInternetDateTime()
 * is stricter. Text that is malformed or outside the clock's range gives an empty result, which
 * the checks read as false.
 */
#include "VornKit/Utilities/Iso8601.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using namespace std::chrono;

TEST(Iso8601Test, FormatsWholeSecondsAndMilliseconds) {
  const auto time = sys_days{2026y / 12 / 12} + 13h + 31min + 47s + 987ms;
  // The 987 ms are cut off, not rounded: 47.987 s prints as 47.
  EXPECT_EQ(iso8601::formatSeconds(time), "2026-12-12T13:31:47Z");
  EXPECT_EQ(iso8601::formatMilliseconds(time), "2026-12-12T13:31:47.987Z");
  EXPECT_EQ(iso8601::formatSeconds(sys_days{1970y / 1 / 1}), "1970-01-01T00:00:00Z");
}

TEST(Iso8601Test, ParsesBothFormsAndOffsets) {
  const auto expected = sys_days{2026y / 12 / 12} + 13h + 31min + 47s;
  EXPECT_EQ(iso8601::parse("2026-12-12T13:31:47Z"), expected);
  EXPECT_EQ(iso8601::parse("2026-12-12T13:31:47.250Z"), expected + 250ms);
  EXPECT_EQ(iso8601::parse("2026-12-12T13:31:47.123456789Z"), expected + 123456789ns);
  // An offset is subtracted to reach UTC: 16:31:47 less three hours is 13:31:47, and 12:31:47 with
  // -0100 gains one hour.
  EXPECT_EQ(iso8601::parse("2026-12-12T16:31:47+03:00"), expected);
  EXPECT_EQ(iso8601::parse("2026-12-12T12:31:47-0100"), expected);
}

TEST(Iso8601Test, RejectsMalformedText) {
  // Among these are well-formed fields with impossible values, such as 30 February and an offset
  // of 60 minutes.
  for (const char* text : {"", "2026-12-12", "2026-12-12T13:31:47", "2026-13-01T00:00:00Z",
                           "2026-02-30T00:00:00Z", "2026-12-12T13:31:47.Z", "2026-12-12T13:31:47Zx",
                           "2026-12-12 13:31:47Z", "2026-01-01T00:00:00+99:99", "2026-01-01T00:00:00+05:",
                           "2026-01-01T00:00:00+05:60", "2026-01-01T00:00:00+24"}) {
    EXPECT_FALSE(iso8601::parse(text)) << text;
  }
}

// Stored dates are outside input: a year the clock cannot hold must be refused, not wrapped into
// another century.
TEST(Iso8601Test, RejectsTimesTheClockCannotHold) {
  // A clock that counts nanoseconds from 1970 in 64 signed bits runs from 1677-09-21 to
  // 2262-04-11, so the first text is the first midnight past its end.
  for (const char* text : {"2262-04-12T00:00:00Z", "2300-01-01T00:00:00Z", "9999-12-31T23:59:59Z",
                           "1600-01-01T00:00:00Z", "0000-01-01T00:00:00Z"}) {
    EXPECT_FALSE(iso8601::parse(text)) << text;
  }
  EXPECT_EQ(iso8601::parse("2262-04-10T00:00:00.5Z"), sys_days{2262y / 4 / 10} + 500ms);
  EXPECT_EQ(iso8601::parse("1677-09-22T00:00:00Z"), sys_days{1677y / 9 / 22});
}

// The suite's records carry whole seconds only: a writer that adds a
// fraction, or an offset without its colon, writes a record that is not read.
TEST(Iso8601Test, InternetDateTimeTakesWholeSecondsOnly) {
  const auto expected = sys_days{2026y / 1 / 31} + 9h + 15min;
  EXPECT_EQ(iso8601::parseInternetDateTime("2026-01-31T09:15:00Z"), expected);
  EXPECT_EQ(iso8601::parseInternetDateTime("2026-01-31T12:15:00+03:00"), expected);
  EXPECT_EQ(iso8601::parseInternetDateTime("2026-01-31T08:15:00-01:00"), expected);
  for (const char* text : {"2026-01-31T09:15:00.000Z", "2026-01-31T09:15:00.5Z", "2026-01-31T12:15:00+0300",
                           "2026-01-31T09:15:00", "2026-01-31T09:15Z", "2026-01-31 09:15:00Z",
                           "2026-01-31T09:15:00Z ", "2026-01-31T12:15:00+03", "2026-02-30T09:15:00Z"}) {
    EXPECT_FALSE(iso8601::parseInternetDateTime(text)) << text;
  }
}

TEST(Iso8601Test, RoundTripsWholeSeconds) {
  // formatSeconds() drops the fraction, so without the floor the parsed time would fall short of
  // the original.
  const auto time = floor<seconds>(system_clock::now());
  EXPECT_EQ(iso8601::parse(iso8601::formatSeconds(time)), time);
}

}  // namespace
}  // namespace vorn
