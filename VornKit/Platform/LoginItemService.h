#pragma once
// Whether an application starts when the user logs in, and the switch. The
// XDG implementation keeps "<config home>/autostart/<stem>.desktop", the file
// desktop sessions read at login; without it, an entry of the same name in
// the system's autostart folders ($XDG_CONFIG_DIRS) is the one that counts.
// Switching changes only what enabling and disabling mean in the user's
// file: disabling writes "Hidden=true" (which also hides a system entry),
// enabling takes it away again and makes the entry start this program (an
// older one it named, in Exec or TryExec, gives way, even while it still
// exists); every other key and argument stays. The user's file is never
// written through a link: a link there (to the application's menu entry,
// say) is replaced by an entry of its own, and what it led to is left as it
// was; a link to anything but a desktop entry everyone may read is refused,
// and no entry is read by anyone who could not read what it was made from
// (FileReach: the folders on its way and ACLs counted). It is
// read and written through its folder opened by descriptor
// (UserEntryFolder); the autostart folder and the configuration folder
// holding it may be links into the user's own folders (dotfiles kept
// elsewhere), never to another user's, nor, for the superuser (whose every
// system folder is their own), out of the home folder: such a change is
// refused, and refusal() says why, as it does for an entry that cannot be
// read (a named pipe in its place, say) or written.

#include "VornKit/Localization/VornBilingualText.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorn {

class LoginItemService {
 public:
  enum class Status {
    notRegistered,     // no autostart entry, or one the user hid
    enabled,           // the session starts the application at login
    requiresApproval,  // an entry the user switched off in the session settings
    notFound,          // an entry whose program no longer exists
    // An entry that starts another program at login (the version before an
    // upgrade, say): the application itself does not start. So does one
    // whose TryExec names another program that is there: it starts this one
    // only as long as that other one stays.
    startsAnotherProgram,
  };

  virtual ~LoginItemService() = default;
  virtual Status status() const = 0;
  // The program the session starts from the entry at login (for a TryExec
  // of another program, that program); nothing when it starts none (no
  // entry, hidden, switched off, a program that is missing).
  virtual std::optional<std::filesystem::path> startedProgram() const = 0;
  // Both return false when the change could not be made.
  virtual bool registerItem() = 0;
  virtual bool unregisterItem() = 0;
  // Why the last change failed, in words for the user (see
  // XdgAutostartLoginItem); nothing after a change that was made.
  virtual std::optional<VornBilingualText> refusal() const { return std::nullopt; }
};

class XdgAutostartLoginItem final : public LoginItemService {
 public:
  // `executable` is started at login; a new entry gives it no arguments.
  // `systemAutostartDirectories` are searched in their order when the user
  // has no entry of their own.
  XdgAutostartLoginItem(std::string appName, std::filesystem::path executable,
                        std::filesystem::path autostartDirectory,
                        std::vector<std::filesystem::path> systemAutostartDirectories = {});

  // The running application: applicationName(), runningExecutable(),
  // "<config home>/autostart" and "<config dir>/autostart" of each folder of
  // configDirectories().
  static std::unique_ptr<XdgAutostartLoginItem> forRunningApplication();

  // The program behind a process's exe link, also once an upgrade has
  // replaced its file (the link then reads "<path> (deleted)").
  static std::filesystem::path runningExecutable(const std::filesystem::path& exeLink = "/proc/self/exe");

  const std::filesystem::path& desktopFile() const { return desktopFile_; }

  Status status() const override;
  std::optional<std::filesystem::path> startedProgram() const override;
  bool registerItem() override;
  bool unregisterItem() override;
  std::optional<VornBilingualText> refusal() const override { return refusal_; }

  // The entry's "Exec" value for a program path: quoted and escaped as the
  // desktop-entry format requires. Desktops look for the program before they
  // turn "%%" back into "%", so a path with "%" is started through `env`.
  // Nothing for a path that no entry can start: line breaks, bytes that are
  // not UTF-8, and "%" together with "=" (which env takes for a variable).
  static std::optional<std::string> execValue(const std::filesystem::path& executable);

 private:
  // The entry the session reads: the user's file, else the first system one.
  std::optional<std::filesystem::path> effectiveEntry() const;
  // The status, with the program the entry starts where it starts one.
  std::pair<Status, std::optional<std::filesystem::path>> readEntry() const;

  std::string appName_;
  std::filesystem::path executable_;
  std::filesystem::path desktopFile_;
  std::vector<std::filesystem::path> systemEntries_;
  std::optional<VornBilingualText> refusal_;
};

}  // namespace vorn
