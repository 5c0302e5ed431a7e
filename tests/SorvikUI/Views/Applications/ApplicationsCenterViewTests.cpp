// The applications panel and its inspector, offscreen: the installed list
// over the filters (the 89/90-day edge), badges and running state, the
// actions of a row; the ghost list with Clean Selected through the
// confirmation; the inspector's drop zone, report and Trash request; an
// AppImage, a Flatpak application and a program started by the user's own
// desktop entry catalogued and inspected by this build's engines over a
// generated home; Turkish with no English left.

#include "SorvikApp/Support/CachedFileIconView.h"
#include "SorvikApp/Support/FileIconCache.h"
#include "SorvikApp/ViewModels/WorkspaceEngineFactory.h"
#include "SorvikApp/Views/Applications/AppLeftoverUninstallerView.h"
#include "SorvikApp/Views/Applications/ApplicationIconView.h"
#include "SorvikApp/Views/Applications/ApplicationsCenterView.h"
#include "SorvikApp/Views/Frame/ModulePanels.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikCore/Uninstaller/AppFixtures.h"
#include "SorvikUI/Views/Shared/PanelViewFixture.h"
#include "SorvikUI/Views/Shared/RowMenuDriver.h"
#include "SorvikUI/support/AccessibilityWalk.h"
#include "SorvikWorkspace/support/FeatureEngineFakes.h"
#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Utilities/VornByteFormatter.h"
#include "support/SquashfsImage.h"

#include <elf.h>
#include <unistd.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QUrl>
#include <QStackedWidget>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using testing::PanelViewTest;
using AppPart = InstalledAppDelegate::Part;
using GhostPart = GhostLeftoverDelegate::Part;
using LeftoverPart = LeftoverDelegate::Part;

// Whether some pixel of `rect` in `image` lies within `tolerance` of
// `colour` in each channel.
bool showsColour(const QImage& image, const QRect& rect, const QColor& colour, int tolerance = 24) {
  // The bounds are clamped to the image, so a rect that reaches past an edge has only its existing
  // pixels read. An empty rect, or one wholly outside, runs no iteration and gives false, so a
  // check that a colour is absent means something only for a rect that lies on the image.
  for (int y = std::max(0, rect.top()); y <= std::min(image.height() - 1, rect.bottom()); ++y) {
    for (int x = std::max(0, rect.left()); x <= std::min(image.width() - 1, rect.right()); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // Each channel is compared by itself and alpha is ignored. With the default tolerance of 24,
      // a wanted red of 0x38 (56) accepts 32 to 80, and green and blue must fit their own ranges
      // in the same pixel.
      if (std::abs(pixel.red() - colour.red()) <= tolerance && std::abs(pixel.green() - colour.green()) <= tolerance &&
          std::abs(pixel.blue() - colour.blue()) <= tolerance) {
        return true;
      }
    }
  }
  return false;
}

// Drives the real panel over a view model whose engines are fakes. A test scripts the fakes or
// sets the view model's values, lets the event loop and the workers run dry, then reads the
// widgets, the list models or the painted pixels. The bed, the view model and settle() come from
// the base class.
class ApplicationsViewTest : public PanelViewTest {
 protected:
  // The body runs after the fakes member has been built, so the view model can be made from it
  // here. Work started by making the model is finished before the test body begins and cannot mix
  // with what the test starts.
  ApplicationsViewTest() {
    viewModel = fakes.makeViewModel(bed);
    bed.finishWork();
  }

  // Showing the panel starts the first cataloguing, so the order matters: settle() lets the
  // request go out, finishWork() waits for the workers, and the second settle() delivers their
  // results to the widgets. Tests put their own lists into the view model after this call, when no
  // late first result can replace them.
  std::unique_ptr<ApplicationsCenterView> makeView() {
    auto view = std::make_unique<ApplicationsCenterView>(*viewModel);
    view->resize(1200, 760);
    view->show();
    settle();
    bed.finishWork();
    settle();
    return view;
  }

  // Gives the absolute path below the generated home. Applications, ghosts and leftovers are
  // identified by this full path, so the same helper serves for the items, for the selected IDs
  // and for the expected Trash requests.
  std::string home(const std::string& relative) const { return (bed.home() / relative).native(); }
  // Counts back from the bed's clock in blocks of 24 hours, so 90 days is 2160 hours before that
  // clock's now. Taking the system's time instead would make the 89/90-day edge depend on when the
  // test runs.
  vorn::Date daysAgo(int days) const { return bed.clock->now() - std::chrono::hours(24 * days); }
  // The parent folders come first because an output stream does not create them. The stream is a
  // temporary, closed at the end of its statement, so the file has its full size on disk when this
  // returns.
  void touch(const std::string& relative, size_t size) const {
    fs::create_directories(fs::path(home(relative)).parent_path());
    std::ofstream(home(relative)) << std::string(size, 'x');
  }

  // Alpha: universal, running, last used 89 days ago; Beta: Intel, 90 days
  // ago; Gamma: unknown architecture, no last use.
  std::vector<Shared<InstalledAppInfo>> catalogue() const {
    // Every call makes new objects with the same paths, so nothing may depend on pointers staying
    // equal between two calls. Tests rely on the order: index 0 is Alpha, 1 is Beta, 2 is Gamma.
    // Only Alpha has non-native bytes, which makes the total 320 + 0 + 0 = 320.
    return {
        std::make_shared<const InstalledAppInfo>(home("Applications/Alpha.AppImage"), "Alpha Editor",
                                                 "com.example.alpha", "2.1", AppBinaryArchitecture::universal, 320,
                                                 4'000'000, daysAgo(89), true, true, InstalledAppKind::appImage),
        std::make_shared<const InstalledAppInfo>(home(".local/share/flatpak/app/org.beta.Tool"), "Beta",
                                                 "org.beta.Tool", "1.0", AppBinaryArchitecture::intel, 0, 2'000'000,
                                                 daysAgo(90), false, true, InstalledAppKind::flatpak),
        std::make_shared<const InstalledAppInfo>(home("opt/gamma"), "Gamma", "gamma", "—",
                                                 AppBinaryArchitecture::unknown, 0, 1'000, std::nullopt, false, true,
                                                 InstalledAppKind::desktopEntry),
    };
  }

  // Reads the list's model rather than the view model's catalogue, so the result has the filter
  // and the search already applied and is in row order.
  static std::vector<std::string> names(const ApplicationsCenterView& view) {
    std::vector<std::string> shown;
    for (int row = 0; row < view.appModel().rowCount(); ++row) {
      shown.push_back(view.appModel().app(row)->name);
    }
    return shown;
  }
  // Rows move with the filter, the search and a new catalogue, so tests look a row up just before
  // using it. The first row of that name wins.
  static int rowOf(const ApplicationsCenterView& view, const std::string& name) {
    for (int row = 0; row < view.appModel().rowCount(); ++row) {
      if (view.appModel().app(row)->name == name) {
        return row;
      }
    }
    // No row has this number, and a model index made from it is invalid. A test that goes on to
    // use the row should first know that the name is listed.
    return -1;
  }

  // Built from the bed, which belongs to the base class and so exists before this member and
  // outlives it.
  testing::FeatureFakes fakes{bed};
};

// Goes through the registry instead of makeView(), so it checks both that the uninstaller tab is
// hosted by this panel and that the first showing alone starts the cataloguing. The fake's list is
// set before show() because that first run is the one that reads it.
TEST_F(ApplicationsViewTest, TheRegistryHostsThePanelAndItsFirstShowingCataloguesOnce) {
  fakes.factory->catalog->catalog.installedApps = catalogue();
  ModulePanelRegistry registry;
  std::unique_ptr<QWidget> panel(registry.makePanel(CleanModuleTab::uninstaller, *viewModel));
  // Stops the test if the registry made another kind of widget; the static_cast further down
  // relies on this having held.
  ASSERT_NE(dynamic_cast<ApplicationsCenterView*>(panel.get()), nullptr);
  panel->show();
  settle();
  bed.finishWork();
  settle();
  // The gate keeps one entry for each call of the engine, so the size of its log is the number of
  // catalogue runs.
  EXPECT_EQ(fakes.factory->catalog->gate.calls().size(), 1u);
  // Showing it again with a catalogue starts nothing.
  panel->hide();
  panel->show();
  settle();
  bed.finishWork();
  EXPECT_EQ(fakes.factory->catalog->gate.calls().size(), 1u);
  auto* view = static_cast<ApplicationsCenterView*>(panel.get());
  EXPECT_EQ(view->modeButton(0)->label(), "Installed Apps (3)");
  EXPECT_EQ(view->appModel().rowCount(), 3);
}

// A row and the inspector's header show the application's own icon where
// its desktop entry names one (an image file, PNG or SVG) or an AppImage
// holds one, read off the GUI thread; the initial only where there is none.
TEST_F(ApplicationsViewTest, RowsAndTheInspectorShowTheApplicationsIcon) {
  // The folder is made before the picture is saved, since saving an image does not create folders.
  const std::string png = home("opt/alpha/alpha.png");
  fs::create_directories(fs::path(png).parent_path());
  // One flat colour fills the whole picture, so scaling it down to the row's icon leaves that
  // colour inside, and the check can look for it anywhere in the icon's place.
  QImage red(64, 64, QImage::Format_ARGB32);
  red.fill(QColor(0xE0, 0x20, 0x20));
  ASSERT_TRUE(red.save(QString::fromStdString(png)));
  // Beta's export holds only a drawing; Delta's icon is inside its image.
  const std::string svg =
      home(".local/share/flatpak/app/org.beta.Tool/current/active/export/share/icons/hicolor/scalable/apps/"
           "org.beta.Tool.svg");
  fs::create_directories(fs::path(svg).parent_path());
  std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\">"
                        "<circle cx=\"4\" cy=\"4\" r=\"4\" fill=\"#2040e0\"/></svg>";
  const std::string delta = home("Applications/Delta-3.0-x86_64.AppImage");
  fs::create_directories(fs::path(delta).parent_path());
  // The image's .DirIcon is a link to delta.svg, so the reader has to follow a link inside the
  // squashfs to reach the green drawing. Nothing of it is written to the home outside the
  // AppImage.
  std::ofstream(delta) << testing::appImage(testing::squashfsImage(
      {{".DirIcon", testing::SquashfsEntry::Kind::link, "delta.svg"},
       {"delta.svg", testing::SquashfsEntry::Kind::file,
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\"><rect width=\"8\" height=\"8\" "
        "fill=\"#20c060\"/></svg>"}}));
  std::vector<Shared<InstalledAppInfo>> apps = catalogue();
  // The catalogue's objects are shared and const, so an icon is added by building a copy. The path
  // stays the same, which matters because the icon cache is asked by the application's path.
  const auto withIcon = [](const InstalledAppInfo& app, std::string icon) {
    return std::make_shared<const InstalledAppInfo>(
        app.url, app.name, app.bundleIdentifier, app.version, app.architecture, app.nonNativeSliceBytes,
        app.appSizeBytes, app.lastUsedDate, app.isRunning, app.isUserFolderApp, app.kind, false, std::move(icon));
  };
  apps[0] = withIcon(*apps[0], png);
  apps[1] = withIcon(*apps[1], svg);
  // Delta gives its own AppImage as the icon's path, which is how an icon held inside the image is
  // asked for. It becomes index 3, used again for the inspector below.
  apps.push_back(std::make_shared<const InstalledAppInfo>(delta, "Delta", "Delta", "3.0",
                                                          AppBinaryArchitecture::intel, 0, 9'000, std::nullopt, false,
                                                          true, InstalledAppKind::appImage, false, delta));
  auto view = makeView();
  viewModel->installedApps.set(apps);
  settle();
  // Icons are asked for by painting. repaint() paints at once rather than at some later turn of
  // the event loop, so the loads have been started before the wait begins.
  view->appList()->viewport()->repaint();
  FileIconCache& cache = FileIconCache::shared();
  // The cache answers with nothing while an icon is unknown, and with a null icon once it is known
  // that there is none. Gamma therefore counts as loaded too, and the wait does not hang on it.
  const auto loaded = [&] {
    for (const auto& app : apps) {
      if (!cache.cachedApplicationIcon(QString::fromStdString(app->url))) {
        return false;
      }
    }
    return true;
  };
  // The icons are read at utility priority (nice 10): on a machine busy
  // with other work at the normal priority that takes seconds, not the
  // fraction of one it takes on a quiet machine.
  ASSERT_TRUE(QTest::qWaitFor(loaded, 60'000)) << "an icon was never read";
  EXPECT_TRUE(cache.cachedApplicationIcon(QString::fromStdString(home("opt/gamma")))->isNull())
      << "Gamma names no icon: its initial";
  // Gives the list a turn of the event loop to repaint with the loaded icons before it is grabbed.
  settle();

  const QImage image = view->appList()->viewport()->grab().toImage();
  const double ratio = image.devicePixelRatio();
  // The view gives rectangles in logical coordinates and the grab is in device pixels, so the
  // corners are multiplied by the ratio. At a ratio of 2, an icon from 10 to 50 is looked for from
  // 20 to 100.
  const auto iconArea = [&](const std::string& name) {
    const QRect row = view->appList()->visualRect(view->appModel().index(rowOf(*view, name)));
    const QRectF icon = InstalledAppDelegate::rowLayout(row, false).icon;
    return QRectF(icon.topLeft() * ratio, icon.bottomRight() * ratio).toRect();
  };
  EXPECT_TRUE(showsColour(image, iconArea("Alpha Editor"), QColor(0xE0, 0x20, 0x20), 16));
  EXPECT_TRUE(showsColour(image, iconArea("Beta"), QColor(0x20, 0x40, 0xE0), 16));
  EXPECT_TRUE(showsColour(image, iconArea("Delta"), QColor(0x20, 0xC0, 0x60), 16));
  // Checks for absence use a wider tolerance than those for presence, which makes them harder to
  // pass. A red of 0xE0 (224) matches from 208 to 240 at 16, but from 184 upwards at 40, so even a
  // faded red would be noticed.
  EXPECT_FALSE(showsColour(image, iconArea("Gamma"), QColor(0xE0, 0x20, 0x20), 40));
  EXPECT_FALSE(showsColour(image, iconArea("Gamma"), vorn::qColor(vorn::accentColor(vorn::VornProductPalette::deepEmerald)),
                           40))
      << "no initial on an accent plate";
  // The muted document: white at half opacity over the row.
  const QRect gamma = iconArea("Gamma");
  // The document covers 72 % of the icon's place, so the corner pixel shows the bare row. White at
  // half opacity over it is the mean with 255 in each channel: a ground value of 21 becomes (21 +
  // 255) / 2 = 138.
  const QColor ground = image.pixelColor(gamma.topLeft());
  EXPECT_TRUE(showsColour(image, gamma,
                          QColor((ground.red() + 255) / 2, (ground.green() + 255) / 2, (ground.blue() + 255) / 2), 12))
      << "the muted document";
  EXPECT_FALSE(showsColour(image, iconArea("Delta"), vorn::qColor(vorn::accentColor(vorn::VornProductPalette::deepEmerald)),
                           40))
      << "no plate behind an icon";

  // The inspector's header, for a report whose entry names the icon.
  fakes.factory->leftovers->report = AppBundleReport{apps[0]->url, "Alpha Editor", "com.example.alpha", 100, {}, {},
                                                     png};
  // The fake answers with the report set just above whatever is asked of it, so the report has to
  // be replaced before each inspection. Otherwise the header would still describe the application
  // before.
  viewModel->inspectInstalledApp(*apps[0], false);
  bed.finishWork();
  settle();
  ApplicationIconView* header = view->inspector()->appIcon();
  ASSERT_NE(header, nullptr);
  EXPECT_FALSE(header->shownIcon().isNull());
  EXPECT_FALSE(header->hasNoIcon());
  // And for the AppImage, whose image holds it.
  fakes.factory->leftovers->report = AppBundleReport{delta, "Delta", "Delta", 100, {}, {}, delta};
  viewModel->inspectInstalledApp(*apps[3], false);
  bed.finishWork();
  settle();
  // An assertion rather than an expectation, since the next check reads a pixel that a null pixmap
  // does not have.
  ASSERT_FALSE(header->shownIcon().isNull());
  // Compared exactly, without a tolerance: the drawing is a single flat rectangle, and its centre
  // lies away from edges that scaling could blend.
  EXPECT_EQ(header->shownIcon().toImage().pixelColor(header->shownIcon().rect().center()).rgb(),
            QColor(0x20, 0xC0, 0x60).rgb());
}

// While an application's icon loads, and once it is known that it has
// none, the document every file icon shows in its place stands in (muted,
// 72 % of the place): no initial, no plate.
TEST_F(ApplicationsViewTest, WithoutAnIconTheMutedDocumentStandsIn) {
  // A cache of this test's own, not the shared one, so that the icon is certain to be unknown at
  // first and the loading state can be seen.
  FileIconCache cache;
  const QString application = QString::fromStdString(home("opt/gamma"));
  const QString icon = QString::fromStdString(home("opt/gamma/none.svg"));
  // Each call paints on a fresh transparent image. A plate or a letter behind or over the document
  // would leave pixels that the later comparison with the bare document finds.
  const auto painted = [&] {
    QImage image(50, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ApplicationIconView::paint(painter, QRectF(0, 0, 50, 50), cache, application, icon);
    return image;
  };
  // The spy is made before the first painting because that painting starts the load. Made later,
  // it could miss the signal.
  QSignalSpy loaded(&cache, &FileIconCache::applicationIconLoaded);
  // The painting asks for the icon; the answer comes through the event
  // loop, so the second painting still finds it loading.
  EXPECT_EQ(painted(), painted());
  QImage document(50, 50, QImage::Format_ARGB32_Premultiplied);
  document.fill(Qt::transparent);
  // The painter is a temporary that ends with this statement, so the drawing is finished before
  // the image is compared.
  QPainter(&document).drawPixmap(0, 0, CachedFileIconView::placeholder(50));
  EXPECT_EQ(painted(), document) << "the muted document alone, no plate";

  // wait() reports only a signal that arrives while it waits. Should the signal have come before,
  // it returns false after its time is up, and the spy's own record then decides.
  ASSERT_TRUE(loaded.wait(60'000) || !loaded.isEmpty());
  EXPECT_EQ(painted(), document) << "no icon to be had: the same muted document";
  // This view shares the cache that already knows the answer, so hasNoIcon() holds straight after
  // setApplication(), with no turn of the event loop between.
  ApplicationIconView view(50, nullptr, &cache);
  view.setApplication(application, icon, "Gamma");
  EXPECT_TRUE(view.hasNoIcon());
  EXPECT_EQ(view.accessibleName(), "Gamma");
  view.resize(50, 50);
  QImage shown(50, 50, QImage::Format_ARGB32_Premultiplied);
  shown.fill(Qt::transparent);
  // Only the widget's own painting is rendered, without the window background, which would
  // otherwise fill the transparent pixels and make the two images differ.
  view.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_EQ(shown, document);
}

// The view model's list stays the same throughout; chips and search only change which of its rows
// the list's model passes on.
TEST_F(ApplicationsViewTest, FiltersSearchAndTheNinetyDayEdge) {
  auto view = makeView();
  viewModel->installedApps.set(catalogue());
  settle();
  EXPECT_EQ(names(*view), (std::vector<std::string>{"Alpha Editor", "Beta", "Gamma"}));
  // The chips are taken in the order 1, 2, 0, so the loop ends on All and the search that follows
  // starts from the whole list. Beta, last used exactly 90 days ago, counts as unused; Gamma, with
  // no known last use, does not.
  const struct {
    size_t chip;
    const char* label;
    std::vector<std::string> names;
  } chips[] = {
      {1, "Unused > 90d", {"Beta"}},  // 89 days is still in use
      {2, "Running", {"Alpha Editor"}},
      {0, "All", {"Alpha Editor", "Beta", "Gamma"}},
  };
  for (const auto& test : chips) {
    SCOPED_TRACE(test.label);
    EXPECT_EQ(view->filterChip(test.chip)->label(), test.label);
    view->filterChip(test.chip)->click();
    settle();
    EXPECT_TRUE(view->filterChip(test.chip)->isActive());
    EXPECT_EQ(names(*view), test.names);
  }
  // The text occurs in Beta's identifier, org.beta.Tool, and not in its name, and its case
  // differs. One row therefore shows both that identifiers are searched and that case is ignored.
  QTest::keyClicks(view->searchField(), "ORG.beta");
  settle();
  EXPECT_EQ(viewModel->appSearchText.get(), "ORG.beta");
  EXPECT_EQ(names(*view), (std::vector<std::string>{"Beta"}));
  // A filter that matches nothing leaves the list empty, and says why.
  view->filterChip(2)->click();
  settle();
  // Running lets through Alpha alone and the search text Beta alone. The two are combined, so no
  // row is left.
  EXPECT_EQ(view->appModel().rowCount(), 0);
  EXPECT_FALSE(view->appList()->isVisible());
  EXPECT_TRUE(view->appsEmptyLabel()->isVisible());
  EXPECT_EQ(view->appsEmptyLabel()->text(), "No applications match this filter or search.");
  expectAccessibleNames(*view);
  // Only the chip goes back to All. The search text still stands, and Beta's row is enough to
  // bring the list back.
  view->filterChip(0)->click();
  settle();
  EXPECT_TRUE(view->appList()->isVisible());
  EXPECT_FALSE(view->appsEmptyLabel()->isVisible());
}

// Without any application (none found, or before the first reading) the
// list's place says so, in the interface language.
TEST_F(ApplicationsViewTest, AnEmptyCatalogueSaysSo) {
  auto view = makeView();
  // Both conditions are set by hand: no application, and no cataloguing under way. While the first
  // reading runs, a placeholder has the list's place instead of this message.
  viewModel->installedApps.set({});
  viewModel->isScanningAppsCatalog.set(false);
  for (const auto& [language, text] :
       {std::pair{vorn::VornLanguage::en, "No applications found. Refresh Apps reads the applications installed on "
                                          "this system and in your home folder."},
        std::pair{vorn::VornLanguage::tr,
                  "Uygulama bulunamadı. Uygulamaları Tara, bu sistemde ve ev klasörünüzde kurulu uygulamaları okur."}}) {
    // The language changes under a view that is already shown, so the second round checks that the
    // message is replaced in place and not only chosen when the view is built.
    viewModel->language.set(language);
    settle();
    EXPECT_FALSE(view->appList()->isVisible());
    EXPECT_TRUE(view->appsEmptyLabel()->isVisible());
    EXPECT_EQ(view->appsEmptyLabel()->text().toStdString(), text);
  }
  viewModel->language.set(vorn::VornLanguage::en);
}

TEST_F(ApplicationsViewTest, RowsShowBadgesAndTheRunningAppAloneHasQuit) {
  // The process runs from the AppImage's temporary mount, so its executable's path says nothing of
  // the file in the home. The appImage path set on the next line is what ties process 4242 to
  // Alpha.
  RunningProcess alphaProcess = testing::runningProcess(4242, ::getuid(), "/tmp/.mount_AlphaX1/usr/bin/alpha", "alpha");
  alphaProcess.process.appImage = home("Applications/Alpha.AppImage");
  fakes.processes->processes = {alphaProcess};
  auto view = makeView();
  viewModel->installedApps.set(catalogue());
  settle();
  const QRect alpha = view->appList()->visualRect(view->appModel().index(rowOf(*view, "Alpha Editor")));
  const QRect beta = view->appList()->visualRect(view->appModel().index(rowOf(*view, "Beta")));
  const QImage image = view->appList()->viewport()->grab().toImage();
  const double ratio = image.devicePixelRatio();
  // Brings a row's logical rectangle into the grab's device pixels, as in the icon test.
  const auto scaled = [&](const QRect& rect) {
    return QRectF(QPointF(rect.topLeft()) * ratio, QPointF(rect.bottomRight()) * ratio).toRect();
  };
  // The universal badge's blue and the running badge's green on Alpha's
  // row; neither on Beta's, whose Intel badge is amber.
  EXPECT_TRUE(showsColour(image, scaled(alpha), QColor(0x38, 0xBD, 0xF8)));
  EXPECT_TRUE(showsColour(image, scaled(alpha), vorn::qColor(vorn::VornGlassTokens::success)));
  EXPECT_FALSE(showsColour(image, scaled(beta), QColor(0x38, 0xBD, 0xF8), 12));
  EXPECT_TRUE(showsColour(image, scaled(beta), QColor(0xFB, 0xBF, 0x24)));

  // Quit only where the application runs.
  const auto alphaLayout = InstalledAppDelegate::rowLayout(alpha, true);
  const auto betaLayout = InstalledAppDelegate::rowLayout(beta, false);
  EXPECT_FALSE(alphaLayout.quit.isEmpty());
  EXPECT_TRUE(betaLayout.quit.isEmpty());
  // The delegate refuses a part that the row does not offer and says so with false, so the
  // keyboard and menus cannot reach Quit on Beta either.
  EXPECT_FALSE(view->appDelegate().activate(rowOf(*view, "Beta"), AppPart::quit));
  // A real mouse click, aimed with the delegate's own layout, so it also checks that the place
  // where Quit is laid out is the place that reacts.
  QTest::mouseClick(view->appList()->viewport(), Qt::LeftButton, {}, alphaLayout.quit.center().toPoint());
  // The click's action runs after its event and looks the processes up on
  // a worker: the action first, then the worker waited for. The request
  // waits for the window's confirmation; nothing is signalled yet.
  settle();
  bed.finishWork();
  settle();
  ASSERT_TRUE(viewModel->pendingQuitRequest.get());
  EXPECT_EQ(viewModel->pendingQuitRequest.get()->appName, "Alpha Editor");
  EXPECT_EQ(viewModel->pendingQuitRequest.get()->processes,
            (std::vector<QuitConfirmationRequest::Process>{{4242, "alpha"}}));
  // The click ends in a request held by the view model. The fake's list of quit requests staying
  // empty shows that no process was asked to end.
  EXPECT_TRUE(fakes.processes->quitRequests.empty());

  // The capsule of universal slices over the installed list alone.
  EXPECT_TRUE(view->universalCapsule()->isVisible());
  // The sum over the whole catalogue: 320 bytes from Alpha and 0 from each of the others.
  EXPECT_EQ(view->universalCapsuleText()->text().toStdString(),
            "Universal Non-Native Slices: " + vorn::VornByteFormatter::format(320));
  view->modeButton(1)->click();
  settle();
  EXPECT_FALSE(view->universalCapsule()->isVisible());
  EXPECT_EQ(viewModel->applicationsSubMode.get(), ApplicationsSubMode::ghostLeftovers);
  EXPECT_TRUE(view->modeButton(1)->isActive());
  EXPECT_FALSE(view->modeButton(0)->isActive());
}

// Holds the engine at its gate to look at the panel in the middle of a run. makeView() cannot be
// used here: it waits for the work to finish, which a closed gate prevents.
TEST_F(ApplicationsViewTest, RefreshAndThePlaceholderWhileCataloguing) {
  testing::FakeApplicationCatalog& engine = *fakes.factory->catalog;
  engine.gate.close();
  auto view = new ApplicationsCenterView(*viewModel);
  std::unique_ptr<ApplicationsCenterView> owner(view);
  view->resize(1200, 760);
  view->show();
  settle();
  // Blocks until a worker has reached the gate. Without it the checks below could run before the
  // cataloguing had begun.
  engine.gate.waitForCalls(1);
  settle();
  // No application known yet: the placeholder, Refresh disabled.
  EXPECT_TRUE(view->scanningPlaceholder()->isVisible());
  EXPECT_FALSE(view->refreshButton()->isEnabled());
  // Can be filled while the first call is still held, because the engine reads its list after
  // passing the gate. The three rows seen during the second run come from this.
  engine.catalog.installedApps = catalogue();
  engine.gate.open();
  bed.finishWork();
  settle();
  EXPECT_FALSE(view->scanningPlaceholder()->isVisible());
  EXPECT_TRUE(view->refreshButton()->isEnabled());
  // A refresh over a known catalogue keeps the list in place.
  engine.gate.close();
  view->refreshButton()->click();
  // The count runs from the start of the test, so the second run is waited for with 2, not 1.
  engine.gate.waitForCalls(2);
  settle();
  EXPECT_FALSE(view->refreshButton()->isEnabled());
  EXPECT_TRUE(view->appList()->isVisible());
  EXPECT_EQ(view->appModel().rowCount(), 3);
  // The gate is opened again before finishWork(); a worker left waiting at it would keep that call
  // from returning.
  engine.gate.open();
  bed.finishWork();
  settle();
  EXPECT_FALSE(view->appUpdatesButton()->isVisible());  // no updater sibling in this home
}

TEST_F(ApplicationsViewTest, GhostLeftoversCleanSelectedThroughTheConfirmation) {
  // The three folders exist on disk, each holding 10 bytes, but the sizes shown come from the
  // items made below. A label built from the disk would read 30 bytes and not 1230.
  for (const char* path : {".cache/com.gone.a", ".config/com.gone.b", ".var/app/org.gone.Player"}) {
    touch(std::string(path) + "/data", 10);
  }
  // The display name is the last component of the path. For ".cache/com.gone.a" the last slash is
  // at position 6, so the name starts at 7: "com.gone.a".
  const auto ghost = [&](const std::string& relative, int64_t size) {
    return std::make_shared<const OrphanedLeftoverItem>(relative.substr(relative.rfind('/') + 1),
                                                        AppLeftoverCategory::caches, home(relative), size,
                                                        std::nullopt);
  };
  auto view = makeView();
  view->modeButton(1)->click();
  settle();
  // None yet: the empty state under the header, which stays.
  EXPECT_TRUE(view->ghostEmptyCard()->isVisible());
  EXPECT_FALSE(view->cleanSelectedButton()->isEnabled());

  viewModel->orphanedLeftovers.set({ghost(".cache/com.gone.a", 1000), ghost(".config/com.gone.b", 200),
                                    ghost(".var/app/org.gone.Player", 30)});
  // Selection is a set of full paths kept in the view model, separate from the list of ghosts, so
  // the test ticks all three by naming their paths.
  viewModel->selectedOrphanIDs.set(
      {home(".cache/com.gone.a"), home(".config/com.gone.b"), home(".var/app/org.gone.Player")});
  settle();
  EXPECT_FALSE(view->ghostEmptyCard()->isVisible());
  EXPECT_EQ(view->modeButton(1)->label(), "Ghost Leftovers (3)");
  // The label adds up the selected items: 1000 + 200 + 30 = 1230.
  EXPECT_EQ(view->cleanSelectedButton()->label().toStdString(),
            "Clean Selected (" + vorn::VornByteFormatter::format(1230) + ")");
  // A selected row is drawn on the raised surface, a cleared one is not.
  ASSERT_TRUE(view->ghostDelegate().activate(1, GhostPart::checkBox));
  settle();
  // Activating the check box of a ticked row clears it. Row 1 is com.gone.b, which is therefore
  // the one missing from the Trash request further down.
  EXPECT_FALSE(viewModel->selectedOrphanIDs.get().contains(home(".config/com.gone.b")));
  const QImage image = view->ghostList()->viewport()->grab().toImage();
  const double ratio = image.devicePixelRatio();
  const QColor surface = image.pixelColor(
      (QPointF(view->ghostList()->visualRect(view->ghostModel().index(0)).center()) * ratio).toPoint());
  const QColor cleared = image.pixelColor(
      (QPointF(view->ghostList()->visualRect(view->ghostModel().index(1)).center()) * ratio).toPoint());
  // The two rows are compared with each other rather than with fixed colours, so the check holds
  // as long as the selected surface is the lighter one.
  EXPECT_GT(surface.lightness(), cleared.lightness());

  view->cleanSelectedButton()->click();
  // The request is not ready when the click returns, so it is awaited before it is read.
  bed.awaitTrashRequest(*viewModel);
  settle();
  ASSERT_TRUE(viewModel->pendingTrashRequest.get().has_value());
  EXPECT_FALSE(viewModel->pendingTrashRequest.get()->id.empty());
  // The two ghosts still ticked, by path and in list order; the title's count of 2 comes from the
  // same selection.
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->urls,
            (std::vector<std::string>{home(".cache/com.gone.a"), home(".var/app/org.gone.Player")}));
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->title, "2 ghost leftover(s)");
  // Dropping the request leaves the ghosts and their selection as they were. Two ghosts are still
  // ticked in the next step, so the button can be disabled only because a move to the Trash is
  // under way.
  viewModel->pendingTrashRequest.set(std::nullopt);
  viewModel->isTrashing.set(true);
  settle();
  EXPECT_FALSE(view->cleanSelectedButton()->isEnabled());
  viewModel->isTrashing.set(false);

  // Ignoring a ghost drops its row at once; revealing leaves the list.
  ASSERT_TRUE(view->ghostDelegate().activate(2, GhostPart::reveal));
  settle();
  // Revealing may select the item in its parent folder or open a folder. The sum accepts either,
  // but exactly one of them.
  EXPECT_EQ(bed.fileManager->shownItems.size() + bed.fileManager->openedFolders.size(), 1u);
  EXPECT_EQ(view->ghostModel().rowCount(), 3);
  ASSERT_TRUE(view->ghostDelegate().activate(0, GhostPart::ignore));
  settle();
  // Ignoring takes row 0 out of the list, so three rows become two, and the mode button's count
  // follows.
  EXPECT_EQ(view->ghostModel().rowCount(), 2);
  EXPECT_EQ(view->modeButton(1)->label(), "Ghost Leftovers (2)");
  expectAccessibleNames(*view);
}

// Each list's row menu acts on the item it names after the list was made
// anew in another order while the menu stood open (a new catalogue, a new
// ghost search, a new report of the application's leftovers): Uninstall
// inspects that application, Select ticks that ghost and that leftover.
TEST_F(ApplicationsViewTest, ARowsMenuUninstallsItsApplicationAfterTheCatalogueWasReordered) {
  auto view = makeView();
  viewModel->installedApps.set(catalogue());
  settle();
  const int row = rowOf(*view, "Alpha Editor");
  // The menu entry's text is taken before the reordering, from the same delegate that names the
  // row's actions.
  const QString entry =
      view->appDelegate().targetName(view->appModel().index(row), static_cast<int>(AppPart::uninstall));
  testing::chooseAfterReorder(
      *view->appList(), row,
      [&] {
        // catalogue() makes new objects, so the menu has to find its application again by what it
        // is, not by pointer or by row. Alpha moves from row 0 to row 2; a menu that kept the row
        // number would act on Gamma.
        std::vector<Shared<InstalledAppInfo>> reordered = catalogue();
        std::reverse(reordered.begin(), reordered.end());
        viewModel->installedApps.set(reordered);
        settle();
        // Guards the test's own premise: if Alpha had stayed in its row, a menu bound to the row
        // would pass as well.
        ASSERT_NE(rowOf(*view, "Alpha Editor"), row);
      },
      entry);
  bed.finishWork();
  // The fake logs each call with the path it was given, so the log tells which application was
  // inspected and that it was the only one.
  EXPECT_EQ(fakes.factory->leftovers->gate.calls(),
            std::vector<std::string>{"leftovers " + home("Applications/Alpha.AppImage")});
}

TEST_F(ApplicationsViewTest, AGhostsMenuTicksItsGhostAfterTheGhostsWereReordered) {
  const auto ghost = [&](const std::string& relative) {
    return std::make_shared<const OrphanedLeftoverItem>(relative.substr(relative.rfind('/') + 1),
                                                        AppLeftoverCategory::caches, home(relative), 100, std::nullopt);
  };
  auto view = makeView();
  view->modeButton(1)->click();
  viewModel->orphanedLeftovers.set({ghost(".cache/com.gone.a"), ghost(".cache/com.gone.b")});
  // Starts with nothing ticked, so the set compared at the end holds just what the menu added.
  viewModel->selectedOrphanIDs.set({});
  settle();
  const QString entry =
      view->ghostDelegate().targetName(view->ghostModel().index(0), static_cast<int>(GhostPart::checkBox));
  testing::chooseAfterReorder(
      *view->ghostList(), 0,
      [&] { viewModel->orphanedLeftovers.set({ghost(".cache/com.gone.b"), ghost(".cache/com.gone.a")}); }, entry);
  // After the reordering row 0 is com.gone.b. Finding com.gone.a ticked shows that the menu kept
  // to the item it was opened on.
  EXPECT_EQ(viewModel->selectedOrphanIDs.get(), (std::set<std::string>{home(".cache/com.gone.a")}));
}

TEST_F(ApplicationsViewTest, ALeftoversMenuTicksItsLeftoverAfterANewReportReorderedThem) {
  // Sets a report with the same two leftovers in either order. Both are caches, so they share one
  // header at row 0 and take rows 1 and 2. The selection is emptied after the report is set, so
  // each report starts with nothing ticked.
  const auto report = [&](bool alphaFirst) {
    std::vector<AppLeftoverItem> leftovers{
        AppLeftoverItem(home(".cache/Alpha"), AppLeftoverCategory::caches, 1000, std::nullopt),
        AppLeftoverItem(home(".cache/AlphaHelper"), AppLeftoverCategory::caches, 2000, std::nullopt)};
    if (!alphaFirst) {
      std::swap(leftovers[0], leftovers[1]);
    }
    viewModel->appReport.set(AppBundleReport{home("Applications/Alpha.AppImage"), "Alpha Editor", "com.example.alpha",
                                             4'000'000, std::move(leftovers), {}});
    viewModel->selectedLeftoverIDs.set({});
  };
  auto view = makeView();
  // The mode is set directly because no application is inspected here; the report is put into the
  // view model by hand.
  viewModel->applicationsSubMode.set(ApplicationsSubMode::bundleInspector);
  report(true);
  settle();
  AppLeftoverUninstallerView& inspector = *view->inspector();
  ASSERT_EQ(inspector.model().item(1)->url, home(".cache/Alpha"));  // under its group's header
  const QString entry =
      inspector.delegate().targetName(inspector.model().index(1), static_cast<int>(LeftoverPart::checkBox));
  testing::chooseAfterReorder(
      *inspector.leftoverList(), 1,
      [&] {
        report(false);
        settle();
        // Confirms that row 1 now belongs to the other leftover, without which the last check
        // would prove nothing. A failure here leaves only this lambda, not the whole test.
        ASSERT_EQ(inspector.model().item(1)->url, home(".cache/AlphaHelper"));
      },
      entry);
  EXPECT_EQ(viewModel->selectedLeftoverIDs.get(), (std::set<std::string>{home(".cache/Alpha")}));
}

// Follows one application through Reset, Uninstall, the Trash request and Ignore. The steps build
// on each other: ticks made or cleared in one are the starting point of the next, so moving a step
// changes the numbers after it.
TEST_F(ApplicationsViewTest, ResetAndUninstallOpenTheInspectorWhoseTrashAsksForConfirmation) {
  testing::FakeAppLeftoverEngine& engine = *fakes.factory->leftovers;
  touch(".config/Alpha/settings.json", 2000);
  touch(".cache/Alpha/blob", 1000);
  touch("Applications/Alpha.AppImage", 100);
  // The application's size here is 4,000,000, while its file on disk has 100 bytes. The labels
  // below follow the report.
  engine.report = AppBundleReport{home("Applications/Alpha.AppImage"),
                                  "Alpha Editor",
                                  "com.example.alpha",
                                  4'000'000,
                                  {AppLeftoverItem(home(".config/Alpha"), AppLeftoverCategory::preferences, 2000,
                                                   std::nullopt),
                                   AppLeftoverItem(home(".cache/Alpha"), AppLeftoverCategory::caches, 1000,
                                                   std::nullopt)},
                                  {}};
  auto view = makeView();
  viewModel->installedApps.set(catalogue());
  settle();
  AppLeftoverUninstallerView& inspector = *view->inspector();

  // Reset: the inspector, the application kept.
  ASSERT_TRUE(view->appDelegate().activate(rowOf(*view, "Alpha Editor"), AppPart::reset));
  settle();
  EXPECT_EQ(viewModel->applicationsSubMode.get(), ApplicationsSubMode::bundleInspector);
  EXPECT_TRUE(inspector.isVisible());
  bed.finishWork();
  settle();
  ASSERT_TRUE(inspector.reportPage()->isVisible());
  EXPECT_EQ(inspector.appName()->text(), "Alpha Editor");
  EXPECT_EQ(inspector.bundleIdentifier()->text(), "com.example.alpha");
  EXPECT_EQ(inspector.kind()->text(), "AppImage");
  EXPECT_FALSE(inspector.includeApplication()->isChecked());
  // Both leftovers start ticked, and the application is left out after a Reset: 2000 + 1000 =
  // 3000.
  EXPECT_EQ(inspector.summary()->text().toStdString(), "2 item(s) • " + vorn::VornByteFormatter::format(3000));
  // Grouped by place: a header, then its leftover, twice.
  ASSERT_EQ(inspector.model().rowCount(), 4);
  EXPECT_TRUE(inspector.model().isHeader(0));
  EXPECT_EQ(inspector.model().item(1)->url, home(".config/Alpha"));
  EXPECT_TRUE(inspector.model().isHeader(2));
  EXPECT_EQ(inspector.trashButton()->label().toStdString(), "Trash (" + vorn::VornByteFormatter::format(3000) + ")");

  // Uninstall: the application too.
  view->modeButton(0)->click();
  settle();
  ASSERT_TRUE(view->appDelegate().activate(rowOf(*view, "Alpha Editor"), AppPart::uninstall));
  settle();
  // The uninstall inspects the application anew. The report arrives with both leftovers ticked
  // again, this time with the application as well.
  bed.finishWork();
  settle();
  EXPECT_TRUE(inspector.includeApplication()->isChecked());
  ASSERT_TRUE(inspector.delegate().activate(2 + 1, LeftoverPart::checkBox));  // the cache leftover
  settle();
  // With everything ticked it would be 4,000,000 + 2000 + 1000; clearing the cache leftover takes
  // off 1000 and leaves 4,002,000.
  EXPECT_EQ(inspector.trashButton()->label().toStdString(),
            "Trash (" + vorn::VornByteFormatter::format(4'002'000) + ")");
  inspector.trashButton()->click();
  bed.awaitTrashRequest(*viewModel);
  settle();
  ASSERT_TRUE(viewModel->pendingTrashRequest.get().has_value());
  // Leftovers come first and the application last. The title's count of 2 includes the
  // application: one leftover and the AppImage.
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->urls,
            (std::vector<std::string>{home(".config/Alpha"), home("Applications/Alpha.AppImage")}));
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->title, "Alpha Editor (2 items)");
  viewModel->pendingTrashRequest.set(std::nullopt);

  // Nothing chosen: disabled, the plain label; the toggle alone enables it.
  ASSERT_TRUE(inspector.delegate().activate(1, LeftoverPart::checkBox));
  // The cache leftover was cleared earlier and the settings just now, so taking the application
  // out as well leaves nothing to move.
  inspector.includeApplication()->click();
  settle();
  EXPECT_FALSE(viewModel->includeAppBundleInTrash.get());
  EXPECT_FALSE(inspector.trashButton()->isEnabled());
  EXPECT_EQ(inspector.trashButton()->label(), "Move Selected to Trash");
  inspector.includeApplication()->click();
  settle();
  EXPECT_TRUE(inspector.trashButton()->isEnabled());
  // The application is ticked at this point, so the button goes off for the running move alone.
  viewModel->isTrashing.set(true);
  settle();
  EXPECT_FALSE(inspector.trashButton()->isEnabled());
  viewModel->isTrashing.set(false);

  // Ignoring a leftover keeps its row but drops it from the selection.
  ASSERT_TRUE(inspector.delegate().activate(3, LeftoverPart::checkBox));
  settle();
  // The cache leftover was ticked again just before, so its absence from the selection afterwards
  // is the work of Ignore. The inspector keeps all four rows, unlike the ghost list, which drops
  // an ignored row.
  ASSERT_TRUE(inspector.delegate().activate(3, LeftoverPart::ignore));
  settle();
  EXPECT_FALSE(viewModel->selectedLeftoverIDs.get().contains(home(".cache/Alpha")));
  EXPECT_EQ(inspector.model().rowCount(), 4);
  expectAccessibleNames(*view);
}

TEST_F(ApplicationsViewTest, TheInspectorsDropZoneAndAReportWithoutLeftovers) {
  auto view = makeView();
  view->modeButton(2)->click();
  settle();
  AppLeftoverUninstallerView& inspector = *view->inspector();
  ASSERT_TRUE(inspector.dropZone()->isVisible());
  EXPECT_EQ(inspector.chooseButton()->label(), "Choose Application");
  EXPECT_FALSE(inspector.isDropTargeted());
  // The dashed outline: the faint border at rest.
  const QImage resting = inspector.dropZone()->grab().toImage();
  const QColor accent = vorn::qColor(vorn::accentColor(vorn::VornProductPalette::deepEmerald));
  // A strip 12 pixels high along the top edge, where the outline runs. The accent colour must not
  // appear in it while nothing is dragged over the zone.
  const QRect outline(0, 0, resting.width(), 12);
  EXPECT_FALSE(showsColour(resting, outline, accent, 20));

  // No chosen item stands for a picker that was closed without a choice. The click must still have
  // opened it exactly once.
  bed.filePicker->chosenItems = {};
  inspector.chooseButton()->click();
  settle();
  EXPECT_EQ(bed.filePicker->openRequests.size(), 1u);

  fakes.factory->leftovers->report = AppBundleReport{home("opt/gamma"), "Gamma", "gamma", 1000, {}, {}};
  viewModel->installedApps.set(catalogue());
  // Opened as by Reset, with the application not ticked. As there are no leftovers either, the
  // Trash button is off, and one click on the toggle is enough to enable it.
  viewModel->inspectInstalledApp(*catalogue()[2], true);
  bed.finishWork();
  settle();
  ASSERT_TRUE(inspector.reportPage()->isVisible());
  EXPECT_TRUE(inspector.emptyMessage()->isVisible());
  // The message ends with the report's identifier, "gamma", not with the display name "Gamma".
  EXPECT_EQ(inspector.emptyMessage()->text(), "No matching leftover files found in your home folder for gamma.");
  EXPECT_EQ(inspector.kind()->text(), "Program started by your desktop entry");
  EXPECT_FALSE(inspector.trashButton()->isEnabled());
  inspector.includeApplication()->click();
  settle();
  EXPECT_TRUE(inspector.trashButton()->isEnabled());
}

// A program's name is shown as it is written: a file may be named with "<"
// and ">", and a label reading them as markup would show "Gamma" in bold for
// "<b>Gamma</b>".
TEST_F(ApplicationsViewTest, TheInspectorShowsANameWithMarkupCharactersAsWritten) {
  auto view = makeView();
  view->modeButton(2)->click();
  settle();
  AppLeftoverUninstallerView& inspector = *view->inspector();
  // Both the name and the identifier carry tags, since either may come from text that the
  // program's author chose.
  fakes.factory->leftovers->report = AppBundleReport{home("opt/gamma"), "<b>Gamma</b>", "<i>gamma</i>", 1000, {}, {}};
  viewModel->installedApps.set(catalogue());
  viewModel->inspectInstalledApp(*catalogue()[2], true);
  bed.finishWork();
  settle();
  ASSERT_TRUE(inspector.reportPage()->isVisible());
  QLabel* name = inspector.appName();
  EXPECT_EQ(name->text(), "<b>Gamma</b>");
  // text() gives back the raw string even when a label renders it as markup, so the check above
  // cannot tell the two apart. The width can: with the tags read as markup only "Gamma" would be
  // laid out, narrower than the whole string.
  EXPECT_GE(name->sizeHint().width(), QFontMetrics(name->font()).horizontalAdvance(name->text()));
}

// Only the first dropped item counts: an application is inspected (three
// dropped at once inspect the first alone), a folder is scanned instead.
TEST_F(ApplicationsViewTest, TheInspectorTakesTheFirstDroppedItem) {
  touch("Applications/Tool-2.0-x86_64.AppImage", 100);
  touch("Applications/Other.AppImage", 100);
  touch("Projects/site/index.html", 10);
  // The report names the first file of the first drop. Which file was really asked for is read
  // from the fake's log, as the fake returns this report for any path.
  fakes.factory->leftovers->report = AppBundleReport{home("Applications/Tool-2.0-x86_64.AppImage"), "Tool", "Tool",
                                                     100, {}, {}};
  auto view = makeView();
  view->modeButton(2)->click();
  settle();
  AppLeftoverUninstallerView& inspector = *view->inspector();
  // Builds the drag by hand and sends it straight to the inspector. The enter event has to come
  // first: accepting it marks the zone as targeted, and the drop clears that mark. The events only
  // point to the mime data, so it must live until both have been handled.
  const auto drop = [&](const std::vector<std::string>& relatives) {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& relative : relatives) {
      urls << QUrl::fromLocalFile(QString::fromStdString(home(relative)));
    }
    data.setUrls(urls);
    const QPointF middle = QRectF(inspector.rect()).center();
    QDragEnterEvent enter(middle.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&inspector, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(inspector.isDropTargeted());
    QDropEvent dropped(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&inspector, &dropped);
    EXPECT_FALSE(inspector.isDropTargeted());
    settle();
    bed.finishWork();
    settle();
  };
  drop({"Applications/Tool-2.0-x86_64.AppImage", "Applications/Other.AppImage", "Projects/site"});
  EXPECT_EQ(fakes.factory->leftovers->gate.calls(),
            (std::vector<std::string>{"leftovers " + home("Applications/Tool-2.0-x86_64.AppImage")}));
  ASSERT_TRUE(inspector.reportPage()->isVisible());
  EXPECT_EQ(inspector.appName()->text(), "Tool");
  // A dropped application is inspected for its leftovers alone.
  EXPECT_FALSE(inspector.includeApplication()->isChecked());

  drop({"Projects/site"});
  // Still one call, the one from the first drop: a folder does not reach the leftover engine but
  // becomes the folder to scan.
  EXPECT_EQ(fakes.factory->leftovers->gate.calls().size(), 1u);
  EXPECT_EQ(viewModel->selectedFolderURL.get(), home("Projects/site"));

  // An application whose name is not UTF-8 is inspected at its own path.
  touch("Applications/\xC7izim-1.0.AppImage", 100);
  // The name holds the single byte 0xC7, which is not valid UTF-8 and would be lost on the way
  // through a QString. Percent-encoding the raw bytes, with slashes left as they are, gives
  // "%C7izim-1.0.AppImage" and keeps the byte.
  const QByteArray bytes = QByteArray::fromStdString(home("Applications/\xC7izim-1.0.AppImage"));
  QMimeData data;
  data.setUrls({QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"))});
  const QPointF middle = QRectF(inspector.rect()).center();
  QDragEnterEvent enter(middle.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&inspector, &enter);
  QDropEvent dropped(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&inspector, &dropped);
  settle();
  bed.finishWork();
  settle();
  // Two calls in all: the first drop and this one. It is asserted before back() is read.
  ASSERT_EQ(fakes.factory->leftovers->gate.calls().size(), 2u);
  // Compared byte for byte with the original path, so a byte replaced on the way would show.
  EXPECT_EQ(fakes.factory->leftovers->gate.calls().back(), "leftovers " + bytes.toStdString());
}

// The keyboard and screen-reader walk of each sub-mode with its lists
// filled (the window's walk sees the installed list only, and empty).
TEST_F(ApplicationsViewTest, EverySubModeIsNamedAndReachableByTab) {
  touch(".cache/com.gone.a/data", 10);
  fakes.factory->leftovers->report =
      AppBundleReport{home("opt/gamma"), "Gamma", "gamma", 1000,
                      {AppLeftoverItem(home(".config/gamma"), AppLeftoverCategory::preferences, 10, std::nullopt)},
                      {}};
  auto view = makeView();
  viewModel->installedApps.set(catalogue());
  viewModel->orphanedLeftovers.set({std::make_shared<const OrphanedLeftoverItem>(
      "com.gone.a", AppLeftoverCategory::caches, home(".cache/com.gone.a"), 10, std::nullopt)});
  viewModel->selectedOrphanIDs.set({home(".cache/com.gone.a")});
  settle();
  // The same view is walked in both languages, so names that failed to change with the language or
  // went missing would show in the second round.
  for (const vorn::VornLanguage language : {vorn::VornLanguage::en, vorn::VornLanguage::tr}) {
    viewModel->language.set(language);
    for (size_t mode = 0; mode < 3; ++mode) {
      view->modeButton(mode)->click();
      settle();
      const testing::AccessibilityGaps gaps = testing::accessibilityGaps(*view);
      // A lower bound on what the walk found. Without it, a walk that met no control would report
      // no gaps and pass.
      EXPECT_GE(gaps.controls, 5);  // the mode buttons, Refresh and at least one control of the mode
      EXPECT_TRUE(gaps.empty()) << "mode " << mode << ", " << language.rawValue() << ":\n"
                                << gaps.report().toStdString();
    }
    // The loop above shows the inspector with its drop zone. The report is a different page with
    // controls of its own, so it is walked separately.
    viewModel->inspectInstalledApp(*catalogue()[2], false);
    bed.finishWork();
    settle();
    ASSERT_TRUE(view->inspector()->reportPage()->isVisible());
    const testing::AccessibilityGaps gaps = testing::accessibilityGaps(*view);
    EXPECT_TRUE(gaps.empty()) << "the report, " << language.rawValue() << ":\n" << gaps.report().toStdString();
    // Takes the report away again, so that the next language finds the drop zone in the third mode
    // and not the report.
    viewModel->appReport.set(std::nullopt);
  }
}

TEST_F(ApplicationsViewTest, TurkishLeavesNoEnglish) {
  // Set before the view is made, so this covers the texts chosen while the panel is built.
  viewModel->language.set(vorn::VornLanguage::tr);
  auto view = makeView();
  viewModel->installedApps.set(catalogue());
  settle();
  // Collected again after each change of mode or page, since it is a copy of what was shown at
  // that moment.
  QString texts = shownTexts(*view).join('\n');
  for (const char* turkish : {"Kurulu Uygulamalar (3)", "Hayalet Artıklar (0)", "Paket İnceleyici / Sıfırla",
                              "Uygulamaları Tara", "Tümü", "90g+ Kullanılmayan", "Evrensel", "Açık",
                              "Uygulama veya kimlik ara…", "Evrensel Ek Mimari"}) {
    EXPECT_TRUE(texts.contains(QString::fromUtf8(turkish))) << turkish;
  }
  // Looked for as parts of words anywhere in the collected text, so these have to be words that no
  // Turkish text or application name on the page contains.
  for (const char* english : {"Installed", "Ghost", "Inspector", "Refresh", "Unused", "Universal", "Running",
                              "Search"}) {
    EXPECT_FALSE(texts.contains(english)) << english;
  }
  // The row's texts are painted by a delegate and belong to no widget, so they are read through
  // the role a screen reader uses. Row 0 is Alpha, the running one.
  const QString row = view->appModel().data(view->appModel().index(0), Qt::AccessibleTextRole).toString();
  EXPECT_TRUE(row.contains(QString::fromUtf8("Çalışıyor"))) << row.toStdString();
  expectAccessibleNames(*view);

  // No ghosts have been set, so this page shows the empty state, and its texts are the ones
  // checked.
  view->modeButton(1)->click();
  settle();
  texts = shownTexts(*view).join('\n');
  for (const char* turkish : {"Hayalet Artıklar (Silinmiş Uygulama Kalıntıları)", "Seçilenleri Temizle",
                              "Hayalet Uygulama Artığı Bulunmadı"}) {
    EXPECT_TRUE(texts.contains(QString::fromUtf8(turkish))) << turkish;
  }
  for (const char* english : {"Orphaned", "Clean Selected", "Zero Ghost", "left behind"}) {
    EXPECT_FALSE(texts.contains(english)) << english;
  }

  view->modeButton(2)->click();
  settle();
  texts = shownTexts(*view).join('\n');
  for (const char* turkish : {"Uygulama Artığı Tarayıcısı", "Uygulama Seç"}) {
    EXPECT_TRUE(texts.contains(QString::fromUtf8(turkish))) << turkish;
  }
  for (const char* english : {"Scanner", "Choose", "Drag"}) {
    EXPECT_FALSE(texts.contains(english)) << english;
  }
  // A single leftover, which gives the summary "1 öğe". The Desktop entry kind comes from Gamma's
  // entry in the catalogue.
  fakes.factory->leftovers->report =
      AppBundleReport{home("opt/gamma"), "Gamma", "gamma", 1000,
                      {AppLeftoverItem(home(".config/gamma"), AppLeftoverCategory::preferences, 10, std::nullopt)},
                      {}};
  viewModel->inspectInstalledApp(*catalogue()[2], false);
  bed.finishWork();
  settle();
  texts = shownTexts(*view).join('\n');
  for (const char* turkish : {"Bulunan Artıklar (Güvenli Önizleme)", "Başka Uygulama Seç", "Uygulamayı da Çöpe taşı",
                              "Masaüstü girdinizin başlattığı program", "1 öğe"}) {
    EXPECT_TRUE(texts.contains(QString::fromUtf8(turkish))) << turkish;
  }
  for (const char* english : {"Discovered", "Inspect Another", "Also move", "desktop entry", "item(s)", "Trash ("}) {
    EXPECT_FALSE(texts.contains(english)) << english;
  }
  expectAccessibleNames(*view);
}

// This build's catalogue and leftover engines over the test's home, the
// others the bed's fakes.
class RealApplicationEngines final : public WorkspaceEngineFactory {
 public:
  // Shares ownership of the bed's factory, so the fakes behind it live as long as this factory
  // does.
  explicit RealApplicationEngines(std::shared_ptr<testing::FakeEngineFactory> bed) : bed_(std::move(bed)) {}

  std::unique_ptr<AppTrashWatch> makeAppTrashWatch(const std::string& home) const override {
    return bed_->makeAppTrashWatch(home);
  }
  // One of the two engines taken from the real factory. The home is passed on unchanged, so the
  // engine reads the folder the caller names.
  std::shared_ptr<const ApplicationCatalogEngine> makeApplicationCatalog(const std::string& home) const override {
    return real_.makeApplicationCatalog(home);
  }
  // The second real engine. It has to be real together with the catalogue: what counts as an
  // orphan depends on which applications are installed.
  std::shared_ptr<const AppLeftoverEngine> makeAppLeftoverScanner(const std::string& home) const override {
    return real_.makeAppLeftoverScanner(home);
  }
  // From here on each call is handed to the bed's factory with its arguments unchanged. An engine
  // added to the base class needs a forwarding method here too.
  std::shared_ptr<const PerformanceEngine> makePerformanceEngine(const std::string& home) const override {
    return bed_->makePerformanceEngine(home);
  }
  std::shared_ptr<const ProtectionEngine> makeProtectionEngine(const std::string& home) const override {
    return bed_->makeProtectionEngine(home);
  }
  std::shared_ptr<const SmartCareRunEngine> makeSmartCareEngine(const std::string& home) const override {
    return bed_->makeSmartCareEngine(home);
  }
  std::shared_ptr<const DevArtifactEngine> makeDevArtifactDetector(int64_t workers) const override {
    return bed_->makeDevArtifactDetector(workers);
  }
  std::shared_ptr<const DuplicateEngine> makeDuplicateFinder(
      bool skip, int64_t workers, std::shared_ptr<vorn::WorkPriority> priority) const override {
    return bed_->makeDuplicateFinder(skip, workers, std::move(priority));
  }
  std::shared_ptr<const SimilarPhotoEngine> makeSimilarPhotoFinder() const override {
    return bed_->makeSimilarPhotoFinder();
  }
  std::shared_ptr<const DiskScanEngine> makeDiskScanner(const DiskScanSettings& settings) const override {
    return bed_->makeDiskScanner(settings);
  }
  std::shared_ptr<const ShredEngine> makeShredder(const std::string& home) const override {
    return bed_->makeShredder(home);
  }
  std::shared_ptr<const DockerEngine> makeDockerEngine() const override { return bed_->makeDockerEngine(); }
  std::shared_ptr<const TrashEngine> makeTrashEngine(const std::string& home) const override {
    return bed_->makeTrashEngine(home);
  }

 private:
  std::shared_ptr<testing::FakeEngineFactory> bed_;
  // Held by value and used from const methods, so making an engine must not change the factory.
  LinuxWorkspaceEngineFactory real_;
};

// A generated home with one application of each kind this system installs
// in a home folder, their leftovers and two orphans, catalogued and
// inspected by the real engines through the panel.
TEST_F(ApplicationsViewTest, AnAppImageAFlatpakAndADesktopEntryProgramInspectedForReal) {
  const fs::path root = bed.home();
  // Writes the exact bytes given, in binary mode, after making the parent folders.
  const auto write = [&](const std::string& relative, const std::string& content) {
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative, std::ios::binary) << content;
  };
  // The files begin with an x86-64 ELF header so that they pass for programs; the rest is filler
  // that only gives them a size.
  const std::string elf = testing::elfHeader(EM_X86_64);
  // A Flatpak application of the user's installation and its data.
  testing::TemporaryFolder& folder = bed.folder;
  // The Flatpak writer takes paths relative to the temporary folder, and the home lies below that
  // folder, so the part between the two is worked out first.
  const fs::path homeInFolder = fs::relative(root, folder.path());
  testing::writeFlatpak(folder, homeInFolder / ".local/share/flatpak",
                        {"org.example.Notes", "Notes", std::string("3.2"), "x86_64", elf + std::string(9000, 'n')});
  write(".var/app/org.example.Notes/config/notes.ini", std::string(300, 'c'));
  // An AppImage and what it keeps in the XDG folders.
  write("Applications/Tool-1.4.2-x86_64.AppImage", elf + std::string(70'000, 't'));
  // A newly written file has no execute permission, so it is added here.
  fs::permissions(root / "Applications/Tool-1.4.2-x86_64.AppImage", fs::perms(0755));
  write(".config/Tool/tool.conf", std::string(500, 'c'));
  write(".cache/Tool/index", std::string(4000, 'i'));
  // A program in the home folder that the user's own desktop entry starts.
  write("Apps/studio/studio", elf + std::string(20'000, 's'));
  fs::permissions(root / "Apps/studio/studio", fs::perms(0755));
  // The %F in Exec is a field code for files, not part of the program's path, so the engine has to
  // separate the two. The entry itself lies in the home and is expected among Studio's leftovers
  // below.
  write(".local/share/applications/studio.desktop",
        "[Desktop Entry]\nType=Application\nName=Studio\nExec=" + (root / "Apps/studio/studio").native() + " %F\n");
  write(".config/studio/recent.json", std::string(200, 'r'));
  // Orphans: a removed Flatpak's data and a removed application's settings.
  write(".var/app/org.gone.Player/cache/blob", std::string(80'000, 'g'));
  write(".config/com.gone.Mailer/state", std::string(70'000, 'm'));

  // Only the engines are exchanged; the other services remain the bed's. The fixture's view model
  // was built over the fakes, so a new one is made, before any view refers to the old one.
  WorkspaceServices services = bed.services();
  services.engines = std::make_shared<RealApplicationEngines>(bed.engines);
  viewModel = std::make_unique<CleanWorkspaceViewModel>(services);
  bed.finishWork();
  auto view = makeView();
  bed.finishWork();
  settle();

  std::vector<std::string> listed = names(*view);
  // Sorted before comparing, so the order in which the engine finds applications is not part of
  // what is checked.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"Notes", "Studio", "Tool"}));
  std::vector<std::string> ghosts;
  for (const Shared<OrphanedLeftoverItem>& item : viewModel->orphanedLeftovers.get()) {
    ghosts.push_back(item->url);
  }
  std::sort(ghosts.begin(), ghosts.end());
  // The whole list is compared, so it also shows that the data of Notes, Tool and Studio is
  // credited to them and not reported as orphaned.
  EXPECT_EQ(ghosts, (std::vector<std::string>{home(".config/com.gone.Mailer"), home(".var/app/org.gone.Player")}));

  // The expected leftovers are written in sorted order because the found ones are sorted before
  // the comparison. Studio's settings folder is matched by its lower-case name, and its desktop
  // entry is listed with it.
  const struct {
    const char* name;
    const char* kind;
    std::vector<std::string> leftovers;
  } cases[] = {
      {"Notes", "Flatpak application", {home(".var/app/org.example.Notes")}},
      {"Tool", "AppImage", {home(".cache/Tool"), home(".config/Tool")}},
      {"Studio", "Program started by your desktop entry",
       {home(".config/studio"), home(".local/share/applications/studio.desktop")}},
  };
  AppLeftoverUninstallerView& inspector = *view->inspector();
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // Back to the installed list first, since the round before ended in the inspector.
    view->modeButton(0)->click();
    settle();
    const int row = rowOf(*view, test.name);
    ASSERT_GE(row, 0);
    // Copied now, while the row is known, for the comparison with the Trash request after the
    // panel has moved on.
    const std::string url = view->appModel().app(row)->url;
    ASSERT_TRUE(view->appDelegate().activate(row, AppPart::uninstall));
    settle();
    bed.finishWork();
    settle();
    ASSERT_TRUE(inspector.reportPage()->isVisible());
    EXPECT_EQ(inspector.appName()->text().toStdString(), test.name);
    EXPECT_EQ(inspector.kind()->text().toStdString(), test.kind);
    std::vector<std::string> found;
    for (int index = 0; index < inspector.model().rowCount(); ++index) {
      // Header rows hold no item and give null, so only the leftovers are collected.
      if (const AppLeftoverItem* item = inspector.model().item(index)) {
        found.push_back(item->url);
      }
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, test.leftovers);
    // The Trash request takes every leftover and the application; nothing
    // is moved before the confirmation.
    inspector.trashButton()->click();
    bed.awaitTrashRequest(*viewModel);
    settle();
    ASSERT_TRUE(viewModel->pendingTrashRequest.get().has_value());
    // The application comes after its leftovers in the request, so the last path must be its own.
    EXPECT_EQ(viewModel->pendingTrashRequest.get()->urls.back(), url);
    EXPECT_TRUE(fs::exists(url));
    // Cleared so that the next round waits for its own request and does not read this one.
    viewModel->pendingTrashRequest.set(std::nullopt);
  }
}

}  // namespace
}  // namespace sorvik
