#pragma once
// The protected-path guard's verdict on one item: allowed, or blocked with a
// reason worded in the interface language of the moment of the check.

#include <optional>
#include <string>

namespace sorvik {

class PathSafetyResult {
 public:
  static PathSafetyResult allowed() { return PathSafetyResult(std::nullopt); }
  static PathSafetyResult blocked(std::string reason) { return PathSafetyResult(std::move(reason)); }

  bool isAllowed() const { return !reason_.has_value(); }
  // The refusal's reason; empty when allowed.
  const std::string& reason() const {
    static const std::string none;
    return reason_ ? *reason_ : none;
  }

  friend bool operator==(const PathSafetyResult&, const PathSafetyResult&) = default;

 private:
  explicit PathSafetyResult(std::optional<std::string> reason) : reason_(std::move(reason)) {}

  std::optional<std::string> reason_;
};

}  // namespace sorvik
