/*
 * Parses, steps and compares three-part versions, and enforces the release policy on top of them.
 * Text is split at the dots and each piece goes through a strict integer reader. The policy check
 * computes the one allowed successor with bumped and compares it with the proposed version; only
 * when they differ does it work out which error fits. Arithmetic saturates or widens, so
 * components at the 64-bit limit do not overflow.
 */
#include "VornKit/System/VornSemVer.h"

#include "VornKit/System/VornSemVerError.h"
#include "VornKit/Utilities/NumberText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <limits>
#include <vector>

namespace vorn {
namespace {

constexpr int64_t largest = std::numeric_limits<int64_t>::max();

// A decimal integer of 64 bits with an optional sign, nothing else.
std::optional<int64_t> component(std::string_view piece) {
  if (piece.empty()) {
    return std::nullopt;
  }
  // std::from_chars accepts a minus but no plus, so the plus is removed by hand. A second sign is
  // refused here, or "+-3" would be read as -3.
  if (piece.front() == '+') {
    piece.remove_prefix(1);
    if (piece.empty() || piece.front() == '-' || piece.front() == '+') {
      return std::nullopt;
    }
  }
  int64_t value = 0;
  const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  // The number must use up the whole piece: for "3-beta" from_chars succeeds but stops at the
  // minus, and the end check rejects it. A value beyond 64 bits sets the error instead.
  if (error != std::errc() || end != piece.data() + piece.size()) {
    return std::nullopt;
  }
  return value;
}

// Adding 1 to the largest value would be signed overflow, which is undefined, so it stays put.
int64_t incremented(int64_t value) { return value == largest ? largest : value + 1; }

}  // namespace

VornSemVer VornSemVer::make(int64_t major, int64_t minor, int64_t patch) {
  return VornSemVer{major < 0 ? 0 : major, minor < 0 ? 0 : minor, patch < 0 ? 0 : patch};
}

std::optional<VornSemVer> VornSemVer::parsing(std::string_view text) {
  text = unicode::trimmingWhitespace(text);
  // Just one prefix letter is removed; "vv1.2.3" leaves "v1" as a piece, which is no integer.
  if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) {
    text.remove_prefix(1);
  }
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (true) {
    const size_t dot = text.find('.', start);
    // Empty pieces are kept so that they count: "1..3" gives "1", "" and "3" and fails on the
    // empty one, while "1.2.3." gives four pieces and fails on the count.
    pieces.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos
                                                                       : dot - start));
    if (dot == std::string_view::npos) {
      break;
    }
    start = dot + 1;
  }
  if (pieces.size() != 3) {
    return std::nullopt;
  }
  int64_t values[3] = {};
  for (size_t index = 0; index < 3; ++index) {
    const auto value = component(pieces[index]);
    if (!value || *value < 0) {
      return std::nullopt;
    }
    values[index] = *value;
  }
  return VornSemVer{values[0], values[1], values[2]};
}

VornSemVer VornSemVer::parse(std::string_view text) {
  if (auto version = parsing(text)) {
    return *version;
  }
  throw VornSemVerError::invalidFormat(std::string(text));
}

// Lower components restart at 0, so 1.4.7 becomes 1.5.0 for minor and 2.0.0 for major. Going
// through make also raises negative components, which from_json can let in, to 0.
VornSemVer VornSemVer::bumped(VornVersionBumpKind kind) const {
  switch (kind) {
    case VornVersionBumpKind::build: return make(major, minor, patch);
    case VornVersionBumpKind::patch: return make(major, minor, incremented(patch));
    case VornVersionBumpKind::minor: return make(major, incremented(minor), 0);
    case VornVersionBumpKind::major: return make(incremented(major), 0, 0);
  }
  return *this;
}

void VornSemVer::validateTransition(const VornSemVer& from, const VornSemVer& to,
                                    VornVersionBumpKind kind) {
  // Tested first, so that below the first component that differs is known to be larger in the new
  // version.
  if (to < from) {
    throw VornSemVerError::downgradeNotAllowed(from.description(), to.description());
  }
  // A step from the largest component cannot be taken: it is never "the next
  // version", however bumped() saturates.
  const bool stepFits = [&] {
    switch (kind) {
      case VornVersionBumpKind::build: return true;
      case VornVersionBumpKind::patch: return from.patch != largest;
      case VornVersionBumpKind::minor: return from.minor != largest;
      case VornVersionBumpKind::major: return from.major != largest;
    }
    return false;
  }();
  // With the patch at its largest, bumped returns the same version, and without stepFits an
  // unchanged version would pass as a patch step.
  if (stepFits && to == from.bumped(kind)) {
    return;
  }
  // Differences of two 64-bit components need 65 bits.
  const auto difference = [](int64_t later, int64_t earlier) {
    return static_cast<__int128>(later) - static_cast<__int128>(earlier);
  };
  // Only the first component that differs decides. From 1.2.3, a move to 1.2.5 is a jump of 2 and
  // is reported as multi-step; 1.3.0 asked for as a patch differs by 1 and falls to the error
  // below, as does an unchanged version for any kind but build.
  if (difference(to.major, from.major) >= 2 ||
      (to.major == from.major && difference(to.minor, from.minor) >= 2) ||
      (to.major == from.major && to.minor == from.minor && difference(to.patch, from.patch) >= 2)) {
    throw VornSemVerError::multiStepJumpBlocked(from.description(), to.description());
  }
  throw VornSemVerError::unexpectedBumpKind(kind, from.description(), to.description());
}

std::string VornSemVer::description() const {
  return number::integer(major) + "." + number::integer(minor) + "." + number::integer(patch);
}

void to_json(nlohmann::json& json, const VornSemVer& version) {
  json = {{"major", version.major}, {"minor", version.minor}, {"patch", version.patch}};
}

void from_json(const nlohmann::json& json, VornSemVer& version) {
  const auto integer = [&](const char* key) {
    const auto& value = json.at(key);
    // Checked by hand because get would silently cut 1.5 to 1 and wrap an unsigned value above the
    // int64_t range. A missing key already throws from at.
    if (!value.is_number_integer() ||
        (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(largest))) {
      throw nlohmann::json::type_error::create(302, std::string(key) + " is not an integer", &json);
    }
    return value.get<int64_t>();
  };
  // All three keys are read before the assignment, so a failure leaves the target version
  // untouched.
  version = VornSemVer{integer("major"), integer("minor"), integer("patch")};
}

}  // namespace vorn
