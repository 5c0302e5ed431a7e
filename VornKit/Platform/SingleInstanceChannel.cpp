#include "VornKit/Platform/SingleInstanceChannel.h"

#include "VornKit/Platform/ApplicationFolders.h"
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
#include <cstring>
#include <optional>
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

// Opens the folder (openPrivateFolder): the checks are made on the open
// folder, and the files are made through it, so the folder used is the
// folder checked.
int openChannelFolder(const std::filesystem::path& folder) {
  std::error_code error;
  UniqueDescriptor opened = openPrivateFolder(folder, error);
  if (opened.get() < 0) {
    errno = error.value();
    fail(folder.string() + " is not a private folder of this user");
  }
  return opened.release();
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

// "reopen\n", then each path that fits followed by a NUL byte.
std::string requestMessage(const std::vector<std::string>& paths) {
  std::string message(reopenMessage);
  for (const std::string& path : paths) {
    if (path.empty() || path.find('\0') != std::string::npos) {
      continue;
    }
    if (message.size() + path.size() + 1 > SingleInstanceChannel::maximumRequestBytes) {
      break;
    }
    message += path;
    message += '\0';
  }
  return message;
}

// The paths of a request; nothing when it is not one. A path cut short (no
// NUL after it) is dropped.
std::optional<std::vector<std::string>> requestPaths(std::string_view message) {
  if (message.substr(0, reopenMessage.size()) != reopenMessage) {
    return std::nullopt;
  }
  std::vector<std::string> paths;
  message.remove_prefix(reopenMessage.size());
  for (size_t end = message.find('\0'); end != std::string_view::npos; end = message.find('\0')) {
    if (end > 0) {
      paths.emplace_back(message.substr(0, end));
    }
    message.remove_prefix(end + 1);
  }
  return paths;
}

// Sends the request; false when nobody listens (yet), or when the instance
// takes no more requests (it is stopped, say). Never waits on it for more
// than a moment: the message fits in the socket's buffer.
bool sendRequest(const sockaddr_un& address, std::string_view message) {
  const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (client < 0) {
    return false;
  }
  bool sent = false;
  if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    size_t written = 0;
    while (written < message.size()) {
      const ssize_t count = ::send(client, message.data() + written, message.size() - written, MSG_NOSIGNAL);
      if (count > 0) {
        written += static_cast<size_t>(count);
        continue;
      }
      pollfd writable{client, POLLOUT, 0};
      if (count < 0 && (errno == EAGAIN || errno == EINTR) && ::poll(&writable, 1, 1000) > 0) {
        continue;
      }
      break;
    }
    sent = written == message.size();
    ::shutdown(client, SHUT_WR);
  }
  ::close(client);
  return sent;
}

}  // namespace

std::filesystem::path SingleInstanceChannel::defaultDirectory() { return ownFolderPath(OwnFolder::runtime); }

std::unique_ptr<SingleInstanceChannel> SingleInstanceChannel::claim(
    std::string_view appName, std::function<void()> onReopenRequest,
    const std::filesystem::path& directory) {
  RequestHandler handler;
  if (onReopenRequest) {
    handler = [onReopenRequest = std::move(onReopenRequest)](std::vector<std::string>) { onReopenRequest(); };
  }
  return claimForwarding(appName, {}, std::move(handler), directory);
}

std::unique_ptr<SingleInstanceChannel> SingleInstanceChannel::claimForwarding(
    std::string_view appName, const std::vector<std::string>& paths, RequestHandler onRequest,
    const std::filesystem::path& directory) {
  const std::string message = requestMessage(paths);
  std::unique_ptr<SingleInstanceChannel> channel(new SingleInstanceChannel());
  channel->directory_ = openChannelFolder(directory);
  const std::string stem = fileStem(appName);
  channel->socketName_ = stem + ".socket";
  const sockaddr_un address = socketAddress(directory, channel->directory_, channel->socketName_);
  const std::string lockName = stem + ".lock";
  const auto lockPath = directory / lockName;

  const auto openLockFile = [&] {
    channel->lockFile_ =
        ::openat(channel->directory_, lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (channel->lockFile_ < 0) {
      fail("cannot open " + lockPath.string());
    }
  };
  openLockFile();
  // The lock holds the slot only on the file under the lock's name: a file
  // removed or replaced since it was opened is nobody's slot, so the lock is
  // taken again on what the name holds now.
  const auto lock = [&] {
    for (int attempt = 0; attempt < 16; ++attempt) {
      if (::flock(channel->lockFile_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
          fail("cannot lock " + lockPath.string());
        }
        return false;
      }
      struct stat opened {};
      struct stat named {};
      if (::fstat(channel->lockFile_, &opened) == 0 &&
          ::fstatat(channel->directory_, lockName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
          opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
        return true;
      }
      ::close(channel->lockFile_);
      openLockFile();
    }
    errno = EAGAIN;
    fail("cannot lock " + lockPath.string());
  };
  bool locked = lock();
  if (!locked) {
    // Another instance holds the slot. It may still be setting up its socket,
    // or be quitting: then the slot comes free and this launch takes it.
    for (int attempt = 0; attempt < 50 && !locked; ++attempt) {
      if (sendRequest(address, message)) {
        return channel;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      locked = lock();
    }
    if (!locked) {
      return channel;
    }
  }
  // A free lock is no proof that no instance runs: a cleaner may have
  // removed a running instance's lock file, and that instance still answers
  // on its socket and keeps its slot.
  if (sendRequest(address, message)) {
    return channel;
  }

  channel->role_ = Role::primary;
  channel->onRequest_ = std::move(onRequest);
  // A socket left by an instance that died is stale: the lock, and nobody
  // answering there, prove it.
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
    std::optional<std::vector<std::string>> paths;
    if (accepted) {
      // Read to the sender's end within one second in all, so a silent or
      // endless peer cannot stall the listener; a message longer than a
      // request can be is none.
      std::string message;
      char buffer[4096];
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
      pollfd readable{peer, POLLIN, 0};
      bool ended = false;
      while (!ended && message.size() <= maximumRequestBytes) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
          break;
        }
        const ssize_t count = ::recv(peer, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR) {
          continue;
        }
        if (count <= 0) {
          ended = count == 0;
          break;
        }
        message.append(buffer, static_cast<size_t>(count));
      }
      // A sender of the kit's first version sent "reopen\n" and closed.
      if (ended && message.size() <= maximumRequestBytes) {
        paths = requestPaths(message);
      } else if (message == reopenMessage) {
        paths = std::vector<std::string>();
      }
    }
    ::close(peer);
    if (paths && onRequest_) {
      onRequest_(std::move(*paths));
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
