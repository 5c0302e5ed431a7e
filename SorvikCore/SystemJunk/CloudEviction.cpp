// Dropping the local copy of a synchronised cloud file.

#include "SorvikCore/SystemJunk/SystemJunkScanner.h"
#include "VornKit/System/VornBinaryLocator.h"
#include "VornKit/System/VornProcessError.h"
#include "VornKit/System/VornProcessRunner.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"

namespace sorvik {

std::string SystemJunkScanner::evictCloudFile(std::string_view url, const std::filesystem::path& tool) {
  // This system has no cloud tool that keeps a file in the cloud while
  // dropping its local copy: on Linux this always ends here.
  if (!vorn::VornBinaryLocator::isExecutableFile(tool)) {
    throw vorn::VornProcessError::binaryNotFound(tool.filename().string());
  }
  // Handed over absolute, so that no path can be read as an option.
  const std::string path = vorn::absolutePath(url);
  vorn::VornProcessRunner::Options options;
  options.captureFullStdout = true;
  const vorn::VornProcessResult result = vorn::VornProcessRunner::run(tool, {"evict", path}, options);
  if (result.exitCode != 0) {
    throw vorn::VornProcessError::nonZeroExit(result.exitCode, result.stderrString());
  }
  return result.stdoutString();
}

}  // namespace sorvik
