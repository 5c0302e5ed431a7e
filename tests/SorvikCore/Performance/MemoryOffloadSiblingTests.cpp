#include "SorvikCore/Performance/MemoryOffloadSibling.h"

#include "SorvikCore/Performance/PerformanceAndMaintenanceService.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace sorvik {
namespace {

using namespace std::chrono_literals;
using testing::ScopedEnvironment;
using testing::TemporaryFolder;

// A home in which the memory application is neither installed nor on the path.
class SuiteMemorySiblingTest : public ::testing::Test {
 protected:
  TemporaryFolder folder;
  ScopedEnvironment home{"HOME", (folder / "home").string()};
  ScopedEnvironment dataHome{"XDG_DATA_HOME", (folder / "home/.local/share").string()};
  ScopedEnvironment dataDirs{"XDG_DATA_DIRS", (folder / "usr/share").string()};
  ScopedEnvironment path{"PATH", (folder / "path").string()};
  ScopedEnvironment bus{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  ScopedEnvironment runtime{"XDG_RUNTIME_DIR", std::nullopt};

  std::filesystem::path tool(const std::string& body) {
    const auto script = folder.writeFile("home/.local/bin/tindle-cli", "#!/bin/sh\n" + body);
    ::chmod(script.c_str(), 0755);
    return script;
  }
  std::string text(const std::filesystem::path& file) {
    std::ifstream stream(file);
    return {std::istreambuf_iterator<char>(stream), {}};
  }
};

TEST_F(SuiteMemorySiblingTest, TheMemoryApplicationsToolDoesTheOffload) {
  const auto sibling = suiteMemoryOffloadSibling();
  EXPECT_FALSE(sibling->isPresent());

  const auto script = tool("printf '%s\\n' \"$@\" > \"${0%/*}/arguments\"\necho '{\"summary\":\"Freed 2.1 GB\"}'\n");
  ASSERT_TRUE(sibling->isPresent());
  const auto outcome = sibling->requestSmartOffload(45s);
  EXPECT_TRUE(outcome.succeeded);
  EXPECT_EQ(outcome.summary, "Freed 2.1 GB");
  EXPECT_EQ(outcome.stdout, "{\"summary\":\"Freed 2.1 GB\"}");
  EXPECT_EQ(text(script.parent_path() / "arguments"), "offload\n--mode\ngentle\n--json\n");

  // The chore of the current user's service reaches it and reports its summary.
  const auto result = PerformanceAndMaintenanceService((folder / "home").string())
                          .runMaintenanceTask(MaintenanceTaskKind::optimizeRAM);
  EXPECT_TRUE(result.succeeded);
  EXPECT_EQ(result.summary, vorn::VornBilingualText::untranslated("Freed 2.1 GB"));
}

TEST_F(SuiteMemorySiblingTest, AnOffloadThatFailsOrOutlivesItsTimeDoesNotSucceed) {
  const auto sibling = suiteMemoryOffloadSibling();
  tool("echo 'pool busy' >&2\nexit 2\n");
  auto outcome = sibling->requestSmartOffload(45s);
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.summary, "pool busy");

  tool("/bin/sleep 30\n");
  outcome = sibling->requestSmartOffload(1s);
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.summary, "Operation cancelled.");
}

// Installed but not running and without a tool: present, yet the request
// cannot be carried out.
TEST_F(SuiteMemorySiblingTest, AnInstalledApplicationThatDoesNotRunCannotOffload) {
  folder.writeFile("home/.local/share/applications/com.velmora.tindle.desktop", "[Desktop Entry]\nType=Application\n");
  const auto sibling = suiteMemoryOffloadSibling();
  ASSERT_TRUE(sibling->isPresent());
  const auto outcome = sibling->requestSmartOffload(45s);
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.summary, "Tindle CLI not found and app is not running in background.");
}

}  // namespace
}  // namespace sorvik
