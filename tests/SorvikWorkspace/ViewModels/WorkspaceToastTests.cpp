// Toasts on virtual time: each shows 4.2 seconds after its own call, a newer
// one replaces it and cancels its dismissal, and every toast is logged.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/PlatformPaths.h"
#include "SorvikWorkspace/support/FeatureEngineFakes.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace sorvik {
namespace {

using namespace std::chrono_literals;
using testing::WorkspaceTestBed;

// Every test gets its own bed and view model. Time moves only when a test moves the bed's
// scheduler, so no test really waits, and advanceTo takes a point on that clock, not a distance
// from the last call.
class WorkspaceToastTest : public ::testing::Test {
 protected:
  WorkspaceToastTest() : viewModel(bed.makeViewModel()) {}

  // The text is resolved in the language set at the moment of the call. No toast gives nullopt,
  // which stays distinct from a toast whose text is empty.
  std::optional<std::string> shownText() const {
    const auto& toast = viewModel->toast.get();
    return toast ? std::optional<std::string>(toast->textIn(viewModel->language.get())) : std::nullopt;
  }

  // The log's lines after the launch line.
  std::vector<vorn::VornLogEntry> toastLines() const {
    auto lines = bed.logLines();
    // Erasing from an empty vector is undefined, so this relies on the launch line having been
    // logged before any toast.
    lines.erase(lines.begin());
    return lines;
  }

  // Members are built in the order they are declared and the constructor makes the view model from
  // the bed, so the bed must stay first. It is then also destroyed last, after the view model that
  // uses it.
  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
};

TEST_F(WorkspaceToastTest, AToastIsShownAtOnceAndClearedAfterFourPointTwoSeconds) {
  viewModel->showToast("Moved 3 items", false);
  EXPECT_EQ(shownText(), "Moved 3 items");
  EXPECT_FALSE(viewModel->toast.get()->isError);
  // One millisecond short of the deadline, then exactly on it: together the two steps pin the wait
  // to 4,200 ms and not merely to about that long.
  bed.scheduler->advanceTo(4'199ms);
  EXPECT_EQ(shownText(), "Moved 3 items");
  bed.scheduler->advanceTo(4'200ms);
  EXPECT_EQ(shownText(), std::nullopt);
}

TEST_F(WorkspaceToastTest, ANewerToastReplacesTheOlderAndStartsItsOwnWait) {
  viewModel->showToast("A", false);
  // Kept as a copy, because the next showToast gives the view model another dismissal task and the
  // first could no longer be reached through it.
  const TaskHandle firstDismissal = *viewModel->toastDismissTask();
  bed.scheduler->advanceTo(1'000ms);
  viewModel->showToast("B", true);
  EXPECT_EQ(shownText(), "B");
  EXPECT_TRUE(firstDismissal.isCancelled());
  // A different run id shows that B was given a task of its own, not A's task with a later due
  // time.
  EXPECT_NE(viewModel->toastDismissTask()->runId, firstDismissal.runId);

  bed.scheduler->advanceTo(4'200ms);  // A's dismissal would have been due
  EXPECT_EQ(shownText(), "B");
  // B was shown at 1,000 ms, so it is due at 1,000 + 4,200 = 5,200 ms and must still stand one
  // millisecond earlier.
  bed.scheduler->advanceTo(5'199ms);
  EXPECT_EQ(shownText(), "B");
  bed.scheduler->advanceTo(5'200ms);
  EXPECT_EQ(shownText(), std::nullopt);

  // Both were written, the replaced one too, each at its level.
  const auto lines = toastLines();
  // The size is asserted, not just expected, because the lines below index into the vector.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].message, "A");
  EXPECT_EQ(lines[0].level, vorn::VornLogLevel::info);
  EXPECT_EQ(lines[1].message, "B");
  EXPECT_EQ(lines[1].level, vorn::VornLogLevel::error);
  EXPECT_EQ(lines[0].category, "workspace");
  EXPECT_EQ(lines[1].category, "workspace");
}

// The log is read by people who may not read the interface language: a
// toast is written in English whatever language it is shown in.
TEST_F(WorkspaceToastTest, AToastShownInTurkishIsLoggedInEnglish) {
  viewModel->language.set(vorn::VornLanguage::tr);
  // No scan was started in this test; the call puts up its toast all the same.
  viewModel->cancelActiveScan();
  EXPECT_EQ(shownText(), "Tarama iptal edildi.");
  const auto lines = toastLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().message, "Scan cancelled.");
}

TEST_F(WorkspaceToastTest, TheSameTextTwiceIsTwoToastsAndTheSecondRestartsTheWait) {
  // Created before the first toast, so that the count of 2 below covers both.
  testing::ChangeCounter changes(*viewModel);
  viewModel->showToast("Done", false);
  const ToastMessage first = *viewModel->toast.get();
  bed.scheduler->advanceTo(3'000ms);
  viewModel->showToast("Done", false);
  // Text and error flag are the same in both toasts, so equality of ToastMessage must rest on
  // something more. Were the two equal, the second could pass for no change at all.
  EXPECT_NE(*viewModel->toast.get(), first);
  EXPECT_EQ(changes.count(), 2);
  // The second toast came at 3,000 ms and is due at 7,200 ms; the first would have gone at 4,200
  // ms.
  bed.scheduler->advanceTo(7'199ms);
  EXPECT_EQ(shownText(), "Done");
  bed.scheduler->advanceTo(7'200ms);
  EXPECT_EQ(shownText(), std::nullopt);
}

TEST_F(WorkspaceToastTest, AnEmptyTextIsLoggedAndShownLikeAnyOther) {
  viewModel->showToast("", false);
  EXPECT_EQ(shownText(), "");
  ASSERT_EQ(toastLines().size(), 1u);
  EXPECT_EQ(toastLines()[0].message, "");
  bed.scheduler->advanceTo(4'200ms);
  EXPECT_EQ(shownText(), std::nullopt);
}

TEST_F(WorkspaceToastTest, AnOperationThisBuildLacksRefusesWithAnErrorAndChangesNothingElse) {
  const std::vector<std::pair<const char*, std::function<void()>>> operations{
      {"scanSystemJunk", [&] { viewModel->scanSystemJunk(); }},
      {"runSmartCareScan", [&] { viewModel->runSmartCareScan(); }},
      {"scanApplicationsCatalog", [&] { viewModel->scanApplicationsCatalog(); }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    // A fresh counter for each operation. The clock stands still in this loop, so from the second
    // round on the earlier refusal is still up, and replacing it must count as one change.
    testing::ChangeCounter changes(*viewModel);
    operation();
    EXPECT_EQ(changes.count(), 1);  // the toast alone
    ASSERT_TRUE(viewModel->toast.get());
    EXPECT_TRUE(viewModel->toast.get()->isError);
    EXPECT_EQ(testing::toastShown(*viewModel)->first, "This action is not available in this build yet.");
    EXPECT_FALSE(viewModel->isScanning.get());
    EXPECT_FALSE(viewModel->activeTask());
  }
  // Switched only after the loop, whose expected text is English.
  viewModel->language.set(vorn::VornLanguage::tr);
  viewModel->runSmartCareScan();
  EXPECT_EQ(testing::toastShown(*viewModel)->first, "Bu işlem bu sürümde henüz kullanılamıyor.");
  EXPECT_FALSE(viewModel->isRunningSmartCare.get());
}

// The bed's places, with the history's file below a plain file: it can be
// neither read nor written, by any user.
class UnwritableHistoryPaths final : public PlatformPaths {
 public:
  explicit UnwritableHistoryPaths(std::filesystem::path blocked) : blocked_(std::move(blocked)) {}
  std::string homeDirectory() const override { return linux_.homeDirectory(); }
  // A path that goes through a plain file fails to open whatever the permissions are. Taking away
  // permission bits would not be enough, since root passes over them.
  std::filesystem::path cleanupHistoryFile() const override { return blocked_ / "cleanup-history.json"; }
  std::filesystem::path ignoreListFile() const override { return linux_.ignoreListFile(); }

 private:
  LinuxPlatformPaths linux_;
  std::filesystem::path blocked_;
};

// A cleanup whose record the history cannot take says so in its toast, as
// an error, in the interface language, whichever comes back first, its end
// or its record; the log names it. The problem is said until a toast that
// says it has been shown its full time, not beyond.
struct HistoryRoadCase {
  // Becomes the last part of the test's name, so it must be unique among the cases and hold only
  // letters, digits and underscores.
  const char* name;
  vorn::VornLanguage language;
  // Starts the cleanup and may leave it unfinished: the test runs the remaining work afterwards.
  std::function<void(CleanWorkspaceViewModel&, WorkspaceTestBed&, testing::FeatureFakes&)> clean;
  const char* toastBegins;  // the cleanup's own toast
};

class WorkspaceHistoryNotSavedTest : public ::testing::TestWithParam<HistoryRoadCase> {};

TEST_P(WorkspaceHistoryNotSavedTest, TheCleanupsToastSaysTheHistoryWasNotSaved) {
  WorkspaceTestBed bed;
  testing::FeatureFakes fakes{bed};
  WorkspaceServices services = bed.services();
  // Engines and paths are swapped before the view model is built, as it receives its services on
  // construction.
  services.engines = fakes.factory;
  services.paths = std::make_shared<UnwritableHistoryPaths>(bed.folder.writeFile("blocked", "a file"));
  CleanWorkspaceViewModel viewModel(services);
  // Work left over from construction is finished here, so that it cannot mix with the cleanup's
  // own.
  bed.finishWork();
  viewModel.language.set(GetParam().language);

  GetParam().clean(viewModel, bed, fakes);
  bed.finishWork();

  const std::optional<testing::ShownToast> shown = testing::toastShown(viewModel);
  ASSERT_TRUE(shown.has_value());
  EXPECT_TRUE(shown->second) << "not an error: " << shown->first;
  // The toast is checked in three pieces: its beginning, the joint where the history sentence
  // follows after a space, and its end. The reason between the brackets is left unchecked.
  EXPECT_THAT(shown->first, ::testing::StartsWith(GetParam().toastBegins));
  const bool turkish = GetParam().language == vorn::VornLanguage::tr;
  EXPECT_THAT(shown->first, ::testing::HasSubstr(turkish ? " Temizlik geçmişi kaydedilemedi ("
                                                         : " The cleanup history could not be saved ("));
  EXPECT_THAT(shown->first, ::testing::EndsWith(
                                turkish ? "): az önce yapılan, yeniden başlatıldıktan sonra geçmişte yer almayacak."
                                        : "): what was just done will be missing from it after a restart."));
  const std::vector<vorn::VornLogEntry> lines = bed.logLines();
  // The English wording is expected in the Turkish case too, and anywhere in the log, since the
  // cleanup may write lines of its own.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const vorn::VornLogEntry& line) {
    return line.level == vorn::VornLogLevel::error &&
           line.message.starts_with("The cleanup history could not be saved (");
  }));

  // The toast gets its full 4,200 ms first. Only then must the next one come out plain, with
  // neither the history sentence nor the error flag; shown sooner, it would still have to carry
  // the problem.
  bed.scheduler->advanceBy(std::chrono::milliseconds(4'200));
  viewModel.showToast("Later", false);
  EXPECT_EQ(testing::toastShown(viewModel), testing::ShownToast("Later", false));
}

INSTANTIATE_TEST_SUITE_P(
    Roads, WorkspaceHistoryNotSavedTest,
    ::testing::Values(
        HistoryRoadCase{"MoveToTheTrash", vorn::VornLanguage::en,
                        [](CleanWorkspaceViewModel& viewModel, WorkspaceTestBed& bed, testing::FeatureFakes&) {
                          const std::string file = bed.folder.writeFile("home/Work/report.bin", "report").native();
                          viewModel.requestTrash({file}, 1, "one");
                          // The request has to be ready before it is confirmed, because
                          // confirmPendingTrash acts on the pending one.
                          WorkspaceTestBed::awaitTrashRequest(viewModel);
                          viewModel.confirmPendingTrash();
                        },
                        "Moved 1 item ("},
        HistoryRoadCase{"EmptyTheTrash", vorn::VornLanguage::tr,
                        [](CleanWorkspaceViewModel& viewModel, WorkspaceTestBed&, testing::FeatureFakes& fakes) {
                          // Set before the confirmation, so the fake has its answer when the
                          // emptying runs. Its single record is what the expected "1 öğe" counts.
                          fakes.factory->junk->trashOutcome = CleanupOutcome{
                              {TrashedItemRecord{"/h/.local/share/Trash/files/old", std::nullopt, 2500}}, 2500, {}};
                          viewModel.requestEmptyTrash();
                          viewModel.confirmEmptyTrashNow();
                        },
                        "Çöp Sepeti boşaltıldı (1 öğe"},
        HistoryRoadCase{"Shred", vorn::VornLanguage::en,
                        [](CleanWorkspaceViewModel& viewModel, WorkspaceTestBed& bed, testing::FeatureFakes&) {
                          const std::string file = bed.folder.writeFile("home/Work/secret.txt", "secret").native();
                          viewModel.addURLsToShredQueue({file});
                          // Lets the queue finish taking in the file before the shredding is
                          // confirmed.
                          bed.finishWork();
                          // The leading 1 is the count that the toast repeats as "1 file(s)"; the
                          // result comes from this fake outcome, not from the file written above.
                          bed.features->shredOutcome = ShredOutcome{1, 2048, {}, {}, {}, 2048};
                          viewModel.showShredConfirmation.set(true);
                          viewModel.executeConfirmedShred();
                        },
                        "Permanently shredded 1 file(s) ("}),
    [](const ::testing::TestParamInfo<HistoryRoadCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
