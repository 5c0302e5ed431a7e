#pragma once
// The channel of a log line ("lifecycle", "workspace", "trash-guard"). The
// category is written to the log unredacted, so it can only be a constant of
// the code: the constructor is evaluated at compile time, and a category
// built from run-time text (a path, a server's answer) does not compile.
// Allowed characters: ASCII letters, digits, "-", "_" and ".".

#include <string_view>

namespace vorn {

class VornLogCategory {
 public:
  consteval VornLogCategory(const char* name) : name_(name) {  // NOLINT: literals convert
    if (name_.empty()) {
      throw "a log category needs a name";
    }
    for (const char character : name_) {
      const bool allowed = (character >= 'a' && character <= 'z') ||
                           (character >= 'A' && character <= 'Z') ||
                           (character >= '0' && character <= '9') || character == '-' ||
                           character == '_' || character == '.';
      if (!allowed) {
        throw "a log category holds only letters, digits, '-', '_' and '.'";
      }
    }
  }

  constexpr std::string_view name() const { return name_; }

 private:
  std::string_view name_;
};

}  // namespace vorn
