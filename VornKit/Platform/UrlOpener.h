#pragma once
// Opens a web address in the user's default browser. The desktop opener runs
// xdg-open with the address as its one argument (never through a shell) and
// does not wait for it. Only absolute http and https addresses are opened;
// anything else is refused. Safe from any thread.

#include <memory>
#include <string_view>

namespace vorn {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // False when the address was refused or no opener could be started.
  virtual bool open(std::string_view address) = 0;

  static std::shared_ptr<UrlOpener> desktop();
};

}  // namespace vorn
