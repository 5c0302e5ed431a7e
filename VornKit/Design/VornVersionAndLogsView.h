#pragma once
// The version-and-logs screen: one scrolling page with the version summary
// card (version and build chips, the feedback button, the log file's name),
// the release history card and the runtime logs card (level filter, refresh,
// copy, folder, clear, and the newest lines). With a close action it is a
// stand-alone sheet: the palette's ground behind it and a header with the
// brand mark, the title and a close button (also Escape). The page reloads
// every time it is shown. Its logic is VornVersionLogsModel's; log lines,
// release notes and file names are shown as plain text.
//
// VornVersionBadgeButton is the version pill that opens this screen in a
// sheet of its own, optionally with a compact feedback button beside it.
// GUI thread only.

#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Design/VornVersionLogsModel.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace vorn {

class VornBrandMark;
class VornGlassButton;
class VornGroundBackground;

class VornVersionAndLogsView : public QWidget {
  Q_OBJECT

 public:
  VornVersionAndLogsView(std::string appName, VornAppVersion version, VornAppLogger& logger,
                         VornProductPalette palette, VornLanguage language,
                         std::vector<VornReleaseLogRecord> fallbackReleases,
                         std::function<void()> onClose = {}, QWidget* parent = nullptr,
                         VornBundle bundle = VornBundle::main());

  VornVersionLogsModel& model() { return model_; }
  // Reloads the release history and the log lines and shows them.
  void reloadAll();

  // The pieces, for hosts and tests.
  QWidget* header() const { return header_; }
  // The header's brand mark: the emblem of the application `appName` names,
  // or the running application's mark when the catalogue does not know it.
  VornBrandMark* brandMark() const { return brandMark_; }
  VornGroundBackground* ground() const { return ground_; }
  // The logs card's toolbar: its title at the left; the level picker and the
  // four buttons at the right, on the same line.
  QWidget* logsToolbar() const { return toolbar_; }
  QWidget* logsTitle() const { return toolbarTitle_; }
  QWidget* levelPicker() const { return levelPicker_; }
  const std::vector<VornGlassButton*>& levelButtons() const { return levelButtons_; }
  VornGlassButton* refreshButton() const { return refreshButton_; }
  VornGlassButton* copyButton() const { return copyButton_; }
  VornGlassButton* folderButton() const { return folderButton_; }
  VornGlassButton* clearButton() const { return clearButton_; }
  // One widget per release row and per log row, in order.
  const std::vector<QWidget*>& releaseRows() const { return releaseRowWidgets_; }
  const std::vector<QWidget*>& entryRows() const { return entryRowWidgets_; }
  QLabel* noReleasesLabel() const { return noReleasesLabel_; }
  QLabel* noEntriesLabel() const { return noEntriesLabel_; }
  // Says where the log lies when the folder button found nothing to show it.
  QLabel* folderNote() const { return folderNote_; }

  static constexpr int levelPickerWidth = 230;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* makeHeader();
  QWidget* makeSummaryCard();
  QWidget* makeReleaseCard();
  QWidget* makeLogsCard();
  void showReleases();
  void showEntries();
  void showLevel();

  VornVersionLogsModel model_;
  VornProductPalette palette_;
  std::function<void()> onClose_;

  VornGroundBackground* ground_ = nullptr;
  QWidget* header_ = nullptr;
  VornBrandMark* brandMark_ = nullptr;
  QWidget* toolbar_ = nullptr;
  QWidget* toolbarTitle_ = nullptr;
  QWidget* levelPicker_ = nullptr;
  std::vector<VornGlassButton*> levelButtons_;
  VornGlassButton* refreshButton_ = nullptr;
  VornGlassButton* copyButton_ = nullptr;
  VornGlassButton* folderButton_ = nullptr;
  VornGlassButton* clearButton_ = nullptr;
  QVBoxLayout* releaseList_ = nullptr;
  QVBoxLayout* entryList_ = nullptr;
  QLabel* noReleasesLabel_ = nullptr;
  QLabel* noEntriesLabel_ = nullptr;
  QLabel* folderNote_ = nullptr;
  std::vector<QWidget*> releaseRowWidgets_;
  std::vector<QWidget*> entryRowWidgets_;
};

class VornVersionBadgeButton : public QWidget {
  Q_OBJECT

 public:
  // Without a logger the badge uses the shared logger of `appName`.
  VornVersionBadgeButton(std::string appName, VornAppVersion version, VornAppLogger* logger,
                         VornProductPalette palette, VornLanguage language, bool showBuild, bool showFeedbackButton,
                         QWidget* parent = nullptr);

  QWidget* pill() const { return pill_; }
  QWidget* feedbackButton() const { return feedback_; }
  // Whether the sheet is shown; presenting makes it. The page in it is at
  // least 720 x 560, and wider when its texts need more.
  bool isPresented() const;
  void present();
  QDialog* sheet() const { return sheet_; }

  static constexpr int sheetMinimumWidth = 720;
  static constexpr int sheetMinimumHeight = 560;

 private:
  std::string appName_;
  VornAppVersion version_;
  VornAppLogger& logger_;
  VornProductPalette palette_;
  VornLanguage language_;
  QWidget* pill_ = nullptr;
  QWidget* feedback_ = nullptr;
  QDialog* sheet_ = nullptr;
};

}  // namespace vorn
