/*
 * Shows the form in which a user writes feedback about an app and, once the state holds a receipt,
 * a thank-you card in its place. Edits and clicks go to VornFeedbackSheetState; its changed signal
 * runs refresh(), which writes the state back into the widgets. The constructor builds header and
 * form before the first refresh(), which uses their pointers unchecked. Attachment pictures take a
 * longer path: rebuildThumbnails() starts a decoding job for a new screenshot, and showThumbnail()
 * later puts the result into the tile, matched by screenshot id. The small widgets at the top
 * paint themselves and hold no feedback data.
 */
#include "VornKit/Design/VornFeedbackSheet/VornFeedbackSheet.h"

#include "VornKit/Design/Emblems/VornAppIdentity.h"
#include "VornKit/Design/VornActivitySpinner.h"
#include "VornKit/Design/VornBackgroundWork.h"
#include "VornKit/Design/VornBrandMark.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassInputField.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornGroundBackground.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Design/VornViewParts.h"
#include "VornKit/Localization/VornText.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vorn {
namespace {

using viewParts::column;
using viewParts::qs;
using viewParts::row;
using viewParts::symbolLabel;
using viewParts::textLabel;
using viewParts::transparentWidget;

// The sizes of the text styles the sheet names, in pixels.
constexpr double captionSize = 11;
constexpr double caption2Size = 10;
constexpr double calloutSize = 12;
constexpr double headlineSize = 13;

QColor token(const VornColor& color) { return qColor(color); }

// A widget that paints a rounded rectangle behind its layout.
class RoundedPanel : public QWidget {
 public:
  RoundedPanel(QColor fill, double radius, QWidget* parent = nullptr)
      : QWidget(parent), fill_(std::move(fill)), radius_(radius) {
    // Only the rounded shape is painted, so the corners outside it must let the widget behind show
    // through.
    setAttribute(Qt::WA_TranslucentBackground);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(glassShape::roundedRect(QRectF(rect()), radius_), fill_);
  }

 private:
  QColor fill_;
  double radius_;
};

// A category chip: the kind's symbol and title on a rounded tile, raised and
// outlined in the accent colour while selected.
class KindChip : public QAbstractButton {
 public:
  // The button's text serves as the one copy of the title: sizeHint() measures it, paintEvent()
  // draws it and screen readers get it as the name.
  KindChip(VornFeedbackKind kind, VornLanguage language, QColor accent, QWidget* parent)
      : QAbstractButton(parent), kind_(kind), accent_(std::move(accent)) {
    // The title's font; a selected chip draws it in a heavier weight.
    setFont(VornFonts::system(captionSize, QFont::Medium));
    setText(qs(title(kind, language)));
    setAccessibleName(text());
    // A click toggles the check mark by itself, but the mark is only display: refresh() sets it on
    // each chip by comparing the chip's kind with the state's.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
  }

  VornFeedbackKind kind() const { return kind_; }

  // Measured in the heavier selected weight, so that selecting a chip neither changes its size nor
  // cuts its title. The width is margin 10, symbol 13, gap 8, text and margin 10: a title 60
  // pixels wide and 14 high gives 101 by 30.
  QSize sizeHint() const override {
    const QFontMetrics metrics(titleFont(true));
    return {10 + 13 + 8 + metrics.horizontalAdvance(text()) + 10, std::max(13, metrics.height()) + 16};
  }
  // Narrower than most titles would need, so that the two-column grid can shrink with the sheet;
  // the height stays that of sizeHint().
  QSize minimumSizeHint() const override { return {60, sizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    glassShape::fillAndStrokeInside(painter, QRectF(rect()), 10,
                                    token(selected ? VornGlassTokens::surface3 : VornGlassTokens::surface1),
                                    selected ? withAlpha(accent_, 0.85) : token(VornGlassTokens::borderSubtle));
    // The chip paints its own content, so no layout mirrors it for right-to-left languages. At a
    // width of 200 the mirrored symbol starts at 177 and the text spans 10 to 169, which leaves
    // the same gap of 8 as in the other direction.
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    const int symbolX = mirrored ? width() - 10 - 13 : 10;
    painter.drawPixmap(QRect(symbolX, (height() - 13) / 2, 13, 13),
                       VornSymbolIcon::pixmap(symbolName(kind_), 13,
                                              selected ? accent_ : token(VornGlassTokens::textSecondary),
                                              devicePixelRatioF()));
    painter.setFont(titleFont(selected));
    painter.setPen(Qt::white);
    const QRect textRect = mirrored ? QRect(10, 0, width() - 10 - 13 - 8 - 10, height())
                                    : QRect(10 + 13 + 8, 0, width() - 10 - 13 - 8 - 10, height());
    painter.drawText(textRect, Qt::AlignVCenter | (mirrored ? Qt::AlignRight : Qt::AlignLeft), text());
    if (hasFocus()) {
      painter.setPen(QPen(withAlpha(accent_, 0.6), 1));
      // Without a brush drawPath() only outlines; a leftover brush would cover the symbol and
      // title already drawn. The inset of 1.5 keeps the 1 pixel ring inside the chip's edge.
      painter.setBrush(Qt::NoBrush);
      painter.drawPath(glassShape::roundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 9));
    }
  }

 private:
  // Copies the widget's font and changes only the weight, so size and family are set in one place,
  // the constructor.
  QFont titleFont(bool selected) const {
    QFont drawn = font();
    if (selected) {
      drawn.setWeight(QFont::DemiBold);
    }
    return drawn;
  }

  VornFeedbackKind kind_;
  QColor accent_;
};

// The prominent action in the palette's accent colour, with an optional
// spinner before its text.
class ProminentButton : public QAbstractButton {
 public:
  ProminentButton(const QString& text, QColor accent, QWidget* parent) : QAbstractButton(parent), accent_(accent) {
    // The label draws the text, in the button's font.
    setFont(VornFonts::system(calloutSize, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Spinner and label sit in a real layout, which gives the button its size from its content;
    // the row has no parent until setLayout() below.
    auto* layout = row(nullptr, 6);
    layout->setContentsMargins(14, 7, 14, 7);
    spinner_ = new VornActivitySpinner(12, Qt::white, this);
    spinner_->hide();
    label_ = textLabel(text, font(), Qt::white, this);
    for (QWidget* child : {static_cast<QWidget*>(spinner_), static_cast<QWidget*>(label_)}) {
      // The children cover much of the button, so they let mouse events through; otherwise a press
      // on the text would not reach the button.
      child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    layout->addWidget(spinner_);
    layout->addWidget(label_);
    setLayout(layout);
    setLabel(text);
  }

  // The label is what the user sees, as paintEvent() draws no text. The button's own text and
  // accessible name are kept equal to it, so every change of wording must come through here.
  void setLabel(const QString& text) {
    label_->setText(text);
    setText(text);
    setAccessibleName(text);
  }
  // A hidden widget takes no room in a layout, so the button grows by the spinner and one gap
  // while busy and shrinks back afterwards.
  void setBusy(bool busy) { spinner_->setVisible(busy); }
  QWidget* spinner() const { return spinner_; }
  QLabel* label() const { return label_; }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = accent_;
    // Disabled is tested first and wins over pressed. The fill alone fades; label and spinner are
    // child widgets that paint themselves on top.
    if (!isEnabled()) {
      fill = withAlpha(fill, 0.45);
    } else if (isDown()) {
      fill = fill.darker(115);
    }
    painter.fillPath(glassShape::roundedRect(QRectF(rect()), 6), fill);
    if (hasFocus()) {
      painter.setPen(QPen(withAlpha(Qt::white, 0.7), 1));
      painter.drawPath(glassShape::roundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 5));
    }
  }

 private:
  QColor accent_;
  VornActivitySpinner* spinner_;
  QLabel* label_;
};

// A plain button that is only its symbol.
class SymbolButton : public QAbstractButton {
 public:
  SymbolButton(std::string_view symbol, int side, QColor tint, const QString& accessibleName, QWidget* parent)
      : QAbstractButton(parent), symbol_(symbol), side_(side), tint_(std::move(tint)) {
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setCursor(Qt::PointingHandCursor);
    // Leaves 2 pixels on each side of the symbol, the offset paintEvent() draws at: a symbol of 18
    // makes a button of 22 by 22.
    setFixedSize(side + 4, side + 4);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setOpacity(isDown() ? 0.7 : 1.0);
    painter.drawPixmap(QRect(2, 2, side_, side_), VornSymbolIcon::pixmap(symbol_, side_, tint_, devicePixelRatioF()));
  }

 private:
  std::string symbol_;
  int side_;
  QColor tint_;
};

QString fieldsStyle() {
  // HexArgb writes the colour as #AARRGGBB, a form style sheets read, so a translucent token keeps
  // its alpha.
  return QStringLiteral("QPlainTextEdit { background: transparent; border: none; color: %1; }")
      .arg(token(VornGlassTokens::textPrimary).name(QColor::HexArgb));
}

// The picture of an attachment decoded at about the size it is shown at,
// never whole (a 5 MiB photo decoded whole takes hundreds of megabytes):
// the reader scales while it decodes. Null when the data is no image. Any
// thread.
QImage decodedThumbnail(QByteArray data, QSize pixels) {
  // The buffer reads from `data` without copying it. The by-value parameter keeps the bytes alive
  // for as long as the reader needs them.
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // Applies the orientation stored in the file, so that a photo taken with a turned camera is
  // shown upright.
  reader.setAutoTransform(true);
  const QSize whole = reader.size();
  // Only shrinks, and only when both sides are larger than the target; an unknown size or a
  // smaller picture is decoded as it is. The scaled size still covers the target: 4000 by 3000 for
  // 112 by 68 is read at 112 by 84, and the surplus height is cropped later.
  if (whole.isValid() && whole.width() > pixels.width() && whole.height() > pixels.height()) {
    reader.setScaledSize(whole.scaled(pixels, Qt::KeepAspectRatioByExpanding));
  }
  return reader.read();
}

// The decoded picture scaled to fill `pixels`, cropped in the middle, with
// rounded corners.
QPixmap roundedThumbnail(const QImage& image, QSize pixels, qreal ratio) {
  // Scaled to cover the target, so one side may stick out, and the negative offset below crops it
  // evenly. At ratio 2 the target is 224 by 136; a 4:3 picture becomes 224 by 168 and is drawn at
  // y = -16, losing 16 rows at the top and 16 at the bottom.
  const QImage scaled = image.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  QPixmap result(pixels);
  result.fill(Qt::transparent);
  QPainter painter(&result);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixels)), 8 * ratio, 8 * ratio);
  painter.setClipPath(clip);
  painter.drawImage(QPointF((pixels.width() - scaled.width()) / 2.0, (pixels.height() - scaled.height()) / 2.0), scaled);
  painter.end();
  // Set last on purpose: until here one painter unit is one device pixel, which the offsets and
  // the radius of 8 * ratio rely on. From here on the pixmap counts as its size divided by the
  // ratio.
  result.setDevicePixelRatio(ratio);
  return result;
}

// In logical pixels. The tile width of 124 and the strip height of 102 are built on these numbers,
// so they must change together.
constexpr QSize thumbnailSize(112, 68);

// Device pixels for a given screen ratio, rounded up so that a fractional ratio never leaves the
// picture short of its label: ratio 1.1 gives 124 by 75 for 123.2 by 74.8.
QSize thumbnailPixels(qreal ratio) {
  return {static_cast<int>(std::ceil(thumbnailSize.width() * ratio)),
          static_cast<int>(std::ceil(thumbnailSize.height() * ratio))};
}

}  // namespace

// `onClose` may be empty; the sheet then has neither a close button nor a Done button. The state
// gets the context and services by move, and later code reads the app name and version from
// state_->context(), not from the parameters.
VornFeedbackSheet::VornFeedbackSheet(std::string appName, VornAppVersion version, VornProductPalette palette,
                                     VornLanguage language, std::optional<std::string> baseURL,
                                     std::function<void()> onClose, VornFeedbackSheetServices services,
                                     QWidget* parent)
    : QWidget(parent),
      palette_(palette),
      language_(language),
      onClose_(std::move(onClose)),
      state_(new VornFeedbackSheetState(
          VornFeedbackSheetContext{std::move(appName), std::move(version), language, std::move(baseURL)},
          std::move(services), this)),
      accent_(qColor(accentColor(palette))) {
  // Child widgets inherit the direction, so this one call mirrors the layouts; KindChip reads it
  // to mirror what it paints by hand.
  setLayoutDirection(language.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
  setMinimumSize(minimumSheetWidth, minimumSheetHeight);

  auto* outer = column(this, 0);
  auto* ground = new VornGroundBackground(palette, this);
  outer->addWidget(ground);
  auto* groundLayout = column(ground, 0);
  auto* scroll = new QScrollArea(ground);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  // The content is resized to the viewport's width, and long texts wrap, so the sheet scrolls only
  // up and down.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setAttribute(Qt::WA_TranslucentBackground);
  scroll->viewport()->setAutoFillBackground(false);
  groundLayout->addWidget(scroll);

  auto* content = transparentWidget();
  auto* stack = column(content, 16);
  stack->setContentsMargins(20, 20, 20, 20);
  stack->addWidget(makeHeader());
  form_ = makeForm();
  stack->addWidget(form_);
  receipt_ = transparentWidget(content);
  // The layout stays empty here; rebuildReceipt() reaches it through receipt_->layout() and adds
  // the card, so it has to exist before the first receipt.
  auto* receiptLayout = column(receipt_, 0);
  (void)receiptLayout;
  stack->addWidget(receipt_);
  // Takes up the spare height, so a short form or receipt stays at the top of a tall window.
  stack->addStretch(1);
  viewParts::setGlassWidget(*scroll, content);  // the ground shows through

  // One signal stands for any change of the state, so refresh() updates everything and is written
  // to be run again and again. The direct call after it sets up the first display, for which no
  // signal comes.
  connect(state_, &VornFeedbackSheetState::changed, this, [this] { refresh(); });
  refresh();
}

// Built once and left alone by refresh(), so its texts keep the language and app name the sheet
// was created with.
QWidget* VornFeedbackSheet::makeHeader() {
  auto* header = transparentWidget();
  auto* layout = row(nullptr, 12);
  header->setLayout(layout);
  const std::string& appName = state_->context().appName;
  const std::optional<VornAppIdentity> identity = resolveAppIdentity(appName);
  // An app name that resolves to no identity falls back to the mark of the running application, so
  // the header has a mark in both cases.
  auto* mark = new VornBrandMark(28, identity ? VornBrandMarkStyle::app(*identity) : VornBrandMarkStyle::currentApp(),
                                 header);
  layout->addWidget(mark, 0, Qt::AlignTop);

  auto* texts = transparentWidget(header);
  auto* textColumn = column(texts, 4);
  auto* title = textLabel(qs(vornText("We continuously improve our programs by listening to you",
                                      "Sizi dinleyerek programlarımızı sürekli geliştiriyoruz", language_)),
                          VornFonts::system(16, QFont::Bold), Qt::white, texts);
  title->setWordWrap(true);
  auto* subtitle = textLabel(
      qs(vornText("Spotted a bug in " + appName +
                      ", have a feature wish, or a new app idea? Share your email and an optional screenshot.",
                  appName +
                      " içinde bir hata mı gördünüz, özellik öneriniz ya da yeni bir program fikriniz mi var? "
                      "E-postanız ve ekran görüntüsüyle bize yazın.",
                  language_)),
      VornFonts::system(captionSize), token(VornGlassTokens::textSecondary), texts);
  subtitle->setWordWrap(true);
  textColumn->addWidget(title);
  textColumn->addWidget(subtitle);
  layout->addWidget(texts, 1);

  // The click handler calls onClose_ without a check, and calling an empty std::function throws,
  // so the button exists only when there is something to call.
  if (onClose_) {
    close_ = new SymbolButton("xmark.circle.fill", 18, token(VornGlassTokens::textSecondary),
                              qs(vornText("Close", "Kapat", language_)), header);
    // Escape works through this button, so a sheet without a close action has no Escape shortcut
    // of its own.
    close_->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(close_, &QAbstractButton::clicked, this, [this] { onClose_(); });
    layout->addWidget(close_, 0, Qt::AlignTop);
  }
  return header;
}

// Fills the member pointers that refresh() and rebuildThumbnails() use later. Widgets created here
// without a parent get one when their layout or card takes them in.
QWidget* VornFeedbackSheet::makeForm() {
  auto* form = transparentWidget();
  auto* formLayout = column(form, 14);
  const QColor secondary = token(VornGlassTokens::textSecondary);
  const QFont captionBold = VornFonts::system(captionSize, QFont::DemiBold);

  // Kind card.
  auto* kindContent = transparentWidget();
  auto* kindLayout = column(kindContent, 10);
  kindLayout->addWidget(textLabel(qs(vornText("What is this about?", "Konu türü", language_)), captionBold, secondary));
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(8);
  for (size_t index = 0; index < allFeedbackKinds.size(); ++index) {
    auto* chip = new KindChip(allFeedbackKinds[index], language_, accent_, kindContent);
    // The kind is captured by value, and the click only reports it to the state; which chip looks
    // selected is settled in refresh().
    connect(chip, &QAbstractButton::clicked, this, [this, kind = chip->kind()] { state_->setKind(kind); });
    // refresh() casts these pointers back to KindChip, so nothing else may be put in this list.
    kindChips_.push_back(chip);
    // Two chips to a row, filled from left to right in reading order: index 3 goes to row 1,
    // column 1.
    grid->addWidget(chip, static_cast<int>(index / 2), static_cast<int>(index % 2));
  }
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  kindLayout->addLayout(grid);
  formLayout->addWidget(new VornGlassCard(14, 14, kindContent));

  // Fields card.
  const auto labelled = [&](const std::string& caption, QWidget* field) {
    auto* box = transparentWidget();
    auto* boxLayout = column(box, 4);
    boxLayout->addWidget(textLabel(qs(caption), captionBold, secondary));
    boxLayout->addWidget(field);
    // The caption is a separate label with no link to the field, so the field gets the same words
    // as its accessible name.
    field->setAccessibleName(qs(caption));
    return box;
  };
  const auto lineEdit = [&](const std::string& placeholder) {
    auto* field = new QLineEdit;
    applyGlassInputField(*field, 8, 9, 6);
    field->setPlaceholderText(qs(placeholder));
    return field;
  };
  auto* fieldsContent = transparentWidget();
  auto* fieldsLayout = column(fieldsContent, 12);
  email_ = lineEdit(vornText("you@example.com", "adiniz@ornek.com", language_));
  name_ = lineEdit(vornText("Optional", "Opsiyonel", language_));
  subject_ = lineEdit(vornText("Summarize in one line…", "Konuyu tek cümlede özetleyin…", language_));
  auto* pair = row(nullptr, 10);
  pair->addWidget(labelled(vornText("Your Email *", "E-posta Adresiniz *", language_), email_), 1);
  pair->addWidget(labelled(vornText("Name (optional)", "Adınız (opsiyonel)", language_), name_), 1);
  fieldsLayout->addLayout(pair);
  fieldsLayout->addWidget(labelled(vornText("Short Title *", "Kısa Başlık *", language_), subject_));
  auto* editorFrame = new RoundedPanel(token(VornGlassTokens::surface1), 8);
  auto* editorLayout = column(editorFrame, 0);
  // Of the frame's fixed height of 130 these margins leave 118 pixels for the text editor.
  editorLayout->setContentsMargins(6, 6, 6, 6);
  message_ = new QPlainTextEdit(editorFrame);
  message_->setFont(VornFonts::system(13));
  message_->setStyleSheet(fieldsStyle());
  // Tab moves on to the next control, as in the single-line fields, instead of writing a tab into
  // the message.
  message_->setTabChangesFocus(true);
  editorLayout->addWidget(message_);
  // A few lines to write in, never less than 105 pixels.
  editorFrame->setFixedHeight(130);
  auto* details = labelled(vornText("Details *", "Detaylar / Fikriniz *", language_), editorFrame);
  // labelled() named the frame, as that was the widget it was given, but keyboard focus lands in
  // the editor inside it, so the name is passed on.
  message_->setAccessibleName(editorFrame->accessibleName());
  fieldsLayout->addWidget(details);
  formLayout->addWidget(new VornGlassCard(14, 14, fieldsContent));

  // textEdited fires for the user's typing but not for setText(), so when refresh() writes a value
  // into a line field it does not come back as an edit.
  connect(email_, &QLineEdit::textEdited, this, [this](const QString& text) { state_->setEmail(text.toStdString()); });
  connect(name_, &QLineEdit::textEdited, this,
          [this](const QString& text) { state_->setSenderName(text.toStdString()); });
  connect(subject_, &QLineEdit::textEdited, this,
          [this](const QString& text) { state_->setSubject(text.toStdString()); });
  // The editor has no signal for user edits alone, so this also fires when refresh() calls
  // setPlainText(). It ends there: the text reported back is the state's own, and a further
  // refresh() finds both equal and writes nothing.
  connect(message_, &QPlainTextEdit::textChanged, this,
          [this] { state_->setMessage(message_->toPlainText().toStdString()); });

  // Screenshots card.
  auto* shotsContent = transparentWidget();
  auto* shotsLayout = column(shotsContent, 10);
  auto* shotsHeader = row(nullptr, 8);
  shotsHeader->addWidget(symbolLabel("photo.on.rectangle.angled", 13, Qt::white));
  shotsHeader->addWidget(textLabel(qs(vornText("Screenshots (optional, up to 5)",
                                               "Ekran Görüntüleri (opsiyonel, en fazla 5)", language_)),
                                   captionBold, Qt::white));
  shotsHeader->addStretch(1);
  auto* paste = new VornGlassButton("doc.on.clipboard", qs(vornText("Paste Clipboard", "Panodan Yapıştır", language_)));
  auto* choose = new VornGlassButton("plus.circle", qs(vornText("Choose Image…", "Görsel Seç…", language_)));
  for (VornGlassButton* button : {paste, choose}) {
    button->setLabelFont(VornFonts::sized(VornGlassButton::defaultFont(), captionSize));
    button->setAccessibleName(button->label());
    shotsHeader->addWidget(button);
  }
  paste_ = paste;
  choose_ = choose;
  connect(paste_, &QAbstractButton::clicked, this, [this] { state_->pasteFromClipboard(); });
  // window() is evaluated at the click, so the state gets the top-level window the sheet is in by
  // then.
  connect(choose_, &QAbstractButton::clicked, this, [this] { state_->pickScreenshotsFromDisk(window()); });
  shotsLayout->addLayout(shotsHeader);
  hint_ = textLabel({}, VornFonts::system(caption2Size), secondary);
  hint_->setWordWrap(true);
  shotsLayout->addWidget(hint_);
  thumbnailScroll_ = new QScrollArea;
  thumbnailScroll_->setFrameShape(QFrame::NoFrame);
  thumbnailScroll_->setWidgetResizable(true);
  thumbnailScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  thumbnailScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The bar stays in use, so a strip wider than the card can scroll, but it takes none of the
  // fixed height below and is not seen.
  thumbnailScroll_->horizontalScrollBar()->setFixedHeight(0);
  thumbnailScroll_->setAttribute(Qt::WA_TranslucentBackground);
  thumbnailScroll_->viewport()->setAutoFillBackground(false);
  thumbnails_ = transparentWidget();
  auto* strip = row(nullptr, 10);
  // This stretch must remain the last item of the strip: it pushes the tiles together at the
  // start, and rebuildThumbnails() counts on it when it clears the strip and inserts before it.
  strip->addStretch(1);
  thumbnails_->setLayout(strip);
  viewParts::setGlassWidget(*thumbnailScroll_, thumbnails_);
  // One tile's height: margin 6, picture 68, gap 4, size row 18 and margin 6, 102 in all. The
  // height is fixed, so the form does not jump when a picture arrives after its tile.
  thumbnailScroll_->setFixedHeight(6 + 68 + 4 + 18 + 6);
  shotsLayout->addWidget(thumbnailScroll_);
  formLayout->addWidget(new VornGlassCard(14, 14, shotsContent));

  // Error row.
  errorRow_ = new RoundedPanel(withAlpha(token(VornGlassTokens::danger), 0.22), 10);
  auto* errorLayout = row(nullptr, 8);
  errorLayout->setContentsMargins(10, 10, 10, 10);
  errorLayout->addWidget(symbolLabel("exclamationmark.triangle.fill", 13, token(VornGlassTokens::warning)), 0,
                         Qt::AlignTop);
  errorText_ = textLabel({}, VornFonts::system(captionSize), Qt::white);
  errorText_->setWordWrap(true);
  errorLayout->addWidget(errorText_, 1);
  errorRow_->setLayout(errorLayout);
  formLayout->addWidget(errorRow_);

  // Footer.
  auto* footer = row(nullptr, 10);
  auto* browser = new VornGlassButton("safari", qs(vornText("Open in Browser", "Tarayıcıda Aç", language_)));
  browser->setLabelFont(VornFonts::sized(VornGlassButton::defaultFont(), captionSize));
  browser->setAccessibleName(browser->label());
  browser_ = browser;
  connect(browser_, &QAbstractButton::clicked, this, [this] { state_->openInBrowser(); });
  footer->addWidget(browser_);
  footer->addStretch(1);
  version_ = textLabel(qs(state_->context().appName + " v" + state_->context().version.shortVersion),
                       VornFonts::monospaced(caption2Size), token(VornGlassTokens::textMuted));
  footer->addWidget(version_);
  auto* send = new ProminentButton(qs(vornText("Send Feedback", "Geri Bildirimi Gönder", language_)), accent_, form);
  send_ = send;
  // Spinner and label belong to the send button; these members only point into it.
  sendSpinner_ = send->spinner();
  sendText_ = send->label();
  connect(send_, &QAbstractButton::clicked, this, [this] { state_->submitFeedback(); });
  footer->addWidget(send_);
  formLayout->addLayout(footer);
  return form;
}

// Carries the state into the widgets and never the other way, so it may run at any time after
// construction. Writes that could disturb the user, such as replacing text being typed or
// rebuilding tiles, happen only when something differs.
void VornFeedbackSheet::refresh() {
  const VornFeedbackSheetState& state = *state_;
  const bool showsReceipt = state.receipt().has_value();
  form_->setVisible(!showsReceipt);
  receipt_->setVisible(showsReceipt);
  // While a receipt is shown the hidden form is not updated. It catches up in the first refresh()
  // without a receipt, which goes through all the fields below.
  if (showsReceipt) {
    rebuildReceipt();
    return;
  }
  for (QAbstractButton* chip : kindChips_) {
    // setChecked() does not emit clicked, so this does not call setKind() again.
    chip->setChecked(static_cast<KindChip*>(chip)->kind() == state.kind());
  }
  const auto sync = [](QLineEdit* field, const std::string& value) {
    // setText() moves the cursor to the end, so it is skipped when the field already holds the
    // value. Otherwise typing in the middle of a word would throw the cursor to the end after the
    // first letter.
    if (field->text().toStdString() != value) {
      field->setText(qs(value));
    }
  };
  sync(email_, state.email());
  sync(name_, state.senderName());
  sync(subject_, state.subject());
  if (message_->toPlainText().toStdString() != state.message()) {
    message_->setPlainText(qs(state.message()));
  }
  hint_->setVisible(state.statusHint().has_value());
  hint_->setText(qs(state.statusHint().value_or("")));
  errorRow_->setVisible(state.errorMessage().has_value());
  errorText_->setText(qs(state.errorMessage().value_or("")));
  rebuildThumbnails();

  auto* send = static_cast<ProminentButton*>(send_);
  // A disabled button sends no clicks, so this button cannot start a second submission while one
  // is running.
  send->setEnabled(!state.isSubmitting());
  send->setBusy(state.isSubmitting());
  send->setLabel(qs(state.isSubmitting() ? vornText("Sending…", "Gönderiliyor…", language_)
                                         : vornText("Send Feedback", "Geri Bildirimi Gönder", language_)));
}

// Works with three records: the ids now shown as tiles, the finished pictures by id, and the ids
// still being decoded. Tiles are thrown away and built anew when the list changes; pictures and
// running jobs outlive them.
void VornFeedbackSheet::rebuildThumbnails() {
  std::vector<std::string> ids;
  for (const VornFeedbackScreenshot& shot : state_->screenshots()) {
    ids.push_back(shot.id);
  }
  thumbnailScroll_->setVisible(!ids.empty());
  // refresh() also comes here for changes that have nothing to do with screenshots, and the same
  // ids in the same order mean the tiles are still right. Only ids are compared, so a screenshot
  // must not get other data under an id already shown.
  if (ids == shownScreenshotIds_) {
    return;
  }
  shownScreenshotIds_ = ids;
  // Frees the pictures of removed attachments. A job still running for one is left to finish;
  // showThumbnail() then clears its entry and drops the result.
  std::erase_if(thumbnailPictures_, [&ids](const auto& kept) {
    return std::find(ids.begin(), ids.end(), kept.first) == ids.end();
  });
  auto* strip = static_cast<QHBoxLayout*>(thumbnails_->layout());
  // Stops at one item, the stretch at the end of the strip.
  while (strip->count() > 1) {
    QLayoutItem* item = strip->takeAt(0);
    delete item->widget();
    delete item;
  }
  int position = 0;
  for (const VornFeedbackScreenshot& shot : state_->screenshots()) {
    auto* tile = new RoundedPanel(token(VornGlassTokens::surface1), 10, thumbnails_);
    // The picture's 112 pixels and a margin of 6 on each side.
    tile->setFixedWidth(124);
    // showThumbnail() finds the tile by this name, so the prefix must be the same in both places.
    tile->setObjectName(qs("thumbnail-" + shot.id));
    auto* tileLayout = column(tile, 4);
    tileLayout->setContentsMargins(6, 6, 6, 6);
    // Each picture is decoded once, on a worker, and kept while its
    // attachment is: adding or removing one decodes no other.
    if (const auto kept = thumbnailPictures_.find(shot.id); kept != thumbnailPictures_.end()) {
      // A kept picture that is null means the data did not decode. The tile then shows only its
      // size row, and no new attempt is made.
      if (!kept->second.isNull()) {
        tileLayout->addWidget(thumbnailLabel(kept->second, tile));
      }
    } else if (thumbnailsDecoding_.insert(shot.id).second) {
      // Reached only when the id was not yet in the decoding set, so tiles rebuilt in the meantime
      // do not start a second job. The screen ratio is read here, before the job starts, since the
      // worker must not ask a widget; the job gets its own QByteArray and the size by value.
      const QSize pixels = thumbnailPixels(devicePixelRatioF());
      backgroundWork::run<QImage>(
          this, [data = QByteArray(shot.data), pixels] { return decodedThumbnail(data, pixels); },
          [this, id = shot.id](QImage image) { showThumbnail(id, image); });
    }
    auto* sizeRow = row(nullptr, 4);
    sizeRow->addWidget(textLabel(qs(shot.formattedSize(language_)), VornFonts::monospaced(caption2Size),
                                 token(VornGlassTokens::textMuted), tile));
    sizeRow->addStretch(1);
    auto* remove = new SymbolButton("xmark.circle.fill", 12, token(VornGlassTokens::danger),
                                    qs(vornText("Remove screenshot", "Ekran görüntüsünü kaldır", language_) + " " +
                                       shot.filename),
                                    tile);
    // The id is copied into the handler, because `shot` refers to a list element that need not
    // exist any more when the user clicks.
    connect(remove, &QAbstractButton::clicked, this, [this, id = shot.id] { state_->removeScreenshot(id); });
    sizeRow->addWidget(remove);
    tileLayout->addLayout(sizeRow);
    tileLayout->addStretch(1);
    // Counting up from 0 keeps the tiles in the state's order and in front of the stretch.
    strip->insertWidget(position++, tile);
  }
}

// Shared by the two ways a picture gets into a tile: kept from earlier, in rebuildThumbnails(), or
// just decoded, in showThumbnail(). The fixed size is in logical pixels; at ratio 2 a pixmap of
// 224 by 136 fills it exactly.
QLabel* VornFeedbackSheet::thumbnailLabel(const QPixmap& picture, QWidget* tile) {
  auto* label = new QLabel(tile);
  label->setObjectName("thumbnailImage");
  label->setPixmap(picture);
  label->setFixedSize(thumbnailSize);
  return label;
}

// Takes the result of a decoding job. Since the job began the screenshot may have been removed or
// its tile replaced, so both are looked up again by id.
void VornFeedbackSheet::showThumbnail(const std::string& id, const QImage& image) {
  // Cleared before the early return, so that the id of a removed screenshot does not stay marked
  // as decoding.
  thumbnailsDecoding_.erase(id);
  const std::vector<VornFeedbackScreenshot>& shots = state_->screenshots();
  if (std::none_of(shots.begin(), shots.end(), [&](const VornFeedbackScreenshot& shot) { return shot.id == id; })) {
    return;  // removed meanwhile
  }
  // The pixmap is made here and not in the job, as QPixmap belongs to the GUI thread. The ratio is
  // read anew; if it has changed since the job began, roundedThumbnail() scales the image to the
  // new size.
  const QPixmap picture =
      image.isNull() ? QPixmap() : roundedThumbnail(image, thumbnailPixels(devicePixelRatioF()), devicePixelRatioF());
  // Stored even when null, which marks the data as tried and keeps rebuildThumbnails() from
  // decoding it again.
  thumbnailPictures_[id] = picture;
  auto* tile = thumbnails_->findChild<QWidget*>(qs("thumbnail-" + id));
  if (tile != nullptr && !picture.isNull()) {
    // Position 0 puts the picture above the size row, which the tile has had from the start. The
    // cast relies on the tile's layout being the one made by column().
    static_cast<QVBoxLayout*>(tile->layout())->insertWidget(0, thumbnailLabel(picture, tile));
  }
}

// Needs a receipt in the state, which it dereferences unchecked; refresh() calls it only when
// there is one. The whole card is built anew each time.
void VornFeedbackSheet::rebuildReceipt() {
  if (receiptContent_ != nullptr) {
    // deleteLater() leaves the old card alive until control is back in the event loop, so a click
    // handler of one of its buttons can still finish. Hiding it at once keeps it from being seen
    // beside the new card until then.
    receiptContent_->hide();
    receiptContent_->deleteLater();
  }
  // These point into the old card. done_ stays null when the sheet has no close action, so code
  // using it must check.
  sendAnother_ = nullptr;
  done_ = nullptr;
  const VornFeedbackReceipt& receipt = *state_->receipt();
  auto* content = transparentWidget();
  auto* layout = column(content, 12);
  auto* titleRow = row(nullptr, 8);
  titleRow->addWidget(symbolLabel("checkmark.seal.fill", 22, token(VornGlassTokens::success)));
  titleRow->addWidget(textLabel(qs(vornText("Thank you for sharing!", "Zaman ayırıp yazdığınız için teşekkürler!",
                                            language_)),
                                VornFonts::system(headlineSize, QFont::Bold), Qt::white));
  titleRow->addStretch(1);
  layout->addLayout(titleRow);
  auto* message = textLabel(qs(receipt.message), VornFonts::system(calloutSize), token(VornGlassTokens::textSecondary));
  message->setWordWrap(true);
  layout->addWidget(message);

  auto* referenceRow = row(nullptr, 10);
  auto* referencePanel = new RoundedPanel(token(VornGlassTokens::surface2), 8);
  auto* referenceLayout = row(nullptr, 0);
  referenceLayout->setContentsMargins(10, 5, 10, 5);
  reference_ = textLabel(qs(vornText("Reference", "Takip Kodu", language_) + ": " + receipt.referenceCode),
                         VornFonts::monospaced(captionSize, QFont::Bold), Qt::white);
  // Lets the user select the reference code with the mouse and copy it.
  reference_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  referenceLayout->addWidget(reference_);
  referencePanel->setLayout(referenceLayout);
  referenceRow->addWidget(referencePanel);
  // Stays null for a receipt without attachments; otherwise it shows the count the receipt
  // reports, not the number of screenshots in the form.
  attachments_ = nullptr;
  if (receipt.attachmentsCount >= 1) {
    attachments_ = textLabel(qs("\U0001F4F7 " + std::to_string(receipt.attachmentsCount)),
                             VornFonts::system(captionSize), token(VornGlassTokens::textSecondary));
    referenceRow->addWidget(attachments_);
  }
  referenceRow->addStretch(1);
  layout->addLayout(referenceRow);

  auto* actions = row(nullptr, 10);
  actions->setContentsMargins(0, 4, 0, 0);
  auto* another = new VornGlassButton(qs(vornText("Send Another Note", "Yeni Bildirim Gönder", language_)));
  another->setLabelFont(VornFonts::sized(VornGlassButton::defaultFont(), captionSize));
  another->setAccessibleName(another->label());
  sendAnother_ = another;
  connect(sendAnother_, &QAbstractButton::clicked, this, [this] { state_->sendAnotherNote(); });
  actions->addWidget(sendAnother_);
  actions->addStretch(1);
  if (onClose_) {
    done_ = new ProminentButton(qs(vornText("Done", "Tamam", language_)), accent_, content);
    connect(done_, &QAbstractButton::clicked, this, [this] { onClose_(); });
    actions->addWidget(done_);
  }
  layout->addLayout(actions);

  receiptContent_ = new VornGlassCard(20, 14, content, receipt_);
  // Uses the empty layout the constructor gave receipt_; receiptContent_ is kept so that the next
  // call can take this card away.
  receipt_->layout()->addWidget(receiptContent_);
}

}  // namespace vorn

#include "moc_VornFeedbackSheet.cpp"
