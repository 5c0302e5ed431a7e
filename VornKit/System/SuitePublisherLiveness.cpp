#include "VornKit/System/SuitePublisherLiveness.h"

#include "VornKit/Utilities/FileText.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <string>
#include <string_view>

namespace vorn::suitePublisher {
namespace {

// A record carries whole seconds (cut off) and the boot time is given in
// whole seconds too: a publisher that wrote in the second it started may
// appear to have started up to two seconds after its record.
constexpr double startTimeSlackSeconds = 2.0;

// The fields after the command of "pid (command) state ppid ...": the
// command may hold spaces and parentheses, so it ends at the last ")".
std::optional<std::string> statFields(int32_t pid) {
  auto contents = readWholeFile("/proc/" + std::to_string(pid) + "/stat");
  if (!contents) {
    return std::nullopt;
  }
  const size_t close = contents->rfind(')');
  if (close == std::string::npos || close + 2 > contents->size()) {
    return std::nullopt;
  }
  return contents->substr(close + 2);
}

// Seconds since 1970 at which the system booted ("btime" of /proc/stat).
// Read at each call: it is the clock's time less the time since boot, so it
// moves whenever the clock is set (a clock put right after boot, say).
std::optional<int64_t> bootTime() {
  const auto contents = readWholeFile("/proc/stat");
  if (!contents) {
    return std::nullopt;
  }
  const size_t at = contents->find("\nbtime ");
  if (at == std::string::npos) {
    return std::nullopt;
  }
  int64_t seconds = 0;
  const char* begin = contents->data() + at + 7;
  if (std::from_chars(begin, contents->data() + contents->size(), seconds).ec != std::errc{}) {
    return std::nullopt;
  }
  return seconds;
}

}  // namespace

bool isProcessAlive(int32_t pid) {
  if (pid <= 0) {
    return false;
  }
  if (::kill(pid, 0) != 0 && errno != EPERM) {
    return false;
  }
  // An exited process nobody has reaped yet still answers signal 0.
  const auto fields = statFields(pid);
  return !fields || fields->empty() || (fields->front() != 'Z' && fields->front() != 'X');
}

std::optional<Date> processStartTime(int32_t pid) {
  const auto fields = statFields(pid);
  const auto boot = bootTime();
  if (!fields || !boot) {
    return std::nullopt;
  }
  // The start time is field 22 of the line; the state (field 3) comes first here.
  std::string_view rest(*fields);
  for (int field = 3; field < 22; ++field) {
    const size_t space = rest.find(' ');
    if (space == std::string_view::npos) {
      return std::nullopt;
    }
    rest.remove_prefix(space + 1);
  }
  uint64_t ticks = 0;
  if (std::from_chars(rest.data(), rest.data() + rest.size(), ticks).ec != std::errc{}) {
    return std::nullopt;
  }
  const long perSecond = ::sysconf(_SC_CLK_TCK);
  if (perSecond <= 0) {
    return std::nullopt;
  }
  return dateFromTimeInterval(static_cast<double>(*boot) + static_cast<double>(ticks) / static_cast<double>(perSecond));
}

bool isFresh(Date timestamp, int32_t senderPID, Date now, double maxAgeSeconds) {
  // In seconds as doubles: two dates far apart would overflow the clock's ticks.
  const double distance = std::fabs(timeIntervalSince1970(now) - timeIntervalSince1970(timestamp));
  if (std::isnan(maxAgeSeconds) || distance > maxAgeSeconds || senderPID <= 0 || !isProcessAlive(senderPID)) {
    return false;
  }
  const auto started = processStartTime(senderPID);
  return !started || timeIntervalSince1970(*started) <= timeIntervalSince1970(timestamp) + startTimeSlackSeconds;
}

}  // namespace vorn::suitePublisher
