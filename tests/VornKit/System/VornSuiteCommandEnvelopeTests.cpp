/*
 * Pins the JSON form of a suite command in both directions: the exact text an envelope encodes to,
 * and which inputs decode to an envelope or to an empty result. A fixed sample envelope with no
 * optional fields is the common baseline; tests copy it, alter it, or compare decoded results
 * against it. Expected strings are compared byte for byte, so key order, spacing and escaping are
 * part of the contract, not just the values.
 */
#include "VornKit/System/VornSuiteCommandEnvelope.h"

#include "support/FileFixtures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>

namespace vorn {
namespace {

using namespace std::chrono;

// Falls on a whole second, so it survives encoding unchanged and decoded envelopes can be compared
// with it directly.
const Date januaryMorning = sys_days{2026y / 1 / 31} + 9h + 15min;

// Returns a fresh value on each call, so a test can modify its copy without affecting the others.
// The three trailing optionals stay empty.
VornSuiteCommandEnvelope offload() {
  return VornSuiteCommandEnvelope{"0F4E1C5A-9D2B-4C7E-8A11-3B6D2E9F7C40", januaryMorning, VornSuiteApp::sorvik,
                                  VornSuiteApp::tindle, VornSuiteCommandKind::tindleSmartOffload, std::nullopt,
                                  std::nullopt, std::nullopt};
}

// The mailbox text other siblings read, byte for byte.
TEST(VornSuiteCommandEnvelopeTest, EncodesCompactlyWithOptionalFieldsOnlyWhenPresent) {
  EXPECT_EQ(offload().encodedText(),
            R"({"id":"0F4E1C5A-9D2B-4C7E-8A11-3B6D2E9F7C40","kind":"tindleSmartOffload","sourceApp":"Sorvik",)"
            R"("targetApp":"Tindle","timestamp":"2026-01-31T09:15:00Z"})");
  // Five required keys only: an absent optional is left out rather than written as null.
  EXPECT_EQ(offload().encoded().size(), 5u);

  // Fills all three optionals, giving eight keys in alphabetical order. In the payload the quotes
  // are escaped but the slash is not.
  auto freeze = offload();
  freeze.kind = VornSuiteCommandKind::tindleFreezePID;
  freeze.targetPID = 4242;
  freeze.targetName = "Safari";
  freeze.payload = "a/b \"c\"";
  // Shows truncation rather than rounding: 09:15:00.750 is still written as 09:15:00Z, not
  // 09:15:01Z.
  freeze.timestamp += 750ms;  // whole seconds are written
  EXPECT_EQ(freeze.encodedText(),
            R"({"id":"0F4E1C5A-9D2B-4C7E-8A11-3B6D2E9F7C40","kind":"tindleFreezePID","payload":"a/b \"c\"",)"
            R"("sourceApp":"Sorvik","targetApp":"Tindle","targetName":"Safari","targetPID":4242,)"
            R"("timestamp":"2026-01-31T09:15:00Z"})");
}

TEST(VornSuiteCommandEnvelopeTest, RoundTripsEveryField) {
  auto envelope = VornSuiteCommandEnvelope::make(VornSuiteCommandKind::kestrilQuickSearch, VornSuiteApp::sorvik,
                                                 VornSuiteApp::kestril, 77, "name", "query");
  // Encoding drops fractions of a second, so without this floor the decoded envelope could differ
  // from the original in its timestamp alone.
  envelope.timestamp = floor<seconds>(envelope.timestamp);
  EXPECT_TRUE(sorvik::testing::hasShape(envelope.id, "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF")) << envelope.id;
  EXPECT_EQ(VornSuiteCommandEnvelope::decodeText(envelope.encodedText()), envelope);
  // Two calls with the same kind and apps must still yield distinct ids.
  EXPECT_NE(VornSuiteCommandEnvelope::make(VornSuiteCommandKind::kestrilQuickSearch, VornSuiteApp::sorvik,
                                           VornSuiteApp::kestril)
                .id,
            envelope.id);
}

TEST(VornSuiteCommandEnvelopeTest, OptionalFieldsMayBeNullAndUnknownKeysAreIgnored) {
  const auto decoded = VornSuiteCommandEnvelope::decodeText(
      R"({"id":"0f4e1c5a-9d2b-4c7e-8a11-3b6d2e9f7c40","timestamp":"2026-01-31T12:15:00+03:00","sourceApp":"Sorvik",)"
      R"("targetApp":"Tindle","kind":"tindleSmartOffload","targetPID":null,"targetName":null,"payload":null,)"
      R"("priority":"high"})");
  ASSERT_TRUE(decoded);
  // 12:15 at +03:00 is 09:15 UTC, which matches the sample. Null optionals decode the same as
  // missing ones, and the extra priority key does not cause a refusal.
  EXPECT_EQ(*decoded, offload());  // the UUID in its canonical upper case, the offset applied
}

TEST(VornSuiteCommandEnvelopeTest, RefusesAnythingButAWellFormedCommand) {
  const nlohmann::json valid = nlohmann::json::parse(offload().encodedText());
  struct Case {
    const char* name;
    std::function<void(nlohmann::json&)> change;
  };
  // Each entry breaks one thing. Several are near misses: app names are case-sensitive, the
  // numeric date is the same instant as the sample in Unix seconds, the dashless id still has 36
  // characters, and 4294967296 is 2^32, which would wrap to 0 if narrowed to 32 bits.
  const Case cases[] = {
      {"missing id", [](auto& value) { value.erase("id"); }},
      {"missing timestamp", [](auto& value) { value.erase("timestamp"); }},
      {"missing sourceApp", [](auto& value) { value.erase("sourceApp"); }},
      {"missing targetApp", [](auto& value) { value.erase("targetApp"); }},
      {"missing kind", [](auto& value) { value.erase("kind"); }},
      {"null kind", [](auto& value) { value["kind"] = nullptr; }},
      {"unknown kind", [](auto& value) { value["kind"] = "tindleSelfDestruct"; }},
      {"unknown target", [](auto& value) { value["targetApp"] = "tindle"; }},
      {"unknown source", [](auto& value) { value["sourceApp"] = "Finder"; }},
      {"fractional seconds", [](auto& value) { value["timestamp"] = "2026-01-31T09:15:00.250Z"; }},
      {"date without zone", [](auto& value) { value["timestamp"] = "2026-01-31T09:15:00"; }},
      {"numeric date", [](auto& value) { value["timestamp"] = 1769850900; }},
      {"short id", [](auto& value) { value["id"] = "0F4E1C5A-9D2B-4C7E-8A11-3B6D2E9F7C4"; }},
      {"id without dashes", [](auto& value) { value["id"] = "0F4E1C5A9D2B4C7E8A113B6D2E9F7C40AAAA"; }},
      {"id not hexadecimal", [](auto& value) { value["id"] = "0G4E1C5A-9D2B-4C7E-8A11-3B6D2E9F7C40"; }},
      {"process as text", [](auto& value) { value["targetPID"] = "4242"; }},
      {"process beyond 32 bits", [](auto& value) { value["targetPID"] = 4294967296LL; }},
      {"fractional process", [](auto& value) { value["targetPID"] = 42.5; }},
      {"payload as number", [](auto& value) { value["payload"] = 7; }},
      {"name as list", [](auto& value) { value["targetName"] = nlohmann::json::array({"a"}); }},
  };
  // The unmodified baseline must decode first; otherwise every refusal below would pass for the
  // wrong reason.
  ASSERT_TRUE(VornSuiteCommandEnvelope::decode(valid));
  for (const auto& testCase : cases) {
    // Copying anew keeps changes from piling up, so a refusal can be traced to the named case.
    auto value = valid;
    testCase.change(value);
    EXPECT_FALSE(VornSuiteCommandEnvelope::decode(value)) << testCase.name;
  }
  // Mixes text that is not JSON at all with valid JSON whose top level is not an object; both must
  // give an empty result instead of an escaping exception.
  for (const char* text : {"", "{", "[]", "null", "\"text\"", "{\"id\":}"}) {
    EXPECT_FALSE(VornSuiteCommandEnvelope::decodeText(text)) << text;
  }
}

}  // namespace
}  // namespace vorn
