#include "SorvikApp/Support/PreviewWindow.h"

#include "SorvikApp/Support/FileIconCache.h"
#include "SorvikApp/Support/PathBytes.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "SorvikApp/ViewModels/ThreadHandOff.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sorvik {
namespace {

QString text(std::string_view en, std::string_view tr) { return QString::fromStdString(vorn::vornText(en, tr)); }

enum Page { loadingPage, picturePage, textPage, summaryPage };

}  // namespace

PreviewWindow::PreviewWindow(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setObjectName(QStringLiteral("preview"));
  setWindowModality(Qt::NonModal);
  // The focus stays on the row that was previewed, so the next Space closes
  // the preview again (a focused text view here would take the Space).
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  resize(720, 540);
  // Every text here in the design system's pixel sizes (the captions and
  // the summary inherit it).
  setFont(vorn::VornFonts::system(13));

  pages_ = new QStackedWidget(this);
  auto* loading = new QLabel(text("Loading…", "Yükleniyor…"));
  loading->setAlignment(Qt::AlignCenter);
  pages_->addWidget(loading);

  pictureLabel_ = new QLabel;
  pictureLabel_->setAlignment(Qt::AlignCenter);
  pictureLabel_->setMinimumSize(1, 1);
  pages_->addWidget(pictureLabel_);

  auto* textPane = new QWidget;
  auto* textLayout = new QVBoxLayout(textPane);
  textLayout->setContentsMargins(0, 0, 0, 0);
  textView_ = new QPlainTextEdit;
  textView_->setReadOnly(true);
  textView_->setFocusPolicy(Qt::NoFocus);
  textView_->setFont(vorn::VornFonts::monospaced(12));
  textNote_ = new QLabel;
  textLayout->addWidget(textView_);
  textLayout->addWidget(textNote_);
  pages_->addWidget(textPane);

  auto* summaryPane = new QWidget;
  auto* summaryLayout = new QVBoxLayout(summaryPane);
  iconLabel_ = new QLabel;
  iconLabel_->setAlignment(Qt::AlignCenter);
  summaryLabel_ = new QLabel;
  summaryLabel_->setAlignment(Qt::AlignCenter);
  summaryLabel_->setTextFormat(Qt::PlainText);
  summaryLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  summaryLayout->addStretch();
  summaryLayout->addWidget(iconLabel_);
  summaryLayout->addWidget(summaryLabel_);
  summaryLayout->addStretch();
  pages_->addWidget(summaryPane);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addWidget(pages_);
}

void PreviewWindow::showFile(const std::string& path) {
  path_ = path;
  setWindowTitle(displayText(path));
  loading_ = true;
  pages_->setCurrentIndex(loadingPage);
  const uint64_t request = ++request_;
  // The user is waiting for this one: the shared pool, not the utility one.
  runForUser([panel = QPointer<PreviewWindow>(this), request, path, language = vorn::VornLanguage::current()] {
    PreviewContent content = PreviewContent::load(path, language);
    postToGuiThread([panel, request, content = std::move(content)] {
      // A file asked for later has taken the window.
      if (panel && panel->request_ == request) {
        panel->showContent(content);
      }
    });
  });
  // Already open: the new file is shown in place.
  if (!isVisible()) {
    show();
    raise();
  }
}

void PreviewWindow::showContent(const PreviewContent& content) {
  loading_ = false;
  kind_ = content.kind;
  setWindowTitle(content.name);
  picture_ = QImage();
  switch (content.kind) {
    case PreviewContent::Kind::picture:
      picture_ = content.picture;
      pages_->setCurrentIndex(picturePage);
      fitPicture();
      break;
    case PreviewContent::Kind::text:
      textView_->setPlainText(content.text);
      textNote_->setText(content.textTruncated
                             ? text("Only the beginning of this file is shown.", "Bu dosyanın yalnızca başı gösteriliyor.")
                             : QString());
      textNote_->setVisible(content.textTruncated);
      pages_->setCurrentIndex(textPage);
      break;
    case PreviewContent::Kind::summary: {
      // The type was found with the content, off this thread.
      iconLabel_->setPixmap(FileIconCache::drawIcon(content.iconNames, 128));
      const QString detail = content.isFolder
                                 ? text("Folder", "Klasör")
                                 : QString::fromStdString(vorn::VornByteFormatter::format(content.size, vorn::VornLanguage::current()));
      QString summary = content.name + QLatin1Char('\n') + detail;
      if (!content.isFolder && !content.typeName.isEmpty()) {
        summary += QLatin1Char('\n') + content.typeName;
      }
      summaryLabel_->setText(summary);
      pages_->setCurrentIndex(summaryPage);
      break;
    }
  }
  Q_EMIT contentShown();
}

QString PreviewWindow::summaryText() const { return summaryLabel_->text(); }
QString PreviewWindow::previewText() const { return textView_->toPlainText(); }
QSize PreviewWindow::pictureSize() const { return picture_.size(); }

void PreviewWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The window never has the focus: Escape comes to the window that has.
  qApp->installEventFilter(this);
}

void PreviewWindow::hideEvent(QHideEvent* event) {
  qApp->removeEventFilter(this);
  QWidget::hideEvent(event);
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
  // An application filter sees calls posted from workers before their
  // receiver does: take the hand-over before reading any event.
  threadHandOff::acquired(event);
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
    return QWidget::eventFilter(watched, event);
  }
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) {
    return false;
  }
  // A dialog's or a menu's Escape is theirs.
  const QWidget* window = static_cast<QWidget*>(watched)->window();
  if (QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr ||
      qobject_cast<const QDialog*>(window) != nullptr) {
    return false;
  }
  close();
  return true;
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitPicture();
}

void PreviewWindow::fitPicture() {
  if (picture_.isNull()) {
    pictureLabel_->clear();
    return;
  }
  // Small pictures keep their own size; larger ones shrink to fit.
  const QSize room = pictureLabel_->size();
  QSize shown = picture_.size();
  if (!room.isEmpty() && (shown.width() > room.width() || shown.height() > room.height())) {
    shown = shown.scaled(room, Qt::KeepAspectRatio);
  }
  pictureLabel_->setPixmap(QPixmap::fromImage(picture_.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

}  // namespace sorvik

#include "moc_PreviewWindow.cpp"
