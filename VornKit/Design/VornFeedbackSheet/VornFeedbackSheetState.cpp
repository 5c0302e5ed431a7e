#include "VornKit/Design/VornFeedbackSheet/VornFeedbackSheetState.h"

#include "VornKit/Cloud/VornHttpSession.h"
#include "VornKit/Design/VornBackgroundWork.h"
#include "VornKit/Design/VornKeptFileDialog.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/Uuid.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>
#include <QThreadPool>

#include <algorithm>
#include <filesystem>
#include <stop_token>
#include <utility>
#include <variant>

namespace vorn {
namespace {

VornPickedImageFile readImageFile(const std::string& path) {
  VornPickedImageFile file{path, VornPickedImageFile::Status::unreadable, {}, {}};
  std::error_code error;
  // Only a plain file (a FIFO or a device would block the read or never
  // end), and only the file itself: a link named like a picture could lead
  // to anything (a key, a document), which must not leave the machine.
  const std::optional<std::string> bytes = readWholeFile(
      path, error, static_cast<size_t>(VornFeedbackService::maxScreenshotBytes), FinalLink::refused);
  if (!bytes) {
    if (error == std::errc::file_too_large) {
      file.status = VornPickedImageFile::Status::tooLarge;
    } else if (error == std::errc::too_many_symbolic_link_levels) {
      file.status = VornPickedImageFile::Status::notAPicture;
    } else {
      file.error = error;
    }
    return file;
  }
  if (bytes->empty()) {
    return file;
  }
  // What is sent is what decodes as a picture, written anew: never the
  // file's own bytes, whatever its name says they are.
  std::optional<VornFeedbackService::OversizedPicture> oversized;
  std::optional<VornFeedbackService::EncodedPicture> picture = VornFeedbackService::reencodedPicture(
      QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size())), &oversized);
  if (!picture) {
    file.status = oversized ? VornPickedImageFile::Status::tooLargeToDecode : VornPickedImageFile::Status::notAPicture;
    file.oversized = oversized;
    return file;
  }
  if (picture->data.size() > VornFeedbackService::maxScreenshotBytes) {
    file.status = VornPickedImageFile::Status::tooLarge;
    return file;
  }
  file.status = VornPickedImageFile::Status::read;
  file.data = std::move(picture->data);
  file.mimeType = std::move(picture->mimeType);
  return file;
}

VornKeptFileDialog* makeImageDialog(QWidget* parent) {
  auto* dialog = new VornKeptFileDialog(parent);
  dialog->setFileMode(QFileDialog::ExistingFiles);
  dialog->setNameFilter(QStringLiteral("Images (*.png *.PNG *.jpg *.JPG *.jpeg *.JPEG *.webp *.WEBP *.gif *.GIF)"));
  return dialog;
}

// Hands the files chosen in `dialog` to `chosen`, once for each choice.
QMetaObject::Connection answerWithChosenFiles(QFileDialog* dialog,
                                              std::function<void(std::vector<std::string>)> chosen) {
  return QObject::connect(dialog, &QFileDialog::filesSelected, dialog,
                          [chosen = std::move(chosen)](const QStringList& files) {
                            std::vector<std::string> paths;
                            for (const QString& file : files) {
                              paths.push_back(file.toStdString());
                            }
                            chosen(std::move(paths));
                          });
}

// The picture dialog, made once and kept: Qt's file dialog reads its
// settings when made and writes them (a lock, a write, a sync of a file in
// the home) when destroyed, which a dialog made for each choice, or one
// destroyed with a composer closed after use, makes the GUI thread wait
// for. While it asks it is a window of the composer's, over it; between
// uses it stays with the outermost window above the composer, which lives
// as long as the application's window does.
void pickWithKeptImageDialog(QWidget* parent, std::function<void(std::vector<std::string>)> chosen) {
  static QPointer<VornKeptFileDialog> kept;
  static QMetaObject::Connection answer;
  static QMetaObject::Connection end;
  QWidget* asking = parent->window();
  QWidget* home = asking;
  while (home->parentWidget() != nullptr) {
    home = home->parentWidget()->window();
  }
  if (kept.isNull()) {
    kept = makeImageDialog(home);
  }
  VornKeptFileDialog* dialog = kept.data();
  QObject::disconnect(answer);
  QObject::disconnect(end);
  dialog->setParent(asking, dialog->windowFlags());
  // In the folder it was left in, nothing typed or selected.
  dialog->startAfresh(dialog->directory().absolutePath());
  answer = answerWithChosenFiles(dialog, std::move(chosen));
  end = QObject::connect(dialog, &QDialog::finished, dialog, [dialog, home = QPointer<QWidget>(home)] {
    if (!home.isNull()) {
      dialog->setParent(home, dialog->windowFlags());
    }
  });
  // Opened in the next turn of the event loop: made (the first time, its
  // folder model and icons) and shown (its window made, polished and laid
  // out) are two events of the GUI thread, not one twice as long.
  QTimer::singleShot(0, dialog, [dialog] { dialog->open(); });
}

// The process's uploads, owned by the application object: an upload goes on
// when its sheet is closed, and is stopped when the application quits.
class FeedbackUploads : public QObject {
 public:
  explicit FeedbackUploads(QObject* parent) : QObject(parent) {
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { stop_.request_stop(); });
  }
  ~FeedbackUploads() override { stop_.request_stop(); }
  std::stop_token token() const { return stop_.get_token(); }

 private:
  std::stop_source stop_;
};

FeedbackUploads& processUploads() {
  static QPointer<FeedbackUploads> uploads;
  if (uploads.isNull()) {
    uploads = new FeedbackUploads(QCoreApplication::instance());
  }
  return *uploads;
}

// "<what> was not attached: at W × H pixels it is too large to decode (its
// pixels take N MB; at most L MB).", in the interface language of the
// moment; the same words for a file and for the clipboard's picture.
std::string tooLargeToDecodeText(const std::string& english, const std::string& turkish,
                                 const VornFeedbackService::OversizedPicture& figures) {
  const std::string pixels = std::to_string(figures.width) + " × " + std::to_string(figures.height);
  const std::string needed = std::to_string(figures.megabytes);
  const std::string limit = std::to_string(figures.limitMegabytes);
  return vornText(english + " was not attached: at " + pixels + " pixels it is too large to decode (its pixels take " +
                      needed + " MB; at most " + limit + " MB).",
                  turkish + " eklenmedi: " + pixels + " piksel ile çözülemeyecek kadar büyük (pikselleri " + needed +
                      " MB tutuyor; en fazla " + limit + " MB).");
}

}  // namespace

VornFeedbackSheetServices VornFeedbackSheetServices::system() {
  VornFeedbackSheetServices services;
  services.readClipboard = [](std::function<void(VornPastedPicture)> done) {
    std::optional<VornFeedbackService::ClipboardPicture> picture = VornFeedbackService::readPictureFromPasteboard();
    if (!picture) {
      done({});
      return;
    }
    // A picture of a large screen takes a while to encode as PNG.
    backgroundWork::run<VornPastedPicture>(
        QCoreApplication::instance(),
        [picture = std::move(*picture)] {
          VornPastedPicture pasted;
          pasted.screenshot = VornFeedbackService::screenshotFromClipboardPicture(picture, &pasted.oversized);
          return pasted;
        },
        std::move(done));
  };
  services.pickImageFiles = [](QWidget* parent, std::function<void(std::vector<std::string>)> chosen) {
    if (parent != nullptr) {
      pickWithKeptImageDialog(parent, std::move(chosen));
      return;
    }
    // With no window to keep it, the dialog lives for this choice alone.
    QFileDialog* dialog = makeImageDialog(nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    answerWithChosenFiles(dialog, std::move(chosen));
    dialog->open();
  };
  services.readImageFiles = [](std::vector<std::string> paths,
                               std::function<void(std::vector<VornPickedImageFile>)> done) {
    backgroundWork::run<std::vector<VornPickedImageFile>>(
        QCoreApplication::instance(),
        [paths = std::move(paths)] {
          std::vector<VornPickedImageFile> files;
          for (const std::string& path : paths) {
            files.push_back(readImageFile(path));
          }
          return files;
        },
        std::move(done));
  };
  services.submit = [](const VornFeedbackSubmission& submission, VornFeedbackService::Completion completion) {
    FeedbackUploads& uploads = processUploads();
    VornFeedbackService::submit(submission, VornHttpSession::shared(), &uploads, std::move(completion),
                                uploads.token());
  };
  services.openURL = VornFeedbackService::desktopOpener();
  return services;
}

VornFeedbackSheetState::VornFeedbackSheetState(VornFeedbackSheetContext context, VornFeedbackSheetServices services,
                                               QObject* parent)
    : QObject(parent), context_(std::move(context)), services_(std::move(services)) {}

void VornFeedbackSheetState::setKind(VornFeedbackKind kind) {
  if (kind_ != kind) {
    kind_ = kind;
    Q_EMIT changed();
  }
}

void VornFeedbackSheetState::setEmail(std::string text) { email_ = std::move(text); }
void VornFeedbackSheetState::setSenderName(std::string text) { senderName_ = std::move(text); }
void VornFeedbackSheetState::setSubject(std::string text) { subject_ = std::move(text); }
void VornFeedbackSheetState::setMessage(std::string text) { message_ = std::move(text); }

void VornFeedbackSheetState::removeScreenshot(std::string_view id) {
  const auto removed = std::erase_if(screenshots_, [&](const VornFeedbackScreenshot& shot) { return shot.id == id; });
  if (removed > 0) {
    Q_EMIT changed();
  }
}

void VornFeedbackSheetState::fail(const VornFeedbackError& error) { errorMessage_ = error.localizedDescription(); }

void VornFeedbackSheetState::pasteFromClipboard() {
  errorMessage_.reset();
  if (screenshots_.size() >= static_cast<size_t>(VornFeedbackService::maxScreenshots)) {
    fail(VornFeedbackError::tooManyScreenshots(VornFeedbackService::maxScreenshots));
    Q_EMIT changed();
    return;
  }
  if (!services_.readClipboard) {
    addPastedScreenshot({});
    return;
  }
  QPointer<VornFeedbackSheetState> self(this);
  services_.readClipboard([self](VornPastedPicture pasted) {
    if (!self.isNull()) {
      self->addPastedScreenshot(std::move(pasted));
    }
  });
}

void VornFeedbackSheetState::addPastedScreenshot(VornPastedPicture pasted) {
  std::optional<VornFeedbackScreenshot>& shot = pasted.screenshot;
  // Others may have joined while the picture was converted.
  if (shot && screenshots_.size() >= static_cast<size_t>(VornFeedbackService::maxScreenshots)) {
    fail(VornFeedbackError::tooManyScreenshots(VornFeedbackService::maxScreenshots));
  } else if (!shot && pasted.oversized) {
    errorMessage_ = tooLargeToDecodeText("The picture on the clipboard", "Panodaki görsel", *pasted.oversized);
  } else if (!shot) {
    statusHint_ = vornText("No image found on the clipboard right now. Take a screenshot first, then click Paste.",
                           "Panoda görsel bulunamadı. Önce ekran görüntüsü alıp ardından Panodan Yapıştır'a tıklayın.",
                           context_.language);
  } else if (shot->data.size() > VornFeedbackService::maxScreenshotBytes) {
    fail(VornFeedbackError::screenshotTooLarge(5));
  } else {
    screenshots_.push_back(std::move(*shot));
    statusHint_ = vornText("Screenshot pasted from clipboard.", "Panodaki ekran görüntüsü eklendi.", context_.language);
  }
  Q_EMIT changed();
}

void VornFeedbackSheetState::pickScreenshotsFromDisk(QWidget* dialogParent) {
  errorMessage_.reset();
  Q_EMIT changed();
  if (!services_.pickImageFiles) {
    return;
  }
  QPointer<VornFeedbackSheetState> self(this);
  services_.pickImageFiles(dialogParent, [self](std::vector<std::string> paths) {
    if (self.isNull() || paths.empty() || !self->services_.readImageFiles) {
      return;
    }
    self->services_.readImageFiles(std::move(paths), [self](std::vector<VornPickedImageFile> files) {
      if (!self.isNull()) {
        self->addPickedFiles(files);
      }
    });
  });
}

void VornFeedbackSheetState::addPickedFiles(const std::vector<VornPickedImageFile>& files) {
  for (const VornPickedImageFile& file : files) {
    if (screenshots_.size() >= static_cast<size_t>(VornFeedbackService::maxScreenshots)) {
      fail(VornFeedbackError::tooManyScreenshots(VornFeedbackService::maxScreenshots));
      break;
    }
    // In the interface language of the moment, as the service's errors.
    const std::string name = std::filesystem::path(file.path).filename().string();
    switch (file.status) {
      case VornPickedImageFile::Status::unreadable: {
        const std::string reason = file.error.message();
        if (!file.error) {
          errorMessage_ = vornText("\"" + name + "\" was not attached: it is empty.",
                                   "\"" + name + "\" eklenmedi: dosya boş.");
        } else if (file.error == std::errc::operation_not_supported || file.error == std::errc::is_a_directory) {
          errorMessage_ = vornText("\"" + name + "\" was not attached: it is not a plain file.",
                                   "\"" + name + "\" eklenmedi: düz bir dosya değil.");
        } else {
          errorMessage_ = vornText("\"" + name + "\" was not attached: it could not be read (" + reason + ").",
                                   "\"" + name + "\" eklenmedi: okunamadı (" + reason + ").");
        }
        continue;
      }
      case VornPickedImageFile::Status::tooLarge:
        fail(VornFeedbackError::screenshotTooLarge(5));
        continue;
      case VornPickedImageFile::Status::notAPicture:
        errorMessage_ = vornText("\"" + name + "\" was not attached: it is not a PNG, JPEG, WebP or GIF picture.",
                                 "\"" + name + "\" eklenmedi: PNG, JPEG, WebP ya da GIF görseli değil.");
        continue;
      case VornPickedImageFile::Status::tooLargeToDecode:
        errorMessage_ = tooLargeToDecodeText("\"" + name + "\"", "\"" + name + "\"",
                                             file.oversized.value_or(VornFeedbackService::OversizedPicture{}));
        continue;
      case VornPickedImageFile::Status::read:
        break;
    }
    if (file.data.isEmpty()) {
      continue;
    }
    if (file.data.size() > VornFeedbackService::maxScreenshotBytes) {
      fail(VornFeedbackError::screenshotTooLarge(5));
      continue;
    }
    screenshots_.push_back(VornFeedbackScreenshot{uuid::randomUppercase(), attachmentName(file.path, file.mimeType),
                                                  file.mimeType, file.data});
  }
  Q_EMIT changed();
}

void VornFeedbackSheetState::submitFeedback() {
  errorMessage_.reset();
  isSubmitting_ = true;
  Q_EMIT changed();
  VornFeedbackSubmission snapshot{context_.appName, context_.version, kind_,       email_,
                                  senderName_,      subject_,         message_,    screenshots_,
                                  context_.language, context_.baseURL};
  QPointer<VornFeedbackSheetState> self(this);
  services_.submit(snapshot, [self](const VornFeedbackResult& result) {
    if (self.isNull()) {
      return;
    }
    self->isSubmitting_ = false;
    if (const auto* receipt = std::get_if<VornFeedbackReceipt>(&result)) {
      self->receipt_ = *receipt;
    } else {
      self->errorMessage_ = std::get<VornFeedbackError>(result).localizedDescription();
    }
    Q_EMIT self->changed();
  });
}

void VornFeedbackSheetState::sendAnotherNote() {
  receipt_.reset();
  subject_.clear();
  message_.clear();
  screenshots_.clear();
  errorMessage_.reset();
  Q_EMIT changed();
}

void VornFeedbackSheetState::openInBrowser() {
  const std::optional<QUrl> page = VornFeedbackService::openInBrowser(
      context_.appName, context_.version, kind_, context_.language,
      context_.baseURL ? std::optional<std::string_view>(*context_.baseURL) : std::nullopt, services_.openURL);
  if (page) {
    errorMessage_ = VornFeedbackService::browserNotFoundText(*page, context_.language);
    Q_EMIT changed();
  }
}

std::string VornFeedbackSheetState::attachmentName(std::string_view path, std::string_view mimeType) {
  const std::filesystem::path name = std::filesystem::path(std::string(path)).filename();
  std::string extension = name.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  const bool photo = mimeType == "image/jpeg";
  if (photo ? extension == ".jpg" || extension == ".jpeg" : extension == ".png") {
    return name.string();
  }
  return name.stem().string() + (photo ? ".jpg" : ".png");
}

}  // namespace vorn

#include "moc_VornFeedbackSheetState.cpp"
