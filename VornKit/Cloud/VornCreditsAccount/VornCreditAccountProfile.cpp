/*
 * Converts the account profile between JSON and a plain value, and works out credits and dollars
 * from its micro amounts. decode() fills in defaults and passes nested budgets and warnings to
 * their own decoders, so an error in one of them fails the whole profile. updatingBalance() lays a
 * newer balance over a copy and brings the total and the low-balance flag into line with it; the
 * profile it is called on stays as it was.
 */
#include "VornKit/Cloud/VornCreditsAccount/VornCreditAccountProfile.h"

#include "VornKit/Cloud/VornCreditsAccount/CreditsJsonDecoding.h"
#include "VornKit/Utilities/SaturatingArithmetic.h"

#include <algorithm>
#include <cmath>

namespace vorn {
namespace {

// Stands in only while updatingBalance() compares; it is not stored in the profile, so encoded()
// does not write it.
constexpr double defaultLowBalanceThresholdCredits = 2000;

// Keeps an absent list apart from an empty one: the first gives nothing, the second an empty
// vector, and encoded() writes the key only for the second. One element that fails to decode fails
// the list.
template <typename Record>
std::optional<std::vector<Record>> optionalList(const nlohmann::json& object, std::string_view key) {
  const auto* value = creditsJson::member(object, key);
  if (value == nullptr) {
    return std::nullopt;
  }
  if (!value->is_array()) {
    throw VornCreditsDecodingError("\"" + std::string(key) + "\" is not a list");
  }
  std::vector<Record> records;
  records.reserve(value->size());
  for (const auto& element : *value) {
    records.push_back(Record::decode(element));
  }
  return records;
}

}  // namespace

double VornCreditAccountProfile::creditsAvailable() const {
  // The field is public and can hold 0 without passing through decode(), hence the floor of 1
  // against a division by zero. 2,500,000 micros at a unit of 1000 are 2500 credits.
  return static_cast<double>(availableMicros) / static_cast<double>(std::max<int64_t>(creditUnitMicros, 1));
}

double VornCreditAccountProfile::creditsHeld() const {
  return static_cast<double>(heldMicros) / static_cast<double>(std::max<int64_t>(creditUnitMicros, 1));
}

double VornCreditAccountProfile::availableUSD() const { return static_cast<double>(availableMicros) / 1'000'000.0; }

VornCreditAccountProfile VornCreditAccountProfile::updatingBalance(std::optional<double> availableUSD,
                                                                   std::optional<double> creditsAvailable) const {
  const int64_t unit = std::max<int64_t>(creditUnitMicros, 1);
  int64_t available = 0;
  // 1.25 dollars become 1,250,000 micros, the same as 1250 credits at a unit of 1000.
  // roundedClamped() keeps a huge figure within 64 bits.
  if (availableUSD && std::isfinite(*availableUSD)) {
    available = creditsJson::roundedClamped(*availableUSD * 1'000'000.0);
  } else if (creditsAvailable && std::isfinite(*creditsAvailable)) {
    available = creditsJson::roundedClamped(*creditsAvailable * static_cast<double>(unit));
  } else {
    return *this;
  }
  // A negative figure is held at 0, which also marks the balance as low below.
  available = std::max<int64_t>(available, 0);
  VornCreditAccountProfile updated = *this;
  updated.availableMicros = available;
  // The reported figure covers only the available part, so the held amount is added from the
  // profile. The sum saturates because `available` may already sit at the 64-bit maximum.
  updated.balanceMicros = saturatingAdd(available, heldMicros);
  updated.creditUnitMicros = unit;
  const double threshold = lowBalanceThresholdCredits.value_or(defaultLowBalanceThresholdCredits);
  // At a unit of 1000 and a threshold of 2000, 1,999,000 micros are low and 2,000,000 are not. The
  // test for 0 makes an empty account low even when the threshold is 0.
  updated.lowBalance =
      available == 0 || static_cast<double>(available) / static_cast<double>(unit) < threshold;
  return updated;
}

VornCreditAccountProfile VornCreditAccountProfile::decode(const nlohmann::json& value) {
  using namespace creditsJson;
  const auto& object = requireObject(value, "profile");
  VornCreditAccountProfile profile;
  profile.userId = optionalText(object, "user_id");
  profile.email = optionalText(object, "email");
  profile.name = optionalText(object, "name");
  profile.availableMicros = optionalInteger(object, "available_micros").value_or(0);
  profile.heldMicros = optionalInteger(object, "held_micros").value_or(0);
  // The default needs the two amounts read just above, so they must come first: 200 held and 800
  // available give 1000.
  profile.balanceMicros = optionalInteger(object, "balance_micros")
                              .value_or(saturatingAdd(profile.heldMicros, profile.availableMicros));
  profile.creditUnitMicros = std::max<int64_t>(optionalInteger(object, "credit_unit_micros").value_or(1000), 1);
  // Taken from the reply as sent; only updatingBalance() computes this flag.
  profile.lowBalance = optionalBool(object, "low_balance").value_or(false);
  profile.portalUrl = optionalText(object, "portal_url").value_or(std::string(creditsEndpoints::defaultPortalURL));
  profile.lowBalanceThresholdCredits = optionalDouble(object, "low_balance_threshold_credits");
  profile.appBudgets = optionalList<VornAppBudgetStatus>(object, "app_budgets");
  if (const auto* current = member(object, "current_app_budget")) {
    profile.currentAppBudget = VornAppBudgetStatus::decode(*current);
  }
  profile.budgetWarnings = optionalList<VornBudgetWarning>(object, "budget_warnings");
  return profile;
}

nlohmann::ordered_json VornCreditAccountProfile::encoded() const {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  if (userId) object["user_id"] = *userId;
  if (email) object["email"] = *email;
  if (name) object["name"] = *name;
  object["balance_micros"] = balanceMicros;
  object["held_micros"] = heldMicros;
  object["available_micros"] = availableMicros;
  object["credit_unit_micros"] = creditUnitMicros;
  object["low_balance"] = lowBalance;
  object["portal_url"] = portalUrl;
  if (lowBalanceThresholdCredits) object["low_balance_threshold_credits"] = *lowBalanceThresholdCredits;
  if (appBudgets) {
    // `list` refers into `object`, whose ordered storage may move when a key is added, so no key
    // may be added while the loop runs.
    auto& list = object["app_budgets"] = nlohmann::ordered_json::array();
    for (const auto& budget : *appBudgets) list.push_back(budget.encoded());
  }
  if (currentAppBudget) object["current_app_budget"] = currentAppBudget->encoded();
  if (budgetWarnings) {
    auto& list = object["budget_warnings"] = nlohmann::ordered_json::array();
    for (const auto& warning : *budgetWarnings) list.push_back(warning.encoded());
  }
  return object;
}

}  // namespace vorn
