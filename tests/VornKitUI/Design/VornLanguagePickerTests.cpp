#include "VornKit/Design/VornLanguagePicker.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include "VornKitUI/support/HeldWorkerPool.h"
#include "VornKitUI/support/OffscreenApplication.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QCoreApplication>
#include <QScreen>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace vorn {
namespace {

using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;

class VornLanguagePickerTest : public ::testing::Test {
 protected:
  void SetUp() override { uitest::offscreenApplication(); }

  std::optional<std::string> stored() const { return defaults.string(VornLanguage::defaultsKey); }

  // The host as the workspace toolbar is: it applies every language it gets.
  VornLanguagePickerModel::OnSelect applyingHost() {
    return [this](VornLanguage language) {
      received.push_back(language);
      VornLanguage::setCurrent(language, defaults);
    };
  }

  // As if a pack of every language were installed.
  static bool everyLanguageHasTexts(VornLanguage /*language*/) { return true; }

  TemporaryFolder folder;
  VornUserDefaults defaults{folder / "settings.json"};
  ScopedEnvironment languages{"LANGUAGE", "de_DE:en"};
  std::vector<VornLanguage> received;
};

TEST_F(VornLanguagePickerTest, SystemInAnyCaseFollowsTheSystem) {
  struct Case {
    std::optional<std::string> storedValue;
    bool following;
  };
  for (const Case& c : std::initializer_list<Case>{{std::nullopt, true},
                                                   {"", true},
                                                   {" \n", true},
                                                   {"system", true},
                                                   {"SYSTEM", true},
                                                   {" System\t", true},
                                                   {"de", false},
                                                   {"systems", false}}) {
    SCOPED_TRACE(c.storedValue.value_or("<absent>"));
    if (c.storedValue) {
      defaults.set(VornLanguage::defaultsKey, *c.storedValue);
    } else {
      defaults.remove(VornLanguage::defaultsKey);
    }
    const VornLanguagePickerModel model(VornLanguage::fr, {}, defaults, everyLanguageHasTexts);
    EXPECT_EQ(model.isFollowingSystem(), c.following);
    EXPECT_EQ(model.selection(), c.following ? VornLanguageSelection::system()
                                             : VornLanguageSelection::explicitLanguage(VornLanguage::fr));
    const auto entries = model.entries();
    EXPECT_EQ(entries.front().checked, c.following);
    const auto french = std::find_if(entries.begin(), entries.end(), [](const auto& entry) {
      return entry.selection == VornLanguageSelection::explicitLanguage(VornLanguage::fr);
    });
    ASSERT_NE(french, entries.end());
    EXPECT_EQ(french->checked, !c.following);
  }
}

TEST_F(VornLanguagePickerTest, ChoosingSystemStoresSystemWhileTheHostAppliesTheLanguage) {
  defaults.set(VornLanguage::defaultsKey, "fr");
  VornLanguagePickerModel model(VornLanguage::fr, applyingHost(), defaults);
  ASSERT_FALSE(model.isFollowingSystem());

  model.chooseSystem();
  EXPECT_EQ(received, std::vector<VornLanguage>{VornLanguage::de});
  EXPECT_EQ(stored(), "system");
  EXPECT_TRUE(model.isFollowingSystem());

  model.choose(VornLanguage::tr);
  EXPECT_EQ(received.back(), VornLanguage::tr);
  EXPECT_EQ(stored(), "tr");
  EXPECT_FALSE(model.isFollowingSystem());
  // The model shows what its host gives it, not what was chosen.
  EXPECT_EQ(model.language(), VornLanguage::fr);
}

// The workspace's toolbar: its host writes the settings file off the GUI
// thread, so neither choice writes it here; the store's memory holds the
// choice at once, and the file once the host flushes.
TEST_F(VornLanguagePickerTest, AHostThatWritesTheFileGetsEveryChoiceInMemoryOnly) {
  defaults.set(VornLanguage::defaultsKey, "fr");
  VornLanguagePickerModel model(
      VornLanguage::fr,
      [this](VornLanguage language) {
        received.push_back(language);
        VornLanguage::setCurrentInMemory(language, defaults);
      },
      defaults);
  model.leaveWritingToHost();
  const auto fileHolds = [this] { return VornUserDefaults(defaults.file()).string(VornLanguage::defaultsKey); };

  model.chooseSystem();
  EXPECT_EQ(received, std::vector<VornLanguage>{VornLanguage::de});
  EXPECT_EQ(stored(), "system");
  EXPECT_TRUE(model.isFollowingSystem());
  EXPECT_EQ(fileHolds(), "fr");
  EXPECT_FALSE(defaults.flush());
  EXPECT_EQ(fileHolds(), "system");

  model.choose(VornLanguage::tr);
  EXPECT_EQ(stored(), "tr");
  EXPECT_EQ(fileHolds(), "system");
  EXPECT_FALSE(defaults.flush());
  EXPECT_EQ(fileHolds(), "tr");
}

TEST_F(VornLanguagePickerTest, WithoutASupportedSystemLanguageTheSystemEntryIsEnglish) {
  ScopedEnvironment unsupported{"LANGUAGE", "xx:tlh"};
  ScopedEnvironment lang{"LANG", "C.UTF-8"};
  VornLanguagePickerModel model(VornLanguage::tr, applyingHost(), defaults);
  EXPECT_EQ(model.systemEntryLabel(), "Sistem Dili (English)");
  model.setLanguage(VornLanguage::en);
  EXPECT_EQ(model.systemEntryLabel(), "System Language (English)");
  model.chooseSystem();
  EXPECT_EQ(received, std::vector<VornLanguage>{VornLanguage::en});
}

TEST_F(VornLanguagePickerTest, EntriesListSystemThenLanguagesByEnglishName) {
  const VornLanguagePickerModel model(VornLanguage::de, {}, defaults, everyLanguageHasTexts);
  const auto entries = model.entries();
  ASSERT_EQ(entries.size(), VornLanguage::caseCount + 1);
  EXPECT_EQ(entries[0].label, "System Language (Deutsch)");
  for (size_t index = 0; index < VornLanguage::caseCount; ++index) {
    EXPECT_EQ(entries[index + 1].selection,
              VornLanguageSelection::explicitLanguage(VornLanguage::sortedCases()[index]));
    EXPECT_EQ(entries[index + 1].label, VornLanguage::sortedCases()[index].displayName());
  }
  EXPECT_EQ(model.titleText(), "Language");
}

// Only languages with texts are offered: choosing one without them (37
// languages, two with texts and no packs installed) showed its short code
// while every text stayed English. The chosen language stays listed, and an
// entry whose language has no texts says that they are English.
TEST_F(VornLanguagePickerTest, OnlyLanguagesWithTextsAreOfferedAndTheOthersSayTheirTextsAreEnglish) {
  TemporaryFolder packs;
  VornLocalizationStore store({packs.path()});
  const VornLanguagePickerModel::HasTexts hasTexts = [&store](VornLanguage language) {
    return store.hasTexts(language);
  };
  const auto labels = [](const VornLanguagePickerModel& model) {
    std::vector<std::string> shown;
    for (const auto& entry : model.entries()) {
      shown.push_back((entry.checked ? "✓ " : "") + entry.label);
    }
    return shown;
  };

  defaults.set(VornLanguage::defaultsKey, "en");
  EXPECT_EQ(labels(VornLanguagePickerModel(VornLanguage::en, {}, defaults, hasTexts)),
            (std::vector<std::string>{"System Language (Deutsch) — English texts", "✓ English", "Türkçe (Turkish)"}));
  EXPECT_EQ(labels(VornLanguagePickerModel(VornLanguage::tr, {}, defaults, hasTexts)).front(),
            "Sistem Dili (Deutsch) — metinler İngilizce");

  // Chosen before, without texts: listed and ticked, and said to be English.
  defaults.set(VornLanguage::defaultsKey, "uk");
  EXPECT_EQ(labels(VornLanguagePickerModel(VornLanguage::uk, {}, defaults, hasTexts)),
            (std::vector<std::string>{"System Language (Deutsch) — English texts", "English", "Türkçe (Turkish)",
                                      "✓ Українська (Ukrainian) — English texts"}));

  // A pack of German and one of Brazilian Portuguese, whose texts European
  // Portuguese takes too.
  packs.writeFile("de.json", R"j({"Language": "Sprache"})j");
  packs.writeFile("pt-BR.json", R"j({"Language": "Idioma"})j");
  store.reloadCatalogs();
  defaults.set(VornLanguage::defaultsKey, "system");
  EXPECT_EQ(labels(VornLanguagePickerModel(VornLanguage::de, {}, defaults, hasTexts)),
            (std::vector<std::string>{"✓ System Language (Deutsch)", "English", "Deutsch (German)",
                                      "Português (Brasil) (Portuguese (Brazil))",
                                      "Português (Portugal) (Portuguese (Portugal))", "Türkçe (Turkish)"}));
}

// The toolbar's menu never reads the language-pack folders itself: opened
// before the read on a worker has answered, it shows what is known, and the
// same menu is filled in when the answer comes. So is the drop-down.
TEST_F(VornLanguagePickerTest, OpenedBeforeThePacksAreReadTheMenuShowsWhatIsKnownAndFillsInLater) {
  defaults.set(VornLanguage::defaultsKey, "en");
  const std::filesystem::path packs = VornLocalizationStore::sharedSuiteLocalizationsDirectory();
  std::filesystem::create_directories(packs);
  {
    std::ofstream pack(packs / "de.json");
    pack << R"j({"Language": "Sprache"})j";
  }
  VornLocalizationStore::shared().reloadCatalogs();
  const auto texts = [](const QMenu& menu) {
    QStringList shown;
    for (const QAction* action : menu.actions()) {
      shown.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return shown;
  };
  VornLanguageMenuButton button(VornLanguage::en, {}, nullptr, defaults);
  QMenu* menu = nullptr;
  {
    uitest::HeldWorkerPool held;
    menu = button.buildMenu();
    EXPECT_EQ(texts(*menu), QStringList({"System Language (Deutsch)", "-", "English", QString::fromUtf8("Türkçe (Turkish)")}));
    EXPECT_EQ(VornLocalizationStore::shared().knownHasTexts(VornLanguage::de), std::nullopt)
        << "the GUI thread read the packs";
    VornLanguagePicker picker(std::nullopt, VornLanguage::en, false, {}, nullptr, defaults);
    EXPECT_EQ(picker.comboBox()->findData("de"), -1);
    held.release();
    // A round of reading an earlier test began may answer first: its
    // answer predates this pack, so the waiting views ask again and a new
    // round follows. Either way they are filled in once the packs are read.
    EXPECT_TRUE(QTest::qWaitFor([&] { return picker.comboBox()->findData("de") != -1 && menu->actions().size() == 5; },
                                20'000));
  }
  EXPECT_EQ(texts(*menu), QStringList({"System Language (Deutsch)", "-", "English", "Deutsch (German)",
                                       QString::fromUtf8("Türkçe (Turkish)")}));
  std::filesystem::remove(packs / "de.json");
  VornLocalizationStore::shared().reloadCatalogs();
}

// With a pack of every language the menu holds 38 entries: it scrolls
// within the screen instead of spreading over further columns.
TEST_F(VornLanguagePickerTest, TheMenuFitsTheScreenInOneColumn) {
  VornLanguageMenuButton button(VornLanguage::en, {}, nullptr, defaults, everyLanguageHasTexts);
  QMenu* menu = button.buildMenu();
  ASSERT_EQ(menu->actions().size(), static_cast<qsizetype>(VornLanguage::caseCount + 2));
  const QRect screen = menu->screen()->availableGeometry();
  menu->popup(screen.topLeft() + QPoint(10, 40));
  QCoreApplication::processEvents();
  ASSERT_TRUE(menu->isVisible());
  EXPECT_LE(menu->height(), screen.height());
  EXPECT_LT(menu->width(), screen.width() / 2) << "the menu spreads over the screen";
  // One column: the first and the last language lie one above the other.
  const QList<QAction*> actions = menu->actions();
  EXPECT_EQ(menu->actionGeometry(actions[2]).left(), menu->actionGeometry(actions.back()).left());
  menu->hide();
}

TEST_F(VornLanguagePickerTest, RightToLeftOnlyForArabicPersianAndHebrew) {
  QWidget widget;
  for (const VornLanguage language : VornLanguage::allCases()) {
    const bool rtl = language == VornLanguage::ar || language == VornLanguage::fa || language == VornLanguage::he;
    EXPECT_EQ(VornLanguagePickerModel::isRightToLeft(language), rtl) << language;
    applyContentLayoutDirection(widget, language);
    EXPECT_EQ(widget.layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight) << language;
  }
  applyLocaleEnvironment(widget, VornLanguage::ptBR);
  EXPECT_EQ(widget.locale().language(), QLocale::Portuguese);
  EXPECT_EQ(widget.locale().territory(), QLocale::Brazil);
}

TEST_F(VornLanguagePickerTest, MenuButtonShowsShortCodeAndTicksTheSelection) {
  struct Case {
    VornLanguage language;
    std::string_view code;
  };
  for (const Case& c : std::initializer_list<Case>{{VornLanguage::ptBR, "PT"},
                                                   {VornLanguage::ptPT, "PT-PT"},
                                                   {VornLanguage::zhHans, "ZH"},
                                                   {VornLanguage::zhHant, "ZH-TW"},
                                                   {VornLanguage::en, "EN"},
                                                   {VornLanguage::tr, "TR"}}) {
    EXPECT_EQ(VornLanguagePickerModel(c.language, {}, defaults).shortCode(), c.code);
  }

  defaults.set(VornLanguage::defaultsKey, "tr");
  VornLanguageMenuButton button(VornLanguage::tr, applyingHost(), nullptr, defaults, everyLanguageHasTexts);
  EXPECT_EQ(button.toolTip(), "Dil");
  QMenu* menu = button.buildMenu();
  QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), static_cast<qsizetype>(VornLanguage::caseCount + 2));
  EXPECT_TRUE(actions[1]->isSeparator());
  int ticked = 0;
  for (QAction* action : actions) {
    if (!action->icon().isNull()) {
      ++ticked;
      EXPECT_EQ(action->text().toStdString(), VornLanguage(VornLanguage::tr).displayName());
    }
  }
  EXPECT_EQ(ticked, 1);

  actions[0]->trigger();
  EXPECT_EQ(stored(), "system");
  EXPECT_EQ(received, std::vector<VornLanguage>{VornLanguage::de});
  actions = button.buildMenu()->actions();
  EXPECT_FALSE(actions[0]->icon().isNull());

  // The capsule: raised-surface fill beside the globe.
  button.resize(button.sizeHint());
  const QImage image = button.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const QRgb fill = image.pixel(3, image.height() / 2);
  EXPECT_NEAR(qAlpha(fill), 26, 3);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

// A choice made by another control (the main menu's Language) moves the
// button's tick: one language, one check mark.
TEST_F(VornLanguagePickerTest, TheMenuButtonTicksWhatAnotherControlChose) {
  VornLanguageMenuButton button(VornLanguage::en, applyingHost(), nullptr, defaults, everyLanguageHasTexts);
  const auto ticked = [&button] {
    QStringList labels;
    for (const QAction* action : button.buildMenu()->actions()) {
      if (!action->icon().isNull()) {
        labels.append(action->text());
      }
    }
    return labels;
  };
  ASSERT_EQ(ticked(), QStringList{QString::fromStdString(button.model().systemEntryLabel())});

  VornLanguage::setCurrentInMemory(VornLanguage::tr, defaults);  // chosen elsewhere
  button.setLanguage(VornLanguage::tr);
  EXPECT_EQ(ticked(), QStringList{QString::fromStdString(VornLanguage(VornLanguage::tr).displayName())});

  // Back to the system's language elsewhere, with no new language to show.
  VornLanguage::applyFollowSystemInMemory([] {}, defaults);
  EXPECT_EQ(ticked(), QStringList{QString::fromStdString(button.model().systemEntryLabel())});
}

TEST_F(VornLanguagePickerTest, PickerWithoutTitleKeepsItsWidthAndFollowsStoredChanges) {
  defaults.set(VornLanguage::defaultsKey, "fr");
  VornLanguagePicker picker(std::nullopt, VornLanguage::fr, false, applyingHost(), nullptr, defaults,
                            everyLanguageHasTexts);
  EXPECT_TRUE(picker.titleLabel()->isHidden());
  EXPECT_EQ(picker.title(), "Language");
  EXPECT_EQ(picker.comboBox()->minimumWidth(), 190);
  EXPECT_EQ(picker.comboBox()->maximumWidth(), 260);
  picker.resize(800, 40);
  picker.show();
  EXPECT_LE(picker.comboBox()->width(), 260);
  EXPECT_EQ(picker.comboBox()->currentData().toString(), "fr");

  // Chosen in the drop-down.
  const int turkish = picker.comboBox()->findData("tr");
  picker.comboBox()->setCurrentIndex(turkish);
  Q_EMIT picker.comboBox()->activated(turkish);
  EXPECT_EQ(stored(), "tr");
  EXPECT_EQ(received.back(), VornLanguage::tr);

  // Changed elsewhere while shown: picked up when shown again.
  defaults.set(VornLanguage::defaultsKey, "System");
  picker.hide();
  picker.show();
  EXPECT_EQ(picker.comboBox()->currentData().toString(), "system");
  EXPECT_EQ(picker.comboBox()->currentText().toStdString(), "System Language (Deutsch)");

  VornLanguagePicker titled(std::string("Interface"), VornLanguage::tr, true, {}, nullptr, defaults);
  EXPECT_FALSE(titled.titleLabel()->isHidden());
  EXPECT_EQ(titled.titleLabel()->text(), "Interface");
  EXPECT_EQ(VornLanguagePicker(std::nullopt, VornLanguage::tr, true, {}, nullptr, defaults).title(), "Dil");
}

}  // namespace
}  // namespace vorn
