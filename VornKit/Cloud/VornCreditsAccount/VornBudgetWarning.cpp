/*
 * Converts one account warning between JSON and a plain value, and derives its identity and its
 * critical state from its text fields.
 */
#include "VornKit/Cloud/VornCreditsAccount/VornBudgetWarning.h"

#include "VornKit/Cloud/VornCreditsAccount/CreditsJsonDecoding.h"
#include "VornKit/Utilities/UnicodeText.h"

namespace vorn {

// An absent app leaves its place empty: kind a, severity b and message c give "a|b||c".
std::string VornBudgetWarning::id() const {
  return kind + "|" + severity + "|" + app.value_or("") + "|" + message;
}

bool VornBudgetWarning::isCritical() const { return unicode::lowercased(severity) == "critical"; }

VornBudgetWarning VornBudgetWarning::decode(const nlohmann::json& value) {
  using namespace creditsJson;
  const auto& object = requireObject(value, "warning");
  VornBudgetWarning warning;
  warning.kind = requiredText(object, "kind");
  warning.severity = requiredText(object, "severity");
  // Only the app may be absent; a record without any of the other three fails.
  warning.app = optionalText(object, "app");
  warning.message = requiredText(object, "message");
  return warning;
}

nlohmann::ordered_json VornBudgetWarning::encoded() const {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["kind"] = kind;
  object["severity"] = severity;
  if (app) object["app"] = *app;
  object["message"] = message;
  return object;
}

}  // namespace vorn
