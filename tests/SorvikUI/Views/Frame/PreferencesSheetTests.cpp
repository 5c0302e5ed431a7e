/*
 * Checks the preferences at two levels: the presenter's pure functions are compared with fixed
 * texts, colours and chip indices, and the sheet widget is driven offscreen with real mouse clicks
 * over a view model from a test bed. A sheet test usually changes something through a click, the
 * view model or one of the bed's fakes, calls settle(), and then compares the widgets, the view
 * model's values and sometimes the settings file on disk. Without settle() in between, the
 * worker's write or the sheet's update may still be pending. The fixture's bed and view model are
 * shared by everything within one test, so rounds of a loop have to reset what they changed.
 */
#include "SorvikApp/ViewModels/StoredWorkspaceSettings.h"
#include "SorvikApp/Views/Frame/MainWorkspaceView.h"
#include "SorvikApp/Views/Frame/PreferencesPresenter.h"
#include "SorvikApp/Views/Frame/SettingsAndIgnoreSheetView.h"
#include "SorvikUI/Views/Shared/PanelViewFixture.h"
#include "SorvikUI/Views/Shared/RowMenuDriver.h"
#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornQtColor.h"

#include <nlohmann/json.hpp>

#include <QListView>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <fstream>

namespace sorvik {
namespace {

namespace prefs = PreferencesPresenter;
using testing::PanelViewTest;
using vorn::VornLanguage;

TEST(PreferencesPresenter, ChipsBadgeAndHeadingInBothLanguages) {
  const char* thresholds[] = {"< 10 GB", "< 20 GB", "< 35 GB", "< 50 GB"};
  // The loop runs over the presenter's options, while the expected texts are listed by hand in the
  // same order. An option added or moved in the presenter needs its text added or moved here too,
  // and likewise for the reminders below.
  for (size_t index = 0; index < prefs::thresholdOptions.size(); ++index) {
    EXPECT_EQ(prefs::thresholdChipTitle(prefs::thresholdOptions[index]), thresholds[index]);
  }
  // Only an exact match lights a chip: 20 gives chip 1, while 25, between the 20 and 35 chips,
  // gives none instead of the nearest one.
  const struct {
    int64_t stored;
    std::optional<size_t> chip;
  } thresholdCases[] = {{10, 0}, {20, 1}, {35, 2}, {50, 3}, {5, std::nullopt}, {25, std::nullopt}};
  for (const auto& c : thresholdCases) {
    EXPECT_EQ(prefs::activeThresholdChip(c.stored), c.chip) << c.stored;
  }
  // Here 0 is a real choice, the "Off" chip at index 0, and must not be confused with having no
  // chip, which is what 3 days gives.
  const struct {
    int64_t stored;
    std::optional<size_t> chip;
  } reminderCases[] = {{0, 0}, {7, 1}, {14, 2}, {30, 3}, {3, std::nullopt}};
  for (const auto& c : reminderCases) {
    EXPECT_EQ(prefs::activeReminderChip(c.stored), c.chip) << c.stored;
  }
  const char* remindersEn[] = {"Off", "Weekly", "Every 2 Weeks", "Monthly"};
  const char* remindersTr[] = {"Kapalı", "Haftalık", "2 Haftada Bir", "Aylık"};
  for (size_t index = 0; index < prefs::reminderOptions.size(); ++index) {
    EXPECT_EQ(prefs::reminderChipTitle(prefs::reminderOptions[index], VornLanguage::en), remindersEn[index]);
    EXPECT_EQ(prefs::reminderChipTitle(prefs::reminderOptions[index], VornLanguage::tr), remindersTr[index]);
  }
  EXPECT_EQ(prefs::accessBadge(true, VornLanguage::en).text, "Readable");
  EXPECT_EQ(prefs::accessBadge(true, VornLanguage::tr).text, "Okunabiliyor");
  EXPECT_EQ(prefs::accessBadge(true, VornLanguage::en).colour, vorn::qColor(vorn::VornGlassTokens::success));
  EXPECT_EQ(prefs::accessBadge(false, VornLanguage::tr).text, QString::fromUtf8("Kısıtlı"));
  EXPECT_EQ(prefs::accessBadge(false, VornLanguage::en).colour, vorn::qColor(vorn::VornGlassTokens::warning));
  EXPECT_EQ(prefs::ignoreListHeading(0, VornLanguage::en), "IGNORE LIST / WHITELIST (0)");
  EXPECT_EQ(prefs::ignoreListHeading(3, VornLanguage::tr), "YOKSAYILANLAR LİSTESİ (3)");
}

class PreferencesSheetTest : public PanelViewTest {
 protected:
  // The settings and the ignore list are written on workers: their way
  // back is delivered before the sheet is looked at.
  void settle() {
    // Work has to be finished before the base's settle() runs, since finishing it is what queues
    // the results that settle() then delivers. The base call is qualified because this method
    // hides the one of the same name and would otherwise call itself.
    bed.finishWork();
    PanelViewTest::settle();
  }

  // The caller owns the sheet, which stays bound to the current view model. A test that replaces
  // the view model must do so before calling this. The sheet is shown before settling so that
  // visibility and laid-out sizes can be checked straight away.
  std::unique_ptr<SettingsAndIgnoreSheetView> makeSheet() {
    auto sheet = std::make_unique<SettingsAndIgnoreSheetView>(*viewModel);
    sheet->show();
    settle();
    return sheet;
  }

  // Parsing is told not to throw: a missing or malformed file gives a discarded value, on which
  // contains() is false. The file is read afresh on each call, so the result is what is on disk at
  // that moment.
  nlohmann::json storedSettings() const {
    std::ifstream file(bed.settingsFile());
    return nlohmann::json::parse(file, nullptr, false);
  }

  // Takes a path relative to the bed's home and ignores its absolute form. Nothing is created on
  // disk for it. Settling after each call lets one write finish before the next begins.
  void ignore(const std::string& relative) {
    viewModel->ignorePath((bed.home() / relative).native());
    settle();
  }
};

TEST_F(PreferencesSheetTest, ChipsStoreTheirValueAndMarkOnlyThemselves) {
  auto sheet = makeSheet();
  EXPECT_EQ(sheet->size(), SettingsAndIgnoreSheetView::sheetSize);
  // The stored 20 GB and 7 days at start.
  EXPECT_TRUE(sheet->thresholdChip(1)->isActive());
  EXPECT_TRUE(sheet->reminderChip(1)->isActive());

  QTest::mouseClick(sheet->thresholdChip(2), Qt::LeftButton);
  settle();
  // All four chips are looked at, so the test also fails if the formerly active chip 1 stays lit
  // beside chip 2.
  for (size_t index = 0; index < 4; ++index) {
    EXPECT_EQ(sheet->thresholdChip(index)->isActive(), index == 2) << index;
  }
  EXPECT_EQ(viewModel->lowDiskThresholdGB.get(), 35);
  EXPECT_EQ(storedSettings()[std::string(StoredWorkspaceSettings::lowDiskThresholdGBKey)], 35);

  QTest::mouseClick(sheet->reminderChip(0), Qt::LeftButton);
  settle();
  for (size_t index = 0; index < 4; ++index) {
    EXPECT_EQ(sheet->reminderChip(index)->isActive(), index == 0) << index;
  }
  // "Off" has to be written as the number 0. Were the key missing, the lookup would give null,
  // which does not equal 0, so leaving the setting out would fail here.
  EXPECT_EQ(storedSettings()[std::string(StoredWorkspaceSettings::reminderDaysKey)], 0);

  // A stored threshold that no chip holds: none active.
  viewModel->setLowDiskThresholdGB(64);
  settle();
  for (size_t index = 0; index < 4; ++index) {
    EXPECT_FALSE(sheet->thresholdChip(index)->isActive()) << index;
  }
}

TEST_F(PreferencesSheetTest, SwitchesWriteTheSettingBeforeTheWatcherChangesAndReadTheLoginItemBack) {
  auto sheet = makeSheet();
  ASSERT_TRUE(sheet->guardSwitch()->isChecked());
  const std::string key(StoredWorkspaceSettings::trashGuardEnabledKey);
  std::vector<std::string> seen;
  // The hook runs at the moment the watcher starts or stops and notes what the settings file holds
  // just then. If the watcher were changed before the write, the old value or "unset" would be
  // noted instead.
  bed.watch->onStartOrStop = [&] {
    const nlohmann::json stored = storedSettings();
    seen.push_back(stored.contains(key) ? stored[key].dump() : "unset");
  };
  // Counted relative to this point, so stops made while the fixture was set up do not matter.
  const int stopsBefore = bed.watch->stops();
  QTest::mouseClick(sheet->guardSwitch(), Qt::LeftButton);
  settle();
  EXPECT_FALSE(sheet->guardSwitch()->isChecked());
  EXPECT_FALSE(viewModel->appTrashGuardEnabled.get());
  EXPECT_EQ(bed.watch->stops(), stopsBefore + 1);
  QTest::mouseClick(sheet->guardSwitch(), Qt::LeftButton);
  settle();
  EXPECT_TRUE(sheet->guardSwitch()->isChecked());
  EXPECT_TRUE(bed.watch->isWatching());
  // One entry for each change, in order: the stop saw "false" and the start saw "true". An
  // additional start or stop would add an entry and fail the comparison.
  EXPECT_EQ(seen, (std::vector<std::string>{"false", "true"}));
  // The hook refers to locals of this test, while the bed outlives them. It is taken off so that a
  // later start or stop, for instance during teardown, does not call into variables that are gone.
  bed.watch->onStartOrStop = nullptr;

  // The system refuses the autostart entry: the switch snaps back, an error says so.
  ASSERT_FALSE(sheet->loginSwitch()->isChecked());
  QTest::mouseClick(sheet->loginSwitch(), Qt::LeftButton);
  settle();
  EXPECT_FALSE(sheet->loginSwitch()->isChecked());
  ASSERT_TRUE(testing::toastShown(*viewModel).has_value());
  EXPECT_TRUE(testing::toastShown(*viewModel)->second);
  // An entry the session already starts stays on when removing it fails.
  bed.loginItem->status_ = vorn::LoginItemService::Status::enabled;
  // The switch is put on by hand to match the fake's new status, so that the click below asks for
  // the entry to be removed, not added.
  sheet->loginSwitch()->setChecked(true);
  QTest::mouseClick(sheet->loginSwitch(), Qt::LeftButton);
  settle();
  EXPECT_TRUE(sheet->loginSwitch()->isChecked());
  EXPECT_TRUE(viewModel->launchAtLoginEnabled.get());
}

// An entry that starts another program (an older version's) leaves the
// switch off and is named under it, in the warning colour, until it starts
// this one.
TEST_F(PreferencesSheetTest, ALoginEntryThatStartsAnotherProgramIsNamedUnderTheSwitch) {
  auto sheet = makeSheet();
  EXPECT_FALSE(sheet->loginProblemLabel()->isVisible());
  bed.loginItem->status_ = vorn::LoginItemService::Status::startsAnotherProgram;
  bed.loginItem->startedProgram_ = "/opt/sorvik-1.0/sorvik";
  // Changing the fake's fields tells nobody. The click makes the view model deal with the login
  // item and read its state back, and that brings up the label.
  QTest::mouseClick(sheet->loginSwitch(), Qt::LeftButton);
  settle();
  EXPECT_FALSE(sheet->loginSwitch()->isChecked());
  ASSERT_TRUE(sheet->loginProblemLabel()->isVisible());
  EXPECT_EQ(sheet->loginProblemLabel()->text(),
            "The login entry starts another program (/opt/sorvik-1.0/sorvik), not this Sorvik; switch it on to start "
            "this one.");
  EXPECT_EQ(sheet->loginProblemLabel()->palette().color(QPalette::WindowText),
            vorn::qColor(vorn::VornGlassTokens::warning));

  bed.loginItem->status_ = vorn::LoginItemService::Status::enabled;
  bed.loginItem->startedProgram_ = "/usr/bin/sorvik";
  // This goes through the view model and not the switch, so it also shows that the sheet follows a
  // change made elsewhere.
  viewModel->setLaunchAtLogin(true);
  settle();
  EXPECT_TRUE(sheet->loginSwitch()->isChecked());
  EXPECT_FALSE(sheet->loginProblemLabel()->isVisible());
}

TEST_F(PreferencesSheetTest, IgnoreListRestoreClearAllAndTheEmptyState) {
  auto sheet = makeSheet();
  EXPECT_EQ(sheet->ignoreHeading()->text(), "IGNORE LIST / WHITELIST (0)");
  EXPECT_TRUE(sheet->emptyListLabel()->isVisible());
  EXPECT_FALSE(sheet->clearAllButton()->isVisible());
  EXPECT_FALSE(sheet->ignoreList()->isVisible());

  // Twelve entries are meant to need more height than the list may take, which the scroll bar
  // check below confirms. The index at the end keeps the paths distinct, so each one counts as its
  // own entry.
  for (int index = 0; index < 12; ++index) {
    ignore("Projects/very/long/folder/name/that/does/not/fit/on/one/line/cache" + std::to_string(index));
  }
  EXPECT_EQ(sheet->ignoreHeading()->text(), "IGNORE LIST / WHITELIST (12)");
  EXPECT_TRUE(sheet->clearAllButton()->isVisible());
  ASSERT_TRUE(sheet->ignoreList()->isVisible());
  // Many entries scroll inside a list that never grows beyond its limit.
  EXPECT_LE(sheet->ignoreList()->height(), SettingsAndIgnoreSheetView::listMaximumHeight);
  EXPECT_GT(sheet->ignoreList()->verticalScrollBar()->maximum(), 0);
  // The list gives way on the fixed-size sheet: no description is squeezed
  // below the lines its text needs.
  for (const QLabel* label : sheet->findChildren<QLabel*>()) {
    // Hidden labels are skipped because their size need not be laid out. For a wrapped label,
    // heightForWidth() gives the height its text needs at the present width, so a smaller height
    // means lines are cut off.
    if (label->isVisible() && label->wordWrap()) {
      EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
    }
  }

  // Restore on the first row takes that path off the list.
  const std::string first = viewModel->ignoredEntries.get().front().path;
  QListView& list = *sheet->ignoreList();
  // Restore is not a widget of its own: the delegate works out its rectangle from the row's.
  // visualRect() is in viewport coordinates, which is why the click is sent to the viewport and
  // not to the list.
  const QRect row = list.visualRect(list.model()->index(0, 0));
  const QPoint restore = sheet->ignoreDelegate()->restoreRect(row).center();
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, restore);
  settle();
  // The count alone would also be right if another row had been removed, so the loop below checks
  // that the path from row 0 is the one gone.
  ASSERT_EQ(viewModel->ignoredEntries.get().size(), 11u);
  for (const IgnoredPathEntry& entry : viewModel->ignoredEntries.get()) {
    EXPECT_NE(entry.path, first);
  }
  // A click beside the button restores nothing.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row.center() - QPoint(row.width() / 4, 0));
  settle();
  // The click landed a quarter of the row's width left of its centre, at about x = 150 in a row
  // 600 wide.
  EXPECT_EQ(viewModel->ignoredEntries.get().size(), 11u);

  QTest::mouseClick(sheet->clearAllButton(), Qt::LeftButton);
  settle();
  EXPECT_TRUE(viewModel->ignoredEntries.get().empty());
  EXPECT_TRUE(sheet->emptyListLabel()->isVisible());
  EXPECT_FALSE(sheet->clearAllButton()->isVisible());
}

// Restore takes the entry it was pressed on off the list, also where the
// list was made anew in another order before it ran (a click's Restore runs
// after the click), or while its row's menu stood open.
TEST_F(PreferencesSheetTest, RestoreTakesOffTheEntryItWasPressedOnAfterTheListChanged) {
  enum class Way { click, menu };
  for (const Way way : {Way::click, Way::menu}) {
    SCOPED_TRACE(way == Way::click ? "the button" : "the menu");
    // Both rounds share one view model, so what the first round left is cleared before the three
    // names are added again.
    viewModel->clearIgnoreList();
    for (const char* name : {"alpha", "beta", "gamma"}) {
      ignore(name);
    }
    auto sheet = makeSheet();
    QListView& list = *sheet->ignoreList();
    const std::string named = viewModel->ignoredEntries.get().front().path;
    // The list read again from its file, in another order.
    const auto reorder = [&] {
      // Reversing three entries moves the one from row 0 to row 2. A Restore that remembered the
      // row number instead of the entry would now take off a different path.
      std::vector<IgnoredPathEntry> entries = viewModel->ignoredEntries.get();
      std::reverse(entries.begin(), entries.end());
      viewModel->ignoredEntries.set(entries);
      sheet->refreshNow();
      // Makes sure the rows really changed, as the test would prove nothing otherwise. A failed
      // ASSERT leaves only this lambda, and the test goes on after it.
      ASSERT_NE(list.model()->index(0, 0).data(IgnoreListModel::pathRole).toString().toStdString(), named);
    };
    if (way == Way::click) {
      // There is no settle() between the click and the reordering: the Restore must still be
      // waiting when the list changes under it.
      const QRect row = list.visualRect(list.model()->index(0, 0));
      QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, sheet->ignoreDelegate()->restoreRect(row).center());
      reorder();
    } else {
      testing::chooseAfterReorder(list, 0, reorder, QStringLiteral("Restore"));
    }
    settle();
    ASSERT_EQ(viewModel->ignoredEntries.get().size(), 2u);
    for (const IgnoredPathEntry& entry : viewModel->ignoredEntries.get()) {
      EXPECT_NE(entry.path, named);
    }
  }
}

// A list file that cannot be read at all is named on the sheet, in the
// danger colour, until a change makes the list again.
TEST_F(PreferencesSheetTest, AnUnreadableListFileIsNamedUntilTheListIsMadeAgain) {
  // The path is asked of the present view model, before it is replaced below.
  const std::filesystem::path listFile = viewModel->ignoreStore.fileURL();
  std::filesystem::create_directories(listFile.parent_path());
  // JSON cut off in the middle of an entry, so it cannot be parsed. The temporary stream closes at
  // the end of this statement, and the text is on disk before the new view model is made.
  std::ofstream(listFile) << "[{\"addedAt\": ";
  viewModel = bed.makeViewModel();
  auto sheet = makeSheet();
  ASSERT_TRUE(sheet->ignoreProblemLabel()->isVisible());
  EXPECT_TRUE(sheet->ignoreProblemLabel()->text().startsWith(
      QString::fromStdString("The Ignore List file cannot be read (" + listFile.native() + ")")))
      << sheet->ignoreProblemLabel()->text().toStdString();
  EXPECT_EQ(sheet->ignoreProblemLabel()->palette().color(QPalette::WindowText),
            vorn::qColor(vorn::VornGlassTokens::danger));
  viewModel->language.set(VornLanguage::tr);
  settle();
  EXPECT_TRUE(
      sheet->ignoreProblemLabel()->text().startsWith(QStringLiteral("Yoksayılanlar Listesi dosyası okunamıyor")))
      << sheet->ignoreProblemLabel()->text().toStdString();

  ignore("Projects");
  EXPECT_FALSE(sheet->ignoreProblemLabel()->isVisible());
}

TEST_F(PreferencesSheetTest, AccessIsCheckedOnShowingAndDoneLowersTheFlag) {
  bed.fullDiskAccess->granted = false;
  viewModel->refreshFullDiskAccessStatus();
  auto missing = makeSheet();
  EXPECT_EQ(missing->accessBadgeLabel()->text(), "Limited");
  // No settings panel grants access to files here: no button that opens nothing.
  EXPECT_TRUE(missing->privacyButton()->isHidden());
  // The first sheet goes before access changes. The test does not refresh the status itself
  // afterwards, so "Readable" can only come from the check made when the second sheet is shown.
  missing.reset();
  // Access granted meanwhile: the next showing says so.
  bed.fullDiskAccess->granted = true;
  auto sheet = makeSheet();
  EXPECT_EQ(sheet->accessBadgeLabel()->text(), "Readable");
  EXPECT_EQ(sheet->accessBadgeLabel()->palette().color(QPalette::WindowText),
            vorn::qColor(vorn::VornGlassTokens::success));

  // The sheet was made directly and not through this flag, so the flag is raised by hand to give
  // Done something to lower.
  viewModel->showSettingsSheet.set(true);
  QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
  EXPECT_FALSE(viewModel->showSettingsSheet.get());
}

// Linux grants no permission beyond the user's own: the access row names
// what it checks, the folders the user's account can read, in both languages.
TEST_F(PreferencesSheetTest, TheAccessRowSaysWhatLinuxDoes) {
  struct Case {
    VornLanguage language;
    const char* title;
    const char* macOSNotion;
  };
  for (const Case& item : {Case{VornLanguage::en, "Folder Access", "Full Disk"},
                           Case{VornLanguage::tr, "Klasör Erişimi", "Tam Disk"}}) {
    viewModel->language.set(item.language);
    auto sheet = makeSheet();
    // Texts are collected anew for each language. Exactly one of them may mention Linux, and none
    // may contain the macOS wording, even as part of a longer sentence.
    const QStringList texts = shownTexts(*sheet);
    EXPECT_TRUE(texts.contains(QString::fromUtf8(item.title))) << item.title;
    EXPECT_TRUE(texts.filter(QStringLiteral("Linux")).size() == 1) << item.title;
    for (const QString& text : texts) {
      EXPECT_FALSE(text.contains(QString::fromUtf8(item.macOSNotion))) << text.toStdString();
    }
  }
}

TEST_F(PreferencesSheetTest, TurkishLeavesNoEnglishAndEveryControlIsNamed) {
  viewModel->language.set(VornLanguage::tr);
  // One entry is enough to bring up the list, the Clear All button and the count of 1 in the
  // heading, so their Turkish texts are checked as well.
  ignore("Downloads/cache");
  auto sheet = makeSheet();
  const QStringList texts = shownTexts(*sheet);
  for (const QLabel* label : sheet->findChildren<QLabel*>()) {
    if (label->isVisible() && label->wordWrap()) {
      EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
    }
  }
  // These must match a whole shown text, while the English words below are searched for inside
  // every text, with case respected. A word added to the English list must therefore not occur
  // within a Turkish text.
  for (const char* turkish : {"Sorvik Pro Tercihler & Yoksayılanlar", "Tamam", "OTOMASYON & KORUMALAR",
                              "Oturum Açıldığında Otomatik Başlat", "Kapalı", "2 Haftada Bir", "< 35 GB",
                              "Tümünü Temizle", "YOKSAYILANLAR LİSTESİ (1)"}) {
    EXPECT_TRUE(texts.contains(QString::fromUtf8(turkish))) << turkish;
  }
  // Hidden here (no settings panel grants access to files), still in Turkish.
  EXPECT_EQ(sheet->privacyButton()->text(), QString::fromUtf8("Gizlilik Ayarlarını Aç"));
  for (const char* english : {"Done", "Preferences", "Launch", "Guard", "Threshold", "Reminder", "Weekly",
                              "Monthly", "Readable", "Folder", "Clear All", "IGNORE", "Open"}) {
    for (const QString& text : texts) {
      EXPECT_FALSE(text.contains(QLatin1String(english))) << english << " in " << text.toStdString();
    }
  }
  EXPECT_EQ(sheet->ignoreDelegate()->restoreRect(QRect(0, 0, 600, 40)).isEmpty(), false);
  expectAccessibleNames(*sheet);
  EXPECT_FALSE(sheet->loginSwitch()->accessibleName().isEmpty());
  EXPECT_FALSE(sheet->ignoreList()->accessibleName().isEmpty());

  // The language switches while the sheet is open.
  viewModel->language.set(VornLanguage::en);
  // The open sheet has to take up the new language by itself. Chip 2 is the 14-day reminder,
  // checked in Turkish above.
  settle();
  EXPECT_EQ(sheet->reminderChip(2)->label(), "Every 2 Weeks");
  EXPECT_EQ(sheet->doneButton()->label(), "Done");
}

}  // namespace
}  // namespace sorvik
