#pragma once
// The errors of running an external tool, with their text in the interface
// language: a tool that cannot be found, a tool that exited with a non-zero
// status (described by its error output), and a cancelled run. The runner
// itself only throws `cancelled`; callers build the other two.

#include "VornKit/Localization/VornLanguage.h"

#include <cstdint>
#include <exception>
#include <string>

namespace vorn {

class VornProcessError : public std::exception {
 public:
  enum class Kind { binaryNotFound, nonZeroExit, cancelled };

  static VornProcessError binaryNotFound(std::string toolName);
  static VornProcessError nonZeroExit(int32_t exitCode, std::string errorOutput);
  static VornProcessError cancelled();

  Kind kind() const { return kind_; }
  const std::string& toolName() const { return toolName_; }
  int32_t exitCode() const { return exitCode_; }
  const std::string& errorOutput() const { return errorOutput_; }

  // In the given language (English and Turkish; other languages through
  // their packs). A non-zero exit is described by its trimmed error output,
  // or, when that is empty, by an English sentence in every language.
  std::string localizedDescription(VornLanguage language) const;
  // In the current interface language.
  std::string localizedDescription() const;

  // The English description.
  const char* what() const noexcept override { return english_.c_str(); }

 private:
  explicit VornProcessError(Kind kind) : kind_(kind) {}

  Kind kind_;
  std::string toolName_;
  int32_t exitCode_ = 0;
  std::string errorOutput_;
  std::string english_;
};

}  // namespace vorn
