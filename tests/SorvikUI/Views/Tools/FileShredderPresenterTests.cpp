/*
 * Checks the file shredder's texts and small decisions as functions of the queue length, the pass
 * mode, the last outcome and the language, with no widget and no file touched. Tables of cases
 * cover the button labels, when shredding may start, the drop zone's border and when a warning
 * about an incomplete run is due.
 */
#include "SorvikApp/Views/Tools/FileShredderPresenter.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

namespace P = FileShredderPresenter;
using vorn::VornLanguage;

// The pass count in brackets follows the mode: 1 for singleZero, 3 for dod3Pass and 7 for
// gutmann7Pass. English writes "Item(s)" for one and for many alike.
TEST(FileShredderPresenterTest, ConfirmButtonCountsTheQueueAndThePasses) {
  struct Case {
    size_t queued;
    ShredPassMode mode;
    VornLanguage language;
    const char* expected;
  };
  for (const Case& c : {
           Case{2, ShredPassMode::gutmann7Pass, VornLanguage::en, "Shred 2 Item(s) Permanently (7-Pass)"},
           Case{2, ShredPassMode::gutmann7Pass, VornLanguage::tr, "2 Öğeyi Kalıcı Öğüt (7 Geçiş)"},
           Case{1, ShredPassMode::singleZero, VornLanguage::en, "Shred 1 Item(s) Permanently (1-Pass)"},
           Case{12, ShredPassMode::dod3Pass, VornLanguage::tr, "12 Öğeyi Kalıcı Öğüt (3 Geçiş)"},
       }) {
    EXPECT_EQ(P::confirmButton(c.queued, c.mode, c.language), QString::fromUtf8(c.expected));
  }
}

TEST(FileShredderPresenterTest, ShredButtonNeedsAQueueAndNoRunningShred) {
  struct Case {
    size_t queued;
    bool shredding;
    bool enabled;
    const char* label;
  };
  // The label depends on the running shred alone, so an empty queue still reads "Shredding…"
  // during a run; enabling needs both a filled queue and no run.
  for (const Case& c : {Case{0, false, false, "Shred Permanently"}, Case{3, false, true, "Shred Permanently"},
                        Case{3, true, false, "Shredding…"}, Case{0, true, false, "Shredding…"}}) {
    EXPECT_EQ(P::canShred(c.queued, c.shredding), c.enabled) << c.queued << " " << c.shredding;
    EXPECT_EQ(P::shredButtonLabel(c.shredding, VornLanguage::en), QString::fromUtf8(c.label));
  }
  EXPECT_EQ(P::shredButtonLabel(true, VornLanguage::tr), QString::fromUtf8("Öğütülüyor…"));
  EXPECT_EQ(P::queueHeading(4, VornLanguage::en), "Shred Queue (4)");
  EXPECT_EQ(P::queueHeading(4, VornLanguage::tr), QString::fromUtf8("Öğütme Kuyruğu (4)"));
}

TEST(FileShredderPresenterTest, DropBorderTurnsDangerWhileADragHovers) {
  // The outline grows thicker as well as changing colour, so the hover does not show by colour
  // alone.
  const P::DropBorder idle = P::dropBorder(false);
  const P::DropBorder hovered = P::dropBorder(true);
  EXPECT_EQ(idle.colour, vorn::VornGlassTokens::borderSubtle);
  EXPECT_EQ(idle.lineWidth, 1);
  EXPECT_EQ(hovered.colour, vorn::VornGlassTokens::danger);
  EXPECT_EQ(hovered.lineWidth, 2.5);
}

TEST(FileShredderPresenterTest, PartialShredWarningOnlyWhileFailedItemsStayQueued) {
  ShredOutcome partial;
  partial.shreddedFiles = 3;
  // As the shredder reports it: the two files, then the folder they kept.
  partial.failures = {CleanupFailure{"/h/a/locked.db", "Operation not permitted"},
                      CleanupFailure{"/h/a/other.db", "Busy"}, CleanupFailure{"/h/a", "Directory not empty"}};
  ShredOutcome clean;
  clean.shreddedFiles = 4;
  struct Case {
    const char* name;
    std::optional<ShredOutcome> last;
    size_t queued;
    bool warns;
  };
  // Both conditions are needed: the last run had failures, and something is still queued. Clearing
  // the queue silences the warning though the outcome is kept.
  for (const Case& c : {Case{"before any run", std::nullopt, 2, false}, Case{"clean run", clean, 2, false},
                        Case{"partial run", partial, 1, true}, Case{"queue cleared since", partial, 0, false}}) {
    EXPECT_EQ(P::partialShredWarning(c.last, c.queued, VornLanguage::en).has_value(), c.warns) << c.name;
  }
  // Three failures are reported but 2 are counted: "/h/a" failed only because the two files are
  // still inside it. The queue length of 1 is not the number shown either.
  const QString english = *P::partialShredWarning(partial, 1, VornLanguage::en);
  EXPECT_TRUE(english.startsWith("The last shred left 2 item(s) in place;")) << english.toStdString();
  EXPECT_TRUE(english.contains("Operation not permitted"));
  EXPECT_TRUE(P::partialShredWarning(partial, 1, VornLanguage::tr)->startsWith(QString::fromUtf8("Son öğütme 2")));
}

}  // namespace
}  // namespace sorvik
