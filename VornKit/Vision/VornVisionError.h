#pragma once
// The error of an image request that could not be performed: a domain, a
// code and an English description, as the kit's callers log them.

#include <stdexcept>
#include <string>

namespace vorn {

class VornVisionError : public std::runtime_error {
 public:
  VornVisionError(std::string domain, int code, const std::string& description)
      : std::runtime_error(description), domain_(std::move(domain)), code_(code) {}

  const std::string& domain() const { return domain_; }
  int code() const { return code_; }

 private:
  std::string domain_;
  int code_;
};

}  // namespace vorn
