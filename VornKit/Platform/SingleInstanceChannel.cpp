#include "VornKit/Platform/SingleInstanceChannel.h"

#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace vorn {
namespace {

constexpr std::string_view reopenMessage = "reopen\n";

[[noreturn]] void fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

std::string fileStem(std::string_view appName) {
  std::string stem = unicode::lowercased(appName);
  std::replace(stem.begin(), stem.end(), ' ', '-');
  std::replace(stem.begin(), stem.end(), '/', '-');
  return stem;
}

// Opens the folder, created user-only when missing, without following a link
// in its place, and checks that it is a folder of this user that nobody else
// can enter. The checks are made on the open folder, and the files are made
// through it, so the folder used is the folder checked.
int openPrivateFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder.parent_path(), error);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    fail("cannot create " + folder.string());
  }
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat status {};
  if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || !S_ISDIR(status.st_mode) ||
      status.st_uid != ::geteuid() || (status.st_mode & 0077) != 0) {
    if (descriptor >= 0) {
      ::close(descriptor);
    }
    errno = EPERM;
    fail(folder.string() + " is not a private folder of this user");
  }
  return descriptor;
}

// The address of the socket `name` in the open folder: its path, or, when
// the path is longer than an address holds, the same file reached through
// the folder's descriptor ("/proc/self/fd/<n>/<name>"), so a long folder
// path never moves the socket out of the private folder.
sockaddr_un socketAddress(const std::filesystem::path& folder, int descriptor, const std::string& name) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string text = (folder / name).string();
  if (text.size() >= sizeof address.sun_path) {
    text = "/proc/self/fd/" + std::to_string(descriptor) + "/" + name;
  }
  if (text.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    fail("socket name too long: " + name);
  }
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

// Sends the reopen request; false when nobody listens (yet), or when the
// instance takes no more requests (it is stopped, say): never waits on it.
bool sendReopen(const sockaddr_un& address) {
  const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (client < 0) {
    return false;
  }
  bool sent = false;
  if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    sent = ::send(client, reopenMessage.data(), reopenMessage.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(reopenMessage.size());
  }
  ::close(client);
  return sent;
}

}  // namespace

std::filesystem::path SingleInstanceChannel::defaultDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  if (runtime != nullptr && runtime[0] == '/' && std::filesystem::is_directory(runtime, error)) {
    return std::filesystem::path(runtime) / "Velmora";
  }
  return cacheHomeDirectory() / "Velmora" / "instances";
}

std::unique_ptr<SingleInstanceChannel> SingleInstanceChannel::claim(
    std::string_view appName, std::function<void()> onReopenRequest,
    const std::filesystem::path& directory) {
  std::unique_ptr<SingleInstanceChannel> channel(new SingleInstanceChannel());
  channel->directory_ = openPrivateFolder(directory);
  const std::string stem = fileStem(appName);
  channel->socketName_ = stem + ".socket";
  const sockaddr_un address = socketAddress(directory, channel->directory_, channel->socketName_);
  const auto lockPath = directory / (stem + ".lock");

  channel->lockFile_ =
      ::openat(channel->directory_, (stem + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (channel->lockFile_ < 0) {
    fail("cannot open " + lockPath.string());
  }
  const auto lock = [&] {
    if (::flock(channel->lockFile_, LOCK_EX | LOCK_NB) == 0) {
      return true;
    }
    if (errno != EWOULDBLOCK) {
      fail("cannot lock " + lockPath.string());
    }
    return false;
  };
  if (!lock()) {
    // Another instance holds the slot. It may still be setting up its socket,
    // or be quitting: then the slot comes free and this launch takes it.
    channel->role_ = Role::secondary;
    bool locked = false;
    for (int attempt = 0; attempt < 50 && !locked; ++attempt) {
      if (sendReopen(address)) {
        return channel;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      locked = lock();
    }
    if (!locked) {
      return channel;
    }
  }

  channel->role_ = Role::primary;
  channel->onReopenRequest_ = std::move(onReopenRequest);
  // A socket left by an instance that died is stale: the lock proves it.
  ::unlinkat(channel->directory_, channel->socketName_.c_str(), 0);
  channel->listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (channel->listener_ < 0 ||
      ::bind(channel->listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(channel->listener_, 8) != 0) {
    fail("cannot listen on " + (directory / channel->socketName_).string());
  }
  channel->stop_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (channel->stop_ < 0) {
    fail("cannot create an event descriptor");
  }
  channel->thread_ = std::thread([raw = channel.get()] { raw->listen(); });
  return channel;
}

void SingleInstanceChannel::listen() {
  while (true) {
    pollfd descriptors[2] = {{listener_, POLLIN, 0}, {stop_, POLLIN, 0}};
    if (::poll(descriptors, 2, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    if (descriptors[1].revents != 0) {
      return;
    }
    const int peer = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) {
      continue;
    }
    ucred credentials{};
    socklen_t size = sizeof credentials;
    bool accepted = ::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
                    credentials.uid == ::geteuid();
    if (accepted) {
      // A short message, read with a deadline so a silent peer cannot stall
      // the listener.
      char buffer[16] = {};
      size_t received = 0;
      pollfd readable{peer, POLLIN, 0};
      while (received < reopenMessage.size() && ::poll(&readable, 1, 1000) > 0) {
        const ssize_t count = ::recv(peer, buffer + received, sizeof buffer - received, 0);
        if (count <= 0) {
          break;
        }
        received += static_cast<size_t>(count);
      }
      accepted = std::string_view(buffer, received) == reopenMessage;
    }
    ::close(peer);
    if (accepted && onReopenRequest_) {
      onReopenRequest_();
    }
  }
}

SingleInstanceChannel::~SingleInstanceChannel() {
  if (thread_.joinable()) {
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(stop_, &one, sizeof one);
    thread_.join();
  }
  if (listener_ >= 0) {
    ::close(listener_);
    ::unlinkat(directory_, socketName_.c_str(), 0);
  }
  if (stop_ >= 0) {
    ::close(stop_);
  }
  if (lockFile_ >= 0) {
    ::close(lockFile_);
  }
  if (directory_ >= 0) {
    ::close(directory_);
  }
}

}  // namespace vorn
