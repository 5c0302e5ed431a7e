#pragma once
// The in-application feedback composer: a header with the application's
// mark, the category chips, the sender's fields, up to five screenshots
// (clipboard or image files) with thumbnails, an error row, and a footer with
// "Open in Browser", the version and the send button; after a successful
// upload a receipt card with the reference code replaces the form. The form
// and its rules are VornFeedbackSheetState's; this widget shows the state and
// forwards the user's input. Right-to-left languages lay it out mirrored.
//
// A self-contained widget: the host shows it in a dialog or window of its own
// and passes `onClose` for the close button, Escape and "Done" (without it
// those are hidden). GUI thread only.

#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Design/VornFeedbackSheet/VornFeedbackSheetState.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;

namespace vorn {

class VornFeedbackSheet : public QWidget {
  Q_OBJECT

 public:
  VornFeedbackSheet(std::string appName, VornAppVersion version, VornProductPalette palette, VornLanguage language,
                    std::optional<std::string> baseURL, std::function<void()> onClose,
                    VornFeedbackSheetServices services = VornFeedbackSheetServices::system(),
                    QWidget* parent = nullptr);

  VornFeedbackSheetState& state() const { return *state_; }
  VornProductPalette productPalette() const { return palette_; }

  // The parts, for the host's focus and for tests.
  const std::vector<QAbstractButton*>& kindChips() const { return kindChips_; }
  QLineEdit* emailField() const { return email_; }
  QLineEdit* nameField() const { return name_; }
  QLineEdit* subjectField() const { return subject_; }
  QPlainTextEdit* messageField() const { return message_; }
  QAbstractButton* pasteButton() const { return paste_; }
  QAbstractButton* chooseButton() const { return choose_; }
  QAbstractButton* browserButton() const { return browser_; }
  QAbstractButton* sendButton() const { return send_; }
  // Null without `onClose`.
  QAbstractButton* closeButton() const { return close_; }
  QWidget* form() const { return form_; }
  QWidget* receiptCard() const { return receipt_; }
  QWidget* errorRow() const { return errorRow_; }
  QLabel* errorLabel() const { return errorText_; }
  QLabel* hintLabel() const { return hint_; }
  QWidget* thumbnailStrip() const { return thumbnails_; }
  QLabel* versionLabel() const { return version_; }
  // The receipt's buttons, while the receipt shows ("Done" only with `onClose`).
  QAbstractButton* sendAnotherButton() const { return sendAnother_; }
  QAbstractButton* doneButton() const { return done_; }
  QLabel* referenceLabel() const { return reference_; }
  QLabel* attachmentsLabel() const { return attachments_; }

  static constexpr int minimumSheetWidth = 560;
  static constexpr int minimumSheetHeight = 540;

 private:
  QWidget* makeHeader();
  QWidget* makeForm();
  void refresh();
  void rebuildThumbnails();
  // A decoded picture arrives (null: the data is no image).
  void showThumbnail(const std::string& id, const QImage& image);
  static QLabel* thumbnailLabel(const QPixmap& picture, QWidget* tile);
  void rebuildReceipt();

  VornProductPalette palette_;
  VornLanguage language_;
  std::function<void()> onClose_;
  VornFeedbackSheetState* state_;
  QColor accent_;

  std::vector<QAbstractButton*> kindChips_;
  QLineEdit* email_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* subject_ = nullptr;
  QPlainTextEdit* message_ = nullptr;
  QAbstractButton* paste_ = nullptr;
  QAbstractButton* choose_ = nullptr;
  QAbstractButton* browser_ = nullptr;
  QAbstractButton* send_ = nullptr;
  QWidget* sendSpinner_ = nullptr;
  QLabel* sendText_ = nullptr;
  QAbstractButton* close_ = nullptr;
  QWidget* form_ = nullptr;
  QWidget* receipt_ = nullptr;
  QWidget* receiptContent_ = nullptr;
  QWidget* errorRow_ = nullptr;
  QLabel* errorText_ = nullptr;
  QLabel* hint_ = nullptr;
  QScrollArea* thumbnailScroll_ = nullptr;
  QWidget* thumbnails_ = nullptr;
  QLabel* version_ = nullptr;
  QAbstractButton* sendAnother_ = nullptr;
  QAbstractButton* done_ = nullptr;
  QLabel* reference_ = nullptr;
  QLabel* attachments_ = nullptr;
  std::vector<std::string> shownScreenshotIds_;
  // The pictures of the attachments shown, by id (null: no image), and the
  // ids whose picture is being decoded.
  std::map<std::string, QPixmap> thumbnailPictures_;
  std::set<std::string> thumbnailsDecoding_;
};

}  // namespace vorn
