#pragma once
// Whether an application starts when the user logs in, and the switch. The
// XDG implementation keeps "<config home>/autostart/<stem>.desktop", the file
// desktop sessions read at login: present and enabled means registered.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace vorn {

class LoginItemService {
 public:
  enum class Status {
    notRegistered,     // no autostart entry, or one the user hid
    enabled,           // the session starts the application at login
    requiresApproval,  // an entry the user switched off in the session settings
    notFound,          // an entry whose program no longer exists
  };

  virtual ~LoginItemService() = default;
  virtual Status status() const = 0;
  // Both return false when the change could not be made.
  virtual bool registerItem() = 0;
  virtual bool unregisterItem() = 0;
};

class XdgAutostartLoginItem final : public LoginItemService {
 public:
  // `executable` is started at login without arguments.
  XdgAutostartLoginItem(std::string appName, std::filesystem::path executable,
                        std::filesystem::path autostartDirectory);

  // The running application: applicationName(), runningExecutable() and
  // "<config home>/autostart".
  static std::unique_ptr<XdgAutostartLoginItem> forRunningApplication();

  // The program behind a process's exe link, also once an upgrade has
  // replaced its file (the link then reads "<path> (deleted)").
  static std::filesystem::path runningExecutable(const std::filesystem::path& exeLink = "/proc/self/exe");

  const std::filesystem::path& desktopFile() const { return desktopFile_; }

  Status status() const override;
  bool registerItem() override;
  bool unregisterItem() override;

  // The entry's "Exec" value for a program path: quoted and escaped as the
  // desktop-entry format requires; nothing for a path that a desktop entry
  // cannot hold (line breaks, bytes that are not UTF-8).
  static std::optional<std::string> execValue(const std::filesystem::path& executable);

 private:
  std::string appName_;
  std::filesystem::path executable_;
  std::filesystem::path desktopFile_;
};

}  // namespace vorn
