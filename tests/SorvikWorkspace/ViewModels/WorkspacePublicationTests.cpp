// The view model's published state: every field's declared value (checked
// from the one field list), and how writes publish: every write signals,
// before the store, and runs the field's hook.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace sorvik {
namespace {

using testing::ChangeCounter;
using testing::WorkspaceTestBed;

// Expands the workspace's two field-list macros into run-time cases, so the checks of declared
// values and hooks walk the same list the view model's fields come from. A field added to that
// list is covered at once, but the counts, the boundary names and the set of hooked fields below
// must be brought up to date by hand. The later tests write source fields such as the junk report,
// the filters or the language and read the dependent fields straight afterwards, without finishing
// any work, because hooks run within the write. Signals are counted with ChangeCounter, or seen
// through a direct connection where the moment matters.
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Whether a field holds its declared value. Some result types have no
// equality; their fields are declared empty, which is all that needs telling.
template <typename T>
bool holdsDeclaredValue(const T& actual, const T& declared) {
  // Asks at compile time whether the comparison is valid for T; the branch not taken is discarded,
  // so a type without equality still compiles.
  if constexpr (requires { actual == declared; }) {
    return actual == declared;
  } else {
    static_assert(IsOptional<T>::value, "a field without equality must be optional");
    // Without equality two held values cannot be compared, so this is true only when both sides
    // are empty.
    return !declared.has_value() && !actual.has_value();
  }
}

// The fields have different types; the two functions hide the type so that all cases fit in one
// vector.
struct FieldCase {
  std::string name;
  std::function<bool(CleanWorkspaceViewModel&, const WorkspaceDeclaredValues&)> holdsDeclared;
  std::function<bool(CleanWorkspaceViewModel&)> hasHook;
};

// Builds the case for one field: its name as text, a comparison with a value freshly built from
// the list's own initialiser, and a question to the live field about its hook. The parameter must
// keep the name `declared`, as an initialiser in the list may refer to it; the void cast quiets
// the warning where none does. The closing comma lets expansions follow one another inside braces.
#define SORVIK_FIELD_CASE(Type, name, ...)                                                    \
  FieldCase{#name,                                                                            \
            [](CleanWorkspaceViewModel& viewModel, const WorkspaceDeclaredValues& declared) { \
              (void)declared;                                                                 \
              return holdsDeclaredValue<Type>(viewModel.name.get(), Type(__VA_ARGS__));       \
            },                                                                                \
            [](CleanWorkspaceViewModel& viewModel) { return viewModel.name.hasDidSet(); }},
// Drops the hook's name, so observed and plain fields give the same kind of case; whether a hook
// is really attached is asked of the field itself.
#define SORVIK_OBSERVED_FIELD_CASE(Type, name, hook, ...) SORVIK_FIELD_CASE(Type, name, __VA_ARGS__)

std::vector<FieldCase> featureFields() {
  return {SORVIK_WORKSPACE_FEATURE_FIELDS(SORVIK_FIELD_CASE, SORVIK_OBSERVED_FIELD_CASE)};
}
std::vector<FieldCase> resultFields() {
  return {SORVIK_WORKSPACE_RESULT_FIELDS(SORVIK_FIELD_CASE, SORVIK_OBSERVED_FIELD_CASE)};
}

// Both forms end in a comma, so the two blocks can be expanded one after the other into a single
// list of names.
#define SORVIK_NAME_OF_FIELD(Type, name, ...) #name,
#define SORVIK_NAME_OF_OBSERVED_FIELD(Type, name, hook, ...) #name,

// Holds no view model, as some tests have to prepare the home folder before it starts.
class WorkspacePublicationTest : public ::testing::Test {
 protected:
  WorkspaceTestBed bed;
};

// 65 + 46 = 111 names, and a set of them still holds 111, so no name occurs twice, not even across
// the blocks. Indexes 64 and 65 are the last name of the first block and the first of the second,
// which pins down where they meet.
TEST_F(WorkspacePublicationTest, TheTwoBlocksHoldTheirSixtyFiveAndFortySixFieldsOnceEach) {
  const std::vector<std::string> names{
      SORVIK_WORKSPACE_FEATURE_FIELDS(SORVIK_NAME_OF_FIELD, SORVIK_NAME_OF_OBSERVED_FIELD)
          SORVIK_WORKSPACE_RESULT_FIELDS(SORVIK_NAME_OF_FIELD, SORVIK_NAME_OF_OBSERVED_FIELD)};
  EXPECT_EQ(featureFields().size(), 65u);
  EXPECT_EQ(resultFields().size(), 46u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 111u);
  EXPECT_EQ(names.front(), "selectedTab");
  EXPECT_EQ(names[64], "dismissedFDABanner");
  EXPECT_EQ(names[65], "isScanning");
  EXPECT_EQ(names.back(), "isTrashing");
}

TEST_F(WorkspacePublicationTest, EveryFieldHoldsItsDeclaredValueAfterAStartUpWithNothingStored) {
  auto viewModel = bed.makeViewModel();
  const WorkspaceServices services = bed.services();
  // Built from the bed's services, since some declared values depend on them.
  const WorkspaceDeclaredValues declared(services);
  // Start-up loads these; with nothing stored, no bookmark, no history, no
  // Velmora folders in the home and the fakes' answers, each load gives the
  // declared value back, except the memory sample, which is fresh.
  std::vector<FieldCase> fields = featureFields();
  for (FieldCase& field : resultFields()) {
    fields.push_back(std::move(field));
  }
  for (const FieldCase& field : fields) {
    // Left out of the comparison and checked after the loop by its sample number instead.
    if (field.name == "memoryTelemetry") {
      continue;
    }
    EXPECT_TRUE(field.holdsDeclared(*viewModel, declared)) << field.name;
  }
  EXPECT_EQ(bed.memory->sampleNumber(viewModel->memoryTelemetry.get()), 2);  // the second sample
  EXPECT_FALSE(viewModel->activeTask());
  EXPECT_FALSE(viewModel->backgroundDuplicateTask());
  EXPECT_FALSE(viewModel->toastDismissTask());
  // Of the four tasks looked at, the background telemetry is the one that start-up leaves running.
  EXPECT_TRUE(viewModel->backgroundTelemetryTask());
}

TEST_F(WorkspacePublicationTest, EightFieldsCarryAHook) {
  auto viewModel = bed.makeViewModel();
  std::set<std::string> hooked;
  for (const auto& fields : {featureFields(), resultFields()}) {
    for (const FieldCase& field : fields) {
      if (field.hasHook(*viewModel)) {
        hooked.insert(field.name);
      }
    }
  }
  // The exact set: a hook that is added or lost fails here. A field missing from it, such as
  // `ignoredPaths`, does not rebuild anything when written.
  EXPECT_EQ(hooked, (std::set<std::string>{"language", "systemJunkReport", "activeJunkCategoryFilter", "junkSearchText",
                                           "devArtifacts", "devKindFilter", "devMinAgeDays", "selectedTab"}));
}

TEST_F(WorkspacePublicationTest, EveryWriteSignalsOnceBeforeTheStoreEvenWithTheSameValue) {
  auto viewModel = bed.makeViewModel();
  std::vector<bool> seenBeforeStore;
  // Connected without a receiver object, so the lambda runs inside the signal itself and reads the
  // field at that very moment.
  QObject::connect(viewModel.get(), &ObservableObject::objectWillChange,
                   [&] { seenBeforeStore.push_back(viewModel->dismissedFDABanner.get()); });
  viewModel->dismissedFDABanner.set(true);
  viewModel->dismissedFDABanner.set(true);
  // A directly connected observer still sees the old value each time.
  EXPECT_EQ(seenBeforeStore, (std::vector<bool>{false, true}));
  EXPECT_TRUE(viewModel->dismissedFDABanner.get());
}

TEST_F(WorkspacePublicationTest, AnInPlaceInsertSignalsOnce) {
  auto viewModel = bed.makeViewModel();
  ChangeCounter changes(*viewModel);
  viewModel->selectedJunkIDs.mutate([](std::set<std::string>& ids) { ids.insert("userCaches:/a"); });
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(viewModel->selectedJunkIDs.get(), (std::set<std::string>{"userCaches:/a"}));
}

TEST_F(WorkspacePublicationTest, ASameValueWriteOfAHookedFieldRunsItsHookAgain) {
  auto viewModel = bed.makeViewModel();
  // Written before the counter exists, so that the counter sees just the repeated write.
  viewModel->junkSearchText.set("cache");
  ChangeCounter changes(*viewModel);
  viewModel->junkSearchText.set("cache");
  // The field itself, then the three junk caches it rebuilds.
  EXPECT_EQ(changes.count(), 4);

  changes.reset();
  viewModel->devMinAgeDays.set(0);
  // The field, then the four developer-sweep caches.
  EXPECT_EQ(changes.count(), 5);

  changes.reset();
  // The function changes nothing, yet the call counts as a write: one signal for the field and one
  // for each of the four caches.
  viewModel->devArtifacts.mutate([](std::vector<DevArtifactItem>&) {});
  EXPECT_EQ(changes.count(), 5);
}

// The user caches add up to 100 + 300 = 400 bytes and the logs to 500, so the logs' section comes
// first although the report begins with a cache: sections go by size, largest first.
TEST_F(WorkspacePublicationTest, TheJunkCachesFollowTheReportTheFilterAndTheSearch) {
  auto viewModel = bed.makeViewModel();
  const auto item = [](SystemJunkCategory category, const char* name, const char* path, int64_t size) {
    return SystemJunkItem(category, name, "~/somewhere", path, size, 1, std::nullopt, JunkSafetyLevel::safe);
  };
  const SystemJunkScanReport report(
      {item(SystemJunkCategory::userCaches, "Chromium Cache", "/h/.cache/chromium", 100),
       item(SystemJunkCategory::systemAndAppLogs, "Old Logs", "/h/.local/state/logs", 500),
       item(SystemJunkCategory::userCaches, "Thumbnails", "/h/.cache/thumbnails", 300)},
      0, vorn::Date(), 0.5);
  viewModel->systemJunkReport.set(report);
  EXPECT_EQ(viewModel->cachedFilteredJunkItems.get().size(), 3u);
  ASSERT_EQ(viewModel->cachedJunkSections.get().size(), 2u);
  EXPECT_EQ(viewModel->cachedJunkSections.get()[0].category, SystemJunkCategory::systemAndAppLogs);
  EXPECT_EQ(viewModel->cachedJunkSections.get()[1].totalBytes, 400);

  // The search ignores the spaces around it and the letter case. "Thumbnails" lies under .cache
  // but is not found, so the path is not searched.
  viewModel->junkSearchText.set("  CACHE ");
  ASSERT_EQ(viewModel->cachedFilteredJunkItems.get().size(), 1u);
  EXPECT_EQ(viewModel->cachedFilteredJunkItems.get()[0].name, "Chromium Cache");
  // The counts cover every category whatever the filter and the search.
  EXPECT_EQ(viewModel->cachedJunkCategoryStats.get().at(SystemJunkCategory::userCaches).count, 2);
  EXPECT_EQ(viewModel->cachedJunkCategoryStats.get().at(SystemJunkCategory::userCaches).bytes, 400);

  // Cleared before the filter is set: "Old Logs" does not contain "cache", and the two together
  // would leave no section.
  viewModel->junkSearchText.set("");
  viewModel->activeJunkCategoryFilter.set(SystemJunkCategory::systemAndAppLogs);
  ASSERT_EQ(viewModel->cachedJunkSections.get().size(), 1u);

  // The category filter is still set here; without a report the caches must be empty all the same.
  viewModel->systemJunkReport.set(std::nullopt);
  EXPECT_TRUE(viewModel->cachedFilteredJunkItems.get().empty());
  EXPECT_TRUE(viewModel->cachedJunkSections.get().empty());
  EXPECT_TRUE(viewModel->cachedJunkCategoryStats.get().empty());
}

TEST_F(WorkspacePublicationTest, TheDeveloperCachesFollowTheArtefactsTheKindAndTheAge) {
  auto viewModel = bed.makeViewModel();
  const auto artifact = [](DevArtifactKind kind, const char* path, int64_t size, int64_t days) {
    return DevArtifactItem(kind, path, "app", size, 1, std::nullopt, days);
  };
  // Has to come before the artefacts: this field has no hook, so the caches take it into account
  // when the next write rebuilds them. The ignored folder covers what lies below it.
  viewModel->ignoredPaths.set({"/p/ignored"});
  viewModel->devArtifacts.set({artifact(DevArtifactKind::nodeModules, "/p/a/node_modules", 100, 5),
                               artifact(DevArtifactKind::rustTarget, "/p/b/target", 300, 40),
                               artifact(DevArtifactKind::nodeModules, "/p/ignored/node_modules", 900, 99),
                               artifact(DevArtifactKind::nodeModules, "/p/c/node_modules", 50, 120)});
  // The ignored 900 bytes are gone, leaving 100 + 300 + 50 = 450. The target folder's 300 outweigh
  // the 150 of the two module folders, so its section comes first.
  EXPECT_EQ(viewModel->filteredDevArtifacts().size(), 3u);
  EXPECT_EQ(viewModel->totalDevReclaimableBytes(), 450);
  EXPECT_EQ(viewModel->cachedDevKindCounts.get().at(DevArtifactKind::nodeModules), 2);
  ASSERT_EQ(viewModel->cachedDevSections.get().size(), 2u);
  EXPECT_EQ(viewModel->cachedDevSections.get()[0].kind, DevArtifactKind::rustTarget);

  // Drops the artefact of 5 days and keeps those of 40 and 120: 300 + 50 = 350. The kind set next
  // leaves just the one of 120 days.
  viewModel->devMinAgeDays.set(30);
  EXPECT_EQ(viewModel->totalDevReclaimableBytes(), 350);
  viewModel->devKindFilter.set(DevArtifactKind::nodeModules);
  ASSERT_EQ(viewModel->filteredDevArtifacts().size(), 1u);
  EXPECT_EQ(viewModel->filteredDevArtifacts()[0].url, "/p/c/node_modules");
  // The counts ignore both filters.
  EXPECT_EQ(viewModel->cachedDevKindCounts.get().at(DevArtifactKind::rustTarget), 1);
}

TEST_F(WorkspacePublicationTest, WritingTheLanguageStoresItAndRetitlesTheSmartClustersKeepingTheSelection) {
  // Both folders must exist before the view model is made, as it builds its clusters from the home
  // at start-up.
  std::filesystem::create_directories(bed.home() / "Downloads");
  std::filesystem::create_directories(bed.home() / "Documents");
  auto viewModel = bed.makeViewModel();
  ASSERT_EQ(viewModel->smartClusters.get().size(), 2u);
  // Turns each selection round, so that clusters rebuilt with their initial selection would not
  // pass for kept ones.
  viewModel->smartClusters.mutate([](std::vector<ScanCluster>& clusters) {
    for (ScanCluster& cluster : clusters) {
      cluster.isSelected = !cluster.isSelected;
    }
  });
  // Must be a copy: the language write changes the published clusters, and a reference would
  // compare them with themselves.
  const std::vector<ScanCluster> before = viewModel->smartClusters.get();

  viewModel->language.set(vorn::VornLanguage::tr);
  EXPECT_EQ(vorn::VornLanguage::storedPreferenceCode(*bed.services().settings), "tr");
  const std::vector<ScanCluster>& after = viewModel->smartClusters.get();
  ASSERT_EQ(after.size(), before.size());
  for (size_t index = 0; index < after.size(); ++index) {
    EXPECT_EQ(after[index].id, before[index].id);
    EXPECT_EQ(after[index].isSelected, before[index].isSelected);
    EXPECT_NE(after[index].title, before[index].title);
  }
  EXPECT_EQ(std::string(viewModel->t("Moved", "Taşındı")), "Taşındı");
  // An empty Turkish text falls back to the English one.
  EXPECT_EQ(std::string(viewModel->t("Moved", "")), "Moved");
  viewModel->language.set(vorn::VornLanguage::en);
  EXPECT_EQ(std::string(viewModel->t("Moved", "Taşındı")), "Moved");
}

}  // namespace
}  // namespace sorvik
