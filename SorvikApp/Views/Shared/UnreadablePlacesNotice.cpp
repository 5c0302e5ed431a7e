#include "SorvikApp/Views/Shared/UnreadablePlacesNotice.h"

#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/UnicodeText.h"
#include "VornKit/Localization/VornNumberText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvik {
namespace UnreadablePlacesTexts {

using vorn::vornText;

std::string summary(size_t count, vorn::VornLanguage language) {
  const std::string number = vorn::vornGroupedCount(static_cast<int64_t>(count), language);
  if (count == 1) {
    return vornText("1 place could not be read — what it holds is missing from these results.",
                    "1 yer okunamadı — içindekiler bu sonuçlarda yok.", language);
  }
  return vornText(number + " places could not be read — what they hold is missing from these results.",
                  number + " yer okunamadı — içindekiler bu sonuçlarda yok.", language);
}

std::string disclosure(bool expanded, vorn::VornLanguage language) {
  return expanded ? vornText("Hide", "Gizle", language) : vornText("Show", "Göster", language);
}

std::string disclosureName(bool expanded, vorn::VornLanguage language) {
  return expanded ? vornText("Hide the places that could not be read", "Okunamayan yerleri gizle", language)
                  : vornText("Show the places that could not be read", "Okunamayan yerleri göster", language);
}

std::string placeLine(const UnreadablePlace& place) {
  return vorn::unicode::displayText(place.path) + " — " + vorn::unicode::displayText(place.reason);
}

std::string placeList(const std::vector<UnreadablePlace>& places, size_t limit, vorn::VornLanguage language) {
  std::string text;
  const size_t listed = std::min(places.size(), limit);
  for (size_t index = 0; index < listed; ++index) {
    if (!text.empty()) {
      text.push_back('\n');
    }
    text += placeLine(places[index]);
  }
  if (places.size() > listed) {
    const std::string more = vorn::vornGroupedCount(static_cast<int64_t>(places.size() - listed), language);
    text += "\n" + vornText("…and " + more + " more (the exported report lists them all)",
                            "…ve " + more + " yer daha (dışa aktarılan rapor hepsini listeler)", language);
  }
  return text;
}

}  // namespace UnreadablePlacesTexts

namespace {

namespace S = PanelStyle;
namespace Texts = UnreadablePlacesTexts;
using Tokens = vorn::VornGlassTokens;
using shellWidgets::fontLabel;
using shellWidgets::qs;

// The list's height at most, in pixels: some seven lines.
constexpr int maximumListHeight = 120;

}  // namespace

UnreadablePlacesNotice::UnreadablePlacesNotice(QWidget* parent)
    : shellWidgets::ShapeBackground(S::token(Tokens::warning, 0.12), S::token(Tokens::warning, 0.40), 10, parent) {
  setObjectName(QStringLiteral("unreadablePlacesNotice"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 7, 12, 7);
  column->setSpacing(6);
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  auto* symbol = new QLabel(this);
  symbol->setPixmap(vorn::VornSymbolIcon::pixmap("exclamationmark.triangle.fill", 13, S::token(Tokens::warning),
                                                 devicePixelRatioF()));
  symbol->setFixedSize(13, 13);
  row->addWidget(symbol);
  summary_ = fontLabel(S::font(S::caption, QFont::Medium), S::token(Tokens::textPrimary), this);
  summary_->setWordWrap(true);
  row->addWidget(summary_, 1);
  disclosure_ = new vorn::VornGlassButton(QString(), this);
  disclosure_->setLabelFont(S::font(S::caption, QFont::Medium));
  row->addWidget(disclosure_);
  column->addLayout(row);

  // The list scrolls within a few lines: a scan of a whole volume may miss
  // many places, and the results below must keep their room.
  places_ = fontLabel(S::mono(S::caption2), S::token(Tokens::textSecondary), nullptr);
  places_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  places_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  placesArea_ = new QScrollArea(this);
  shellWidgets::setGlassWidget(*placesArea_, places_);
  placesArea_->setWidgetResizable(true);
  placesArea_->setFrameShape(QFrame::NoFrame);
  placesArea_->setVisible(false);
  column->addWidget(placesArea_);

  connect(disclosure_, &QAbstractButton::clicked, this, [this] { setExpanded(!expanded_); });
  setVisible(false);
}

void UnreadablePlacesNotice::setPlaces(const std::vector<UnreadablePlace>& places, vorn::VornLanguage language) {
  if (places.empty()) {
    shown_.clear();
    expanded_ = false;
    placesArea_->setVisible(false);
    setVisible(false);
    return;
  }
  if (places == shown_ && language == language_ && !isHidden()) {
    return;
  }
  shown_ = places;
  language_ = language;
  applyTexts();
  setVisible(true);
}

void UnreadablePlacesNotice::setExpanded(bool expanded) {
  expanded_ = expanded;
  applyTexts();
  placesArea_->setVisible(expanded_);
}

void UnreadablePlacesNotice::applyTexts() {
  const QString summary = qs(Texts::summary(shown_.size(), language_));
  if (summary_->text() != summary) {
    summary_->setText(summary);
  }
  summary_->setAccessibleName(summary);
  summary_->setToolTip(qs(Texts::placeList(shown_, Texts::tooltipPlaces, language_)));
  const QString disclosure = qs(Texts::disclosure(expanded_, language_));
  if (disclosure_->label() != disclosure) {
    disclosure_->setLabel(disclosure);
  }
  disclosure_->setAccessibleName(qs(Texts::disclosureName(expanded_, language_)));
  const QString list = qs(Texts::placeList(shown_, Texts::listedPlaces, language_));
  if (places_->text() != list) {
    places_->setText(list);
    // As tall as its lines, up to a few.
    placesArea_->setFixedHeight(std::min(places_->sizeHint().height(), maximumListHeight));
  }
  places_->setAccessibleName(qs(vorn::vornText("Places that could not be read", "Okunamayan yerler", language_)));
}

}  // namespace sorvik
