#pragma once
// Keeps one running instance per application and user. The first process to
// claim the application's slot holds a lock file for its whole life and
// listens on a Unix socket beside it; a later launch finds the lock taken,
// asks the running instance to reopen its window and learns that it should
// exit (or, when that instance quits meanwhile, takes the slot itself). A
// launch that finds the lock free asks the socket all the same: a running
// instance whose lock file was removed (by a cleaner) still answers there
// and keeps its slot. Both
// files live in a folder only the user can enter ($XDG_RUNTIME_DIR, else the
// cache folder), checked on the open folder without following a link, and a
// request is only accepted from a peer of the same user. A socket path longer
// than a socket address holds is reached through the open folder
// ("/proc/self/fd/<n>/<name>"): the socket never leaves the private folder.
// A later launch may hand over paths (the files it was asked to open) with
// its request: at most 64 KiB of them, as raw bytes. The request callback
// runs on the channel's listener thread.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vorn {

class SingleInstanceChannel {
 public:
  enum class Role {
    primary,    // this process is the instance; requests arrive through the callback
    secondary,  // another instance runs and was asked to reopen
  };

  // The suite's runtime folder (OwnFolder::runtime), created user-only.
  static std::filesystem::path defaultDirectory();

  // Claims the slot of `appName` in `directory`. Throws std::system_error
  // when the folder cannot be made private (or is a link, or another user's)
  // or the files cannot be created.
  static std::unique_ptr<SingleInstanceChannel> claim(std::string_view appName,
                                                      std::function<void()> onReopenRequest,
                                                      const std::filesystem::path& directory = defaultDirectory());

  // The same, with paths: a secondary hands `paths` to the primary (those
  // that fit in 64 KiB, in order), and a primary hears each request with
  // the paths it carried (none from a launch without any).
  using RequestHandler = std::function<void(std::vector<std::string> paths)>;
  static std::unique_ptr<SingleInstanceChannel> claimForwarding(
      std::string_view appName, const std::vector<std::string>& paths, RequestHandler onRequest,
      const std::filesystem::path& directory = defaultDirectory());

  static constexpr size_t maximumRequestBytes = 64 * 1024;

  SingleInstanceChannel(const SingleInstanceChannel&) = delete;
  SingleInstanceChannel& operator=(const SingleInstanceChannel&) = delete;
  // A primary stops listening and gives up its slot.
  ~SingleInstanceChannel();

  Role role() const { return role_; }

 private:
  SingleInstanceChannel() = default;
  void listen();

  Role role_ = Role::secondary;
  int directory_ = -1;
  int lockFile_ = -1;
  int listener_ = -1;
  int stop_ = -1;
  std::string socketName_;
  RequestHandler onRequest_;
  std::thread thread_;
};

}  // namespace vorn
