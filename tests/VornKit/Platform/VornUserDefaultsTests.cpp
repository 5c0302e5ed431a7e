#include "VornKit/Platform/VornUserDefaults.h"
#include "VornKit/Utilities/FileText.h"

#include "support/ActingAsNobody.h"
#include "support/TemporaryFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace vorn {
namespace {

using sorvik::testing::TemporaryFolder;

constexpr std::string_view savedSettings =
    R"({"com.velmora.preferredLanguage": "de", "com.velmora.sorvik.reminderDays": 7})";

TEST(VornUserDefaultsTest, DamagedFileIsMovedAsideNotOverwritten) {
  TemporaryFolder folder;
  const auto file = folder.writeFile("settings.json", "{\"com.velmora.preferredLanguage\": ");
  VornUserDefaults defaults(file);
  EXPECT_EQ(defaults.string("com.velmora.preferredLanguage"), std::nullopt);
  const auto movedTo = defaults.damagedFileMovedTo();
  ASSERT_TRUE(movedTo);
  std::error_code error;
  EXPECT_EQ(readWholeFile(*movedTo, error), "{\"com.velmora.preferredLanguage\": ");
  EXPECT_FALSE(defaults.set("com.velmora.preferredLanguage", "tr"));
  EXPECT_EQ(VornUserDefaults(file).string("com.velmora.preferredLanguage"), "tr");
}

// A run as root (a `sudo` that kept the user's home) with a umask of 077
// writes the user's settings: the file, and the folders made for it, stay
// the user's, who reads and changes them afterwards.
TEST(VornUserDefaultsTest, SettingsRootWroteStayTheirUsers) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root";
  }
  TemporaryFolder folder;
  const auto home = folder.makeFolder("home");
  ASSERT_EQ(::chown(home.c_str(), sorvik::testing::nobodyUser, sorvik::testing::nobodyUser), 0);
  const auto file = home / "Velmora/Sorvik/settings.json";
  const mode_t umask = ::umask(077);
  const std::error_code set = VornUserDefaults(file).set("com.velmora.preferredLanguage", "tr");
  ::umask(umask);
  ASSERT_FALSE(set);
  const sorvik::testing::ActingAsNobody nobody(home);
  ASSERT_TRUE(nobody.holds()) << nobody.error();
  VornUserDefaults defaults(file);
  EXPECT_EQ(defaults.string("com.velmora.preferredLanguage"), "tr");
  EXPECT_FALSE(defaults.set("com.velmora.preferredLanguage", "en"));
}

// Damage inside one value (a byte that is not UTF-8, values nested past
// the bound: here 150,000 levels, which must not overflow the stack either,
// a fault of syntax inside its own brackets) or inside one key costs that
// key alone: the others keep their saved values. The file as it was is
// kept aside once, the settings file then holds the keys that could be
// read, and a key written twice counts by its last writing, as a plain read
// takes it.
TEST(VornUserDefaultsTest, DamageInsideOneKeyCostsThatKeyAlone) {
  const std::string deep = std::string(150'000, '[') + std::string(150'000, ']');
  const struct {
    const char* name;
    std::string damaged;  // one member, or several
    std::vector<std::string> lost;
  } cases[] = {
      {"a byte that is not UTF-8 in a value", "\"com.velmora.sorvik.label\": \"Kitchen \xFF\"", {"com.velmora.sorvik.label"}},
      {"a byte that is not UTF-8 in a key", "\"com.velmora.sorvik.l\xFF\": 1", {}},
      {"values nested past the bound", "\"com.velmora.sorvik.more\": " + deep, {"com.velmora.sorvik.more"}},
      {"a fault inside one value's brackets", "\"com.velmora.sorvik.bookmarks\": [\"/a\" \"/b\"]",
       {"com.velmora.sorvik.bookmarks"}},
      {"a key whose last writing is damaged",
       "\"com.velmora.sorvik.label\": \"kept\", \"com.velmora.sorvik.label\": [\"\xC0\"]",
       {"com.velmora.sorvik.label"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    TemporaryFolder folder;
    const std::string text = R"({"com.velmora.preferredLanguage": "de", )" + test.damaged +
                              R"(, "com.velmora.sorvik.reminderDays": 7})";
    const auto file = folder.writeFile("settings.json", text);
    {
      VornUserDefaults defaults(file);
      EXPECT_EQ(defaults.string("com.velmora.preferredLanguage"), "de");
      EXPECT_EQ(defaults.number("com.velmora.sorvik.reminderDays"), 7.0);
      for (const std::string& key : test.lost) {
        EXPECT_EQ(defaults.value(key), std::nullopt) << key;
      }
      EXPECT_EQ(defaults.damagedKeysLeftOut(), 1u);
      const auto keptAs = defaults.damagedFileMovedTo();
      ASSERT_TRUE(keptAs);
      std::error_code error;
      EXPECT_EQ(readWholeFile(*keptAs, error), text);
      EXPECT_FALSE(defaults.set("com.velmora.sorvik.trashGuardEnabled", false));
    }
    // Read again: the saved keys and the new one, no damage and no second copy.
    VornUserDefaults reopened(file);
    EXPECT_EQ(reopened.string("com.velmora.preferredLanguage"), "de");
    EXPECT_EQ(reopened.number("com.velmora.sorvik.reminderDays"), 7.0);
    EXPECT_EQ(reopened.boolean("com.velmora.sorvik.trashGuardEnabled"), false);
    EXPECT_EQ(reopened.damagedFileMovedTo(), std::nullopt);
    EXPECT_EQ(reopened.damagedKeysLeftOut(), 0u);
    size_t copies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      copies += entry.path().filename().native().starts_with("settings.json.damaged-") ? 1 : 0;
    }
    EXPECT_EQ(copies, 1u);
  }
}

// A whole file past the bound is damage like any other: moved aside, and
// the application starts from the defaults.
TEST(VornUserDefaultsTest, AFileNestedPastTheBoundIsDamage) {
  TemporaryFolder folder;
  const std::string text = std::string(150'000, '[') + std::string(150'000, ']');
  const auto file = folder.writeFile("settings.json", text);
  VornUserDefaults defaults(file);
  EXPECT_EQ(defaults.string("com.velmora.preferredLanguage"), std::nullopt);
  const auto movedTo = defaults.damagedFileMovedTo();
  ASSERT_TRUE(movedTo);
  EXPECT_EQ(defaults.damagedKeysLeftOut(), 0u);
  std::error_code error;
  EXPECT_EQ(readWholeFile(*movedTo, error), text);
  EXPECT_FALSE(defaults.set("com.velmora.preferredLanguage", "tr"));
  EXPECT_EQ(VornUserDefaults(file).string("com.velmora.preferredLanguage"), "tr");
}

// Neither a file that holds no settings nor one with one damaged key is
// replaced while no copy of it can be kept: the keys that could be read
// still count.
TEST(VornUserDefaultsTest, FileThatCannotBeMovedAsideIsNotOverwritten) {
  for (const std::string text : {"not JSON", "{\"com.velmora.preferredLanguage\": \"de\", \"bad\": \"\xFF\"}"}) {
    SCOPED_TRACE(text);
    TemporaryFolder folder;
    const auto file = folder.writeFile("settings.json", text);
    // Take every name a damaged copy could be given in the next seconds.
    const std::time_t now = std::time(nullptr);
    for (std::time_t second = now; second < now + 10; ++second) {
      std::tm local{};
      localtime_r(&second, &local);
      char stamp[32];
      std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
      for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "settings.json.damaged-" + std::string(stamp);
        if (attempt > 0) {
          name += "-" + std::to_string(attempt);
        }
        folder.writeFile(name, "");
      }
    }
    VornUserDefaults defaults(file);
    EXPECT_EQ(defaults.damagedFileMovedTo(), std::nullopt);
    EXPECT_TRUE(defaults.set("com.velmora.sorvik.reminderDays", 3));
    std::error_code error;
    EXPECT_EQ(readWholeFile(file, error), text);
    if (text.starts_with("{")) {
      EXPECT_EQ(defaults.string("com.velmora.preferredLanguage"), "de");
    }
  }
}

// Something at the settings path that is not a readable file may be gone the
// next moment; until then no change may replace what the file held.
TEST(VornUserDefaultsTest, ChangesAreRefusedWhileTheFileCannotBeRead) {
  const struct {
    const char* name;
    void (*make)(const std::filesystem::path&);
  } unreadables[] = {
      {"fifo", [](const std::filesystem::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"folder", [](const std::filesystem::path& path) { std::filesystem::create_directory(path); }},
  };
  for (const auto& unreadable : unreadables) {
    SCOPED_TRACE(unreadable.name);
    TemporaryFolder folder;
    const auto file = folder / "settings.json";
    unreadable.make(file);
    const auto kind = std::filesystem::symlink_status(file).type();
    VornUserDefaults defaults(file);
    EXPECT_EQ(defaults.value("com.velmora.preferredLanguage"), std::nullopt);
    EXPECT_TRUE(defaults.set("com.velmora.preferredLanguage", "tr"));
    EXPECT_TRUE(defaults.remove("com.velmora.preferredLanguage"));
    EXPECT_EQ(defaults.value("com.velmora.preferredLanguage"), std::nullopt);
    EXPECT_EQ(std::filesystem::symlink_status(file).type(), kind) << "replaced";

    // Once the saved file is back, the same store reads it and keeps it.
    std::filesystem::remove(file);
    folder.writeFile("settings.json", savedSettings);
    EXPECT_EQ(defaults.string("com.velmora.preferredLanguage"), "de");
    EXPECT_FALSE(defaults.set("com.velmora.sorvik.trashGuardEnabled", true));
    VornUserDefaults reopened(file);
    EXPECT_EQ(reopened.string("com.velmora.preferredLanguage"), "de");
    EXPECT_EQ(reopened.number("com.velmora.sorvik.reminderDays"), 7.0);
    EXPECT_EQ(reopened.boolean("com.velmora.sorvik.trashGuardEnabled"), true);
  }
}

// Every write is judged where it lands (a link at the file's name followed
// to the file it leads to) before anything is written: a refusal is
// returned and the file there left as it is. Without the application's
// rule, a link at the file's name is not written through at all, while a
// folder reached through a link is written in as any other.
TEST(VornUserDefaultsTest, AWriteIsJudgedWhereItLands) {
  TemporaryFolder folder;
  const auto target = folder.writeFile("elsewhere/other.json", "{\"kept\": 1}");
  const auto file = folder / "settings/settings.json";
  std::filesystem::create_directories(file.parent_path());
  std::filesystem::create_symlink(target, file);

  EXPECT_EQ(VornUserDefaults(file).set("key", 1), std::errc::too_many_symbolic_link_levels);
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> judged;
  VornUserDefaults refused(file, [&](const std::filesystem::path& name, const std::filesystem::path& destination) {
    judged.emplace_back(name, destination);
    return std::make_error_code(std::errc::permission_denied);
  });
  EXPECT_EQ(refused.set("key", 1), std::errc::permission_denied);
  EXPECT_EQ(judged, (std::vector<std::pair<std::filesystem::path, std::filesystem::path>>{
                        {file, std::filesystem::canonical(target)}}));
  std::error_code error;
  EXPECT_EQ(readWholeFile(target, error), "{\"kept\": 1}");

  VornUserDefaults allowed(file, [](const auto&, const auto&) { return std::error_code{}; });
  EXPECT_FALSE(allowed.set("key", 2));
  EXPECT_EQ(VornUserDefaults(target).number("key"), 2.0);
  EXPECT_TRUE(std::filesystem::is_symlink(file));

  std::filesystem::create_directory_symlink(file.parent_path(), folder / "alias");
  EXPECT_FALSE(VornUserDefaults(folder / "alias/plain.json").set("key", 3));
  EXPECT_EQ(VornUserDefaults(file.parent_path() / "plain.json").number("key"), 3.0);
}

TEST(VornUserDefaultsTest, WriteFailureIsReported) {
  TemporaryFolder folder;
  folder.writeFile("not-a-folder", "");
  VornUserDefaults defaults(folder / "not-a-folder/settings.json");
  EXPECT_TRUE(defaults.set("key", 1));
  EXPECT_EQ(defaults.number("key"), 1.0);  // still applies for this run
}

// A change kept in memory is read at once and reaches the file at the
// next flush; a run of changes costs one write, a flush with nothing new
// writes nothing, and a write that failed is tried again by the next.
TEST(VornUserDefaultsTest, ChangesInMemoryReachTheFileAtTheNextFlush) {
  TemporaryFolder folder;
  const std::filesystem::path file = folder / "settings.json";
  VornUserDefaults defaults(file);
  EXPECT_FALSE(defaults.setInMemory("model", "a"));
  EXPECT_FALSE(defaults.setInMemory("model", "ab"));
  EXPECT_EQ(defaults.string("model"), "ab");
  EXPECT_FALSE(std::filesystem::exists(file));

  EXPECT_FALSE(defaults.flush());
  EXPECT_EQ(VornUserDefaults(file).string("model"), "ab");
  std::filesystem::remove(file);
  EXPECT_FALSE(defaults.flush());
  EXPECT_FALSE(std::filesystem::exists(file));

  // A set() writes what was kept in memory with its own value.
  EXPECT_FALSE(defaults.setInMemory("endpoint", "http://a"));
  EXPECT_FALSE(defaults.set("other", 1));
  EXPECT_EQ(VornUserDefaults(file).string("endpoint"), "http://a");

  folder.writeFile("not-a-folder", "");
  VornUserDefaults blocked(folder / "not-a-folder/settings.json");
  EXPECT_FALSE(blocked.setInMemory("key", 1));
  EXPECT_TRUE(blocked.flush());
  EXPECT_TRUE(blocked.flush());  // tried again, failing again
  std::filesystem::remove(folder / "not-a-folder");
  EXPECT_FALSE(blocked.flush());
  EXPECT_EQ(VornUserDefaults(folder / "not-a-folder/settings.json").number("key"), 1.0);
}

}  // namespace
}  // namespace vorn
