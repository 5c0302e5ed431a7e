/*
 * Drives the protection panel as a live widget and checks what it shows and what its controls
 * bring about. Tests put a report, mode, language or busy flag into the view model, call settle(),
 * and then read labels, rows or painted pixels. Clicks go the other way: their effect is read from
 * the view model's selection, mode and pending Trash request, or from what the bed's file manager
 * and launcher recorded. Settling between a change and a check matters, as widgets are read only
 * once they have caught up.
 */
#include "SorvikApp/Views/Protection/ProtectionAndPrivacyView.h"
#include "SorvikApp/Views/Protection/ProtectionLists.h"
#include "SorvikApp/Views/Protection/ProtectionPresenter.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikCore/Protection/SecurityPostureAudit.h"
#include "SorvikUI/Views/Protection/ProtectionFixtures.h"
#include "SorvikUI/Views/Shared/PanelViewFixture.h"
#include "SorvikUI/Views/Shared/RowMenuDriver.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Utilities/Date.h"
#include "VornKit/Utilities/VornByteFormatter.h"
#include "support/FileFixtures.h"
#include "support/StyleSheetProbe.h"

#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace sorvik {
namespace {

using testing::PanelViewTest;
using testing::extension;
using testing::posture;
using testing::protectionReport;
using testing::threat;
using testing::trace;
using M = ProtectionSubMode;

// Adds the panel and a standard report to the shared fixture, which supplies viewModel, bed and
// settle(). No view is made in advance: each test calls makeView() itself, so state such as the
// language can be set before the panel exists.
class ProtectionViewTest : public PanelViewTest {
 protected:
  // The view has to be shown, because isVisible() is false for every child of a hidden window. The
  // width of 1100 also counts: the posture grid test expects at least four columns at this size.
  std::unique_ptr<ProtectionAndPrivacyView> makeView() {
    auto view = std::make_unique<ProtectionAndPrivacyView>(*viewModel);
    view->resize(1100, 760);
    view->show();
    settle();
    return view;
  }

  // The made-up home suits tests that only read what is displayed. The default of 85 is the score
  // TurkishLeavesNoEnglishText looks for in the badge.
  void publish(int score = 85) { publishUnder("/home/tester", score); }

  // The same findings and traces under `home`: the bed's, where a test
  // asks for the Trash (a request asks only for what is on the disk).
  void publishUnder(const std::string& home, int score = 85) {
    // Tests depend on these counts and on this order. Threat row 0 can be removed, row 1 is passed
    // canTrash false and row 2 is for review only. The names "<b>x</b>" and "x" are compared by
    // their pixels. Three traces of 500000 bytes add up to the 1500000 on the clear button, and
    // the second trace is marked as running.
    viewModel->protectionReport.set(protectionReport(
        {posture("sip", SecurityPostureState::protected_), posture("gatekeeper", SecurityPostureState::unknown),
         posture("filevault", SecurityPostureState::disabled), posture("firewall", SecurityPostureState::warning),
         posture("xprotect", SecurityPostureState::protected_)},
        {threat("updater-agent", ThreatSeverity::high, home + "/.config/autostart/updater.desktop"),
         threat("system-helper", ThreatSeverity::medium, "/etc/xdg/autostart/helper.desktop", false),
         threat("bashrc line", ThreatSeverity::high, home + "/.bashrc", true, true)},
        {extension("<b>x</b>", ThreatSeverity::high, {"debugger"}), extension("x", ThreatSeverity::low)},
        {trace("chromium", PrivacyTraceCategory::browserHistory, 500000, false, home),
         trace("bash", PrivacyTraceCategory::shellHistory, 500000, true, home),
         trace("firefox", PrivacyTraceCategory::browserCookies, 500000, false, home)},
        score));
  }

  // The colour of the score badge's text: its most saturated pixel.
  static QColor badgeTextColour(QLabel& badge) {
    // Reads the colour from the rendered widget, so it holds however the text gets its colour.
    // Edge pixels of the glyphs blend with the background, which is why one strongest pixel is
    // taken instead of an average.
    const QImage image = badge.grab().toImage();
    QColor best;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor colour = image.pixelColor(x, y);
        // The isValid() test lets the first opaque pixel in even if it is grey; after that only a
        // higher saturation replaces it. An image without opaque pixels gives back an invalid
        // colour.
        if (colour.alpha() > 200 && (!best.isValid() || colour.hsvSaturation() > best.hsvSaturation())) {
          best = colour;
        }
      }
    }
    return best;
  }
};

TEST_F(ProtectionViewTest, AtLaunchTheHeaderWithoutScoreAndTheEmptyCardInEveryMode) {
  auto view = makeView();
  EXPECT_FALSE(view->scoreBadge()->isVisible());
  EXPECT_EQ(view->modeButton(M::browserExtensions)->label(), "Extensions (0)");
  EXPECT_TRUE(view->modeButton(M::threatsAndPosture)->isActive());
  EXPECT_TRUE(view->emptyCard()->isVisible());
  EXPECT_TRUE(view->scanButton()->isEnabled());
  expectAccessibleNames(*view);
  // The starting mode comes last on purpose: it is active already, so clicking it first would
  // prove nothing. After the other two modes, its click has to change the mode back.
  for (const M mode : {M::browserExtensions, M::privacyTraces, M::threatsAndPosture}) {
    view->modeButton(mode)->click();
    settle();
    EXPECT_EQ(viewModel->protectionSubMode.get(), mode);
    EXPECT_TRUE(view->modeButton(mode)->isActive());
    EXPECT_TRUE(view->emptyCard()->isVisible());
  }
}

TEST_F(ProtectionViewTest, TheScoreBadgeTakesItsBandsColourAndStaysDuringARescan) {
  auto view = makeView();
  const QColor warning = vorn::qColor(vorn::VornGlassTokens::warning);
  const QColor success = vorn::qColor(vorn::VornGlassTokens::success);
  struct Case {
    int score;
    QColor colour;
  };
  // 79 and 80 lie on either side of the band's edge: a score of 79 must still show the warning hue
  // and 80 the success hue.
  for (const Case& c : {Case{79, warning}, Case{80, success}}) {
    publish(c.score);
    settle();
    ASSERT_TRUE(view->scoreBadge()->isVisible());
    EXPECT_EQ(view->scoreBadge()->text().toStdString(), "Security Score: " + std::to_string(c.score) + "/100");
    const QColor shown = badgeTextColour(*view->scoreBadge());
    // Only the hue is compared, since blending with the background shifts saturation and
    // brightness far more. hueF() runs from 0 to 1, so 0.03 allows about 11 degrees of the colour
    // circle. Grey text has a hue of -1 and fails.
    EXPECT_NEAR(shown.hueF(), c.colour.hueF(), 0.03) << c.score;
  }
  // The badge and the panel's scroll areas are drawn from the tokens, not
  // through a style sheet (which restyles everything under it).
  for (const QString& styled : testing::styledBySheet(*view)) {
    EXPECT_FALSE(styled.endsWith(" securityScore") || styled.startsWith("QScrollArea ")) << styled.toStdString();
  }
  // Only the flag changes and the report stays in place, so the badge must go on showing 80, the
  // score of the last case above.
  viewModel->isScanningProtection.set(true);
  settle();
  EXPECT_TRUE(view->scanningCard()->isVisible());
  EXPECT_FALSE(view->scanButton()->isEnabled());
  EXPECT_EQ(view->scoreBadge()->text(), "Security Score: 80/100");
}

TEST_F(ProtectionViewTest, ThreatRowsOfferRemoveOnlyForWholeItemsTheEngineLetsGo) {
  auto view = makeView();
  const std::string home = bed.home().native();
  // This file is really written because its row is sent to the Trash below, and a request covers
  // only what exists. The .bashrc path is merely revealed, so it needs no file.
  const std::string updater =
      bed.folder.writeFile("home/.config/autostart/updater.desktop", "[Desktop Entry]\n").native();
  publishUnder(home);
  settle();
  ASSERT_TRUE(view->threatsPage()->isVisible());
  EXPECT_EQ(view->threatCountLabel()->text(), "3 finding(s)");
  EXPECT_FALSE(view->noThreatsRow()->isVisible());
  ASSERT_EQ(view->threatRows().size(), 3U);
  // findChild() returns null when a row has no such button, so the checks below tell a row built
  // without Remove from one that merely hides or disables it.
  const auto removeOf = [](QWidget* row) { return row->findChild<vorn::VornGlassButton*>("removeThreat"); };
  EXPECT_NE(removeOf(view->threatRows()[0]), nullptr);
  EXPECT_EQ(removeOf(view->threatRows()[1]), nullptr);  // outside the home
  EXPECT_EQ(removeOf(view->threatRows()[2]), nullptr);  // a line of .bashrc: for review
  EXPECT_NE(view->threatRows()[2]->findChild<QWidget*>("reviewNote"), nullptr);
  for (QWidget* row : view->threatRows()) {
    EXPECT_NE(row->findChild<QToolButton*>("revealThreat"), nullptr);
  }

  removeOf(view->threatRows()[0])->click();
  // The request need not be there when click() returns, so it is awaited before
  // pendingTrashRequest is read.
  bed.awaitTrashRequest(*viewModel);
  const std::optional<TrashConfirmationRequest>& pending = viewModel->pendingTrashRequest.get();
  ASSERT_TRUE(pending.has_value());
  EXPECT_EQ(pending->urls, std::vector<std::string>{updater});
  // What the move frees on the disk.
  EXPECT_EQ(pending->estimatedBytes, sorvik::testing::allocatedBytesOf(updater));
  // A single item gives the request its own name; several are titled by their count, as in the "3
  // privacy trace(s)" of the traces test.
  EXPECT_EQ(pending->title, "updater-agent");

  // The review-only row has no Remove, yet its reveal button must still lead to the file that
  // holds the line.
  view->threatRows()[2]->findChild<QToolButton*>("revealThreat")->click();
  ASSERT_EQ(bed.fileManager->shownItems.size(), 1U);
  EXPECT_EQ(bed.fileManager->shownItems.front(), home + "/.bashrc");

  // A report without threats: the count and the all-clear row.
  viewModel->protectionReport.set(protectionReport({}, {}, {}, {}, 100));
  settle();
  EXPECT_EQ(view->threatCountLabel()->text(), "0 finding(s)");
  EXPECT_TRUE(view->noThreatsRow()->isVisible());
  EXPECT_TRUE(view->threatRows().empty());
  EXPECT_TRUE(view->postureGrid()->tiles().empty());
}

TEST_F(ProtectionViewTest, ThePostureGridTakesItsColumnsFromTheWidth) {
  auto view = makeView();
  publish();
  settle();
  ASSERT_EQ(view->postureGrid()->tiles().size(), 5U);
  const int wide = view->postureGrid()->columns();
  // The expected count comes from the presenter's own function and the grid's actual width. That
  // alone would also pass if the function returned a constant, so the checks for at least four
  // columns and for fewer after the resize pin down that the width has an effect.
  EXPECT_EQ(wide, ProtectionPresenter::postureColumns(view->postureGrid()->width()));
  EXPECT_GE(wide, 4);
  view->resize(520, 760);
  settle();
  EXPECT_LT(view->postureGrid()->columns(), wide);
  EXPECT_EQ(view->postureGrid()->columns(), ProtectionPresenter::postureColumns(view->postureGrid()->width()));
}

TEST_F(ProtectionViewTest, AnExtensionNamedWithMarkupRendersLiterally) {
  auto view = makeView();
  publish();
  viewModel->protectionSubMode.set(M::browserExtensions);
  settle();
  ASSERT_TRUE(view->extensionList()->isVisible());
  EXPECT_EQ(view->modeButton(M::browserExtensions)->label(), "Extensions (2)");
  BrowserExtensionListModel& model = view->extensionList()->listModel();
  ASSERT_EQ(model.rowCount(), 2);
  // This proves only that the model hands out the raw string. Whether the row paints it as plain
  // text is settled by the pixel count below.
  EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), "<b>x</b>");

  // The bright pixels of each row's first line: the eight characters of the
  // literal name paint far more than a lone (bold) "x" would.
  const QImage image = view->extensionList()->viewport()->grab().toImage();
  // Counts within a window 70 pixels wide and 17 high, starting 10 pixels in from the row's top
  // left corner. Row coordinates index the image directly, which presumes a device pixel ratio of
  // 1. A change to the row's padding or font size can move the name out of this window.
  const auto brightPixels = [&](int row) {
    const QRect rect = view->extensionList()->visualRect(model.index(row));
    int count = 0;
    for (int y = rect.top() + 10; y < rect.top() + 27; ++y) {
      for (int x = rect.left() + 10; x < rect.left() + 80; ++x) {
        const QColor colour = image.pixelColor(x, y);
        // All three channels must exceed 200, so near-white text counts while strongly coloured
        // parts of the row do not.
        count += colour.alpha() > 180 && colour.red() > 200 && colour.green() > 200 && colour.blue() > 200 ? 1 : 0;
      }
    }
    return count;
  };
  // If the markup were interpreted, both rows would paint a single x and their counts would be
  // close to each other, far from a factor of four.
  EXPECT_GT(brightPixels(0), 4 * brightPixels(1));

  // Without extensions: the text, no list.
  viewModel->protectionReport.set(protectionReport({}, {}, {}, {}, 90));
  settle();
  EXPECT_TRUE(view->noExtensionsLabel()->isVisible());
  EXPECT_FALSE(view->extensionList()->isVisible());
}

// The rows' menus act on the extension and the trace they name after a
// scan that lands while they are open lists them in another order: Show
// reveals that extension, Select ticks that trace.
TEST_F(ProtectionViewTest, ARowsMenuActsOnItsItemAfterAScanReorderedTheList) {
  // Both orders hold the same items, so only positions change: row 0 is "first" after scan(true)
  // and "second" after scan(false). An action that remembered the row number would therefore hit
  // the wrong item. The selection is emptied each time so that the last check sees only the tick
  // made through the menu.
  const auto scan = [&](bool firstFirst) {
    std::vector<BrowserExtensionFinding> extensions{extension("first", ThreatSeverity::low),
                                                    extension("second", ThreatSeverity::low)};
    std::vector<PrivacyTraceItem> traces{trace("chromium", PrivacyTraceCategory::browserHistory, 500),
                                         trace("firefox", PrivacyTraceCategory::browserCookies, 500)};
    if (!firstFirst) {
      std::reverse(extensions.begin(), extensions.end());
      std::reverse(traces.begin(), traces.end());
    }
    viewModel->protectionReport.set(protectionReport({}, {}, std::move(extensions), std::move(traces), 90));
    viewModel->selectedPrivacyTraceIDs.set({});
  };
  auto view = makeView();
  scan(true);
  viewModel->protectionSubMode.set(M::browserExtensions);
  settle();
  BrowserExtensionListView& extensions = *view->extensionList();
  testing::chooseAfterReorder(
      extensions, 0, [&] { scan(false); }, QStringLiteral("Show “first” in File Manager"));
  // Comparing the whole vector also proves that nothing else was revealed.
  EXPECT_EQ(bed.fileManager->shownItems,
            (std::vector<std::filesystem::path>{"/home/tester/.config/chromium/Default/Extensions/first"}));

  // The menu step above left the lists reversed, so the first order is restored before the traces
  // are tried.
  scan(true);
  viewModel->protectionSubMode.set(M::privacyTraces);
  settle();
  PrivacyTraceListView& traces = *view->traceList();
  // The id is copied out before the reorder, because afterwards row 0 holds the firefox trace.
  const std::string chromium = traces.listModel().trace(0)->id;
  testing::chooseAfterReorder(
      traces, 0, [&] { scan(false); }, QStringLiteral("Select"));
  EXPECT_EQ(viewModel->selectedPrivacyTraceIDs.get(), (std::set<std::string>{chromium}));
}

TEST_F(ProtectionViewTest, PrivacyTracesSelectAndClearThroughTheWorkspace) {
  auto view = makeView();
  // These paths match the ones trace() builds under the bed's home, so the Trash request finds all
  // three. The files hold five bytes each; the total on the button comes from the sizes in the
  // report.
  for (const char* trace : {"chromium/browserHistory", "bash/shellHistory", "firefox/browserCookies"}) {
    bed.folder.writeFile(std::filesystem::path("home/.local/share") / trace, "trace");
  }
  publishUnder(bed.home().native());
  viewModel->selectedPrivacyTraceIDs.set({});
  viewModel->protectionSubMode.set(M::privacyTraces);
  settle();
  EXPECT_FALSE(view->clearButton()->isEnabled());
  PrivacyTraceListView& list = *view->traceList();
  ASSERT_EQ(list.listModel().rowCount(), 3);
  for (const int row : {0, 1, 2}) {  // the running application's trace too
    // The list is clicked at the centre of the area it reports for the action in that row. Each
    // click toggles, so a second one on the same row would untick it.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.actionRect(row, ProtectionRowAction::toggleSelection).center());
  }
  settle();
  EXPECT_EQ(viewModel->selectedPrivacyTraceIDs.get().size(), 3U);
  EXPECT_EQ(view->clearButton()->label().toStdString(),
            "Clear Selected (" + vorn::VornByteFormatter::format(1500000) + ")");
  ASSERT_TRUE(view->clearButton()->isEnabled());
  view->clearButton()->click();
  bed.awaitTrashRequest(*viewModel);
  const std::optional<TrashConfirmationRequest>& pending = viewModel->pendingTrashRequest.get();
  ASSERT_TRUE(pending.has_value());
  EXPECT_EQ(pending->urls.size(), 3U);
  EXPECT_EQ(pending->title, "3 privacy trace(s)");

  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.actionRect(1, ProtectionRowAction::reveal).center());
  ASSERT_EQ(bed.fileManager->shownItems.size(), 1U);
  EXPECT_EQ(bed.fileManager->shownItems.front(), list.listModel().trace(1)->url);

  view->privacyChips()[1]->click();  // the camera
  EXPECT_EQ(bed.launcher->openedPanels, std::vector<std::string>{"camera"});
  EXPECT_FALSE(view->privacyChips()[0]->isEnabled());  // no panel here answers for all files

  // Without the desktop's settings application no panel is offered: the row
  // of settings goes, the chip that opens nothing with it.
  bed.launcher->hasSettings = false;
  // Three traces are still selected at this point, so the clear button can go off only because of
  // the running move.
  viewModel->isTrashing.set(true);
  settle();
  EXPECT_FALSE(view->clearButton()->isEnabled());
  for (size_t chip = 0; chip < view->privacyChips().size(); ++chip) {
    // isVisibleTo() takes hidden parents below the view into account, so hiding the row is enough
    // to count its chips as gone.
    EXPECT_FALSE(view->privacyChips()[chip]->isVisibleTo(&*view)) << chip;
  }

  // A report without traces: the text; ids still selected keep the button on.
  viewModel->isTrashing.set(false);
  viewModel->protectionReport.set(protectionReport({}, {}, {}, {}, 90));
  settle();
  EXPECT_TRUE(view->noTracesLabel()->isVisible());
  EXPECT_FALSE(view->traceList()->isVisible());
  EXPECT_TRUE(view->clearButton()->isEnabled());
}

// A finding keeps the name of the rule that fired as data; the row names the
// rule in the language shown, also for findings made before a switch of
// language. A family's name is a name and stays as it is.
TEST_F(ProtectionViewTest, RuleNamesFollowTheLanguageShown) {
  auto view = makeView();
  // threat() cannot serve here, as it derives the rule's name from the title, while this test
  // needs rule names the panel can translate.
  const auto fired = [](const std::string& title, const std::string& rule) {
    return ThreatFinding(title, vorn::VornBilingualText("Flagged", "İşaretlendi"),
                         "/home/tester/.config/autostart/" + title + ".desktop",
                         ThreatCategory::suspiciousPersistence, ThreatSeverity::high, std::nullopt, rule, true);
  };
  viewModel->protectionReport.set(protectionReport(
      {},
      {fired("fetcher", "Remote shell payload download (curl)"), fired("helper", "Unpackaged Launch Binary"),
       fired("miner", "XMRig Cryptominer")},
      {}, {}, 80));
  settle();
  // Entries in shown must equal a whole text, while those in absent are searched for within texts.
  // That is why "Remote shell payload download" stands there without "(curl)", which both
  // languages share.
  const struct {
    vorn::VornLanguage language;
    std::vector<const char*> shown;
    std::vector<const char*> absent;
  } cases[] = {
      {vorn::VornLanguage::en,
       {"Remote shell payload download (curl)", "Unpackaged Launch Binary", "XMRig Cryptominer"},
       {}},
      {vorn::VornLanguage::tr,
       {"Uzaktan kabuk yükü indirme (curl)", "Paketsiz başlangıç ikilisi", "XMRig Cryptominer"},
       {"Remote shell payload download", "Unpackaged Launch Binary"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language.rawValue()));
    // The report was published once, before the loop. Only the language changes here, so the names
    // have to be resolved when shown, not when the finding was made.
    viewModel->language.set(c.language);
    settle();
    QStringList texts = shownTexts(*view);
    // Whole, also where a row is too narrow for it (the elided label has no
    // meta-object of its own: found among the labels).
    for (const QLabel* label : view->findChildren<QLabel*>()) {
      // findChildren() also returns labels on pages that are not showing; isVisibleTo() keeps
      // their texts out.
      const auto* elided = dynamic_cast<const shellWidgets::ElidedLabel*>(label);
      if (elided != nullptr && elided->isVisibleTo(view.get())) {
        texts << elided->fullText();
      }
    }
    for (const char* name : c.shown) {
      EXPECT_TRUE(texts.contains(QString::fromUtf8(name))) << name;
    }
    for (const char* english : c.absent) {
      for (const QString& text : texts) {
        EXPECT_FALSE(text.contains(english)) << text.toStdString();
      }
    }
  }
}

// The posture tiles and a finding's detail of a scan made before a switch
// of language read in the new language.
TEST_F(ProtectionViewTest, PostureAndFindingDetailsFollowTheLanguageShown) {
  viewModel->language.set(vorn::VornLanguage::en);
  auto view = makeView();
  LinuxPostureFacts facts;
  // Only the firewall is given. The other facts keep their defaults, from which the cases below
  // expect disk encryption to read "Off".
  facts.firewall = "nftables";
  // The date is a fixed number, so the result does not depend on the clock.
  viewModel->protectionReport.set(protectionReport(
      SecurityPostureAudit::itemsFromLinuxFacts(facts, vorn::dateFromTimeInterval(1'800'000'000)),
      {threat("updater-agent", ThreatSeverity::high, "/home/tester/.config/autostart/updater.desktop")}, {}, {}, 70));
  settle();
  const struct {
    vorn::VornLanguage language;
    std::vector<const char*> shown;
    std::vector<const char*> absent;
  } cases[] = {
      {vorn::VornLanguage::en,
       {"Firewall (nftables)", "Enabled", "Disk Encryption (LUKS)", "Off",
        "Blocks unwanted incoming network connections to apps and services.", "Flagged: updater-agent"},
       {}},
      {vorn::VornLanguage::tr,
       {"Güvenlik Duvarı (nftables)", "Aktif", "Disk Şifreleme (LUKS)", "Kapalı",
        "Uygulamalara gelen istenmeyen ağ bağlantılarını engeller.", "İşaretlendi: updater-agent"},
       {"Firewall (", "Disk Encryption", "Blocks unwanted", "Flagged:", "Enabled", "Unknown"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language.rawValue()));
    viewModel->language.set(c.language);
    settle();
    const QStringList texts = shownTexts(*view);
    for (const char* text : c.shown) {
      EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    }
    for (const char* english : c.absent) {
      for (const QString& text : texts) {
        EXPECT_FALSE(text.contains(QString::fromUtf8(english))) << text.toStdString();
      }
    }
  }
}

TEST_F(ProtectionViewTest, TurkishLeavesNoEnglishText) {
  // Set before the view is made, so the texts of the empty panel are checked in Turkish as well,
  // ahead of any report.
  viewModel->language.set(vorn::VornLanguage::tr);
  auto view = makeView();
  EXPECT_TRUE(shownTexts(*view).contains("Güvenlik & Gizlilik Taramasını Başlat"));
  publish();
  settle();
  // Each mode is visited because shownTexts() is taken from the page on display. The English words
  // are matched anywhere in a text, so a visible path containing "/Extensions/" would fail too.
  for (const M mode : {M::threatsAndPosture, M::browserExtensions, M::privacyTraces}) {
    viewModel->protectionSubMode.set(mode);
    settle();
    const QStringList texts = shownTexts(*view);
    for (const char* english : {"Threat Radar", "Extensions", "Privacy Traces", "Security Score", "Run Security Scan",
                                "finding(s)", "Remove", "Defense Posture", "Browser Extension", "Clear Selected",
                                "Camera", "Privacy Settings"}) {
      for (const QString& text : texts) {
        EXPECT_FALSE(text.contains(english)) << text.toStdString();
      }
    }
    expectAccessibleNames(*view);
  }
  EXPECT_EQ(view->scoreBadge()->text(), "Güvenlik Skoru: 85/100");
  EXPECT_EQ(view->modeButton(M::browserExtensions)->label(), "Eklentiler (2)");
}

}  // namespace
}  // namespace sorvik
