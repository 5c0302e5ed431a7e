#include "SorvikApp/Support/IconTheme.h"

#include <QDir>
#include <QIcon>
#include <QStandardPaths>
#include <QStringList>

namespace sorvik {

void ensureIconTheme() {
  static bool ensured = false;
  if (ensured) {
    return;
  }
  ensured = true;
  // "hicolor" is every theme's last fallback, which holds applications'
  // icons and no file types; a session that names nothing else has no theme
  // of its own. Looking a name up in it walks all its folders (several
  // milliseconds, and again after the search paths change), to no avail.
  const QString named = QIcon::themeName();
  const bool fallbackOnly = named.isEmpty() || named == QStringLiteral("hicolor");
  if (!fallbackOnly && QIcon::hasThemeIcon(QStringLiteral("folder"))) {
    return;
  }
  QStringList paths = QIcon::themeSearchPaths();
  paths.append(QDir::homePath() + QStringLiteral("/.icons"));
  for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
    paths.append(data + QStringLiteral("/icons"));
  }
  paths.removeDuplicates();
  QIcon::setThemeSearchPaths(paths);
  if (fallbackOnly || !QIcon::hasThemeIcon(QStringLiteral("folder"))) {
    QIcon::setThemeName(QStringLiteral("Adwaita"));
  }
  QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
}

}  // namespace sorvik
