// sorvik-duplicates-screenshot WORK_FOLDER OUTPUT_FOLDER: makes a folder of
// generated photos and documents with planted copies (exact copies in
// Backup and Downloads; resized, recompressed and cropped versions of the
// same scenes), runs the application's real duplicate and similar-photo
// scans over it through the workspace view model, shows the duplicates
// workspace in a top-level window and saves, in English and Turkish:
//   duplicates-tree-<en|tr>.png     the folder tree with a selection
//   duplicates-groups-<en|tr>.png   the hash-group cards with thumbnails
//   duplicates-similar-<en|tr>.png  the similar photos after Keep Largest
// Each picture waits for what it shows (ScreenPictures.h) and is the window
// with the desktop's frame, grabbed from the screen. Run under Xvfb with a
// window manager by scripts/duplicates-screenshots, with a private home.

#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/WorkspaceApplication.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Duplicates/DuplicatesWorkspaceView.h"
#include "SorvikApp/Views/Duplicates/PhotoThumbnailView.h"
#include "SorvikUI/support/ScreenPictures.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGroundBackground.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

// A scene: a gradient sky, a sun and hills in colours of its own.
QImage scene(int index, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor skies[4][2] = {{QColor(40, 90, 170), QColor(250, 190, 120)},
                              {QColor(20, 30, 70), QColor(120, 80, 160)},
                              {QColor(120, 190, 230), QColor(230, 240, 250)},
                              {QColor(200, 80, 60), QColor(250, 210, 90)}};
  QLinearGradient sky(0, 0, 0, height);
  sky.setColorAt(0, skies[index % 4][0]);
  sky.setColorAt(1, skies[index % 4][1]);
  painter.fillRect(image.rect(), sky);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 240, 200));
  painter.drawEllipse(QPointF(width * (0.2 + 0.15 * index), height * 0.3), width * 0.08, width * 0.08);
  const QColor hills[4] = {QColor(40, 110, 60), QColor(30, 40, 50), QColor(70, 140, 90), QColor(90, 60, 40)};
  for (int hill = 0; hill < 3; ++hill) {
    painter.setBrush(hills[index % 4].darker(100 + hill * 25));
    painter.drawEllipse(QPointF(width * (0.25 + 0.3 * hill), height * (1.0 + 0.05 * hill)), width * 0.45,
                        height * (0.45 - 0.05 * hill));
  }
  return image;
}

bool write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void makeFolder(const QString& root) {
  const QString names[4] = {"Harbour", "Night sky", "Meadow", "Canyon"};
  QDir().mkpath(root + "/Pictures/Holiday");
  for (int index = 0; index < 4; ++index) {
    const QImage original = scene(index, 1600, 1200);
    const QString base = root + "/Pictures/Holiday/" + names[index];
    original.save(base + ".jpg", "JPG", 92);
    // Similar, not identical: smaller, recompressed, slightly cropped.
    original.scaled(1200, 900, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(base + " (small).jpg", "JPG", 80);
    original.copy(40, 30, 1520, 1140).save(base + " (edit).jpg", "JPG", 70);
  }
  // Exact copies in other folders.
  QDir().mkpath(root + "/Backup/Pictures");
  QDir().mkpath(root + "/Downloads");
  for (const QString& name : {QString("Harbour"), QString("Meadow")}) {
    QFile::copy(root + "/Pictures/Holiday/" + name + ".jpg", root + "/Backup/Pictures/" + name + ".jpg");
  }
  QFile::copy(root + "/Pictures/Holiday/Canyon.jpg", root + "/Downloads/Canyon.jpg");
  QFile::copy(root + "/Pictures/Holiday/Harbour.jpg", root + "/Downloads/IMG_2041.jpg");
  QByteArray report(300'000, 'r');
  for (int index = 0; index < report.size(); index += 97) {
    report[index] = static_cast<char>('a' + index % 26);
  }
  write(root + "/Documents/Report 2026.pdf", report);
  write(root + "/Backup/Documents/Report 2026.pdf", report);
  write(root + "/Downloads/Report 2026 (1).pdf", report);
  QByteArray sheet(80'000, 's');
  sheet[10] = 'x';
  write(root + "/Documents/Budget.ods", sheet);
  write(root + "/Backup/Documents/Budget.ods", sheet);
  write(root + "/Documents/Notes.txt", QByteArray("unique notes"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sorvik-duplicates-screenshot WORK_FOLDER OUTPUT_FOLDER\n");
    return 2;
  }
  QApplication application(argc, argv);
  sorvik::ApplicationShell::nameApplication();
  sorvik::ApplicationShell::applyDarkStyle();
  const QString root = QDir(QFile::decodeName(argv[1])).absolutePath();
  const QString output = QFile::decodeName(argv[2]);
  makeFolder(root);

  auto app = std::make_unique<sorvik::WorkspaceApplication>();
  sorvik::CleanWorkspaceViewModel& vm = app->viewModel();
  QWidget window;
  window.setWindowTitle("Sorvik — Duplicates");
  auto* ground = new vorn::VornGroundBackground(vorn::VornProductPalette::deepEmerald, &window);
  auto* outer = new QVBoxLayout(&window);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(ground);
  auto* inner = new QVBoxLayout(ground);
  inner->setContentsMargins(20, 20, 20, 20);
  auto* workspace = new sorvik::DuplicatesWorkspaceView(vm, ground);
  inner->addWidget(workspace);
  window.resize(1320, 840);
  window.show();

  const std::string folder = QFile::encodeName(root).toStdString();
  vm.selectedFolderURL.set(folder);

  int status = 0;
  // Idle: no scan running and no thumbnail on its way. A step that shows
  // new cards waits once more after the paint in which they asked for
  // their thumbnails.
  const auto idle = [&] { return !vm.isScanning.get() && sorvik::ThumbnailRequests::shared().inFlight() == 0; };
  // The window with its frame, as the screen shows it.
  const auto save = [&](const QString& name) {
    const QString path = output + "/" + name;
    if (!sorvik::pictures::grabFramed(window).save(path)) {
      std::fprintf(stderr, "sorvik-duplicates-screenshot: could not write %s\n", qPrintable(path));
      status = 1;
    }
  };
  using sorvik::pictures::Step;
  std::vector<Step> steps{
      // The desktop's frame around the window.
      {[] {}, [&] { return sorvik::pictures::framed(window); }},
      // The panel is used through its own buttons where it has them.
      {[&] { workspace->scanDuplicatesButton()->click(); },
       [&] { return idle() && !vm.duplicateGroups.get().empty(); }},
      // Keep Oldest's choice comes back from a worker.
      {[&] { workspace->keepOldestButton()->click(); },
       [&] { return idle() && !vm.selectedDuplicateURLs.get().empty(); }},
      {[&] {
         // Every copy of one group: the warning banner shows.
         vm.selectedDuplicateURLs.mutate([&](std::set<std::string>& chosen) {
           for (const std::string& file : vm.duplicateGroups.get().back().files) {
             chosen.insert(file);
           }
         });
       },
       idle},
  };
  for (const vorn::VornLanguage language : {vorn::VornLanguage::en, vorn::VornLanguage::tr}) {
    const QString suffix = language == vorn::VornLanguage::en ? "en" : "tr";
    steps.push_back({[&, language] {
                       vm.language.set(language);
                       workspace->exactModeButton()->click();
                     },
                     idle});
    steps.push_back({[&] { workspace->folderTreeButton()->click(); }, idle});
    steps.push_back({[&, suffix] {
                       save("duplicates-tree-" + suffix + ".png");
                       workspace->hashGroupsButton()->click();
                     },
                     idle});
    steps.push_back({[] {}, idle});
    steps.push_back({[&, suffix] {
                       save("duplicates-groups-" + suffix + ".png");
                       workspace->similarModeButton()->click();
                     },
                     idle});
    steps.push_back({[&] {
                       if (vm.similarPhotoGroups.get().empty()) {
                         workspace->findSimilarButton()->click();
                       }
                     },
                     [&] { return idle() && !vm.similarPhotoGroups.get().empty(); }});
    steps.push_back({[&] { workspace->keepLargestButton()->click(); }, idle});
    steps.push_back({[] {}, idle});
    steps.push_back({[&, suffix] { save("duplicates-similar-" + suffix + ".png"); }, [] { return true; }});
  }
  sorvik::pictures::runSteps(
      std::make_shared<const std::vector<Step>>(std::move(steps)), [] { QApplication::quit(); },
      [&](size_t step) {
        std::fprintf(stderr, "sorvik-duplicates-screenshot: step %zu did not come in time\n", step);
        status = 1;
        QApplication::quit();
      });
  QApplication::exec();
  delete workspace;
  app.reset();
  sorvik::finishBackgroundWork();
  return status;
}
