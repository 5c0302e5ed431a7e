/*
 * Builds command envelopes and turns them into mailbox text and back. A sender goes from `make` to
 * `encodedText`; a reader goes from `decodeText` through `decode`, which yields either a complete
 * envelope or nothing. Application and kind travel as their raw values, so both sides have to know
 * the same names.
 */
#include "VornKit/System/VornSuiteCommandEnvelope.h"

#include "VornKit/System/SuiteRecordJson.h"
#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/JsonText.h"
#include "VornKit/Utilities/Uuid.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace vorn {

// Checks the shape only: 32 hexadecimal digits with dashes at offsets 8, 13, 18 and 23, which
// makes 36 characters. Version and variant digits are not examined. As letters come back in upper
// case, two spellings of one id that differ in case compare equal.
std::optional<std::string> canonicalUuid(std::string_view text) {
  constexpr size_t length = 36;
  if (text.size() != length) {
    return std::nullopt;
  }
  for (size_t index = 0; index < length; ++index) {
    const char character = text[index];
    const bool dash = index == 8 || index == 13 || index == 18 || index == 23;
    const bool hex = (character >= '0' && character <= '9') || (character >= 'a' && character <= 'f') ||
                     (character >= 'A' && character <= 'F');
    if (dash ? character != '-' : !hex) {
      return std::nullopt;
    }
  }
  return ascii::uppercased(text);
}

VornSuiteCommandEnvelope VornSuiteCommandEnvelope::make(VornSuiteCommandKind kind, VornSuiteApp source,
                                                        VornSuiteApp target, std::optional<int32_t> targetPID,
                                                        std::optional<std::string> targetName,
                                                        std::optional<std::string> payload) {
  return VornSuiteCommandEnvelope{uuid::randomUppercase(), std::chrono::system_clock::now(), source, target, kind,
                                  targetPID, std::move(targetName), std::move(payload)};
}

nlohmann::json VornSuiteCommandEnvelope::encoded() const {
  suiteJson::RecordWriter writer;
  writer.put("id", std::string_view(id));
  writer.put("timestamp", timestamp);
  writer.put("sourceApp", sourceApp.rawValue());
  writer.put("targetApp", targetApp.rawValue());
  writer.put("kind", kind.rawValue());
  // The optional three are left out when absent, not written as null.
  writer.putOptional("targetPID", targetPID);
  writer.putOptional("targetName", targetName);
  writer.putOptional("payload", payload);
  // Nothing in an envelope can fail to encode.
  return *std::move(writer).result();
}

std::string VornSuiteCommandEnvelope::encodedText() const { return *suiteJson::compactText(encoded()); }

std::optional<VornSuiteCommandEnvelope> VornSuiteCommandEnvelope::decode(const nlohmann::json& value) {
  // The reader reports a missing or ill-typed value by throwing, and the catch turns that into an
  // empty result. Names that are read well but unknown, and an id of the wrong shape, throw
  // nothing and are caught by the test on the four optionals.
  try {
    const suiteJson::RecordReader reader(value);
    const auto id = canonicalUuid(reader.text("id"));
    const auto source = VornSuiteApp::fromRawValue(reader.text("sourceApp"));
    const auto target = VornSuiteApp::fromRawValue(reader.text("targetApp"));
    const auto kind = VornSuiteCommandKind::fromRawValue(reader.text("kind"));
    if (!id || !source || !target || !kind) {
      return std::nullopt;
    }
    return VornSuiteCommandEnvelope{*id,
                                    reader.date("timestamp"),
                                    *source,
                                    *target,
                                    *kind,
                                    reader.has("targetPID") ? std::optional<int32_t>(reader.int32("targetPID"))
                                                            : std::nullopt,
                                    reader.optionalText("targetName"),
                                    reader.optionalText("payload")};
  } catch (const suiteJson::DecodingFailure&) {
    return std::nullopt;
  }
}

// Text that is not JSON and JSON that is no envelope give the same empty result; the bus reports
// both as malformed.
std::optional<VornSuiteCommandEnvelope> VornSuiteCommandEnvelope::decodeText(std::string_view text) {
  const auto value = json::decode(text);
  return value ? decode(*value) : std::nullopt;
}

}  // namespace vorn
