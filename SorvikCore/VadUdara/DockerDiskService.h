#pragma once
// How much disk space the Docker engine uses, and pruning its build cache or
// its dangling images, through the `docker` command-line tool only (never
// Docker's own files). The tool is located once, when the service is made,
// and that one file runs every inspection and every prune.
//
// Every call runs the tool on a thread of its own and returns at once with a
// future; the tool is given a time limit, after which it is ended (with
// everything it started) and the call reports that it did not answer, so a
// hung daemon never holds a caller for ever. Dropping a future waits for the
// tool to end, which the time limit bounds. A value: copies share nothing,
// and calls may run at the same time.

#include "SorvikCore/VadUdara/DockerDiskReport.h"
#include "VornKit/Localization/VornLanguage.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct DockerDiskSettings {
  // `docker system df` adds up the size of every volume, which takes a while
  // on a large installation; a prune may free gigabytes.
  std::chrono::milliseconds inspectTimeLimit{std::chrono::minutes(2)};
  std::chrono::milliseconds pruneTimeLimit{std::chrono::minutes(10)};
};

// A prune that the tool did not finish within the time limit.
class DockerTimeLimitError : public std::exception {
 public:
  explicit DockerTimeLimitError(std::chrono::milliseconds limit);

  std::chrono::milliseconds limit() const { return limit_; }
  std::string localizedDescription(vorn::VornLanguage language) const;
  std::string localizedDescription() const;
  const char* what() const noexcept override { return english_.c_str(); }

 private:
  std::chrono::milliseconds limit_;
  std::string english_;
};

class DockerDiskService {
 public:
  // Looks for `docker` in the application's resources, the standard folders
  // and the absolute entries of PATH; only a regular executable file counts.
  static DockerDiskService locate(DockerDiskSettings settings = {});

  // With the tool at `docker` (nothing: no tool). Time limits below 1 ms
  // count as 1 ms, above a day as a day.
  explicit DockerDiskService(std::optional<std::filesystem::path> docker, DockerDiskSettings settings = {});

  const std::optional<std::filesystem::path>& dockerExecutable() const { return docker_; }
  const DockerDiskSettings& settings() const { return settings_; }

  // Runs `docker system df --format "{{json .}}"`. Never fails: a missing
  // tool, a tool that cannot start, one that exits with an error (the
  // daemon is not running, or the account may not use it) or does not
  // answer in time is described in the report. Texts are in the interface
  // language of the moment of the call.
  std::future<DockerDiskReport> inspect() const;

  // Runs `docker builder prune -f` or `docker image prune -f` and gives the
  // tool's output, trimmed. Fails with VornProcessError (no tool; a non-zero
  // exit with the tool's error output), std::system_error (the tool cannot
  // start) or DockerTimeLimitError.
  std::future<std::string> prune(DockerPruneTarget target) const;

  // One category per line of `docker system df` JSON lines that is an object
  // with a string "Type"; other lines are skipped. Missing counts read as 0,
  // missing sizes as "0B".
  static std::vector<DockerDiskCategory> parseSystemDFJSONLines(std::string_view output);

  // The bytes of a size as the engine writes it ("1.2GB (50%)", "12.5MiB",
  // "512kB"): the number before the first space with its unit (powers of
  // 1000 for k, m, g, t with or without "b"; of 1024 for kib, mib, gib, tib;
  // any case), rounded half away from zero; 0 for what is not a number.
  static int64_t parseDockerSizeBytes(std::string_view text);

 private:
  std::optional<std::filesystem::path> docker_;
  DockerDiskSettings settings_;
};

}  // namespace sorvik
