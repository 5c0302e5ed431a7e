#include "SorvikApp/Views/Frame/SidebarPresenter.h"
#include "SorvikApp/Views/Shared/ConfirmationDialog.h"
#include "SorvikApp/Views/Tools/DockerDiskPanelView.h"
#include "SorvikApp/Views/Tools/VadUdaraView.h"
#include "SorvikCore/VadUdara/DockerDiskService.h"
#include "SorvikUI/Views/Shared/PanelViewFixture.h"
#include "SorvikUI/Views/Shared/RowMenuDriver.h"
#include "support/StyleSheetProbe.h"

#include <QCheckBox>
#include <QImage>
#include <QListView>
#include <QPushButton>

#include <filesystem>
#include <fstream>

namespace sorvik {
namespace {

using testing::PanelViewTest;
using Part = DevArtifactDelegate::Part;

class VadUdaraViewTest : public PanelViewTest {
 protected:
  std::unique_ptr<VadUdaraView> makeView() {
    auto view = std::make_unique<VadUdaraView>(*viewModel);
    view->resize(1200, 760);
    view->show();
    settle();
    return view;
  }

  std::string path(const std::string& relative) const { return (bed.home() / "dev" / relative).string(); }

  // node_modules of two projects, a Rust target and a virtual environment,
  // of various ages (their folders on the disk: a request asks only for
  // what is there).
  void publishArtifacts() {
    for (const char* folder : {"web/node_modules", "site/node_modules", "engine/target", "ml/.venv"}) {
      bed.folder.makeFolder(std::filesystem::path("home/dev") / folder);
    }
    viewModel->devArtifacts.set({
        DevArtifactItem(DevArtifactKind::nodeModules, path("web/node_modules"), "web", 400'000'000, 10, std::nullopt, 45),
        DevArtifactItem(DevArtifactKind::nodeModules, path("site/node_modules"), "site", 100'000'000, 10, std::nullopt, 3),
        DevArtifactItem(DevArtifactKind::rustTarget, path("engine/target"), "engine", 900'000'000, 10, std::nullopt, 29),
        DevArtifactItem(DevArtifactKind::pythonVenv, path("ml/.venv"), "ml", 250'000'000, 10, std::nullopt, 30),
    });
  }

  // The rows: "H:<kind>" for a header, else the project name.
  static std::vector<std::string> rows(const VadUdaraView& view) {
    std::vector<std::string> shown;
    for (int row = 0; row < view.model().rowCount(); ++row) {
      if (view.model().isHeader(row)) {
        shown.push_back("H:" + std::string(rawValue(view.model().section(row)->kind)));
      } else {
        shown.push_back(view.model().item(row)->projectName);
      }
    }
    return shown;
  }

  static int rowOf(const VadUdaraView& view, const std::string& project) {
    for (int row = 0; row < view.model().rowCount(); ++row) {
      if (!view.model().isHeader(row) && view.model().item(row)->projectName == project) {
        return row;
      }
    }
    return -1;
  }
};

TEST_F(VadUdaraViewTest, WithoutResultsTheScanInvitation) {
  auto view = makeView();
  EXPECT_TRUE(view->emptyCard()->isVisible());
  EXPECT_EQ(view->emptyTitle()->text(), "Reclaim Gigabytes of Build Caches");
  EXPECT_TRUE(view->scanDeveloperCachesButton()->isVisible());
  EXPECT_FALSE(view->resetFiltersButton()->isVisible());
  EXPECT_FALSE(view->selectVisibleButton()->isVisible());
  ASSERT_EQ(view->kindChips().size(), 1u);
  EXPECT_EQ(view->kindChips()[0]->label(), "All (0)");
  EXPECT_TRUE(view->ageButton(0)->isActive());
  EXPECT_FALSE(view->trashButton()->isEnabled());
  EXPECT_NE(view->dockerCard(), nullptr);
  expectAccessibleNames(*view);

  // Only the switches of caches that lie in a home here are shown, and none
  // is named after Homebrew: the package managers' switch takes its cache in.
  EXPECT_FALSE(view->includeSwitch(0)->isVisible()) << "DerivedData";
  EXPECT_FALSE(view->includeSwitch(1)->isVisible()) << "iOS / Archives / Sim";
  EXPECT_TRUE(view->includeSwitch(2)->isVisible());
  EXPECT_FALSE(view->includeSwitch(3)->isVisible()) << "Homebrew";
  for (const QCheckBox* shown : view->findChildren<QCheckBox*>()) {
    if (shown->isVisible()) {
      EXPECT_FALSE(shown->text().contains(QLatin1String("Homebrew"))) << shown->text().toStdString();
    }
  }

  // The package caches' switch says what ticking it does and that pip's
  // and Cargo's caches come with npm's; its tooltip names them all.
  const QCheckBox& packages = *view->includeSwitch(2);
  EXPECT_EQ(packages.text(), "Include package caches (npm, pnpm, pip, Cargo…)");
  EXPECT_EQ(packages.accessibleName(), packages.text());
  for (const char* cache : {"npm cache", "pip cache", "Cargo registry", "Go module cache", "Homebrew"}) {
    EXPECT_TRUE(packages.toolTip().contains(QLatin1String(cache))) << cache;
  }

  // The switches only store their values.
  view->includeSwitch(2)->click();
  settle();
  EXPECT_TRUE(viewModel->includePackageManagerCaches.get());
  EXPECT_TRUE(viewModel->includeHomebrewCache.get());
  EXPECT_TRUE(view->emptyCard()->isVisible());
  view->includeSwitch(2)->click();
  settle();
  EXPECT_FALSE(viewModel->includePackageManagerCaches.get());
  EXPECT_FALSE(viewModel->includeHomebrewCache.get());
}

TEST_F(VadUdaraViewTest, SectionsByKindLargestFirstWithChipsAndAgeFilter) {
  auto view = makeView();
  publishArtifacts();
  settle();
  EXPECT_EQ(rows(*view), (std::vector<std::string>{"H:rustTarget", "engine", "H:nodeModules", "web", "site",
                                                   "H:pythonVenv", "ml"}));
  ASSERT_EQ(view->kindChips().size(), 4u);
  EXPECT_EQ(view->kindChips()[0]->label(), "All (4)");

  // A kind chip filters; tapping it again clears the filter.
  view->kindChips()[1]->click();  // node_modules, first in kind order
  settle();
  EXPECT_EQ(viewModel->devKindFilter.get(), DevArtifactKind::nodeModules);
  EXPECT_EQ(rows(*view), (std::vector<std::string>{"H:nodeModules", "web", "site"}));
  EXPECT_TRUE(view->kindChips()[1]->isActive());
  view->kindChips()[1]->click();
  settle();
  EXPECT_EQ(viewModel->devKindFilter.get(), std::nullopt);

  // "> 30 days" keeps 30 and more, hides 29.
  view->ageButton(2)->click();
  settle();
  EXPECT_EQ(rows(*view), (std::vector<std::string>{"H:nodeModules", "web", "H:pythonVenv", "ml"}));
  EXPECT_EQ(view->kindChips().size(), 4u);  // the counts are taken before the filters

  // Filters that hide everything: the filtered empty card, whose button resets both.
  view->kindChips()[2]->click();  // Rust target, all of it under 30 days
  settle();
  EXPECT_TRUE(view->emptyCard()->isVisible());
  EXPECT_EQ(view->emptyTitle()->text(), "No caches match the active filter");
  ASSERT_TRUE(view->resetFiltersButton()->isVisible());
  view->resetFiltersButton()->click();
  settle();
  EXPECT_EQ(viewModel->devKindFilter.get(), std::nullopt);
  EXPECT_EQ(viewModel->devMinAgeDays.get(), 0);
  EXPECT_EQ(view->model().rowCount(), 7);
}

TEST_F(VadUdaraViewTest, SelectVisibleKeepsHiddenSelectionAndTrashTakesItOnceShown) {
  auto view = makeView();
  publishArtifacts();
  settle();
  ASSERT_TRUE(view->delegate().activate(rowOf(*view, "engine"), Part::checkBox));
  settle();
  EXPECT_TRUE(view->trashButton()->isEnabled());
  view->kindChips()[1]->click();  // node_modules only
  settle();
  EXPECT_EQ(view->selectVisibleButton()->label(), "Select Visible");
  view->selectVisibleButton()->click();
  settle();
  EXPECT_EQ(viewModel->selectedDevArtifactIDs.get().size(), 3u);
  EXPECT_EQ(view->selectVisibleButton()->label(), "Deselect Visible");
  view->selectVisibleButton()->click();
  settle();
  EXPECT_EQ(viewModel->selectedDevArtifactIDs.get(), (std::set<std::string>{path("engine/target")}));

  // The header Trash takes only what the list shows: the selected artefact
  // the filter hides stays selected, and is taken once it is shown again.
  EXPECT_FALSE(view->trashButton()->isEnabled());
  EXPECT_EQ(viewModel->selectedDevReclaimableBytes(), 0);
  view->kindChips()[0]->click();  // all kinds
  settle();
  ASSERT_TRUE(view->trashButton()->isEnabled());
  view->trashButton()->click();
  bed.awaitTrashRequest(*viewModel);
  settle();
  ASSERT_TRUE(viewModel->pendingTrashRequest.get().has_value());
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->urls, (std::vector<std::string>{path("engine/target")}));
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->title, "1 developer cache folder");
  viewModel->isTrashing.set(true);
  settle();
  EXPECT_FALSE(view->trashButton()->isEnabled());
}

// A row's menu asks the Trash for the artefact it names after a scan that
// lands while it is open lists its section in another order.
TEST_F(VadUdaraViewTest, ARowsMenuActsOnItsArtefactAfterAScanReorderedTheSection) {
  auto view = makeView();
  publishArtifacts();
  settle();
  const int row = rowOf(*view, "web");
  ASSERT_EQ(rowOf(*view, "site"), row + 1);
  const QString entry = view->delegate().targetName(view->model().index(row), static_cast<int>(Part::trash));
  testing::chooseAfterReorder(
      *view->list(), row,
      [&] {
        // The next scan finds the site's modules first.
        std::vector<DevArtifactItem> found = viewModel->devArtifacts.get();
        std::swap(found[0], found[1]);
        viewModel->devArtifacts.set(found);
        settle();
        ASSERT_EQ(rowOf(*view, "site"), row);
      },
      entry);
  bed.awaitTrashRequest(*viewModel);
  ASSERT_TRUE(viewModel->pendingTrashRequest.get().has_value());
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->urls, (std::vector<std::string>{path("web/node_modules")}));
}

// An ignored artefact is offered nowhere: its row goes, and so does its
// count; the artefacts all ignored leave nothing a filter could hide.
TEST_F(VadUdaraViewTest, RowIgnoreDropsTheRowAndItsCount) {
  auto view = makeView();
  publishArtifacts();
  settle();
  ASSERT_TRUE(view->delegate().activate(rowOf(*view, "site"), Part::ignore));
  bed.finishWork();  // the ignore list is written on a worker
  settle();
  EXPECT_TRUE(viewModel->ignoredPaths.get().contains(path("site/node_modules")));
  EXPECT_EQ(rowOf(*view, "site"), -1);
  EXPECT_EQ(view->kindChips()[0]->label(), "All (3)");
  // The sidebar's pill counts the same three, whatever the panel's filter.
  viewModel->devKindFilter.set(DevArtifactKind::rustTarget);
  settle();
  EXPECT_EQ(SidebarBadgeInput::from(*viewModel).devReclaimableBytes, viewModel->devSweepOfAll().bytes);
  EXPECT_GT(viewModel->devSweepOfAll().bytes, viewModel->totalDevReclaimableBytes());
  viewModel->devKindFilter.set(std::nullopt);
  settle();
  ASSERT_TRUE(view->delegate().activate(rowOf(*view, "ml"), Part::trash));
  settle();  // the row's action runs after its event
  bed.awaitTrashRequest(*viewModel);
  ASSERT_TRUE(viewModel->pendingTrashRequest.get().has_value());
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->title, "ml/.venv");

  viewModel->ignoredPaths.set({(bed.home() / "dev").string()});
  viewModel->applyIgnoreListToActiveResults();
  settle();
  EXPECT_EQ(view->kindChips()[0]->label(), "All (0)");
  EXPECT_NE(view->emptyTitle()->text(), "No caches match the active filter");
}

TEST_F(VadUdaraViewTest, DockerCardStatesAndPruneAfterConfirmation) {
  auto view = makeView();
  DockerDiskPanelView& card = *view->dockerCard();
  EXPECT_TRUE(card.subtitle()->text().startsWith("Inspect Docker images"));
  EXPECT_FALSE(card.pruneBuildCacheButton()->isVisible());
  EXPECT_TRUE(card.inspectButton()->isEnabled());

  // No docker command: the engine's diagnostic, no prune.
  DockerDiskReport missing;
  missing.diagnosticMessage = vorn::VornBilingualText("Docker CLI not detected on this computer.",
                                                      "Bu bilgisayarda Docker CLI bulunamadı.");
  bed.features->dockerReport = missing;
  card.inspectButton()->click();
  bed.finishWork();
  settle();
  EXPECT_EQ(card.subtitle()->text(), "Docker CLI not detected on this computer.");
  EXPECT_FALSE(card.pruneBuildCacheButton()->isVisible());
  EXPECT_FALSE(card.tileRow()->isVisible());

  // A running daemon: footprint, reclaimable, prune buttons and the tiles.
  DockerDiskReport running;
  running.isDockerInstalled = true;
  running.isDaemonRunning = true;
  running.categories = {{"Images", "Images", 5, 2, "2.1GB", "1.2GB (57%)", 2'100'000'000, 1'200'000'000},
                        {"Build Cache", "Build Cache", 9, 0, "800MB", "800MB", 800'000'000, 800'000'000}};
  bed.features->dockerReport = running;
  card.inspectButton()->click();
  bed.finishWork();
  settle();
  EXPECT_TRUE(card.subtitle()->text().startsWith("Total Docker footprint: "));
  EXPECT_TRUE(card.pruneBuildCacheButton()->isVisible());
  EXPECT_TRUE(card.reclaimable()->isVisible());
  EXPECT_EQ(card.tiles().size(), 2u);

  // A prune asks first; only the answer to the dialog shown prunes.
  card.pruneBuildCacheButton()->click();
  settle();
  ASSERT_TRUE(card.confirmation().isVisible());
  EXPECT_TRUE(viewModel->isPruningDocker.get() == false);
  card.confirmation().cancelButton()->click();
  bed.finishWork();
  settle();
  EXPECT_EQ(bed.features->calls(), (std::vector<std::string>{"docker.inspect", "docker.inspect"}));
  card.pruneDanglingButton()->click();
  settle();
  card.confirmation().confirmButton()->click();
  bed.finishWork();
  settle();
  EXPECT_EQ(bed.features->calls(),
            (std::vector<std::string>{"docker.inspect", "docker.inspect", "docker.prune danglingImages", "docker.inspect"}));

  // While a prune runs, inspect is disabled as well.
  viewModel->isPruningDocker.set(true);
  settle();
  EXPECT_FALSE(card.inspectButton()->isEnabled());
  EXPECT_FALSE(card.pruneBuildCacheButton()->isEnabled());
}

TEST_F(VadUdaraViewTest, NoStyleSheetStylesThePanelOrItsDialogAndTheDestructiveAnswerStaysRed) {
  publishArtifacts();
  auto view = makeView();
  for (const QWidget* root : {static_cast<const QWidget*>(view.get()),
                              static_cast<const QWidget*>(&view->dockerCard()->confirmation())}) {
    EXPECT_TRUE(testing::styledBySheet(*root).isEmpty()) << testing::styledBySheet(*root).join(", ").toStdString();
  }

  // The dialog's destructive answer in red, semibold; Cancel in the
  // window's text colour.
  DockerDiskReport running;
  running.isDockerInstalled = true;
  running.isDaemonRunning = true;
  running.categories = {{"Build Cache", "Build Cache", 9, 0, "800MB", "800MB", 800'000'000, 800'000'000}};
  bed.features->dockerReport = running;
  view->dockerCard()->inspectButton()->click();
  bed.finishWork();
  settle();
  view->dockerCard()->pruneBuildCacheButton()->click();
  settle();
  ConfirmationDialog& dialog = view->dockerCard()->confirmation();
  ASSERT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.confirmButton()->font().weight(), QFont::DemiBold);
  const auto reddish = [](QPushButton& button) {
    const QImage image = button.grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        count += pixel.red() > 180 && pixel.green() < 130 && pixel.blue() < 150 ? 1 : 0;
      }
    }
    return count;
  };
  EXPECT_GT(reddish(*dialog.confirmButton()), 10);
  EXPECT_EQ(reddish(*dialog.cancelButton()), 0);
  dialog.cancelButton()->click();
  bed.finishWork();
  settle();
}

// The card over the Docker engine of this build running a stand-in
// `docker` command (never a real one, nor a daemon): one that reports a
// running daemon, one whose daemon is down, and no command at all.
TEST_F(VadUdaraViewTest, DockerCardOverTheEngineWithAndWithoutADockerCommand) {
  const std::filesystem::path script = bed.home() / "fake-bin" / "docker";
  std::filesystem::create_directories(script.parent_path());
  const auto inspect = [&](const std::optional<std::string>& body) {
    std::optional<std::filesystem::path> docker;
    if (body) {
      std::ofstream(script) << "#!/bin/sh\n" << *body;
      std::filesystem::permissions(script, std::filesystem::perms::owner_all);
      docker = script;
    }
    viewModel->dockerReport.set(DockerDiskService(docker).inspect().get());
    settle();
  };
  auto view = makeView();
  DockerDiskPanelView& card = *view->dockerCard();

  inspect(
      "if [ \"$1 $2\" = \"system df\" ]; then\n"
      "  echo '{\"Active\":\"2\",\"Reclaimable\":\"1.2GB (57%)\",\"Size\":\"2.1GB\",\"TotalCount\":\"5\",\"Type\":\"Images\"}'\n"
      "  echo '{\"Active\":\"0\",\"Reclaimable\":\"800MB\",\"Size\":\"800MB\",\"TotalCount\":\"9\",\"Type\":\"Build Cache\"}'\n"
      "  exit 0\n"
      "fi\n"
      "exit 1\n");
  EXPECT_TRUE(card.subtitle()->text().startsWith("Total Docker footprint: ")) << card.subtitle()->text().toStdString();
  EXPECT_TRUE(card.pruneBuildCacheButton()->isVisible());
  EXPECT_TRUE(card.pruneDanglingButton()->isVisible());
  ASSERT_EQ(card.tiles().size(), 2u);
  EXPECT_TRUE(card.reclaimable()->text().startsWith("Reclaimable: "));

  inspect("echo 'Cannot connect to the Docker daemon at unix:///var/run/docker.sock.' >&2\nexit 1\n");
  EXPECT_EQ(card.subtitle()->text(), "Docker is installed but the daemon is not running.");
  EXPECT_FALSE(card.pruneBuildCacheButton()->isVisible());
  EXPECT_FALSE(card.tileRow()->isVisible());

  inspect(std::nullopt);
  EXPECT_EQ(card.subtitle()->text(), "Docker CLI not detected on this computer.");
  EXPECT_FALSE(card.pruneBuildCacheButton()->isVisible());
  EXPECT_FALSE(card.reclaimable()->isVisible());
}

TEST_F(VadUdaraViewTest, TurkishLeavesNoEnglish) {
  viewModel->language.set(vorn::VornLanguage::tr);
  auto view = makeView();
  publishArtifacts();
  settle();
  const QString texts = shownTexts(*view).join('\n');
  for (const char* turkish : {"VadUdara Geliştirici Önbellek Temizleyici", "Kazanılabilir", "Önbellekleri Tara",
                              "Seçilenleri Çöpe Taşı", "Tüm yaşlar", "> 30 gün", "Tümü (4)", "Görünürleri Seç",
                              "Docker Disk Denetleyici", "Docker'ı Tara",
                              "Paket önbelleklerini dahil et (npm, pnpm, pip, Cargo…)"}) {
    EXPECT_TRUE(texts.contains(QString::fromUtf8(turkish))) << turkish;
  }
  for (const char* english : {"Cache Cleaner", "Reclaimable", "Scan Caches", "Move Selected", "All ages", "days",
                              "All (", "Select Visible", "Inspector", "Inspect Docker", "Archives"}) {
    EXPECT_FALSE(texts.contains(english)) << english;
  }
  expectAccessibleNames(*view);
}

}  // namespace
}  // namespace sorvik
