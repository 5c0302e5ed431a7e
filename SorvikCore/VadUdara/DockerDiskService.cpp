/*
 * Runs the `docker` tool under a time limit and turns its outcome into a report or a prune's
 * output. The public calls copy the tool's path and the limit into a task and return its future;
 * `inspectWith` and `pruneWith` do the work there. The two treat trouble differently: an
 * inspection describes a missing tool, a failed start, a timeout or an error exit in its report,
 * while a prune throws.
 */
#include "SorvikCore/VadUdara/DockerDiskService.h"

#include "VornKit/Localization/VornText.h"
#include "VornKit/System/VornBinaryLocator.h"
#include "VornKit/System/VornProcessError.h"
#include "VornKit/System/VornProcessTimeLimit.h"
#include "VornKit/System/VornToolStop.h"
#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/NumberText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>
#include <system_error>

namespace sorvik {
namespace {

using std::chrono::milliseconds;

// The template argument is named so that `hours(24)` converts to milliseconds; left to deduction,
// the two bounds would have different types.
milliseconds clampedLimit(milliseconds limit) {
  return std::clamp<milliseconds>(limit, milliseconds(1), std::chrono::hours(24));
}

// "120", "0.25": the limit in seconds as people write it.
std::string secondsText(milliseconds limit) {
  // Three decimals hold every whole millisecond exactly: 250 gives "0.250" and ends as "0.25".
  std::string text = vorn::number::fixed(static_cast<double>(limit.count()) / 1000.0, 3);
  // The loop stops at the decimal point at the latest, so the zero of 120 survives: "120.000"
  // becomes "120." here and "120" below.
  while (text.back() == '0') {
    text.pop_back();
  }
  if (text.back() == '.') {
    text.pop_back();
  }
  return text;
}

// `isDaemonRunning` keeps its default of false and the categories stay empty, whatever the failure
// was.
DockerDiskReport failedReport(bool installed, vorn::VornBilingualText message) {
  DockerDiskReport report;
  report.isDockerInstalled = installed;
  report.diagnosticMessage = std::move(message);
  return report;
}

DockerDiskReport inspectWith(const std::optional<std::filesystem::path>& docker, milliseconds limit) {
  if (!docker) {
    return failedReport(false, {"Docker CLI not detected on this computer.", "Bu bilgisayarda Docker CLI bulunamadı."});
  }
  // Left empty by `runWithin` when the limit passes, which is how a timeout is told from an error
  // exit.
  std::optional<vorn::VornProcessResult> result;
  try {
    result = vorn::VornProcessRunner::runWithin(*docker, {"system", "df", "--format", "{{json .}}"}, limit);
  } catch (const std::system_error& error) {
    // The system's own wording, placed unchanged in both the English and the Turkish message.
    const std::string reason = error.code().message();
    return failedReport(true, {"Docker could not be started: " + reason, "Docker başlatılamadı: " + reason});
  } catch (const vorn::VornProcessError& error) {  // stopped with its job
    return failedReport(true, {error.localizedDescription(vorn::VornLanguage::en),
                               error.localizedDescription(vorn::VornLanguage::tr)});
  }
  if (!result) {
    const std::string seconds = secondsText(limit);
    return failedReport(true, {"Docker did not answer within " + seconds + " seconds.",
                               "Docker " + seconds + " saniye içinde yanıt vermedi."});
  }
  if (result->exitCode != 0) {
    // Here the usual cause besides a stopped daemon: an account outside the
    // group that may use the daemon's socket.
    if (vorn::ascii::lowercased(result->stderrString()).find("permission denied") != std::string::npos) {
      return failedReport(true, {"Docker is installed but this account may not use its daemon.",
                                 "Docker kurulu ancak bu hesap servisini kullanamıyor."});
    }
    // The answer for every other non-zero exit; the tool's error text is not passed on.
    return failedReport(true, {"Docker is installed but the daemon is not running.",
                               "Docker kurulu ancak servis çalışmıyor."});
  }
  DockerDiskReport report;
  report.isDockerInstalled = true;
  report.isDaemonRunning = true;
  // A successful run without a usable line still counts as a running daemon, with no categories
  // and no message.
  report.categories = DockerDiskService::parseSystemDFJSONLines(result->stdoutString());
  return report;
}

// Catches nothing, so a failed start leaves as the `std::system_error` that `runWithin` throws and
// reaches the caller through the future.
std::string pruneWith(const std::optional<std::filesystem::path>& docker, DockerPruneTarget target,
                      milliseconds limit) {
  if (!docker) {
    throw vorn::VornProcessError::binaryNotFound("docker");
  }
  // `-f` skips the confirmation that Docker's prune commands otherwise ask for. Any target but
  // `buildCache` prunes images, so a new target needs its own case.
  std::vector<std::string> arguments = target == DockerPruneTarget::buildCache
                                           ? std::vector<std::string>{"builder", "prune", "-f"}
                                           : std::vector<std::string>{"image", "prune", "-f"};
  const std::optional<vorn::VornProcessResult> result =
      vorn::VornProcessRunner::runWithin(*docker, arguments, limit);
  if (!result) {
    throw DockerTimeLimitError(limit);
  }
  if (result->exitCode != 0) {
    throw vorn::VornProcessError::nonZeroExit(result->exitCode, result->stderrString());
  }
  return std::string(vorn::unicode::trimmingWhitespace(result->stdoutString()));
}

}  // namespace

// `english_` is built by a method that reads `limit_`, so `limit_` must stay declared first in the
// class. The text is stored because `what()` hands out a pointer into it, and it is English
// whatever the interface language.
DockerTimeLimitError::DockerTimeLimitError(milliseconds limit)
    : limit_(limit), english_(localizedDescription(vorn::VornLanguage::en)) {}

std::string DockerTimeLimitError::localizedDescription(vorn::VornLanguage language) const {
  const std::string seconds = secondsText(limit_);
  return vorn::vornText("Docker did not finish within " + seconds + " seconds.",
                        "Docker " + seconds + " saniye içinde işini bitirmedi.", language);
}

// Looks the language up at each call, so the text follows a later change of language.
std::string DockerTimeLimitError::localizedDescription() const {
  return localizedDescription(vorn::VornLanguage::current());
}

// A tool that is not found still gives a service; its inspections then report that and its prunes
// throw.
DockerDiskService DockerDiskService::locate(DockerDiskSettings settings) {
  return DockerDiskService(vorn::VornBinaryLocator::locate("docker"), settings);
}

DockerDiskService::DockerDiskService(std::optional<std::filesystem::path> docker, DockerDiskSettings settings)
    : docker_(std::move(docker)), settings_(settings) {
  // Clamped once here, so the tasks can use the limits unchecked and `settings()` shows those in
  // force.
  settings_.inspectTimeLimit = clampedLimit(settings_.inspectTimeLimit);
  settings_.pruneTimeLimit = clampedLimit(settings_.pruneTimeLimit);
}

std::future<DockerDiskReport> DockerDiskService::inspect() const {
  // The task captures copies rather than `this`, so the service may be destroyed while the tool is
  // still running.
  return vorn::toolStop::async([docker = docker_, limit = settings_.inspectTimeLimit] { return inspectWith(docker, limit); });
}

std::future<std::string> DockerDiskService::prune(DockerPruneTarget target) const {
  return vorn::toolStop::async(
      [docker = docker_, target, limit = settings_.pruneTimeLimit] { return pruneWith(docker, target, limit); });
}

}  // namespace sorvik
