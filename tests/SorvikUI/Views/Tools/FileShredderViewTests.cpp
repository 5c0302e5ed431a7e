/*
 * Drives the real shredder panel and its confirmation dialog, offscreen details such as pixels and
 * drag events included. The panel tests change the view model or click a widget, let the change
 * settle, and then read the other side, so both directions of the binding are covered. Work that a
 * drop or a confirmed shred starts must be finished before its result is read. The dialog tests at
 * the end use no panel and move time by hand through a scheduler, so no test has to wait for the
 * dialog's guard interval.
 */
#include "SorvikApp/Views/Shared/ConfirmationDialog.h"
#include "SorvikApp/Views/Tools/FileShredderView.h"
#include "SorvikUI/Views/Shared/PanelViewFixture.h"
#include "SorvikUI/Views/Shared/RowMenuDriver.h"
#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace sorvik {
namespace {

using testing::PanelViewTest;

// Adds to the shared panel fixture a ready view on the fixture's view model and real files to
// queue. The view refers to that view model, so each test lets its view go before the fixture
// does.
class FileShredderViewTest : public PanelViewTest {
 protected:
  // The view has to be shown before it is returned: a child of a hidden window reports isVisible()
  // as false, and the visibility checks would fail. The fixed size keeps the layout the same from
  // test to test.
  std::unique_ptr<FileShredderView> makeView() {
    auto view = std::make_unique<FileShredderView>(*viewModel);
    view->resize(1100, 640);
    view->show();
    settle();
    return view;
  }

  // A real file of the test home (the queue refuses nothing there).
  std::string file(const std::string& name) const {
    // The same name gives the same path every time, so a second call can serve as the expected
    // value. Each call also writes the file again; a test that cares whether the file is still
    // there should call once and keep the path.
    const std::filesystem::path path = bed.home() / "secret" / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "secret";
    return path.string();
  }
};

TEST_F(FileShredderViewTest, EmptyQueueShowsTheDropZoneAndNothingToShred) {
  auto view = makeView();
  EXPECT_TRUE(view->dropZone()->isVisible());
  EXPECT_FALSE(view->queueCard()->isVisible());
  EXPECT_FALSE(view->clearButton()->isVisible());
  EXPECT_FALSE(view->shredButton()->isEnabled());
  EXPECT_TRUE(view->addFilesButton()->isEnabled());
  EXPECT_TRUE(view->passModeButton(1)->isActive());  // 3-pass by default
  EXPECT_TRUE(view->forceUnlockBox()->isChecked());
  EXPECT_TRUE(view->transparencyNote()->isVisible());
  expectAccessibleNames(*view);

  // A click must reach the view model, and the new mode must come back to the buttons: 2 becomes
  // active and 1 gives way, so one mode shows at a time.
  view->passModeButton(2)->click();
  view->forceUnlockBox()->click();
  settle();
  EXPECT_EQ(viewModel->shredPassMode.get(), ShredPassMode::gutmann7Pass);
  EXPECT_FALSE(viewModel->shredForceUnlock.get());
  EXPECT_TRUE(view->passModeButton(2)->isActive());
  EXPECT_FALSE(view->passModeButton(1)->isActive());
}

// Each button and the two symbols of the panel show their own symbol.
TEST_F(FileShredderViewTest, ButtonsDropZoneAndNoteShowTheirSymbols) {
  auto view = makeView();
  EXPECT_EQ(view->addFilesButton()->symbolName(), "plus.circle.fill");
  EXPECT_EQ(view->selectFilesButton()->symbolName(), "doc.badge.plus");
  EXPECT_EQ(view->shredButton()->symbolName(), "flame.fill");
  // Draws the expected symbol with the same size, tint and pixel ratio as the view, then compares
  // the images pixel by pixel. A different ratio would give a different image even for the right
  // symbol.
  const auto shows = [&](QLabel* label, std::string_view symbol, int side, const QColor& tint) {
    const QImage expected = vorn::VornSymbolIcon::pixmap(symbol, side, tint, view->devicePixelRatioF()).toImage();
    // Two null images compare equal, so an unknown symbol name could otherwise pass unnoticed.
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(label->pixmap().toImage(), expected) << symbol;
  };
  shows(view->dropSymbol(), "flame.circle.fill", 46, vorn::qColor(vorn::VornGlassTokens::danger));
  shows(view->transparencyNoteSymbol(), "info.circle.fill", 14, QColor(56, 189, 248));
}

TEST_F(FileShredderViewTest, QueueListsItemsAndClearOrRemoveTakesThemOut) {
  auto view = makeView();
  // Filling the queue through the view model is enough for the card to replace the drop zone; no
  // click or drop is needed.
  viewModel->shredQueueURLs.set({file("a.txt"), file("b.txt")});
  settle();
  EXPECT_TRUE(view->queueCard()->isVisible());
  EXPECT_FALSE(view->dropZone()->isVisible());
  EXPECT_EQ(view->queueHeading()->text(), "Shred Queue (2)");
  EXPECT_EQ(view->queueList()->model()->rowCount(), 2);
  EXPECT_TRUE(view->clearButton()->isVisible());
  EXPECT_TRUE(view->shredButton()->isEnabled());

  // Row 0 is a.txt, so b.txt must be what remains. The removal goes through the delegate's own
  // action, as the rows are painted and have no button widget to click.
  ASSERT_TRUE(view->delegate().activate(0, ShredQueueDelegate::Part::remove));
  settle();
  EXPECT_EQ(viewModel->shredQueueURLs.get(), (std::vector<std::string>{file("b.txt")}));
  view->clearButton()->click();
  settle();
  EXPECT_TRUE(viewModel->shredQueueURLs.get().empty());
  EXPECT_TRUE(view->dropZone()->isVisible());

  // While a shred runs the button says so and stays disabled.
  viewModel->shredQueueURLs.set({file("c.txt")});
  // The flag is set by hand, so the running state can be looked at without starting a shred. The
  // queue holds a file, which leaves the run as the only reason for the disabled button.
  viewModel->isShredding.set(true);
  settle();
  EXPECT_EQ(view->shredButton()->label(), QString::fromUtf8("Shredding…"));
  EXPECT_FALSE(view->shredButton()->isEnabled());
}

// A row's menu takes the file it names out of the queue after the queue
// was written anew in another order while it stood open.
TEST_F(FileShredderViewTest, ARowsMenuRemovesItsFileAfterTheQueueWasReordered) {
  auto view = makeView();
  viewModel->shredQueueURLs.set({file("a.txt"), file("b.txt")});
  settle();
  // Row 0 is a.txt when the menu opens and b.txt after the reorder. Removing by row number would
  // take out b.txt, so the menu has to hold on to the path.
  testing::chooseAfterReorder(
      *view->queueList(), 0, [&] { viewModel->shredQueueURLs.set({file("b.txt"), file("a.txt")}); },
      QStringLiteral("Remove “a.txt” from Shred Queue"));
  EXPECT_EQ(viewModel->shredQueueURLs.get(), (std::vector<std::string>{file("b.txt")}));
}

TEST_F(FileShredderViewTest, ConfirmationNamesTheRequestAndSaysWhetherLocksAreCleared) {
  auto view = makeView();
  viewModel->shredQueueURLs.set({file("a.txt"), file("b.txt")});
  viewModel->shredPassMode.set(ShredPassMode::gutmann7Pass);
  settle();
  view->shredButton()->click();
  settle();
  // The same dialog object serves both presentations below, so the reference stays good after the
  // first one is cancelled.
  ConfirmationDialog& dialog = view->confirmation();
  ASSERT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.titleText(), "Permanently Shred Selected Items?");
  EXPECT_EQ(dialog.confirmButton()->text(), "Shred 2 Item(s) Permanently (7-Pass)");
  // The unlock switch is on by default, which is why the first message speaks of clearing locks.
  EXPECT_TRUE(dialog.messageText().contains("will have that lock cleared first")) << dialog.messageText().toStdString();

  // Cancel: nothing changes but the flag.
  dialog.cancelButton()->click();
  settle();
  EXPECT_FALSE(viewModel->showShredConfirmation.get());
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(viewModel->shredQueueURLs.get().size(), 2u);
  EXPECT_EQ(viewModel->shredPassMode.get(), ShredPassMode::gutmann7Pass);

  // Without the unlock switch the message says locked files are left alone.
  viewModel->shredForceUnlock.set(false);
  // The message is made from the switch as it stands when the dialog is asked for, so the switch
  // has to change before this click.
  view->shredButton()->click();
  settle();
  EXPECT_TRUE(dialog.messageText().contains("are left as they are")) << dialog.messageText().toStdString();
  EXPECT_FALSE(dialog.messageText().contains("cleared first"));
}

TEST_F(FileShredderViewTest, ConfirmingShredsTheQueueAsItStood) {
  auto view = makeView();
  // The path is kept in a variable because another call to file() would write the file anew.
  const std::string a = file("a.txt");
  viewModel->shredQueueURLs.set({a});
  settle();
  view->shredButton()->click();
  settle();
  // The id belongs to the presentation now on show and has to be read while it is up. An answer
  // counts only when it carries this id.
  const QString shown = view->confirmation().requestId();
  // An answer to an older presentation is ignored.
  Q_EMIT view->confirmation().confirmed(QStringLiteral("0"));
  settle();
  EXPECT_TRUE(bed.features->calls().empty());
  // The signal is sent directly rather than by a click, so that the id it carries is under the
  // test's control, as with the outdated "0" above.
  Q_EMIT view->confirmation().confirmed(shown);
  bed.finishWork();
  settle();
  // Comparing the whole list shows that exactly one shred ran, and that it took the path, the
  // default mode and the unlock switch from the view model.
  EXPECT_EQ(bed.features->calls(), (std::vector<std::string>{"shred " + a + " dod3Pass unlock"}));
  EXPECT_FALSE(viewModel->showShredConfirmation.get());
}

TEST_F(FileShredderViewTest, PartialShredLeavesAWarningOverTheQueue) {
  auto view = makeView();
  const std::string kept = file("locked.db");
  ShredOutcome outcome;
  outcome.shreddedFiles = 1;
  outcome.failures = {CleanupFailure{kept, "Operation not permitted"}};
  viewModel->lastShredOutcome.set(outcome);
  viewModel->shredQueueURLs.set({kept});
  settle();
  EXPECT_TRUE(view->partialWarning()->isVisible());
  EXPECT_TRUE(view->partialWarning()->text().contains("Operation not permitted"));
  // An outcome without failures takes the warning away. The queue still holds the file, so it is
  // the outcome and not an empty queue that hides it.
  viewModel->lastShredOutcome.set(ShredOutcome{2, 10, {}, {}});
  settle();
  EXPECT_FALSE(view->partialWarning()->isVisible());
}

TEST_F(FileShredderViewTest, DropsQueueEachItemAndHoverHighlightsTheBorder) {
  auto view = makeView();
  // A web address has no local path to shred, so the drop is refused and the queue stays empty.
  EXPECT_FALSE(view->handleDrop({QUrl(QStringLiteral("https://example.org/x"))}));
  const std::string a = file("a.txt");
  const std::string b = file("b.txt");
  // The first file is dropped twice in one go but must be queued once, in the place where it first
  // came.
  EXPECT_TRUE(view->handleDrop({QUrl::fromLocalFile(QString::fromStdString(a)),
                                QUrl::fromLocalFile(QString::fromStdString(b)),
                                QUrl::fromLocalFile(QString::fromStdString(a))}));
  bed.finishWork();
  EXPECT_EQ(viewModel->shredQueueURLs.get(), (std::vector<std::string>{a, b}));

  // A name that is not UTF-8 is queued as its bytes, not as what Qt would
  // show for it.
  viewModel->shredQueueURLs.set({});
  // The byte E9 is "é" in Latin-1, but followed by an ASCII letter or a dot it is not valid UTF-8.
  // Linux file names may hold such bytes.
  const std::string latin1 = file("r\xE9sum\xE9.pdf");
  // The bytes are percent-encoded one by one, with "/" left alone so the path keeps its parts.
  // Going through a QString, as fromLocalFile does, would replace the invalid bytes and name a
  // file that does not exist.
  EXPECT_TRUE(view->handleDrop({QUrl::fromEncoded("file://" + QByteArray::fromStdString(latin1).toPercentEncoding("/"))}));
  bed.finishWork();
  EXPECT_EQ(viewModel->shredQueueURLs.get(), std::vector<std::string>{latin1});

  // The drop zone is on show only while the queue is empty, so the queue is cleared before its
  // picture is taken.
  viewModel->shredQueueURLs.set({});
  settle();
  const auto borderColour = [&] {
    const QImage image = view->dropZone()->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    // The left edge of the dashed outline, half-way down (a dash or a gap:
    // take the strongest red along a short run).
    QColor strongest(0, 0, 0);
    for (int y = image.height() / 2 - 12; y < image.height() / 2 + 12; ++y) {
      // The picture is in device pixels, so the column 7 is scaled by the ratio. The 24 rows
      // around the middle are searched because a single one could fall into a gap between dashes.
      const QColor c = image.pixelColor(static_cast<int>(7 * ratio), y);
      if (c.red() - c.green() > strongest.red() - strongest.green()) {
        strongest = c;
      }
    }
    return strongest;
  };
  // Red minus green is near 0 for a grey and large for the danger colour. The limits of 60 for
  // idle and 80 for hovered leave a gap, so small differences in blending don't matter.
  EXPECT_LT(borderColour().red() - borderColour().green(), 60);
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(a))});
  // The event is sent straight to the view, which stands in for a real drag. Its file URL matters,
  // since the view looks at what is being dragged.
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view.get(), &enter);
  EXPECT_TRUE(view->isTargeted());
  EXPECT_GT(borderColour().red() - borderColour().green(), 80);
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(view.get(), &leave);
  EXPECT_FALSE(view->isTargeted());
}

// A drop of several items is one request: its one toast tells of the whole
// drop, a protected item among them first.
TEST_F(FileShredderViewTest, ADropOfSeveralItemsIsOneRequestWithOneToast) {
  auto view = makeView();
  const auto drop = [&](const std::vector<std::string>& paths) {
    QList<QUrl> urls;
    for (const std::string& path : paths) {
      urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    }
    // Clearing the toast first makes sure that the one returned was raised by this drop and not
    // left from the one before.
    viewModel->toast.set(std::nullopt);
    EXPECT_TRUE(view->handleDrop(urls));
    bed.finishWork();
    settle();
    return testing::toastShown(*viewModel);
  };
  const std::string a = file("a.txt"), b = file("b.txt"), c = file("c.txt");
  // One toast for each file would leave a last message that speaks of one item; the count of 3
  // shows that the drop was handled as a whole.
  EXPECT_EQ(drop({a, b, c}), testing::ShownToast("Queued 3 item(s) for secure shredding.", false));
  EXPECT_EQ(viewModel->shredQueueURLs.get(), (std::vector<std::string>{a, b, c}));

  viewModel->shredQueueURLs.set({});
  const std::string d = file("d.txt");
  // The protected path comes first in the drop and is refused, but it must not take the file after
  // it down with it: d.txt is still queued. The toast tells of the refusal instead of the one item
  // added.
  EXPECT_EQ(drop({"/etc/hostname", d}),
            testing::ShownToast("Blocked 1 protected system path(s) from File Shredder.", true));
  EXPECT_EQ(viewModel->shredQueueURLs.get(), std::vector<std::string>{d});
}

TEST_F(FileShredderViewTest, TurkishLeavesNoEnglish) {
  // The language is set before the view exists, so the texts made while it is being built are
  // checked too.
  viewModel->language.set(vorn::VornLanguage::tr);
  auto view = makeView();
  // One file is queued so that the queue's heading and its buttons are among the texts collected.
  viewModel->shredQueueURLs.set({file("a.txt")});
  settle();
  const QString texts = shownTexts(*view).join('\n') + view->forceUnlockBox()->text();
  for (const char* turkish : {"Güvenli Kriptografik Dosya Öğütücü", "Kilitli Dosyaları Aç", "Dosya Ekle…", "Temizle",
                              "Kalıcı Öğüt", "Öğütme Kuyruğu (1)", "Mühendislik Notu"}) {
    EXPECT_TRUE(texts.contains(QString::fromUtf8(turkish))) << turkish;
  }
  // A text that was never translated shows up as one of these English words. They are searched for
  // as parts of longer texts, so a half-translated label is caught as well.
  for (const char* english : {"Shredder", "Force Unlock", "Add Files", "Clear", "Shred ", "Queue", "Engineering"}) {
    EXPECT_FALSE(texts.contains(english)) << english;
  }
  view->shredButton()->click();
  settle();
  // One item and the default mode give "1" and "3 Geçiş"; the dialog has to follow the panel's
  // language too.
  EXPECT_EQ(view->confirmation().confirmButton()->text(), QString::fromUtf8("1 Öğeyi Kalıcı Öğüt (3 Geçiş)"));
  EXPECT_EQ(view->confirmation().cancelButton()->text(), QString::fromUtf8("İptal"));
  expectAccessibleNames(*view);
}

}  // namespace
}  // namespace sorvik

namespace sorvik {
namespace {

// A long warning is shown whole: the dialog grows to the height its wrapped
// message needs rather than cutting the lines off.
TEST(ConfirmationDialogTest, LongMessageIsShownWhole) {
  // These tests have no fixture to set up Qt, and a widget can't be created before the application
  // object exists.
  testing::qtApplication();
  testing::ManualScheduler scheduler;
  ConfirmationDialog dialog(scheduler);
  // The sentence is repeated eight times to be sure that it wraps over many lines at the dialog's
  // width.
  const QString message = QString("Each queued file is overwritten 7 time(s) and then deleted for good. ").repeated(8);
  dialog.present("1", "Permanently Shred Selected Items?", message, "Shred", "Cancel");
  QCoreApplication::processEvents();
  const QLabel* label = nullptr;
  // The label is found by its text, which also shows that the message was not shortened on its way
  // to the screen.
  for (const QLabel* candidate : dialog.findChildren<QLabel*>()) {
    if (candidate->text() == message) {
      label = candidate;
    }
  }
  ASSERT_NE(label, nullptr);
  // heightForWidth gives the height the wrapped text needs at the width the label really got;
  // anything less would cut off lines.
  EXPECT_GE(label->height(), label->heightForWidth(label->width()));
  EXPECT_TRUE(dialog.rect().contains(label->geometry()));
}

// Each button leaves room around its label, however long: a long
// destructive label ("… (3 Geçiş)") stood against the button's edges.
TEST(ConfirmationDialogTest, EachButtonLeavesRoomAroundItsLabel) {
  testing::qtApplication();
  testing::ManualScheduler scheduler;
  ConfirmationDialog dialog(scheduler);
  dialog.present("1", QString::fromUtf8("Seçili Öğeler Kalıcı Olarak Öğütülsün mü?"), "Kuyruktaki her dosya.",
                 QString::fromUtf8("3 Öğeyi Kalıcı Öğüt (3 Geçiş)"), QString::fromUtf8("İptal"));
  QCoreApplication::processEvents();
  for (const QPushButton* button : {dialog.confirmButton(), dialog.cancelButton()}) {
    // Names the button in a failure message, as both pass through the same check.
    SCOPED_TRACE(button->text().toStdString());
    // The button must be as wide as its text in its own font plus 12 pixels on each side.
    EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 2 * 12);
  }
  dialog.hide();
}

// A dialog relabelled for a newer request takes no answer for a moment: a
// click or key already on its way was aimed at the request shown before.
// Showing the same request again (new texts, the same id) is no relabel.
TEST(ConfirmationDialogTest, AnAnswerRightAfterARelabelIsIgnored) {
  testing::qtApplication();
  testing::ManualScheduler scheduler;
  QWidget window;
  window.show();
  ConfirmationDialog dialog(scheduler, &window);
  QStringList answers;
  QObject::connect(&dialog, &ConfirmationDialog::confirmed, [&](const QString& id) { answers << "confirmed " + id; });
  QObject::connect(&dialog, &ConfirmationDialog::cancelled, [&](const QString& id) { answers << "cancelled " + id; });
  // The id is passed as the message too, so each new request also changes the text on show.
  const auto present = [&](const char* id) { dialog.present(id, "Move to the Trash?", id, "Move", "Cancel"); };
  const auto after = [&](int milliseconds) { scheduler.advanceBy(std::chrono::milliseconds(milliseconds)); };

  present("1");
  present("1");  // the same request: no guard
  EXPECT_FALSE(dialog.isGuarded());
  present("2");
  EXPECT_TRUE(dialog.isGuarded());
  // Tries each way to answer: both buttons, Escape and closing the window. While the guard lasts
  // none may send a signal or hide the dialog, and request 2 stays up.
  dialog.confirmButton()->click();
  dialog.cancelButton()->click();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&dialog, &escape);
  dialog.close();
  EXPECT_TRUE(answers.isEmpty());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.requestId(), "2");

  // Another relabel starts the interval anew.
  after(400);
  present("3");
  after(400);
  dialog.confirmButton()->click();
  EXPECT_TRUE(answers.isEmpty());
  // At the click before this, 800 ms have passed since request 2 but only 400 since request 3, and
  // it is still ignored. Now 600 ms have passed since request 3 and the click counts. The interval
  // therefore lies above 400 ms and at most at 600, and runs from the latest relabel.
  after(200);
  dialog.confirmButton()->click();
  EXPECT_EQ(answers, QStringList{"confirmed 3"});
  EXPECT_FALSE(dialog.isVisible());

  // Shown afresh, and withdrawn during a guard: the next showing is free.
  present("4");
  // Request 4 came up on a hidden dialog, so nobody could have been aiming at an older one, and
  // the first click is taken at once.
  dialog.cancelButton()->click();
  EXPECT_EQ(answers, (QStringList{"confirmed 3", "cancelled 4"}));
  // Request 6 replaces 5 while it is on show and so starts a guard. Withdrawing must end that
  // guard along with the showing, or request 7 would ignore its first answer for no reason.
  present("5");
  present("6");
  dialog.withdraw();
  present("7");
  EXPECT_FALSE(dialog.isGuarded());
}

}  // namespace
}  // namespace sorvik
