#include "VornKit/Platform/SystemLogMirror.h"

#include <syslog.h>

#include <mutex>
#include <set>
#include <string>

namespace vorn {
namespace {

int priority(SystemLogMirror::Type type) {
  switch (type) {
    case SystemLogMirror::Type::debug: return LOG_DEBUG;
    case SystemLogMirror::Type::info: return LOG_INFO;
    case SystemLogMirror::Type::error: return LOG_ERR;
  }
  return LOG_INFO;
}

class SyslogMirror final : public SystemLogMirror {
 public:
  bool isEnabled(Type type) const override {
    // setlogmask(0) reads the mask without changing it.
    return (::setlogmask(0) & LOG_MASK(priority(type))) != 0;
  }

  void write(std::string_view subsystem, std::string_view category, Type type,
             std::string_view text) override {
    std::lock_guard lock(mutex_);
    // openlog keeps the identifier's pointer: identifiers live as long as
    // the process. The mirror category is the same for every line, so the
    // identifier carries it.
    const std::string& identifier =
        *identifiers_.insert(std::string(subsystem) + "/" + std::string(category)).first;
    if (current_ != &identifier) {
      ::openlog(identifier.c_str(), LOG_PID, LOG_USER);
      current_ = &identifier;
    }
    ::syslog(priority(type), "%.*s", static_cast<int>(text.size()), text.data());
  }

 private:
  std::mutex mutex_;
  std::set<std::string> identifiers_;
  const std::string* current_ = nullptr;
};

}  // namespace

std::shared_ptr<SystemLogMirror> SystemLogMirror::syslogMirror() {
  static const auto mirror = std::make_shared<SyslogMirror>();
  return mirror;
}

}  // namespace vorn
