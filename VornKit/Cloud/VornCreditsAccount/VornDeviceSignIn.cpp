/*
 * Converts the gateway's answer that starts a device sign-in between JSON and its struct. Decoding
 * and encoding use the same six keys, so an encoded value can be decoded again, and a key changed
 * in one must change in the other.
 */
#include "VornKit/Cloud/VornCreditsAccount/VornDeviceSignIn.h"

#include "VornKit/Cloud/VornCreditsAccount/CreditsJsonDecoding.h"

namespace vorn {

VornDeviceSignInStart VornDeviceSignInStart::decode(const nlohmann::json& value) {
  using namespace creditsJson;
  const auto& object = requireObject(value, "device sign-in");
  VornDeviceSignInStart start;
  start.deviceCode = requiredText(object, "device_code");
  start.userCode = requiredText(object, "user_code");
  start.verificationURI = requiredText(object, "verification_uri");
  start.verificationURIComplete = requiredText(object, "verification_uri_complete");
  start.expiresIn = requiredInteger(object, "expires_in");
  start.interval = requiredInteger(object, "interval");
  return start;
}

nlohmann::ordered_json VornDeviceSignInStart::encoded() const {
  // The ordered type keeps the keys in the order they are added below.
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["device_code"] = deviceCode;
  object["user_code"] = userCode;
  object["verification_uri"] = verificationURI;
  object["verification_uri_complete"] = verificationURIComplete;
  object["expires_in"] = expiresIn;
  object["interval"] = interval;
  return object;
}

}  // namespace vorn
