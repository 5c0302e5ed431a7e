#pragma once
// The two results of device sign-in: the gateway's answer when it starts
// (the code the user types and where), and the outcome of one poll.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace vorn {

struct VornDeviceSignInStart {
  std::string deviceCode;
  std::string userCode;
  std::string verificationURI;
  std::string verificationURIComplete;
  int64_t expiresIn = 0;
  int64_t interval = 0;

  // Every key is required. Throws VornCreditsDecodingError.
  static VornDeviceSignInStart decode(const nlohmann::json& value);
  nlohmann::ordered_json encoded() const;

  friend bool operator==(const VornDeviceSignInStart&, const VornDeviceSignInStart&) = default;
};

struct VornDevicePollResult {
  enum class Kind { approved, pending, slowDown, denied, expired };

  Kind kind = Kind::pending;
  std::string token;  // approved only

  static VornDevicePollResult approved(std::string token) { return {Kind::approved, std::move(token)}; }
  static VornDevicePollResult pending() { return {Kind::pending, {}}; }
  static VornDevicePollResult slowDown() { return {Kind::slowDown, {}}; }
  static VornDevicePollResult denied() { return {Kind::denied, {}}; }
  static VornDevicePollResult expired() { return {Kind::expired, {}}; }

  friend bool operator==(const VornDevicePollResult&, const VornDevicePollResult&) = default;
};

}  // namespace vorn
