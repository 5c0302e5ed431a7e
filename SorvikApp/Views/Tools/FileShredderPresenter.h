#pragma once
// What the shredder panel shows and asks for, worked out from the view
// model's values alone: the shred button, the queue heading, the dashed drop
// border, the confirmation's button and the warning left by a shred that
// destroyed only part of the queue. Pure functions, tested in tables without
// a display.

#include "SorvikCore/Models/ShredOutcome.h"
#include "SorvikCore/Models/ShredPassMode.h"
#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace sorvik::FileShredderPresenter {

// "Shred Permanently", or "Shredding…" while a shred runs.
QString shredButtonLabel(bool isShredding, vorn::VornLanguage language);
// Enabled with at least one queued item and no shred running.
bool canShred(size_t queued, bool isShredding);
// "Shred Queue (<n>)".
QString queueHeading(size_t queued, vorn::VornLanguage language);

// The destructive button of the confirmation: "Shred <n> Item(s)
// Permanently (<p>-Pass)" / "<n> Öğeyi Kalıcı Öğüt (<p> Geçiş)", with the
// queue's size and the mode's pass count as the dialog is drawn.
QString confirmButton(size_t queued, ShredPassMode mode, vorn::VornLanguage language);

// The drop zone's dashed border: the danger colour at 2.5 while a file drag
// hovers, else the subtle border at 1.
struct DropBorder {
  vorn::VornColor colour;
  double lineWidth = 1;
};
DropBorder dropBorder(bool isTargeted);

// After a shred that left items behind while items stay queued: how many
// could not be shredded (not counting the folders kept only by what they
// hold) and the first reason. Nothing after a clean run, before any run, or
// once the queue is empty.
std::optional<QString> partialShredWarning(const std::optional<ShredOutcome>& last, size_t queued,
                                           vorn::VornLanguage language);

}  // namespace sorvik::FileShredderPresenter
