/*
 * Drives the version-and-logs page, and the badge button that opens it, as real widgets on an
 * offscreen display. The fixture logs three lines into a temporary folder and builds pages over
 * that logger; the tests then press buttons and read back labels, geometry, clipboard text or
 * pixels. Whether a close callback is given decides between the sheet, with its header and ground,
 * and the embedded page without them. Log rows exist only once a page has been shown, and geometry
 * is final only after the posted layout passes have run, so the layout tests show, settle and then
 * measure.
 */
#include "VornKit/Design/VornVersionAndLogsView.h"

#include "VornKit/Design/VornBrandMark.h"
#include "VornKit/Design/VornFeedbackButton.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGroundBackground.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKitUI/support/ApplicationNameScope.h"
#include "VornKitUI/support/OffscreenApplication.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>

#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace vorn {
namespace {

using sorvik::testing::TemporaryFolder;

constexpr VornProductPalette emerald = VornProductPalette::deepEmerald;

class VornVersionAndLogsViewTest : public ::testing::Test {
 protected:
  // The application has to exist before the first widget is made. The lines are one info, one warn
  // and one error, with no debug line, so the lowest filter gives three rows and the highest gives
  // one. The markup in the last message lets a test see whether text is shown literally.
  void SetUp() override {
    uitest::offscreenApplication();
    logger.info("Scan finished", "scan");
    logger.warn("Low disk space", "volumes");
    logger.error("<b>Trash</b> move failed", "workspace");
  }

  // An empty `onClose`, written `make({})`, gives the embedded page; a callable one, even `[] {}`,
  // gives the sheet. The bundle is empty, so release rows can come only from `releases`. The page
  // works on the fixture's own logger, so lines logged after this call can still reach it through
  // a refresh.
  std::unique_ptr<VornVersionAndLogsView> make(std::function<void()> onClose, VornProductPalette palette = emerald,
                                               std::string appName = "Sorvik",
                                               VornLanguage language = VornLanguage::en,
                                               std::vector<VornReleaseLogRecord> releases = {}) {
    return std::make_unique<VornVersionAndLogsView>(std::move(appName), VornAppVersion{"1.4.0", "212"}, logger,
                                                    palette, language, std::move(releases), std::move(onClose),
                                                    nullptr, VornBundle{});
  }

  // Runs the layout passes that rows added while shown, or a page that grew,
  // have posted.
  static void settle() {
    // Handling one layout request can post another for a nested widget, so a single pass may leave
    // sizes unfinished.
    for (int pass = 0; pass < 3; ++pass) {
      QCoreApplication::processEvents();
    }
  }

  // The sheet in `language` at its narrowest, with a release and a log line
  // of every level, the longest category among them.
  std::unique_ptr<VornVersionAndLogsView> narrowestSheet(VornLanguage language) {
    // Logged before the page is shown, because showing is what loads the log. It adds the debug
    // level, which SetUp leaves out.
    logger.debug("Duplicate pass: 1,204 candidates", "duplicates");
    VornReleaseLogRecord release;
    release.timestamp = "2026-11-02T10:00:00Z";
    release.app = "Sorvik";
    release.toVersion = "1.4.0";
    release.toBuild = 212;
    release.bumpKind = "minor";
    release.section = "Added";
    release.summary = "Scanner and safe Trash moves.";
    auto view = make([] {}, emerald, "Sorvik", language, {release});
    view->show();
    settle();
    // The minimum is read after the first settle, since the rows added on showing count towards
    // it. The second settle applies the new width before a caller measures anything.
    view->resize(view->minimumSizeHint().width(), 700);
    settle();
    return view;
  }

  // Texts the page cuts off: a one-line label narrower than its text, a glass
  // button narrower than its label and symbol, or either reaching past the
  // right edge of the page's scroller. (A segment of the level picker gets a
  // quarter of the picker and may draw into its padding.)
  static std::vector<std::string> cutTexts(const VornVersionAndLogsView& view) {
    const QWidget* viewport = view.findChild<QScrollArea*>()->viewport();
    // Maps the point just past the widget's last pixel column, so touching the edge still fits: a
    // label at x 500 and 220 wide maps to 720, which is not past a 720-pixel viewport.
    const auto pastTheEdge = [viewport](const QWidget* widget) {
      return widget->mapTo(viewport, QPoint(widget->width(), 0)).x() > viewport->width();
    };
    std::vector<std::string> cut;
    for (const QLabel* label : view.findChildren<QLabel*>()) {
      // Wrapped labels are skipped because they can break onto more lines, so the width of their
      // whole text is not what they need. Hidden labels take no room and may keep a stale size.
      if (!label->isVisibleTo(&view) || label->text().isEmpty() || label->wordWrap()) {
        continue;
      }
      const int needed = label->fontMetrics().horizontalAdvance(label->text());
      if (needed > label->contentsRect().width() || pastTheEdge(label)) {
        cut.push_back(label->text().toStdString() + ": needs " + std::to_string(needed) + " of " +
                      std::to_string(label->contentsRect().width()));
      }
    }
    for (const VornGlassButton* button : view.findChildren<VornGlassButton*>()) {
      // Takes the padding off both sides of the size hint, which leaves the width of the content
      // itself. A button squeezed into its padding therefore passes; one squeezed into its label
      // does not.
      const int needed = button->sizeHint().width() - 2 * static_cast<int>(VornGlassButton::horizontalPadding);
      if (needed > button->width() || pastTheEdge(button)) {
        cut.push_back("button " + button->label().toStdString() + ": needs " + std::to_string(needed) + " of " +
                      std::to_string(button->width()));
      }
    }
    return cut;
  }

  // Compares the whole text, so a category has to be asked for with its brackets. Returns null
  // when no label matches; callers assert on that before they use the result.
  static const QLabel* labelWithText(const QWidget* widget, const QString& text) {
    for (const QLabel* label : widget->findChildren<QLabel*>()) {
      if (label->text() == text) {
        return label;
      }
    }
    return nullptr;
  }

  static std::vector<QString> labelTexts(const QWidget* widget) {
    std::vector<QString> texts;
    for (const QLabel* label : widget->findChildren<QLabel*>()) {
      texts.push_back(label->text());
    }
    return texts;
  }

  // Declared before the logger, whose initializer uses its path. Members are destroyed in reverse
  // order, so the logger is also gone before the folder is.
  TemporaryFolder folder;
  VornAppLogger logger{"Sorvik", folder / "logs", 2'097'152, 5, [] { return VornAppVersion{"1.4.0", "212"}; },
                       VornAppLogger::Services{}};
};

TEST_F(VornVersionAndLogsViewTest, EmbeddedHasNoHeaderSheetHasHeaderGroundAndClose) {
  auto embedded = make({});
  EXPECT_EQ(embedded->header(), nullptr);
  EXPECT_EQ(embedded->ground(), nullptr);

  int closed = 0;
  // The callback only counts and does not destroy the sheet, so the same sheet can be closed
  // twice, by the button and by Escape. `closed` is declared first and so outlives the reference
  // to it.
  auto sheet = make([&] { ++closed; });
  ASSERT_NE(sheet->header(), nullptr);
  ASSERT_NE(sheet->ground(), nullptr);
  const auto headerTexts = labelTexts(sheet->header());
  EXPECT_NE(std::find(headerTexts.begin(), headerTexts.end(), "Sorvik · Version & Logs"), headerTexts.end());
  sheet->header()->findChild<QToolButton*>()->click();
  EXPECT_EQ(closed, 1);

  // Escape closes the sheet.
  const auto shortcuts = sheet->findChildren<QShortcut*>();
  ASSERT_EQ(shortcuts.size(), 1);
  EXPECT_EQ(shortcuts[0]->key(), QKeySequence(Qt::Key_Escape));
  // Emitting the signal stands in for the key press, which Qt would deliver to a shortcut only in
  // a shown and active window.
  Q_EMIT shortcuts[0]->activated();
  EXPECT_EQ(closed, 2);
}

TEST_F(VornVersionAndLogsViewTest, PaintsWithItsPalette) {
  for (const VornProductPalette palette : {VornProductPalette::deepEmerald, VornProductPalette::deepCrimson}) {
    SCOPED_TRACE(std::string(rawValue(palette)));
    auto sheet = make([] {}, palette);
    ASSERT_NE(sheet->ground(), nullptr);
    EXPECT_EQ(sheet->ground()->productPalette(), palette);
    // The gradient arithmetic below has this size written into it, so the two must change
    // together.
    sheet->resize(720, 560);
    sheet->show();

    // The accent: the summary title at full strength, a log line's category
    // at 90 %.
    const QColor accent = qColor(accentColor(palette));
    const QLabel* title = labelWithText(sheet.get(), "Version & Release Info");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), accent);
    const QLabel* category = labelWithText(sheet.get(), "[scan]");
    ASSERT_NE(category, nullptr);
    const QColor categoryColor = category->palette().color(QPalette::WindowText);
    // `rgb()` leaves the colour's own alpha out, so this compares the hue alone and the strength
    // is checked separately on the next line.
    EXPECT_EQ(categoryColor.rgb(), accent.rgb());
    EXPECT_NEAR(categoryColor.alphaF(), 0.9, 0.005);

    // The page is glass over the palette's ground. The bottom-left corner,
    // beyond the glow, lies 0.377 of the way along the gradient's diagonal:
    // between the first stop and the middle one.
    const QImage image = sheet->grab().toImage();
    // Row 557 of 560. The centre of this pixel is (2.5, 557.5), the point used below, as long as
    // the grabbed image has one pixel per widget pixel.
    const QColor corner = image.pixelColor(2, image.height() - 3);
    const VornGroundStops stops = groundStops(palette);
    // Projects the point onto the diagonal: (1800 + 312200) / 832000 = 0.377. Dividing by 0.5, the
    // position of the middle stop, gives 0.755 of the way from the first stop to the middle one.
    const double toMiddle = (2.5 * 720 + 557.5 * 560) / (720.0 * 720 + 560.0 * 560) / 0.5;
    // Blends one channel and scales it to 0..255. With stops of 0.1 and 0.2 the result is 0.1755,
    // or 45. The checks allow 3 steps for rounding while painting.
    const auto expected = [toMiddle](double first, double middle) {
      return std::lround((first + (middle - first) * toMiddle) * 255);
    };
    EXPECT_NEAR(corner.red(), expected(stops.topLeft.red, stops.middle.red), 3);
    EXPECT_NEAR(corner.green(), expected(stops.topLeft.green, stops.middle.green), 3);
    EXPECT_NEAR(corner.blue(), expected(stops.topLeft.blue, stops.middle.blue), 3);
  }
}

TEST_F(VornVersionAndLogsViewTest, HeaderMarkIsTheEmblemOfTheNamedApplication) {
  struct Case {
    std::string appName;
    std::string runningAs;  // the running application's name
    VornBrandMarkStyle style;
    std::optional<VornAppIdentity> shown;
  };
  // In the first two rows the running application differs from the named one, which proves that a
  // known name wins, whether given as a display name or as an identifier. In the last row neither
  // name is known: the mark is still there but shows no identity.
  const std::vector<Case> cases{
      {"Sorvik", "Disk Helper", VornBrandMarkStyle::app(VornAppIdentity::sorvik), VornAppIdentity::sorvik},
      {"com.velmora.tindle", "Sorvik", VornBrandMarkStyle::app(VornAppIdentity::tindle), VornAppIdentity::tindle},
      // A name the catalogue does not know: the running application's mark.
      {"Disk Helper", "Sorvik", VornBrandMarkStyle::currentApp(), VornAppIdentity::sorvik},
      {"Disk Helper", "Other Helper", VornBrandMarkStyle::currentApp(), std::nullopt},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.appName + " in " + entry.runningAs);
    // Made before the sheet, so the running name is in place when the mark is built, and destroyed
    // after it.
    const uitest::ApplicationNameScope scope(entry.runningAs);
    auto sheet = make([] {}, emerald, entry.appName);
    ASSERT_NE(sheet->brandMark(), nullptr);
    EXPECT_EQ(sheet->brandMark()->parentWidget(), sheet->header());
    EXPECT_EQ(sheet->brandMark()->markSize(), 24);
    EXPECT_EQ(sheet->brandMark()->style(), entry.style);
    EXPECT_EQ(sheet->brandMark()->shownIdentity(), entry.shown);
    // The embedded page has no header and so no mark, whatever name it is given.
    EXPECT_EQ(make({}, emerald, entry.appName)->brandMark(), nullptr);
  }
}

TEST_F(VornVersionAndLogsViewTest, ShowingLoadsTheLogAndTheFilterNarrowsIt) {
  auto view = make({});
  // Building the page reads nothing from the log; the rows come with `show()`.
  EXPECT_TRUE(view->entryRows().empty());
  view->resize(760, 900);
  view->show();
  ASSERT_EQ(view->entryRows().size(), 3U);
  EXPECT_TRUE(view->noEntriesLabel()->isHidden());
  EXPECT_FALSE(view->noReleasesLabel()->isHidden());
  EXPECT_EQ(view->noReleasesLabel()->text(), "No release log records found for this build.");

  ASSERT_EQ(view->levelButtons().size(), 4U);
  EXPECT_TRUE(view->levelButtons()[0]->isActive());
  // The buttons run from the lowest level to the highest, so index 3 is ERROR and only the Trash
  // line passes.
  view->levelButtons()[3]->click();
  EXPECT_TRUE(view->levelButtons()[3]->isActive());
  EXPECT_FALSE(view->levelButtons()[0]->isActive());
  ASSERT_EQ(view->entryRows().size(), 1U);
  // The message is plain text, markup and all.
  const auto texts = labelTexts(view->entryRows()[0]);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "<b>Trash</b> move failed"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "ERROR"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "[workspace]"), texts.end());
  // Qt's default label format guesses whether a text is markup and would render the `<b>` of a log
  // message. Checking every label that has text covers the rest of the page too.
  for (const QLabel* label : view->findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) {
      EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
  }

  view->levelButtons()[0]->click();
  EXPECT_EQ(view->entryRows().size(), 3U);
  // Goes to the logger behind the page's back; the refresh is what reads it, making four rows.
  logger.info("Later line", "scan");
  view->refreshButton()->click();
  EXPECT_EQ(view->entryRows().size(), 4U);
  view->clearButton()->click();
  EXPECT_TRUE(view->entryRows().empty());
  EXPECT_FALSE(view->noEntriesLabel()->isHidden());
}

// Every text is shown whole at the page's narrowest: "[duplicates]" in its
// 82-pixel column, the toolbar's labels, the release line; also once "Copy"
// has become the longer "Copied".
TEST_F(VornVersionAndLogsViewTest, NoTextIsCutOffAtTheNarrowestWidth) {
  for (const VornLanguage language : {VornLanguage::en, VornLanguage::tr}) {
    SCOPED_TRACE(std::string(language.rawValue()));
    auto view = narrowestSheet(language);
    const QLabel* category = labelWithText(view.get(), "[duplicates]");
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->width(), 82);
    EXPECT_LE(category->fontMetrics().horizontalAdvance(category->text()), category->contentsRect().width());
    // Comparing with an empty list, not a count, makes a failure print which texts are cut and by
    // how much.
    EXPECT_EQ(cutTexts(*view), std::vector<std::string>{});

    view->copyButton()->click();
    settle();
    // The longer label can raise the page's minimum, so it is read again; the width from before
    // the press would no longer be the narrowest one allowed.
    view->resize(view->minimumSizeHint().width(), 700);
    settle();
    EXPECT_EQ(cutTexts(*view), std::vector<std::string>{}) << "after Copy";
  }
}

// The logs toolbar is one line: the title at the card's left edge, then the
// level picker (230 wide) and the four buttons, 8 apart, ending at the card's
// right edge, however wide the page.
TEST_F(VornVersionAndLogsViewTest, LogsToolbarIsOneLineWithTheControlsAtTheRight) {
  for (const VornLanguage language : {VornLanguage::en, VornLanguage::tr}) {
    auto view = narrowestSheet(language);
    const int narrowest = view->width();
    // The second pass adds 240 pixels, which must all fall between title and picker: the gaps and
    // both ends are checked at either width.
    for (const int width : {narrowest, narrowest + 240}) {
      SCOPED_TRACE(std::string(language.rawValue()) + " at " + std::to_string(width));
      view->resize(width, 700);
      settle();
      const QWidget* toolbar = view->logsToolbar();
      // The toolbar spans its card's content.
      EXPECT_EQ(toolbar->width(), toolbar->parentWidget()->contentsRect().width());
      const std::vector<const QWidget*> controls{view->levelPicker(), view->refreshButton(), view->copyButton(),
                                                 view->folderButton(), view->clearButton()};
      EXPECT_EQ(view->levelPicker()->width(), VornVersionAndLogsView::levelPickerWidth);
      EXPECT_EQ(view->logsTitle()->geometry().left(), 0);
      EXPECT_LT(view->logsTitle()->geometry().right(), controls.front()->geometry().left());
      // `QRect::right()` is left + width - 1, so the last column of the toolbar is its width less
      // one.
      EXPECT_EQ(controls.back()->geometry().right(), toolbar->width() - 1);
      const int middle = view->logsTitle()->geometry().center().y();
      for (size_t index = 0; index < controls.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(controls[index]->parentWidget(), toolbar);
        // Centres are whole pixels, so controls with odd and even heights can differ by one:
        // heights 20 and 21 from y 0 have centres 9 and 10.
        EXPECT_NEAR(controls[index]->geometry().center().y(), middle, 1);
        if (index > 0) {
          // The extra 1 makes up for `right()` being the last pixel inside: a picker over 0..229
          // and a button starting at 238 give 238 - 229 - 1 = 8.
          EXPECT_EQ(controls[index]->geometry().left() - controls[index - 1]->geometry().right() - 1, 8);
        }
      }
    }
  }
}

// The badge's sheet is never narrower than its page needs, nor than
// 720 x 560.
TEST_F(VornVersionAndLogsViewTest, SheetIsAtLeastAsWideAsItsPage) {
  for (const VornLanguage language : {VornLanguage::en, VornLanguage::tr}) {
    SCOPED_TRACE(std::string(language.rawValue()));
    VornVersionBadgeButton badge("Sorvik", {"1.4.0", "212"}, &logger, emerald, language, true, false);
    badge.show();
    badge.present();
    settle();
    const auto* view = badge.sheet()->findChild<VornVersionAndLogsView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_GE(badge.sheet()->minimumWidth(), VornVersionBadgeButton::sheetMinimumWidth);
    EXPECT_GE(badge.sheet()->minimumHeight(), VornVersionBadgeButton::sheetMinimumHeight);
    // The fixed floor alone is not enough, because a page whose texts need more would be cut off
    // at it. The sheet is then shrunk to exactly its minimum to prove that nothing is.
    EXPECT_GE(badge.sheet()->minimumWidth(), view->minimumSizeHint().width());
    badge.sheet()->resize(badge.sheet()->minimumSize());
    settle();
    EXPECT_EQ(cutTexts(*view), std::vector<std::string>{});
    badge.sheet()->close();
  }
}

TEST_F(VornVersionAndLogsViewTest, CopyPutsTheExportOnTheClipboardAndStaysCopied) {
  auto view = make({});
  view->show();
  EXPECT_EQ(view->copyButton()->label(), "Copy");
  // The clipboard is shared by the whole process, so a known text keeps a press that writes
  // nothing from passing on an earlier test's export.
  QGuiApplication::clipboard()->setText("before");
  view->copyButton()->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            logger.exportPlainText(VornVersionLogsModel::copiedEntryLimit, VornLogLevel::debug));
  EXPECT_EQ(view->copyButton()->label(), "Copied");
  // Index 2 is WARN. The page's filter has to reach the export, which now leaves out the info
  // line.
  view->levelButtons()[2]->click();
  view->copyButton()->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            logger.exportPlainText(VornVersionLogsModel::copiedEntryLimit, VornLogLevel::warn));
  EXPECT_EQ(view->copyButton()->label(), "Copied");
}

// With nothing to show the log (no file manager, no program to open a
// folder), the folder button says so and where the log lies, in the
// interface language; a later press that shows it takes the note away.
TEST_F(VornVersionAndLogsViewTest, TheFolderButtonSaysWhenNothingCouldShowTheLog) {
  for (const VornLanguage language : {VornLanguage::en, VornLanguage::tr}) {
    auto view = make({}, emerald, "Sorvik", language);
    view->show();
    settle();
    EXPECT_FALSE(view->folderNote()->isVisibleTo(view.get()));
    view->folderButton()->click();
    settle();
    ASSERT_TRUE(view->folderNote()->isVisibleTo(view.get()));
    const QString note = view->folderNote()->text();
    EXPECT_TRUE(note.contains(QString::fromStdString((folder / "logs").string()))) << note.toStdString();
    // The opening words tell which language was used; the path checked above is the same in both.
    EXPECT_TRUE(note.startsWith(language == VornLanguage::tr ? "Günlüğü gösterecek" : "No file manager"))
        << note.toStdString();
  }
}

TEST_F(VornVersionAndLogsViewTest, BadgeButtonOpensTheSheet) {
  VornVersionBadgeButton plain("Sorvik", {"1.4.0", "212"}, &logger, emerald, VornLanguage::en, true, false);
  EXPECT_EQ(plain.feedbackButton(), nullptr);
  EXPECT_EQ(plain.pill()->toolTip(), "Version v1.4.0 (212) — Click to view Release History & Logs");

  VornVersionBadgeButton badge("Sorvik", {"1.4.0", "212"}, &logger, VornProductPalette::deepCobalt, VornLanguage::tr,
                               false, true);
  ASSERT_NE(badge.feedbackButton(), nullptr);
  EXPECT_EQ(static_cast<VornFeedbackButton*>(badge.feedbackButton())->style(), VornFeedbackButtonStyle::compactIcon);
  badge.show();
  EXPECT_FALSE(badge.isPresented());
  static_cast<QAbstractButton*>(badge.pill())->click();
  ASSERT_TRUE(badge.isPresented());
  // Written as numbers here, so changing the badge's size constants fails this test, while the
  // comparison with the constants elsewhere would still pass.
  EXPECT_GE(badge.sheet()->minimumWidth(), 720);
  EXPECT_GE(badge.sheet()->minimumHeight(), 560);
  auto* view = badge.sheet()->findChild<VornVersionAndLogsView*>();
  ASSERT_NE(view, nullptr);
  // Opening the sheet shows its page, which loads the three lines from SetUp without a refresh.
  EXPECT_EQ(view->entryRows().size(), 3U);
  // The sheet's page carries the badge's palette.
  ASSERT_NE(view->ground(), nullptr);
  EXPECT_EQ(view->ground()->productPalette(), VornProductPalette::deepCobalt);
  view->header()->findChild<QToolButton*>()->click();
  EXPECT_FALSE(badge.isPresented());
}

}  // namespace
}  // namespace vorn
