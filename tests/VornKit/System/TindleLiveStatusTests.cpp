/*
 * Checks that a status record survives the trip to JSON and back, and that damaged records are
 * turned down whole. Two fixtures feed the tests: one builds a progress value, and the other puts
 * it inside a full status, so a change to either moves the expected text. Tests encode the
 * fixture, alter the resulting JSON or the fields, and decode or encode again, with an empty
 * optional as the sign of refusal. The last test leaves JSON aside and checks the sums and the
 * flag computed from the stored fields.
 */
#include "VornKit/System/TindleLiveStatus.h"

#include "VornKit/System/SuiteRecordJson.h"
#include "VornKit/Utilities/JsonText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cmath>

namespace vorn {
namespace {

using namespace std::chrono;

// A whole second, because the text form carries no fraction of one: 31 January 2026 plus 9 h 15
// min must come out as "2026-01-31T09:15:00Z" and read back equal.
const Date publishedMorning = sys_days{2026y / 1 / 31} + 9h + 15min;

// Fills the fields by position and does not go through make(), so nothing is clamped here. A field
// added or moved in the struct shifts the values after it; the golden text shows which key each
// one lands under.
TindleOffloadLiveProgress progress() {
  return TindleOffloadLiveProgress{publishedMorning, true, false, 2, 5, 0.4, "Freezing", "Donduruluyor", "Safari", "Safari",
                                   1'500'000'000, 4'000'000'000, {"Safari", "Mail"}, "warning"};
}

// Gives a fresh copy on each call, so a test can change fields without touching another's. The
// figures agree with each other: 12,000,000,000 of 17,179,869,184 bytes is 69.85 percent. The
// progress is set, which makes this the record with all its keys present.
TindleLiveStatus status() {
  return TindleLiveStatus{.timestamp = publishedMorning,
                          .senderPID = 4242,
                          .physicalTotalBytes = 17'179'869'184,
                          .physicalUsedBytes = 12'000'000'000,
                          .compressedBytes = 2'000'000'000,
                          .usedPercent = 69.85,
                          .swapTotalBytes = 2'147'483'648,
                          .swapUsedBytes = 1'000'000'000,
                          .swapFileCount = 2,
                          .swapEncrypted = true,
                          .pressureLevel = "warning",
                          .healthScore = 72,
                          .activeDiskPoolCount = 1,
                          .diskPoolVirtualBytes = 8'000'000'000,
                          .diskPoolActualDiskBytes = 1'000'000'000,
                          .diskPoolNames = {"pool-a"},
                          .mountedSparseDiskCount = 1,
                          .sparseDiskVirtualBytes = 4'000'000'000,
                          .sparseDiskActualBytes = 500'000'000,
                          .sparseDiskNames = {"Work"},
                          .mountedRAMDiskCount = 0,
                          .ramDiskTotalBytes = 0,
                          .ramDiskNames = {},
                          .frozenAppCount = 2,
                          .frozenPIDs = {311, 312},
                          .reclaimedFromFrozenBytes = 900'000'000,
                          .offloadProgress = progress()};
}

// The file the memory sibling and this kit share, byte for byte.
TEST(TindleLiveStatusTest, GoldenRecord) {
  // Compares text rather than parsed JSON, so key order, spacing and number form are all pinned:
  // keys sorted at both levels, no white space, 0.4 and 69.85 in their short form, empty lists
  // written as [].
  const auto text = suiteJson::compactText(status().encoded());
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            R"({"activeDiskPoolCount":1,"compressedBytes":2000000000,"diskPoolActualDiskBytes":1000000000,)"
            R"("diskPoolNames":["pool-a"],"diskPoolVirtualBytes":8000000000,"frozenAppCount":2,"frozenPIDs":[311,312],)"
            R"("healthScore":72,"mountedRAMDiskCount":0,"mountedSparseDiskCount":1,)"
            R"("offloadProgress":{"allocatedBytes":1500000000,"detailEN":"Safari","detailTR":"Safari",)"
            R"("fractionCompleted":0.4,"frozenAppNames":["Safari","Mail"],"isCompletedSummary":false,"isRunning":true,)"
            R"("livePressure":"warning","phaseTitleEN":"Freezing","phaseTitleTR":"Donduruluyor","stepIndex":2,)"
            R"("targetBytes":4000000000,"timestamp":"2026-01-31T09:15:00Z","totalSteps":5},)"
            R"("physicalTotalBytes":17179869184,"physicalUsedBytes":12000000000,"pressureLevel":"warning",)"
            R"("ramDiskNames":[],"ramDiskTotalBytes":0,"reclaimedFromFrozenBytes":900000000,"senderPID":4242,)"
            R"("sparseDiskActualBytes":500000000,"sparseDiskNames":["Work"],"sparseDiskVirtualBytes":4000000000,)"
            R"("swapEncrypted":true,"swapFileCount":2,"swapTotalBytes":2147483648,"swapUsedBytes":1000000000,)"
            R"("timestamp":"2026-01-31T09:15:00Z","usedPercent":69.85})");
  // Decoding the very text checked above closes the circle: nothing in the fixture may be lost or
  // rounded on the way.
  EXPECT_EQ(TindleLiveStatus::decode(*json::decode(*text)), status());

  auto withoutProgress = status();
  withoutProgress.offloadProgress.reset();
  const auto encoded = *withoutProgress.encoded();
  // An unset progress leaves its key out instead of writing null, so 27 keys become 26.
  EXPECT_EQ(encoded.size(), 26u);
  EXPECT_FALSE(encoded.contains("offloadProgress"));
  EXPECT_EQ(TindleLiveStatus::decode(encoded), withoutProgress);
}

// Every key but the progress is required, and of its own JSON type.
TEST(TindleLiveStatusTest, AMissingOrMistypedKeySpoilsTheWholeRecord) {
  const auto valid = *status().encoded();
  // Goes through the keys of the encoded record itself, so a field added to the format is covered
  // without a change here.
  for (const auto& [key, value] : valid.items()) {
    SCOPED_TRACE(key);
    auto missing = valid;
    missing.erase(key);
    // The comparison is the expected result: true for the progress key alone, since a record
    // without it is still valid, and false for the others.
    EXPECT_EQ(TindleLiveStatus::decode(missing).has_value(), key == "offloadProgress");
    auto mistyped = valid;
    // Picks a value of a type that is wrong for the key: a string gets the number 5, anything else
    // gets the string "5". The optional progress must fail here as well, because a value that is
    // present but malformed is not the same as an absent one.
    mistyped[key] = value.is_string() ? nlohmann::json(5) : nlohmann::json("5");
    EXPECT_FALSE(TindleLiveStatus::decode(mistyped));
    auto null = valid;
    null[key] = nullptr;
    // Null counts as absent, so it is accepted for the progress and refused for the required keys.
    EXPECT_EQ(TindleLiveStatus::decode(null).has_value(), key == "offloadProgress");
  }
  // Inside the progress no key is optional, and one missing there spoils the outer record too:
  // decoding does not fall back to a status without progress.
  for (const auto& [key, value] : valid["offloadProgress"].items()) {
    auto incomplete = valid;
    incomplete["offloadProgress"].erase(key);
    EXPECT_FALSE(TindleLiveStatus::decode(incomplete)) << "progress without " << key;
  }
  // A reader must ignore keys it does not know, so that a newer writer can add some. The result
  // equals the plain status, so the extra key leaves no trace.
  auto extra = valid;
  extra["futureKey"] = {{"anything", 1}};
  EXPECT_EQ(TindleLiveStatus::decode(extra), status());

  // Values whose JSON type can look close enough but whose content does not fit: 2147483648 is one
  // above the largest 32-bit signed integer, 12.5 is no whole number, 1e30 is beyond 64 bits, and
  // 1 does not stand for true. One bad element spoils a list, and a timestamp with milliseconds is
  // refused although it names the same instant.
  const std::pair<const char*, nlohmann::json> wrongValues[] = {
      {"senderPID", 2147483648LL},
      {"senderPID", 12.5},
      {"timestamp", "2026-01-31T09:15:00.000Z"},
      {"timestamp", "31.01.2026"},
      {"swapEncrypted", 1},
      {"frozenPIDs", nlohmann::json::array({1, "2"})},
      {"diskPoolNames", "pool-a"},
      {"physicalTotalBytes", 1e30},
  };
  for (const auto& [key, value] : wrongValues) {
    auto changed = valid;
    changed[key] = value;
    EXPECT_FALSE(TindleLiveStatus::decode(changed)) << key << " = " << value.dump();
  }
  // A writer that keeps every number as a double writes whole numbers as 5.0.
  auto doubles = valid;
  doubles["healthScore"] = 72.0;
  EXPECT_EQ(TindleLiveStatus::decode(doubles), status());
}

// The initialiser clamps; reading a file keeps what it holds, a fraction
// outside 0 to 1 too (the banner shows it as sent).
TEST(TindleLiveStatusTest, TheInitialiserClampsAndDecodingKeepsWhatWasSent) {
  // The first pair goes into make(), the second is what must be stored.
  struct Case {
    int64_t totalSteps;
    double fraction;
    int64_t storedSteps;
    double storedFraction;
  };
  // Steps below 1 become 1 and the fraction is held to 0 to 1, so 1.7 gives 1 and -0.2 gives 0.
  // NaN needs its own rule, as comparisons with it are false and a plain clamp can let it through;
  // it becomes 0. The last case lies within both ranges and stays as it is.
  for (const auto& [steps, fraction, storedSteps, storedFraction] :
       {Case{0, 1.7, 1, 1}, Case{-3, -0.2, 1, 0}, Case{4, std::nan(""), 4, 0}, Case{9, 0.25, 9, 0.25}}) {
    auto fields = progress();
    fields.totalSteps = steps;
    fields.fractionCompleted = fraction;
    const auto made = TindleOffloadLiveProgress::make(fields);
    EXPECT_EQ(made.totalSteps, storedSteps);
    EXPECT_EQ(made.fractionCompleted, storedFraction);
  }
  // Sets 0 steps and fractions that make() would change, so a decoder that went through make()
  // would fail on all but the last fraction. The comparison is exact, with no tolerance.
  for (const double inFile : {1.7, -0.2, 1e300, -1e300, 0.25}) {
    SCOPED_TRACE(inFile);
    auto file = *progress().encoded();
    file["totalSteps"] = 0;
    file["fractionCompleted"] = inFile;
    const auto decoded = TindleOffloadLiveProgress::decode(file);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->totalSteps, 0);
    EXPECT_EQ(decoded->fractionCompleted, inFile);
  }
}

TEST(TindleLiveStatusTest, ANumberJsonCannotHoldIsNotWritten) {
  auto broken = status();
  // JSON has no form for infinity or NaN. The whole encoding fails, so no record with a null or a
  // missing number comes out.
  broken.usedPercent = INFINITY;
  EXPECT_FALSE(broken.encoded());
  // Starts again from a good status, so that the nested fraction is the only number at fault.
  broken = status();
  broken.offloadProgress->fractionCompleted = std::nan("");  // set directly, past the initialiser
  EXPECT_FALSE(broken.encoded());
}

TEST(TindleLiveStatusTest, DerivedFigures) {
  auto value = status();
  EXPECT_TRUE(value.hasVirtualDiskExpansion());
  // The pool and sparse disk sizes are added: 8,000,000,000 + 4,000,000,000 virtual, and below
  // 1,000,000,000 + 500,000,000 on disk.
  EXPECT_EQ(value.totalVirtualPoolCapacityBytes(), 12'000'000'000);
  EXPECT_EQ(value.totalVirtualDiskActualBytes(), 1'500'000'000);
  // Only the counts are cleared while the byte figures stay, which shows that the flag follows the
  // counts. One RAM disk is then enough to set it again, even with a total of 0 bytes.
  value.activeDiskPoolCount = 0;
  value.mountedSparseDiskCount = 0;
  EXPECT_FALSE(value.hasVirtualDiskExpansion());
  value.mountedRAMDiskCount = 1;
  EXPECT_TRUE(value.hasVirtualDiskExpansion());
  // Adding the 4,000,000,000 sparse bytes to this would overflow a signed 64-bit integer, which is
  // undefined behaviour in C++, so the sum has to be capped before it is formed.
  value.diskPoolVirtualBytes = INT64_MAX;
  EXPECT_EQ(value.totalVirtualPoolCapacityBytes(), INT64_MAX);  // stops at the limit
}

}  // namespace
}  // namespace vorn
