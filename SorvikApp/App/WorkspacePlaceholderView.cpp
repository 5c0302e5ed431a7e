/*
 * Mirrors an IdleWorkspace in a column of labels and a list of opened paths. The constructor
 * builds the widgets, subscribes to the workspace's change signal and fills them through
 * refresh(), which runs again on that signal and rewrites the texts and the list from the
 * workspace's state. Icons come by a second road: refresh() takes what the shared cache has and
 * requests the rest, and the cache's signal later puts them on the matching rows. In the other
 * direction the workspace gets a callback that reads the list's current row.
 */
#include "SorvikApp/App/WorkspacePlaceholderView.h"

#include "SorvikApp/App/IdleWorkspace.h"
#include "SorvikApp/App/MenuCommandTable.h"
#include "SorvikApp/Support/CachedFileIconView.h"
#include "SorvikApp/Support/FileIconCache.h"
#include "VornKit/Localization/VornText.h"

#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace sorvik {
namespace {

// One edge length for the list's icons, the placeholder drawn until an icon is there, and the size
// the cache is asked to load for; they have to agree.
constexpr int iconSize = 20;

QString text(std::string_view en, std::string_view tr, vorn::VornLanguage language) {
  return QString::fromStdString(vorn::vornText(en, tr, language));
}

}  // namespace

// Walks the menu table and counts the navigate entries alone, so separators and other menus'
// commands do not shift the index. The order of those entries must therefore match the tab order.
// A negative index, or one past the last entry, matches nothing and gives an empty string.
QString workspaceTabTitle(int tabIndex, bool turkish) {
  int index = 0;
  for (const MenuCommand& command : menuCommands()) {
    if (command.place != MenuPlace::navigate || command.isSeparator()) {
      continue;
    }
    if (index++ == tabIndex) {
      const std::string_view title = turkish ? command.turkish : command.english;
      // "4. Disk Map" → "Disk Map"
      const size_t start = title.find(". ");
      // In "4. Disk Map" the ". " is found at 1, so the title starts at 1 + 2 = 3. A title without
      // a number is taken whole.
      const std::string_view bare = start == std::string_view::npos ? title : title.substr(start + 2);
      // The length goes along because a string_view need not end in a NUL.
      return QString::fromUtf8(bare.data(), static_cast<qsizetype>(bare.size()));
    }
  }
  return {};
}

WorkspacePlaceholderView::WorkspacePlaceholderView(IdleWorkspace& workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace) {
  setObjectName(QStringLiteral("workspacePlaceholder"));
  heading_ = new QLabel(QStringLiteral("Sorvik"));
  QFont big = heading_->font();
  big.setPointSizeF(big.pointSizeF() * 2);
  big.setBold(true);
  heading_->setFont(big);
  tab_ = new QLabel;
  explanation_ = new QLabel;
  explanation_->setWordWrap(true);
  openedTitle_ = new QLabel;
  opened_ = new QListWidget;
  opened_->setObjectName(QStringLiteral("openedPaths"));
  notice_ = new QLabel;
  notice_->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 32, 32, 32);
  layout->addWidget(heading_);
  layout->addWidget(tab_);
  layout->addWidget(explanation_);
  layout->addWidget(openedTitle_);
  layout->addWidget(opened_, 1);
  layout->addWidget(notice_);

  opened_->setIconSize(QSize(iconSize, iconSize));
  connect(&workspace_, &IdleWorkspace::changed, this, &WorkspacePlaceholderView::refresh);
  // An icon that arrives goes to the rows that still show its path.
  connect(&FileIconCache::shared(), &FileIconCache::iconLoaded, this, [this](const QString& path, const QPixmap& icon) {
    for (int row = 0; row < opened_->count(); ++row) {
      if (opened_->item(row)->text() == path) {
        opened_->item(row)->setIcon(icon);
      }
    }
  });
  // Asked when the workspace needs the path, so it gets the row current at that moment and not a
  // stored copy.
  workspace_.setFocusedPathSource([this] { return focusedPath(); });
  refresh();
}

// Safe to call repeatedly: the texts are set in the language of the moment, and the list is
// emptied and filled again while its selection is carried over by path.
void WorkspacePlaceholderView::refresh() {
  const vorn::VornLanguage language = workspace_.language();
  const bool turkish = language == vorn::VornLanguage::tr;
  // SORVIK_VERSION must expand to a string literal, or QStringLiteral does not compile.
  heading_->setText(QStringLiteral("Sorvik ") + QStringLiteral(SORVIK_VERSION));
  tab_->setText(text("Tab: ", "Sekme: ", language) + workspaceTabTitle(workspace_.selectedTab(), turkish));
  explanation_->setText(text("The workspace (scans, results and cleanups) is not part of this build yet. "
                             "Menus, shortcuts, the tray icon and the preview already work.",
                             "Çalışma alanı (taramalar, sonuçlar ve temizlikler) henüz bu sürümde yok. "
                             "Menüler, kısayollar, tepsi simgesi ve önizleme şimdiden çalışıyor.",
                             language));
  openedTitle_->setText(text("Opened with Sorvik (Space previews the selected one):",
                             "Sorvik ile açılanlar (Boşluk seçileni önizler):", language));
  const QStringList& paths = workspace_.openedPaths();
  // Read before clear(), which deletes the items and the selection with them.
  const QString current = opened_->currentItem() != nullptr ? opened_->currentItem()->text() : QString();
  const bool grew = paths.size() != opened_->count();
  opened_->clear();
  for (const QString& path : paths) {
    auto* item = new QListWidgetItem(path, opened_);
    const QPixmap icon = FileIconCache::shared().cachedIcon(path);
    // The row shows a placeholder at once and the request follows. The row's text is the path,
    // which is how the arriving icon finds it.
    item->setIcon(icon.isNull() ? CachedFileIconView::placeholder(iconSize) : icon);
    if (icon.isNull()) {
      FileIconCache::shared().requestIcon(path, CachedFileIconView::loadSizeFor(iconSize));
    }
  }
  // A newly opened entry is selected, as a drop would be; otherwise the
  // selection stays.
  const int keep = paths.indexOf(current);
  if (!paths.isEmpty()) {
    // Three rows before and four paths now: row 3, the new last one, is selected. With an
    // unchanged count the old path's row is kept; if that path is gone, indexOf gives -1 and the
    // last row is taken instead.
    opened_->setCurrentRow(grew || keep < 0 ? static_cast<int>(paths.size()) - 1 : keep);
  }
  // Set in both cases, so an earlier notice goes away once the workspace no longer names an
  // unavailable command.
  notice_->setText(workspace_.unavailableCommand().isEmpty()
                       ? QString()
                       : text("That command needs the workspace, which this build does not have yet.",
                              "Bu komut çalışma alanı gerektiriyor; bu sürümde henüz yok.", language));
}

// No current row, as with an empty list, gives nullopt and not an empty path.
std::optional<QString> WorkspacePlaceholderView::focusedPath() const {
  if (opened_->currentItem() == nullptr) {
    return std::nullopt;
  }
  return opened_->currentItem()->text();
}

QString WorkspacePlaceholderView::tabText() const { return tab_->text(); }
QString WorkspacePlaceholderView::noticeText() const { return notice_->text(); }

}  // namespace sorvik
