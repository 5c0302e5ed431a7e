#pragma once
// Why a version text was not a version, or why a release step was refused.
// The descriptions are for developers and release tools, in English only.

#include "VornKit/System/VornVersionBumpKind.h"

#include <stdexcept>
#include <string>

namespace vorn {

class VornSemVerError : public std::runtime_error {
 public:
  enum class Kind { invalidFormat, downgradeNotAllowed, multiStepJumpBlocked, unexpectedBumpKind };

  static VornSemVerError invalidFormat(std::string text);
  static VornSemVerError downgradeNotAllowed(std::string from, std::string to);
  static VornSemVerError multiStepJumpBlocked(std::string from, std::string to);
  static VornSemVerError unexpectedBumpKind(VornVersionBumpKind kind, std::string from, std::string to);

  Kind kind() const { return kind_; }
  // The parsed text for invalidFormat; the versions' descriptions otherwise.
  const std::string& text() const { return text_; }
  const std::string& from() const { return from_; }
  const std::string& to() const { return to_; }
  VornVersionBumpKind bumpKind() const { return bumpKind_; }

  std::string errorDescription() const { return what(); }

  friend bool operator==(const VornSemVerError& left, const VornSemVerError& right) {
    return left.kind_ == right.kind_ && left.text_ == right.text_ && left.from_ == right.from_ &&
           left.to_ == right.to_ && left.bumpKind_ == right.bumpKind_;
  }

 private:
  VornSemVerError(Kind kind, std::string description);

  Kind kind_;
  std::string text_;
  std::string from_;
  std::string to_;
  VornVersionBumpKind bumpKind_ = VornVersionBumpKind::build;
};

}  // namespace vorn
