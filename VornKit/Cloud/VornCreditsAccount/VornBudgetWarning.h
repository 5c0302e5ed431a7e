#pragma once
// One warning the gateway raises for the credits account. A plain value.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace vorn {

struct VornBudgetWarning {
  std::string kind;
  std::string severity;
  std::optional<std::string> app;
  std::string message;

  // "kind|severity|app|message" (app empty when absent).
  std::string id() const;
  // The severity in lower case is "critical" (no trimming).
  bool isCritical() const;

  // Throws VornCreditsDecodingError.
  static VornBudgetWarning decode(const nlohmann::json& value);
  nlohmann::ordered_json encoded() const;

  friend bool operator==(const VornBudgetWarning&, const VornBudgetWarning&) = default;
};

}  // namespace vorn
