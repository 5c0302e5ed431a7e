#include "VornKit/Platform/UrlOpener.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace vorn {
namespace {

using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;

// A stand-in for xdg-open that writes its argument count and arguments, one
// a line, to "arguments" beside itself (PATH holds only its folder, so it
// names the one other tool it needs in full).
std::filesystem::path installRecordingOpener(const TemporaryFolder& folder) {
  const auto script = folder.writeFile("bin/xdg-open",
                                       "#!/bin/sh\n"
                                       "here=${0%/*}\n"
                                       "printf '%s\\n' \"$#\" \"$@\" > \"$here/arguments.part\"\n"
                                       "/bin/mv \"$here/arguments.part\" \"$here/arguments\"\n");
  ::chmod(script.c_str(), 0755);
  return script.parent_path();
}

std::optional<std::string> waitForFile(const std::filesystem::path& file) {
  // The opener runs detached; a generous limit only guards against a hang.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(file)) {
    if (std::chrono::steady_clock::now() > giveUp) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::ifstream stream(file);
  return std::string(std::istreambuf_iterator<char>(stream), {});
}

TEST(UrlOpenerTest, OpensAWebAddressAsOneArgument) {
  TemporaryFolder folder;
  const auto bin = installRecordingOpener(folder);
  ScopedEnvironment path("PATH", bin.string());
  const std::string address = "https://a.example/x?y=1&z=$(touch%20pwned);`id`|*";
  ASSERT_TRUE(UrlOpener::desktop()->open(address));
  EXPECT_EQ(waitForFile(bin / "arguments"), "1\n" + address + "\n");
  EXPECT_FALSE(std::filesystem::exists(bin / "pwned"));
}

TEST(UrlOpenerTest, RefusesAnythingButAWebAddress) {
  TemporaryFolder folder;
  const auto bin = installRecordingOpener(folder);
  ScopedEnvironment path("PATH", bin.string());
  for (const char* refused : {"file:///etc/passwd", "-e", "--help", "javascript:alert(1)", "https://a b.example",
                              "https://a.example/\nx", "", "mailto:a@b.example"}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(UrlOpener::desktop()->open(refused));
  }
  // Nothing was started: an accepted address is the first the opener sees.
  ASSERT_TRUE(UrlOpener::desktop()->open("http://127.0.0.1:8080/"));
  EXPECT_EQ(waitForFile(bin / "arguments"), "1\nhttp://127.0.0.1:8080/\n");
}

}  // namespace
}  // namespace vorn
