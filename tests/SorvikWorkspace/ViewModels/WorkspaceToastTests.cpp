// Toasts on virtual time: each shows 4.2 seconds after its own call, a newer
// one replaces it and cancels its dismissal, and every toast is logged.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

using namespace std::chrono_literals;
using testing::WorkspaceTestBed;

class WorkspaceToastTest : public ::testing::Test {
 protected:
  WorkspaceToastTest() : viewModel(bed.makeViewModel()) {}

  std::optional<std::string> shownText() const {
    const auto& toast = viewModel->toast.get();
    return toast ? std::optional<std::string>(toast->textIn(viewModel->language.get())) : std::nullopt;
  }

  // The log's lines after the launch line.
  std::vector<vorn::VornLogEntry> toastLines() const {
    auto lines = bed.logLines();
    lines.erase(lines.begin());
    return lines;
  }

  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
};

TEST_F(WorkspaceToastTest, AToastIsShownAtOnceAndClearedAfterFourPointTwoSeconds) {
  viewModel->showToast("Moved 3 items", false);
  EXPECT_EQ(shownText(), "Moved 3 items");
  EXPECT_FALSE(viewModel->toast.get()->isError);
  bed.scheduler->advanceTo(4'199ms);
  EXPECT_EQ(shownText(), "Moved 3 items");
  bed.scheduler->advanceTo(4'200ms);
  EXPECT_EQ(shownText(), std::nullopt);
}

TEST_F(WorkspaceToastTest, ANewerToastReplacesTheOlderAndStartsItsOwnWait) {
  viewModel->showToast("A", false);
  const TaskHandle firstDismissal = *viewModel->toastDismissTask();
  bed.scheduler->advanceTo(1'000ms);
  viewModel->showToast("B", true);
  EXPECT_EQ(shownText(), "B");
  EXPECT_TRUE(firstDismissal.isCancelled());
  EXPECT_NE(viewModel->toastDismissTask()->runId, firstDismissal.runId);

  bed.scheduler->advanceTo(4'200ms);  // A's dismissal would have been due
  EXPECT_EQ(shownText(), "B");
  bed.scheduler->advanceTo(5'199ms);
  EXPECT_EQ(shownText(), "B");
  bed.scheduler->advanceTo(5'200ms);
  EXPECT_EQ(shownText(), std::nullopt);

  // Both were written, the replaced one too, each at its level.
  const auto lines = toastLines();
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
  viewModel->cancelActiveScan();
  EXPECT_EQ(shownText(), "Tarama iptal edildi.");
  const auto lines = toastLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().message, "Scan cancelled.");
}

TEST_F(WorkspaceToastTest, TheSameTextTwiceIsTwoToastsAndTheSecondRestartsTheWait) {
  testing::ChangeCounter changes(*viewModel);
  viewModel->showToast("Done", false);
  const ToastMessage first = *viewModel->toast.get();
  bed.scheduler->advanceTo(3'000ms);
  viewModel->showToast("Done", false);
  EXPECT_NE(*viewModel->toast.get(), first);
  EXPECT_EQ(changes.count(), 2);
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
    testing::ChangeCounter changes(*viewModel);
    operation();
    EXPECT_EQ(changes.count(), 1);  // the toast alone
    ASSERT_TRUE(viewModel->toast.get());
    EXPECT_TRUE(viewModel->toast.get()->isError);
    EXPECT_EQ(testing::toastShown(*viewModel)->first, "This action is not available in this build yet.");
    EXPECT_FALSE(viewModel->isScanning.get());
    EXPECT_FALSE(viewModel->activeTask());
  }
  viewModel->language.set(vorn::VornLanguage::tr);
  viewModel->runSmartCareScan();
  EXPECT_EQ(testing::toastShown(*viewModel)->first, "Bu işlem bu sürümde henüz kullanılamıyor.");
  EXPECT_FALSE(viewModel->isRunningSmartCare.get());
}

}  // namespace
}  // namespace sorvik
