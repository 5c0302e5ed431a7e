/*
 * Builds the exceptions for a text that is no version and for a refused version step. Each factory
 * composes the what() text first, passes it to the private constructor with the kind, and then
 * fills in the fields that belong to that kind. The remaining fields keep their defaults, which
 * lets operator== compare all of them for every kind.
 */
#include "VornKit/System/VornSemVerError.h"

namespace vorn {

VornSemVerError::VornSemVerError(Kind kind, std::string description)
    : std::runtime_error(std::move(description)), kind_(kind) {}

VornSemVerError VornSemVerError::invalidFormat(std::string text) {
  VornSemVerError error(Kind::invalidFormat,
                        "Invalid SemVer 2.0.0 string: '" + text + "' (expected MAJOR.MINOR.PATCH).");
  // Moved only now, because the message above still had to read text.
  error.text_ = std::move(text);
  return error;
}

VornSemVerError VornSemVerError::downgradeNotAllowed(std::string from, std::string to) {
  VornSemVerError error(Kind::downgradeNotAllowed,
                        "Version downgrade blocked: " + from + " -> " + to + ".");
  error.from_ = std::move(from);
  error.to_ = std::move(to);
  return error;
}

VornSemVerError VornSemVerError::multiStepJumpBlocked(std::string from, std::string to) {
  VornSemVerError error(Kind::multiStepJumpBlocked,
                        "Multi-step version jump blocked by Velmora policy: " + from + " -> " + to +
                            ". Only +1 increments are permitted.");
  error.from_ = std::move(from);
  error.to_ = std::move(to);
  return error;
}

VornSemVerError VornSemVerError::unexpectedBumpKind(VornVersionBumpKind kind, std::string from,
                                                    std::string to) {
  VornSemVerError error(Kind::unexpectedBumpKind, "Transition " + from + " -> " + to +
                                                      " does not match requested '" +
                                                      std::string(rawValue(kind)) + "' bump.");
  error.from_ = std::move(from);
  error.to_ = std::move(to);
  // Set by this factory alone; for the other kinds bumpKind() stays at its default, build, and
  // carries no information.
  error.bumpKind_ = kind;
  return error;
}

}  // namespace vorn
