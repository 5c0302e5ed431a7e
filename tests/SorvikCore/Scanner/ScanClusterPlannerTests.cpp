#include "SorvikCore/Scanner/ScanClusterPlanner.h"
#include "SorvikCore/Scanner/ScanModuleOptions.h"

#include "VornKit/Utilities/PathText.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace sorvik {
namespace {

using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;
using vorn::VornLanguage;

std::vector<std::string> ids(const std::vector<ScanCluster>& clusters) {
  std::vector<std::string> result;
  for (const auto& cluster : clusters) {
    result.push_back(cluster.id);
  }
  return result;
}

TEST(ScanClusterPlannerTest, SmartClustersFromExistingFolders) {
  TemporaryFolder home;
  home.makeFolder("Desktop");
  home.makeFolder("Code");
  home.makeFolder("Music");
  home.writeFile("Pictures", "a file counts as existing");
  const auto clusters = ScanClusterPlanner::smartSystemClusters(VornLanguage::en, home.path());
  EXPECT_EQ(ids(clusters), (std::vector<std::string>{"smart:downloads_desktop", "smart:media", "smart:developer"}));
  EXPECT_EQ(clusters[0].subtitle, "Desktop");
  EXPECT_TRUE(clusters[0].isSelected);
  EXPECT_EQ(clusters[0].urls, (std::vector<std::string>{(home / "Desktop").string()}));
  EXPECT_EQ(clusters[1].subtitle, "Pictures, Music");
  EXPECT_EQ(clusters[1].title, "Photos, Movies & Music");
  EXPECT_EQ(clusters[1].accentHex, 0xF472B6u);
  EXPECT_FALSE(clusters[1].isSelected);
  EXPECT_EQ(clusters[2].subtitle, "Code");
  EXPECT_EQ(clusters[2].symbolName, "hammer.fill");
  EXPECT_EQ(ScanClusterPlanner::smartSystemClusters(VornLanguage::tr, home.path())[2].title,
            "Geliştirici ve Projeler");
}

TEST(ScanClusterPlannerTest, NoDownloadsOrDesktopMeansNothingSelected) {
  TemporaryFolder home;
  home.makeFolder("Documents");
  const auto clusters = ScanClusterPlanner::smartSystemClusters(VornLanguage::en, home.path());
  EXPECT_EQ(ids(clusters), (std::vector<std::string>{"smart:documents"}));
  EXPECT_FALSE(clusters[0].isSelected);
}

TEST(ScanClusterPlannerTest, SmartClustersFollowXdgUserFolders) {
  TemporaryFolder home;
  ScopedEnvironment homeVariable{"HOME", home.path().string()};
  ScopedEnvironment config{"XDG_CONFIG_HOME", std::nullopt};
  home.writeFile(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/İndirilenler\"\n");
  home.makeFolder("İndirilenler");
  home.makeFolder("Downloads");  // not the user's downloads folder any more
  const auto clusters = ScanClusterPlanner::smartSystemClusters(VornLanguage::en, home.path());
  ASSERT_EQ(ids(clusters), (std::vector<std::string>{"smart:downloads_desktop"}));
  EXPECT_EQ(clusters[0].subtitle, "İndirilenler");

  // Another home than the user's own is planned by the folders' plain names.
  TemporaryFolder other;
  other.makeFolder("Downloads");
  const auto otherClusters = ScanClusterPlanner::smartSystemClusters(VornLanguage::en, other.path());
  ASSERT_EQ(ids(otherClusters), (std::vector<std::string>{"smart:downloads_desktop"}));
  EXPECT_EQ(otherClusters[0].urls, (std::vector<std::string>{(other / "Downloads").string()}));
}

// Videos is where this system keeps movies: a home without user-dirs.dirs
// has its media at the folders' default names, a Movies folder beside them;
// where the file names another movie folder, that one is taken instead.
TEST(ScanClusterPlannerTest, TheMediaClusterHoldsTheVideosFolder) {
  struct Case {
    const char* name;
    const char* userDirs;  // nothing: no user-dirs.dirs
    std::vector<std::string> folders;
    std::vector<std::string> subtitles;  // of the media cluster, in the own home and in another
  };
  const Case cases[] = {
      {"NoUserDirsFile", nullptr, {"Pictures", "Videos", "Music"},
       {"Pictures, Videos, Music", "Pictures, Videos, Music"}},
      {"MoviesBesideVideos", nullptr, {"Videos", "Movies"}, {"Videos, Movies", "Videos, Movies"}},
      {"OnlyVideos", nullptr, {"Videos"}, {"Videos", "Videos"}},
      {"FileWithoutVideos", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", {"Bilder", "Videos"},
       {"Bilder, Videos", "Videos"}},
      {"RenamedVideos", "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n", {"Filme", "Videos", "Movies"},
       {"Filme, Movies", "Videos, Movies"}},
      {"VideosSwitchedOff", "XDG_VIDEOS_DIR=\"$HOME/\"\n", {"Videos"}, {"Videos", "Videos"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder home;
    TemporaryFolder other;
    ScopedEnvironment homeVariable{"HOME", home.path().string()};
    ScopedEnvironment config{"XDG_CONFIG_HOME", std::nullopt};
    if (c.userDirs != nullptr) {
      home.writeFile(".config/user-dirs.dirs", c.userDirs);
    }
    for (const std::string& folder : c.folders) {
      home.makeFolder(folder);
      other.makeFolder(folder);
    }
    const std::pair<TemporaryFolder*, const std::string*> homes[] = {{&home, &c.subtitles[0]},
                                                                      {&other, &c.subtitles[1]}};
    for (const auto& [folder, subtitle] : homes) {
      const auto clusters = ScanClusterPlanner::smartSystemClusters(VornLanguage::en, folder->path());
      const auto media = std::find_if(clusters.begin(), clusters.end(),
                                      [](const ScanCluster& cluster) { return cluster.id == "smart:media"; });
      ASSERT_NE(media, clusters.end());
      EXPECT_EQ(media->subtitle, *subtitle);
      std::string scanned;
      for (const std::string& url : media->urls) {
        scanned += std::string(scanned.empty() ? "" : ", ") + std::string(vorn::lastPathComponent(url));
        EXPECT_EQ(url, (folder->path() / vorn::lastPathComponent(url)).string());
      }
      EXPECT_EQ(scanned, *subtitle);
    }
  }
}

TEST(ScanClusterPlannerTest, SubfolderBatches) {
  TemporaryFolder root;
  for (const char* name : {"alpha", "Bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india",
                           "juliet", "kilo", "lima"}) {
    root.makeFolder(name);
  }
  root.makeFolder(".git");
  root.writeFile("plain.txt", "x");
  std::filesystem::create_directory_symlink(root / "alpha", root / "zz-link");

  const auto clusters = ScanClusterPlanner::buildSubfolderClusters(root.path(), 5, VornLanguage::en);
  ASSERT_EQ(clusters.size(), 3u);
  EXPECT_EQ(clusters[0].id, "sub:" + root.path().string() + ":1");
  EXPECT_EQ(clusters[0].title, "Cluster 1 (A\u2013E) \u00B7 5 folders");
  EXPECT_EQ(clusters[0].subtitle, "alpha, Bravo, charlie, delta +1");
  EXPECT_TRUE(clusters[0].isSelected);
  EXPECT_FALSE(clusters[1].isSelected);
  EXPECT_EQ(clusters[2].subtitle, "kilo, lima");
  EXPECT_EQ(clusters[2].title, "Cluster 3 (K\u2013L) \u00B7 2 folders");
  EXPECT_EQ(clusters[1].accentHex, 0x38BDF8u);
  EXPECT_EQ(clusters[0].symbolName, "square.stack.3d.up.fill");
  EXPECT_EQ(ScanClusterPlanner::buildSubfolderClusters(root.path(), 5, VornLanguage::tr)[2].title,
            "Küme 3 (K\u2013L) \u00B7 2 klasör");

  // A root that is a link is split like the folder it leads to, as the scan
  // walks it; the ids keep the name the caller gave.
  TemporaryFolder elsewhere;
  std::filesystem::create_directory_symlink(root.path(), elsewhere / "alias");
  const auto linked = ScanClusterPlanner::buildSubfolderClusters((elsewhere / "alias").string(), 5, VornLanguage::en);
  ASSERT_EQ(linked.size(), 3u);
  EXPECT_EQ(linked[0].id, "sub:" + (elsewhere / "alias").string() + ":1");
  EXPECT_EQ(linked[0].urls, clusters[0].urls);
}

TEST(ScanClusterPlannerTest, RangeLabelsOrderAndAccentCycle) {
  TemporaryFolder root;
  for (const char* name : {"beta", "bravo", "2024", "quartz", "Folder 10", "Folder 2", "ßtraße"}) {
    root.makeFolder(name);
  }
  EXPECT_EQ(ScanClusterPlanner::listTopLevelSubfolders(root.path()),
            (std::vector<std::string>{(root / "2024").string(), (root / "beta").string(), (root / "bravo").string(),
                                      (root / "Folder 2").string(), (root / "Folder 10").string(),
                                      (root / "quartz").string(), (root / "ßtraße").string()}));
  const auto single = ScanClusterPlanner::buildSubfolderClusters(root.path(), 0, VornLanguage::en);
  ASSERT_EQ(single.size(), 7u);
  EXPECT_EQ(single[0].title, "Cluster 1 (2) \u00B7 1 folder");
  EXPECT_EQ(single[5].title, "Cluster 6 (Q) \u00B7 1 folder");
  EXPECT_EQ(single[6].title, "Cluster 7 (SS) \u00B7 1 folder");
  EXPECT_EQ(single[6].accentHex, single[0].accentHex);
  const auto pairs = ScanClusterPlanner::buildSubfolderClusters(root.path(), 3, VornLanguage::en);
  EXPECT_EQ(pairs[0].title, "Cluster 1 (2\u2013B) \u00B7 3 folders");
  EXPECT_TRUE(ScanClusterPlanner::buildSubfolderClusters(root / "missing", 3, VornLanguage::en).empty());
}

TEST(ScanModuleOptionsTest, FloorAndCoding) {
  const ScanModuleOptions options(true, false, true, false, 3);
  EXPECT_EQ(options.maxDirectFilesPerFolder, 16);
  EXPECT_EQ(ScanModuleOptions::workspaceDefault(), ScanModuleOptions(true, true, false, true, 64));

  nlohmann::json stored = options.encoded();
  stored["maxDirectFilesPerFolder"] = 4;
  stored["unknown"] = "ignored";
  const ScanModuleOptions decoded = ScanModuleOptions::decode(stored);
  EXPECT_EQ(decoded.maxDirectFilesPerFolder, 4);  // taken as stored
  EXPECT_TRUE(decoded.includeExternalSystemCaches);

  nlohmann::json missing = options.encoded();
  missing.erase("includeVadUdara");
  EXPECT_THROW(ScanModuleOptions::decode(missing), std::invalid_argument);
  nlohmann::json wrongType = options.encoded();
  wrongType["compactBuildFolders"] = 1;
  EXPECT_THROW(ScanModuleOptions::decode(wrongType), std::invalid_argument);
  EXPECT_THROW(ScanModuleOptions::decode(nlohmann::json::array()), std::invalid_argument);
  // A cap that does not fit is an error, never a silently different number.
  for (const nlohmann::json& cap : {nlohmann::json(5'000'000'000), nlohmann::json(-5'000'000'000),
                                    nlohmann::json(uint64_t{18'000'000'000'000'000'000u})}) {
    nlohmann::json tooLarge = options.encoded();
    tooLarge["maxDirectFilesPerFolder"] = cap;
    EXPECT_THROW(ScanModuleOptions::decode(tooLarge), std::invalid_argument) << cap;
  }
}

}  // namespace
}  // namespace sorvik
