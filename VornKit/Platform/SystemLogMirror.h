#pragma once
// Where the application log's lines are mirrored besides its file: the
// system log. The default mirror writes through syslog(3), which journald
// collects, with the logger's subsystem ("com.velmora.sorvik") as the
// identifier. Implementations are safe to call from any thread.

#include <memory>
#include <string_view>

namespace vorn {

class SystemLogMirror {
 public:
  enum class Type { debug, info, error };

  virtual ~SystemLogMirror() = default;
  // Whether lines of this type are recorded at all (they are skipped if not).
  virtual bool isEnabled(Type type) const = 0;
  // One line: "[<category of the line>] <message>" under the subsystem and
  // the mirror category ("runtime").
  virtual void write(std::string_view subsystem, std::string_view category, Type type,
                     std::string_view text) = 0;

  static std::shared_ptr<SystemLogMirror> syslogMirror();
};

}  // namespace vorn
