/*
 * Turns plain stored values into what the preferences sheet shows: wording, colours and the
 * position of the active chip. Each function works from its arguments and constant tables alone,
 * so calls may come in any order and a language change only needs the texts asked for again.
 * Wording that differs by language passes through `localized` as an English and Turkish pair. The
 * chip lookups return positions in the option arrays of the header, so an index is valid only for
 * the array it was searched in.
 */
#include "SorvikApp/Views/Frame/PreferencesPresenter.h"

#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornViewParts.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Localization/VornNumberText.h"

#include <algorithm>

namespace sorvik::PreferencesPresenter {
namespace {

using vorn::viewParts::localized;

}  // namespace

QString thresholdChipTitle(int64_t gigabytes) {
  return QStringLiteral("< ") + QString::number(gigabytes) + QStringLiteral(" GB");
}

QString reminderChipTitle(const ReminderOption& option, vorn::VornLanguage language) {
  return localized(option.english, option.turkish, language);
}

// Matches the exact value, never the nearest: 35 gives index 2, while 25 gives no chip.
std::optional<size_t> activeThresholdChip(int64_t storedGigabytes) {
  const auto found = std::find(thresholdOptions.begin(), thresholdOptions.end(), storedGigabytes);
  if (found == thresholdOptions.end()) {
    return std::nullopt;
  }
  // The end case has already returned, so the distance is between 0 and the last index and the
  // cast to unsigned loses nothing.
  return static_cast<size_t>(found - thresholdOptions.begin());
}

// Index 0 is a real result, since a stored 0 days matches the first option; callers must tell it
// from an empty optional. A stored 14 gives 2, a stored 10 gives none.
std::optional<size_t> activeReminderChip(int64_t storedDays) {
  for (size_t index = 0; index < reminderOptions.size(); ++index) {
    if (reminderOptions[index].days == storedDays) {
      return index;
    }
  }
  return std::nullopt;
}

AccessBadge accessBadge(bool hasFullDiskAccess, vorn::VornLanguage language) {
  if (hasFullDiskAccess) {
    return {localized("Readable", "Okunabiliyor", language), vorn::qColor(vorn::VornGlassTokens::success)};
  }
  return {localized("Limited", "Kısıtlı", language), vorn::qColor(vorn::VornGlassTokens::warning)};
}

QString ignoreListHeading(size_t count, vorn::VornLanguage language) {
  // The count is made signed for the formatter, which groups its digits for the same language as
  // the heading.
  return localized("IGNORE LIST / WHITELIST", "YOKSAYILANLAR LİSTESİ", language) + QStringLiteral(" (") +
         QString::fromStdString(vorn::vornGroupedCount(static_cast<int64_t>(count), language)) + QLatin1Char(')');
}

QColor ignoreListProblemColour(bool unreadable) {
  return vorn::qColor(unreadable ? vorn::VornGlassTokens::danger : vorn::VornGlassTokens::warning);
}

Texts texts(vorn::VornLanguage language) {
  const auto t = [language](std::string_view en, std::string_view tr) { return localized(en, tr, language); };
  // The members are filled by position, so this order must follow the declaration of `Texts`. All
  // are strings: two swapped entries would still compile and show under the wrong control.
  // Neighbouring literals without a comma between them join into one text.
  return {
      t("Sorvik Pro Preferences & Whitelist", "Sorvik Pro Tercihler & Yoksayılanlar"),
      t("Background guards, startup behavior, alerts, and permanently excluded paths",
        "Arka plan korumaları, başlangıç ayarları, uyarılar ve kalıcı hariç tutulanlar"),
      t("Done", "Tamam"),
      t("AUTOMATION & GUARDS", "OTOMASYON & KORUMALAR"),
      t("Launch Sorvik at Login", "Oturum Açıldığında Otomatik Başlat"),
      t("Keep live storage telemetry and App Trash Guard active in the system tray.",
        "Sistem tepsisinde canlı depolama ve Uygulama Çöp Korumasını aktif tutar."),
      t("App Trash Guard (0% Idle CPU inotify Watcher)", "Uygulama Çöp Koruması (%0 CPU inotify İzleyici)"),
      t("Detects when any application is moved to the Trash and offers 1-click leftover cleanup.",
        "Herhangi bir uygulama Çöp Sepetine atıldığında artıklarını anında yakalar."),
      t("Low Disk Space Warning Threshold", "Düşük Disk Alanı Uyarı Eşiği"),
      t("Highlights the tray & Sidebar gauge when free space drops below threshold.",
        "Boş disk alanı eşiğin altına indiğinde sistem tepsisi ve göstergede uyarır."),
      t("Smart Care Scan Reminder", "Akıllı Bakım Hatırlatıcısı"),
      t("Subtle reminder badge when a fresh Smart Care sweep is due.",
        "Yeni bir Akıllı Bakım taraması zamanı geldiğinde nazikçe hatırlatır."),
      t("Folder Access", "Klasör Erişimi"),
      t("Linux has no separate permission: Sorvik reads what your user account may read. A sandbox (Flatpak, "
        "Snap) can hide your home, browser, mail and Trash folders from it.",
        "Linux'ta ayrı bir izin yok: Sorvik, kullanıcı hesabınızın okuyabildiğini okur. Korumalı alan (Flatpak, "
        "Snap) ev, tarayıcı, posta ve Çöp Sepeti klasörlerini ondan gizleyebilir."),
      t("Open Privacy Settings", "Gizlilik Ayarlarını Aç"),
      t("Clear All", "Tümünü Temizle"),
      t("Click the eye-slash icon on any System Junk, VadUdara, or Ghost Leftover item to exclude it permanently "
        "from scans and Smart Clean.",
        "Sistem Çöpleri, VadUdara veya Hayalet Artıklar listesindeki herhangi bir öğeyi kalıcı hariç tutmak için "
        "göz-çizgi ikonuna tıklayın."),
      t("Restore", "Listeden Çıkar"),
  };
}

}  // namespace sorvik::PreferencesPresenter
