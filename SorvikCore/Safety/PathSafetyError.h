#pragma once
// A refusal by the protected-path guard as an error: the item's path as the
// caller gave it and the reason. Its description is the reason, a blank and
// the path in parentheses.

#include <exception>
#include <string>

namespace sorvik {

class PathSafetyError : public std::exception {
 public:
  enum class Kind { protectedPath };

  static PathSafetyError protectedPath(std::string path, std::string reason) {
    return PathSafetyError(Kind::protectedPath, std::move(path), std::move(reason));
  }

  Kind kind() const { return kind_; }
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }
  const std::string& errorDescription() const { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }

 private:
  PathSafetyError(Kind kind, std::string path, std::string reason)
      : kind_(kind), path_(std::move(path)), reason_(std::move(reason)),
        description_(reason_ + " (" + path_ + ")") {}

  Kind kind_;
  std::string path_;
  std::string reason_;
  std::string description_;
};

}  // namespace sorvik
