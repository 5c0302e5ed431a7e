// A store is written where its name leads, and only where a store may be:
// through a link (at its name, or on the way to its folder) the write lands
// only where the protected-path guard lets the application act and outside
// the places on the ignore list; elsewhere it is refused and the file there
// is left as it is. Each store (the ignore list, the cleanup history, the
// settings) is tried on a synthetic home in a temporary folder, the
// application's own folders in it as well.

#include "SorvikCore/Safety/StoreDestination.h"

#include "SorvikCore/Safety/CleanupHistoryStore.h"
#include "SorvikCore/Safety/IgnoreListStore.h"
#include "SorvikCore/Safety/StoreFileError.h"
#include "VornKit/Platform/ApplicationFolders.h"
#include "VornKit/Platform/VornUserDefaults.h"
#include "VornKit/Utilities/FileText.h"

#include "support/FileFixtures.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace sorvik {
namespace {

using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;
using sorvik::testing::contentsOf;
using sorvik::testing::namesIn;

// One store, changed by the name given with the rule given; `emptyText` a
// store of its kind that holds nothing yet.
struct StoreKind {
  std::string name;
  std::string fileName;
  std::string emptyText;
  std::function<std::error_code(const std::filesystem::path& file, const StoreDestinationRule& rule)> change;

  friend void PrintTo(const StoreKind& kind, std::ostream* stream) { *stream << kind.name; }
};

const StoreKind ignoreList{
    "IgnoreList", "ignore-list.json", "[]",
    [](const auto& file, const auto& rule) { return IgnoreListStore(file, rule).add("/data/new").writeError; }};
const StoreKind history{
    "History", "cleanup-history.json", R"({"entries": [], "totalItemsCleaned": 0, "totalReclaimedBytes": 0})",
    [](const auto& file, const auto& rule) {
      return CleanupHistoryStore(file, rule).recordCleanup("trash", 1, 10, "one").writeError;
    }};
const StoreKind settings{
    "Settings", "settings.json", "{}", [](const auto& file, const auto& rule) {
      return vorn::VornUserDefaults(file, StoreDestination::settingsCheck(rule)).set("com.velmora.test", true);
    }};

constexpr const char* keyText = "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXk=\n";

// A synthetic home with a key in its ".ssh", a folder on the ignore list,
// a dotfiles folder, and the application's own folders.
struct StoreDestinationFixture {
  StoreDestinationFixture() {
    std::filesystem::create_directories(home / ".ssh");
    vorn::writeFileAtomically(key, keyText);
    std::filesystem::create_directories(kept);
    std::filesystem::create_directories(dotfiles);
    std::filesystem::create_directories(stores);
    std::filesystem::create_directories(ownData);
    std::filesystem::create_directories(ownConfiguration);
    EXPECT_TRUE(IgnoreListStore(rule.ignoreListFile).add(kept.string()).saved());
  }

  // The store's name, a link to `target` (made with `text` unless it exists).
  std::filesystem::path linkTo(const std::filesystem::path& target, const std::string& text,
                               const std::string& fileName) const {
    if (!std::filesystem::exists(target)) {
      vorn::writeFileAtomically(target, text);
    }
    std::filesystem::create_symlink(target, stores / fileName);
    return stores / fileName;
  }
  // The store's own name in a folder that is a link to `folder`.
  std::filesystem::path inLinkedFolder(const std::filesystem::path& folder, const std::string& fileName) const {
    std::filesystem::create_directory_symlink(folder, stores / "linked");
    return stores / "linked" / fileName;
  }

  TemporaryFolder folder;
  // The application's own folders lie in the fixture too.
  ScopedEnvironment dataHome{"XDG_DATA_HOME", (folder / "data").string()};
  ScopedEnvironment configurationHome{"XDG_CONFIG_HOME", (folder / "config").string()};
  std::filesystem::path home = folder / "home";
  std::filesystem::path key = home / ".ssh/id_x";
  std::filesystem::path kept = folder / "kept";
  std::filesystem::path dotfiles = folder / "dotfiles";
  std::filesystem::path stores = folder / "stores";
  std::filesystem::path ownData = vorn::ownFolderPath(vorn::OwnFolder::applicationData, "Sorvik");
  std::filesystem::path ownConfiguration = vorn::ownFolderPath(vorn::OwnFolder::applicationConfiguration, "Sorvik");
  StoreDestinationRule rule{home.string(), folder / "lists/ignore-list.json"};
};

// Where a store's name leads, and whether a store may be written there.
struct LinkCase {
  std::string name;
  // The file the store's write would land in.
  std::function<std::filesystem::path(const StoreDestinationFixture&, const StoreKind&)> target;
  // Makes the link(s) to it; returns the store's name.
  std::function<std::filesystem::path(const StoreDestinationFixture&, const StoreKind&)> makeName;
  std::optional<StoreFileError> refusal;

  friend void PrintTo(const LinkCase& test, std::ostream* stream) { *stream << test.name; }
};

const std::vector<LinkCase> linkCases{
    {"ALinkIntoTheSshFolder",
     [](const auto& fixture, const auto& kind) { return fixture.home / ".ssh" / kind.fileName; },
     [](const auto& fixture, const auto& kind) {
       return fixture.linkTo(fixture.home / ".ssh" / kind.fileName, kind.emptyText, kind.fileName);
     },
     StoreFileError::leadsToProtectedPlace},
    {"AFolderLinkIntoTheSshFolder",
     [](const auto& fixture, const auto& kind) { return fixture.home / ".ssh" / kind.fileName; },
     [](const auto& fixture, const auto& kind) { return fixture.inLinkedFolder(fixture.home / ".ssh", kind.fileName); },
     StoreFileError::leadsToProtectedPlace},
    {"ALinkToAnotherOfTheApplicationsOwnFiles",
     [](const auto& fixture, const auto&) { return fixture.ownConfiguration / "other.json"; },
     [](const auto& fixture, const auto& kind) {
       return fixture.linkTo(fixture.ownConfiguration / "other.json", kind.emptyText, kind.fileName);
     },
     StoreFileError::leadsToProtectedPlace},
    {"ALinkIntoAnIgnoredFolder",
     [](const auto& fixture, const auto& kind) { return fixture.kept / kind.fileName; },
     [](const auto& fixture, const auto& kind) {
       return fixture.linkTo(fixture.kept / kind.fileName, kind.emptyText, kind.fileName);
     },
     StoreFileError::leadsToIgnoredPlace},
    // A store kept in a dotfiles folder is written there, its link kept.
    {"ALinkToAFileOfTheUsersOwn",
     [](const auto& fixture, const auto& kind) { return fixture.dotfiles / kind.fileName; },
     [](const auto& fixture, const auto& kind) {
       return fixture.linkTo(fixture.dotfiles / kind.fileName, kind.emptyText, kind.fileName);
     },
     std::nullopt},
    // The application's own folder reached through a link (a data folder
    // that is a link): the store's own file there.
    {"ItsOwnFolderThroughALinkedFolder",
     [](const auto& fixture, const auto& kind) { return fixture.ownData / kind.fileName; },
     [](const auto& fixture, const auto& kind) { return fixture.inLinkedFolder(fixture.ownData, kind.fileName); },
     std::nullopt},
};

class StoreDestinationTest : public ::testing::TestWithParam<std::tuple<StoreKind, LinkCase>> {
 protected:
  StoreDestinationFixture fixture_;
};

TEST_P(StoreDestinationTest, AWriteThroughALinkLandsOnlyWhereAStoreMayBe) {
  const auto& [kind, link] = GetParam();
  const std::filesystem::path name = link.makeName(fixture_, kind);
  const std::filesystem::path target = link.target(fixture_, kind);
  const std::string before = contentsOf(target);
  const std::set<std::string> namesBefore = namesIn(target.parent_path());
  const bool nameIsALink = std::filesystem::is_symlink(name);

  const std::error_code error = kind.change(name, fixture_.rule);

  EXPECT_EQ(std::filesystem::is_symlink(name), nameIsALink);  // a link stays a link
  if (link.refusal) {
    EXPECT_EQ(error, *link.refusal) << error.message();
    EXPECT_EQ(contentsOf(target), before);
    EXPECT_EQ(namesIn(target.parent_path()), namesBefore);  // nothing made beside it, nothing kept aside
  } else {
    EXPECT_FALSE(error) << error.message();
    EXPECT_NE(contentsOf(target), before);
    EXPECT_TRUE(nlohmann::json::accept(contentsOf(target))) << contentsOf(target);
  }
}

INSTANTIATE_TEST_SUITE_P(Links, StoreDestinationTest,
                         ::testing::Combine(::testing::Values(ignoreList, history, settings),
                                            ::testing::ValuesIn(linkCases)),
                         [](const auto& info) {
                           return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
                         });

// The list and the history, named by a link to a key (no JSON at all, which
// either would keep aside as damaged and write over): the key stays as it
// was, and nothing is made beside it.
TEST(StoreDestinationKeyTest, AStoreLinkedToAKeyLeavesTheKeyAlone) {
  for (const StoreKind& kind : {ignoreList, history}) {
    SCOPED_TRACE(kind.name);
    const StoreDestinationFixture fixture;
    const std::filesystem::path name = fixture.linkTo(fixture.key, keyText, kind.fileName);
    EXPECT_EQ(kind.change(name, fixture.rule), StoreFileError::leadsToProtectedPlace);
    EXPECT_EQ(contentsOf(fixture.key), keyText);
    EXPECT_EQ(namesIn(fixture.key.parent_path()), std::set<std::string>{"id_x"});
  }
}

class StoreDestinationRefusalTest : public ::testing::Test {
 protected:
  StoreDestinationFixture fixture_;
};

// The refusals say what happened and what to do, in both languages.
TEST_F(StoreDestinationRefusalTest, SaysWhyInBothLanguages) {
  const struct {
    StoreFileError error;
    std::string english;
    std::string turkish;
  } cases[] = {
      {StoreFileError::leadsToProtectedPlace,
       "The file is a link to a protected place (a credential or system folder, or another of Sorvik's own "
       "files), where Sorvik writes nothing; the file it leads to was left as it was. Remove the link, or point "
       "it at a file of your own",
       "Dosya, Sorvik'in hiçbir şey yazmadığı korumalı bir yere (bir kimlik bilgisi ya da sistem klasörüne veya "
       "Sorvik'in başka bir dosyasına) giden bir bağlantı; gösterdiği dosya olduğu gibi bırakıldı. Bağlantıyı "
       "kaldırın ya da kendinize ait bir dosyayı göstermesini sağlayın"},
      {StoreFileError::leadsToIgnoredPlace,
       "The file is a link to a place on the ignore list, which Sorvik leaves alone; the file it leads to was "
       "left as it was. Remove the link, or the place from the ignore list",
       "Dosya, Sorvik'in dokunmadığı, yok sayılanlar listesindeki bir yere giden bir bağlantı; gösterdiği dosya "
       "olduğu gibi bırakıldı. Bağlantıyı ya da o yeri yok sayılanlar listesinden kaldırın"},
  };
  for (const auto& test : cases) {
    const std::error_code error = make_error_code(test.error);
    {
      const ScopedEnvironment english("LANGUAGE", "en");
      EXPECT_EQ(error.message(), test.english);
    }
    const ScopedEnvironment turkish("LANGUAGE", "tr");
    EXPECT_EQ(error.message(), test.turkish);
  }
}

// The application judges every settings file by this user's rule as it
// stands at each write; without a rule, a link at the file's name is not
// written through at all.
TEST_F(StoreDestinationRefusalTest, TheSettingsOfTheProcessAreJudgedOnceTheRuleIsInstalled) {
  const ScopedEnvironment home("HOME", fixture_.home.string());
  const std::filesystem::path name = fixture_.linkTo(fixture_.home / ".ssh/settings.json", "{}", "settings.json");
  struct Uninstall {
    ~Uninstall() { vorn::VornUserDefaults::setDestinationCheck({}); }
  } uninstall;

  EXPECT_EQ(vorn::VornUserDefaults(name).set("com.velmora.test", true), std::errc::too_many_symbolic_link_levels);
  StoreDestination::judgeSettingsWrites();
  EXPECT_EQ(vorn::VornUserDefaults(name).set("com.velmora.test", true), StoreFileError::leadsToProtectedPlace);
  EXPECT_EQ(contentsOf(fixture_.home / ".ssh/settings.json"), "{}");
  EXPECT_EQ(namesIn(fixture_.home / ".ssh"), (std::set<std::string>{"id_x", "settings.json"}));

  // Led to a file of the user's own instead, it is written there.
  std::filesystem::remove(name);
  const std::filesystem::path own = fixture_.linkTo(fixture_.dotfiles / "settings.json", "{}", "settings.json");
  EXPECT_FALSE(vorn::VornUserDefaults(own).set("com.velmora.test", true));
  EXPECT_EQ(nlohmann::json::parse(contentsOf(fixture_.dotfiles / "settings.json")),
            (nlohmann::json{{"com.velmora.test", true}}));
}

}  // namespace
}  // namespace sorvik
