#pragma once
// What the preferences sheet shows, worked out from plain values: its texts
// in the interface language, the threshold and reminder chips with the one
// that is active, the access badge and the ignore list's heading. Pure
// functions, tested in tables without a display.

#include "VornKit/Localization/VornLanguage.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sorvik::PreferencesPresenter {

// The low-disk threshold choices, in gigabytes.
constexpr std::array<int64_t, 4> thresholdOptions{10, 20, 35, 50};

struct ReminderOption {
  int64_t days;
  std::string_view english;
  std::string_view turkish;
};
constexpr std::array<ReminderOption, 4> reminderOptions{{
    {0, "Off", "Kapalı"},
    {7, "Weekly", "Haftalık"},
    {14, "Every 2 Weeks", "2 Haftada Bir"},
    {30, "Monthly", "Aylık"},
}};

// "< <gigabytes> GB", the same in every language.
QString thresholdChipTitle(int64_t gigabytes);
QString reminderChipTitle(const ReminderOption& option, vorn::VornLanguage language);
// The chip whose value is the stored one; none when no chip holds it.
std::optional<size_t> activeThresholdChip(int64_t storedGigabytes);
std::optional<size_t> activeReminderChip(int64_t storedDays);

struct AccessBadge {
  QString text;
  QColor colour;
};
// Whether the folders the scans read could be opened with the user's own
// permissions (Linux grants nothing more): readable, or limited by a sandbox.
AccessBadge accessBadge(bool hasFullDiskAccess, vorn::VornLanguage language);

// "<heading> (<count>)"
QString ignoreListHeading(size_t count, vorn::VornLanguage language);

// The colour of the line that names what is wrong with the ignore list's
// file: danger when it cannot be read at all (it protects nothing), warning
// when only some entries could not be read.
QColor ignoreListProblemColour(bool unreadable);

// Every fixed text of the sheet.
struct Texts {
  QString title, subtitle, done, section;
  QString loginTitle, loginDetail;
  QString guardTitle, guardDetail;
  QString thresholdTitle, thresholdDetail;
  QString reminderTitle, reminderDetail;
  QString accessTitle, accessDetail, privacyButton;
  QString clearAll, emptyList, restore;
};
Texts texts(vorn::VornLanguage language);

}  // namespace sorvik::PreferencesPresenter
