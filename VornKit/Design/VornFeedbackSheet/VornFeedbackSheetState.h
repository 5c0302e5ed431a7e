#pragma once
// The feedback composer's form and what its buttons do: the category, the
// sender's fields, up to five screenshots from the clipboard or from image
// files, the submission with its in-flight state, the error and hint rows and
// the receipt that replaces the form. Everything outside the process (the
// clipboard, the file picker, reading the picked files, the upload, the
// browser) comes through VornFeedbackSheetServices, so the states are tested
// without a desktop or a network.
//
// GUI thread only. Picking and reading files, converting a pasted picture
// and the upload answer later, on the GUI thread; an answer that arrives
// after the state is gone (the sheet was closed meanwhile) touches nothing. A submission works on a copy of the
// form taken when it starts: edits made while it runs do not change it.

#include "VornKit/Design/VornFeedbackKind.h"
#include "VornKit/Design/VornFeedbackService.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/System/VornAppVersion.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

class QWidget;

namespace vorn {

// One file the user picked, as far as it was read.
struct VornPickedImageFile {
  enum class Status {
    unreadable,        // missing, not a plain file, empty or not to be read
    tooLarge,          // the file, or the picture written anew, over the limit
    notAPicture,       // no PNG, JPEG, WebP or GIF picture, or a link to something
    tooLargeToDecode,  // a picture whose pixels are more than the decoder may hold
    read,
  };
  std::string path;
  Status status = Status::unreadable;
  QByteArray data;       // only when read: the picture decoded and written anew
  std::string mimeType;  // only when read: the type of `data`
  // Only when unreadable: why (none for an empty file).
  std::error_code error = {};
  // Only when too large to decode: its figures.
  std::optional<VornFeedbackService::OversizedPicture> oversized = {};
};

// What the clipboard held: its image as a PNG screenshot, or nothing, and
// then, where its picture is too large to decode, the picture's figures.
struct VornPastedPicture {
  std::optional<VornFeedbackScreenshot> screenshot;
  std::optional<VornFeedbackService::OversizedPicture> oversized = {};
};

struct VornFeedbackSheetServices {
  // The clipboard's picture, handed to `done` on the GUI thread, at once or
  // later (a picture is converted away from the GUI thread).
  std::function<void(std::function<void(VornPastedPicture)> done)> readClipboard;
  // Asks for image files (PNG, JPEG, WebP, GIF; several at once) and hands
  // over the chosen paths in the dialog's order, or nothing when cancelled.
  std::function<void(QWidget* parent, std::function<void(std::vector<std::string>)> chosen)> pickImageFiles;
  // Reads the files away from the GUI thread, each within the size limit
  // and never through a link at the end of its path, decodes each as a
  // picture and writes it anew (VornFeedbackService::reencodedPicture), and
  // answers on the GUI thread in the paths' order.
  std::function<void(std::vector<std::string> paths, std::function<void(std::vector<VornPickedImageFile>)> done)>
      readImageFiles;
  // Uploads; the completion runs once, on the GUI thread.
  std::function<void(const VornFeedbackSubmission&, VornFeedbackService::Completion)> submit;
  VornFeedbackService::UrlOpener openURL;

  // The desktop's clipboard, a file dialog, a thread-pool reader, the kit's
  // HTTP session on a worker (an upload outlives the sheet and stops when
  // the application quits) and the default browser.
  static VornFeedbackSheetServices system();
};

// What the sheet is about and sends with; fixed for the sheet's life.
struct VornFeedbackSheetContext {
  std::string appName;
  VornAppVersion version;
  VornLanguage language = VornLanguage::en;
  std::optional<std::string> baseURL;
};

class VornFeedbackSheetState : public QObject {
  Q_OBJECT

 public:
  VornFeedbackSheetState(VornFeedbackSheetContext context, VornFeedbackSheetServices services,
                         QObject* parent = nullptr);

  const VornFeedbackSheetContext& context() const { return context_; }

  VornFeedbackKind kind() const { return kind_; }
  const std::string& email() const { return email_; }
  const std::string& senderName() const { return senderName_; }
  const std::string& subject() const { return subject_; }
  const std::string& message() const { return message_; }
  const std::vector<VornFeedbackScreenshot>& screenshots() const { return screenshots_; }
  bool isSubmitting() const { return isSubmitting_; }
  const std::optional<std::string>& errorMessage() const { return errorMessage_; }
  const std::optional<std::string>& statusHint() const { return statusHint_; }
  const std::optional<VornFeedbackReceipt>& receipt() const { return receipt_; }

  void setKind(VornFeedbackKind kind);
  void setEmail(std::string text);
  void setSenderName(std::string text);
  void setSubject(std::string text);
  void setMessage(std::string text);
  // Removes every attachment with this id.
  void removeScreenshot(std::string_view id);

  // The "Paste Clipboard" button: the clipboard's picture joins once it is
  // converted, while fewer than five are attached.
  void pasteFromClipboard();
  // The "Choose Image…" button: the picker, then the reader, then
  // addPickedFiles.
  void pickScreenshotsFromDisk(QWidget* dialogParent);
  // The picked files in order: each joins while fewer than five are attached
  // and it is within the size limit, as the picture it holds, with its true
  // type, under its name with that type's extension; a file that is no
  // picture is refused with a message that names it; empty and unreadable
  // files are skipped without a word. Never changes the hint.
  void addPickedFiles(const std::vector<VornPickedImageFile>& files);
  // The "Send Feedback" button.
  void submitFeedback();
  // The receipt's "Send Another Note": the form again, with the category,
  // e-mail, name and hint kept.
  void sendAnotherNote();
  // The footer's "Open in Browser".
  // Opens the feedback page; where nothing could, the error message names it.
  void openInBrowser();

  // The name an attachment of `mimeType` ("image/png" or "image/jpeg") is
  // sent under: the file's last path component, its extension replaced (or
  // one added) unless it already names that type ("png"; "jpg" or "jpeg"),
  // in any case.
  static std::string attachmentName(std::string_view path, std::string_view mimeType);

 signals:
  void changed();

 private:
  // The error is chosen in the interface language of the moment, as the
  // service's own errors are.
  void fail(const VornFeedbackError& error);
  // What the clipboard gave: attached, or the reason it is not.
  void addPastedScreenshot(VornPastedPicture pasted);

  VornFeedbackSheetContext context_;
  VornFeedbackSheetServices services_;

  VornFeedbackKind kind_ = VornFeedbackKind::feature;
  std::string email_;
  std::string senderName_;
  std::string subject_;
  std::string message_;
  std::vector<VornFeedbackScreenshot> screenshots_;
  bool isSubmitting_ = false;
  std::optional<std::string> errorMessage_;
  std::optional<std::string> statusHint_;
  std::optional<VornFeedbackReceipt> receipt_;
};

}  // namespace vorn
