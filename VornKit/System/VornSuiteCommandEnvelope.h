#pragma once
// One command between suite applications as it lies in the target's
// mailbox: who sent it to whom and when, the kind, and up to three
// arguments. Its JSON form is one compact object with "id" (the UUID's
// 36-character text), "timestamp" (an internet date-time in whole seconds),
// "sourceApp", "targetApp", "kind" and, only when present, "targetPID",
// "targetName" and "payload". Decoding needs the first five keys with
// well-formed values; the optional three may be missing or null; unknown
// keys are ignored. A plain value.

#include "VornKit/System/VornSuiteApp.h"
#include "VornKit/System/VornSuiteCommandKind.h"
#include "VornKit/Utilities/Date.h"

#include <nlohmann/json_fwd.hpp>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

struct VornSuiteCommandEnvelope {
  std::string id;  // a UUID in its canonical upper-case text form
  Date timestamp;
  VornSuiteApp sourceApp;
  VornSuiteApp targetApp;
  VornSuiteCommandKind kind;
  // The process the command concerns; the bus refuses one below 2.
  std::optional<int32_t> targetPID;
  std::optional<std::string> targetName;  // a name that goes with the command
  std::optional<std::string> payload;     // the command's free-form argument

  // A new command: a random id and the current time.
  static VornSuiteCommandEnvelope make(VornSuiteCommandKind kind, VornSuiteApp source, VornSuiteApp target,
                                       std::optional<int32_t> targetPID = std::nullopt,
                                       std::optional<std::string> targetName = std::nullopt,
                                       std::optional<std::string> payload = std::nullopt);

  nlohmann::json encoded() const;
  // The compact JSON text a mailbox holds.
  std::string encodedText() const;
  static std::optional<VornSuiteCommandEnvelope> decode(const nlohmann::json& value);
  static std::optional<VornSuiteCommandEnvelope> decodeText(std::string_view text);

  friend bool operator==(const VornSuiteCommandEnvelope&, const VornSuiteCommandEnvelope&) = default;
};

// Whether `pid` may name the process a command concerns: 2 or more (never
// process 0, which stands for a whole process group, nor process 1), and a
// number a process can have.
constexpr bool isAcceptedTargetPID(int64_t pid) { return pid >= 2 && pid <= INT32_MAX; }

// Whether `text` is a UUID in its 8-4-4-4-12 hexadecimal form (either case);
// the canonical upper-case form when it is.
std::optional<std::string> canonicalUuid(std::string_view text);

}  // namespace vorn
