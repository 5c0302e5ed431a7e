#pragma once
// Stand-ins for the feedback composer's outside world: a clipboard that
// holds what the test put there, a picker and a reader that answer with the
// test's files, and an upload that waits until the test completes it.

#include "VornKit/Design/VornFeedbackSheet/VornFeedbackSheetState.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

namespace vorn::feedbackSheetTest {

struct FakeOutside {
  std::optional<VornFeedbackScreenshot> clipboard;
  std::optional<VornFeedbackService::OversizedPicture> clipboardTooLarge;  // with no screenshot
  int clipboardReads = 0;
  std::vector<VornPickedImageFile> pickedFiles;  // empty: the dialog is cancelled
  int pickerRuns = 0;
  std::vector<VornFeedbackSubmission> submissions;
  std::vector<VornFeedbackService::Completion> pendingUploads;
  std::vector<QUrl> opened;
  bool opens = true;  // false: no web browser found

  VornFeedbackSheetServices services() {
    VornFeedbackSheetServices services;
    services.readClipboard = [this](std::function<void(VornPastedPicture)> done) {
      ++clipboardReads;
      done(VornPastedPicture{clipboard, clipboardTooLarge});
    };
    services.pickImageFiles = [this](QWidget*, std::function<void(std::vector<std::string>)> chosen) {
      ++pickerRuns;
      std::vector<std::string> paths;
      for (const auto& file : pickedFiles) {
        paths.push_back(file.path);
      }
      if (!paths.empty()) {
        chosen(paths);
      }
    };
    services.readImageFiles = [this](std::vector<std::string> paths,
                                     std::function<void(std::vector<VornPickedImageFile>)> done) {
      std::vector<VornPickedImageFile> files;
      for (const std::string& path : paths) {
        for (const auto& file : pickedFiles) {
          if (file.path == path) {
            files.push_back(file);
          }
        }
      }
      done(files);
    };
    services.submit = [this](const VornFeedbackSubmission& submission, VornFeedbackService::Completion completion) {
      submissions.push_back(submission);
      pendingUploads.push_back(std::move(completion));
    };
    services.openURL = [this](const QUrl& url) {
      opened.push_back(url);
      return opens;
    };
    return services;
  }

  // Ends the oldest upload still waiting.
  void finishUpload(const VornFeedbackResult& result) {
    auto completion = std::move(pendingUploads.front());
    pendingUploads.erase(pendingUploads.begin());
    completion(result);
  }
};

inline VornFeedbackScreenshot screenshotOfSize(int64_t bytes, std::string id = "shot") {
  return {std::move(id), "clipboard-1.png", "image/png", QByteArray(static_cast<qsizetype>(bytes), 'x')};
}

// A file the reader took as a picture of `mimeType`, written anew as `bytes` bytes.
inline VornPickedImageFile readFile(std::string path, int64_t bytes, std::string mimeType = "image/png") {
  return {std::move(path), VornPickedImageFile::Status::read, QByteArray(static_cast<qsizetype>(bytes), 'p'),
          std::move(mimeType)};
}

}  // namespace vorn::feedbackSheetTest
