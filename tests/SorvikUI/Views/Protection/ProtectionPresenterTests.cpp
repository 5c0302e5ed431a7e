/*
 * Checks the texts, numbers and choices that the protection views take from a set of free
 * functions. Each test passes literal values or small fixture items and compares the returned
 * text, enum value, list or number with what is expected, in English and Turkish where the wording
 * matters. No widget or running application is needed, and the tests share no state, so they can
 * run in any order. Thresholds are pinned by cases on both sides of the change.
 */
#include "SorvikApp/Views/Protection/ProtectionPresenter.h"
#include "SorvikUI/Views/Protection/ProtectionFixtures.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

namespace ProtP = ProtectionPresenter;
using vorn::VornLanguage;
using M = ProtectionSubMode;

TEST(ProtectionPresenterTest, ScoreLabelAndBandsInBothLanguages) {
  struct Case {
    int score;
    VornLanguage language;
    const char* label;
    ProtP::ScoreBand band;
  };
  // 79 and 80 stand on the two sides of the change of band: 79 is still a warning and 80 is the
  // first success. 0 and 100 cover the ends of the scale shown in the label. The band depends on
  // the score alone, while the label also takes the language.
  for (const Case& c : {
           Case{0, VornLanguage::en, "Security Score: 0/100", ProtP::ScoreBand::warning},
           Case{79, VornLanguage::en, "Security Score: 79/100", ProtP::ScoreBand::warning},
           Case{80, VornLanguage::en, "Security Score: 80/100", ProtP::ScoreBand::success},
           Case{85, VornLanguage::tr, "Güvenlik Skoru: 85/100", ProtP::ScoreBand::success},
           Case{100, VornLanguage::en, "Security Score: 100/100", ProtP::ScoreBand::success},
       }) {
    SCOPED_TRACE(c.score);
    EXPECT_EQ(ProtP::scoreLabel(c.score, c.language), c.label);
    EXPECT_EQ(ProtP::scoreBand(c.score), c.band);
  }
}

TEST(ProtectionPresenterTest, ModeButtonsAndWhichContentShows) {
  // The count is passed for every mode, but only the extensions button prints it: 3 leaves no
  // trace in the other two labels. A count of zero is still written, as "(0)".
  EXPECT_EQ(ProtP::modeButton(M::threatsAndPosture, 3, VornLanguage::en), "Threat Radar & Posture");
  EXPECT_EQ(ProtP::modeButton(M::browserExtensions, 0, VornLanguage::en), "Extensions (0)");
  EXPECT_EQ(ProtP::modeButton(M::browserExtensions, 3, VornLanguage::tr), "Eklentiler (3)");
  EXPECT_EQ(ProtP::modeButton(M::privacyTraces, 3, VornLanguage::tr), "Gizlilik İzleri");
  struct Case {
    bool scanning, hasReport;
    M mode;
    ProtP::Content content;
  };
  // A running scan wins over everything, then a missing report gives the empty content, and only
  // with a report and no scan does the mode decide. So the first case is empty although the
  // extensions mode is chosen.
  for (const Case& c : {
           Case{false, false, M::browserExtensions, ProtP::Content::empty},
           Case{true, false, M::threatsAndPosture, ProtP::Content::scanning},
           Case{true, true, M::privacyTraces, ProtP::Content::scanning},  // an older report waits
           Case{false, true, M::threatsAndPosture, ProtP::Content::threatsAndPosture},
           Case{false, true, M::browserExtensions, ProtP::Content::browserExtensions},
           Case{false, true, M::privacyTraces, ProtP::Content::privacyTraces},
       }) {
    EXPECT_EQ(ProtP::content(c.scanning, c.hasReport, c.mode), c.content);
  }
}

TEST(ProtectionPresenterTest, OnlyWholeItemsTheEngineLetsGoAreOfferedToTheTrash) {
  using testing::threat;
  struct Case {
    const char* name;
    ThreatFinding finding;
    bool offered;
    bool reviewNote;
  };
  ThreatFinding inconsistent = threat("cron", ThreatSeverity::high, "/var/spool/cron/crontabs/tester", true, true);
  // Set by hand after the fixture has built the finding, so the case holds the contradiction
  // however the fixture fills this flag.
  inconsistent.canTrashDirectly = true;  // a review finding is never offered, whatever else says
  for (const Case& c : {
           Case{"a user's autostart entry", threat("agent", ThreatSeverity::high, "/home/tester/.config/autostart/a"),
                true, false},
           Case{"outside the home", threat("system", ThreatSeverity::medium, "/etc/xdg/autostart/s", false), false,
                false},
           Case{"a line of .bashrc", threat("bashrc", ThreatSeverity::high, "/home/tester/.bashrc", true, true),
                false, true},
           Case{"a crontab line flagged trashable", inconsistent, false, true},
       }) {
    SCOPED_TRACE(c.name);
    // The offer and the note are checked apart because one is not the opposite of the other: the
    // entry under /etc/xdg gets neither.
    EXPECT_EQ(ProtP::offersRemoval(c.finding), c.offered);
    EXPECT_EQ(ProtP::reviewBadge(c.finding, VornLanguage::en).has_value(), c.reviewNote);
  }
  EXPECT_EQ(ProtP::reviewBadge(threat("bashrc", ThreatSeverity::high, "/home/tester/.bashrc", true, true),
                               VornLanguage::tr),
            "Yalnızca inceleme");
  EXPECT_EQ(ProtP::threatCount(0, VornLanguage::en), "0 finding(s)");
  EXPECT_EQ(ProtP::threatCount(3, VornLanguage::tr), "3 bulgu");
}

TEST(ProtectionPresenterTest, PostureColumnsFollowTheWidth) {
  struct Case {
    int width, columns;
  };
  // The expected values fit columns at least 185 wide with gaps of 10: two need 185 + 10 + 185 =
  // 380 and three need 575, so 379 and 574 fall one short. Five need 965 and six 1160, so 1000
  // gives five. A width too small for one column, even 0, still gives one.
  for (const Case& c : {Case{0, 1}, Case{184, 1}, Case{379, 1}, Case{380, 2}, Case{574, 2}, Case{575, 3},
                        Case{1000, 5}}) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(ProtP::postureColumns(c.width), c.columns);
  }
}

TEST(ProtectionPresenterTest, ExtensionLinesKeepTheNamesAndOrderAsStored) {
  using testing::extension;
  EXPECT_EQ(ProtP::versionLabel(extension("x", ThreatSeverity::low)), "v1.2.3");
  // Without permissions there is no line at all, rather than a heading with nothing after it.
  EXPECT_EQ(ProtP::permissionsLine(extension("x", ThreatSeverity::low), VornLanguage::en), std::nullopt);
  // The list is deliberately out of alphabetical order, so sorting the names would fail here, as
  // would escaping the angle brackets.
  EXPECT_EQ(ProtP::permissionsLine(extension("x", ThreatSeverity::high, {"debugger", "<all_urls>", "cookies"}),
                               VornLanguage::en),
            "Elevated permissions: debugger, <all_urls>, cookies");
  EXPECT_EQ(ProtP::permissionsLine(extension("x", ThreatSeverity::high, {"cookies"}), VornLanguage::tr),
            "Yüksek izinler: cookies");
}

TEST(ProtectionPresenterTest, ClearSelectedRequestAndLabel) {
  using testing::trace;
  const std::vector<PrivacyTraceItem> traces = {trace("chromium", PrivacyTraceCategory::browserHistory, 500000),
                                                trace("bash", PrivacyTraceCategory::shellHistory, 500000, true),
                                                trace("firefox", PrivacyTraceCategory::browserCookies, 500000)};
  const ProtP::TraceRequest request = ProtP::clearRequest(traces, 1500000, VornLanguage::en);
  // The urls must follow the order of the traces, one for each, since vectors compare element by
  // element.
  EXPECT_EQ(request.urls, (std::vector<std::string>{traces[0].url, traces[1].url, traces[2].url}));
  EXPECT_EQ(request.estimatedBytes, 1500000);
  EXPECT_EQ(request.title, "3 privacy trace(s)");
  EXPECT_EQ(ProtP::clearRequest(traces, 1500000, VornLanguage::tr).title, "3 gizlilik izi");
  EXPECT_TRUE(ProtP::clearRequest({}, 0, VornLanguage::en).urls.empty());
  // The expected size comes from the formatter itself, so this pins the words around the size and
  // not how bytes are written.
  EXPECT_EQ(ProtP::clearButton(1500000, VornLanguage::en),
            "Clear Selected (" + vorn::VornByteFormatter::format(1500000) + ")");
  EXPECT_EQ(ProtP::traceTitle(traces[1], VornLanguage::en), "bash · Terminal History");
  EXPECT_EQ(ProtP::traceTitle(traces[1], VornLanguage::tr), "bash · Terminal Geçmişi");
  struct Enablement {
    bool hasSelection, trashing, enabled;
  };
  for (const Enablement& c : {Enablement{false, false, false}, Enablement{true, false, true},
                              Enablement{true, true, false}}) {
    EXPECT_EQ(ProtP::clearEnabled(c.hasSelection, c.trashing), c.enabled);
  }
  // The chips keep their anchors in every language.
  const std::vector<ProtP::PrivacyChip> english = ProtP::privacyChips(VornLanguage::en);
  const std::vector<ProtP::PrivacyChip> turkish = ProtP::privacyChips(VornLanguage::tr);
  // An assertion that ends the test, because the read of english[3] below needs the size to hold.
  ASSERT_EQ(english.size(), 5U);
  for (size_t index = 0; index < english.size(); ++index) {
    EXPECT_EQ(english[index].anchor, turkish[index].anchor);
    // A title left untranslated would be equal in both lists and fail here.
    EXPECT_NE(english[index].title, turkish[index].title);
  }
  EXPECT_EQ(english[3].anchor, "Privacy_ScreenCapture");
}

}  // namespace
}  // namespace sorvik
