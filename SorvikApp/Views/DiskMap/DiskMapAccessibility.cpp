/*
 * Presents a canvas that paints its own items as a list to assistive technology such as screen
 * readers. The factory makes a MapInterface for each widget that is also a DrawnItems; that
 * interface makes one ItemInterface per item id on demand and hands it out again for the same id.
 * Items store no text or position: each question finds the item's present index and asks the
 * canvas. The factory has to be installed before a canvas's interface is first requested, and
 * announceNewLayout tells clients that the children may have changed.
 */
#include "SorvikApp/Views/DiskMap/DiskMapAccessibility.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>

#include <map>
#include <string>
#include <utility>

namespace sorvik::diskMapAccessibility {
namespace {

// A canvas being destroyed is no longer a DrawnItems (its own destructor
// has run): its items are gone.
DrawnItems* itemsOf(const QPointer<QWidget>& canvas) { return dynamic_cast<DrawnItems*>(canvas.data()); }

// One item drawn on the map, by its id.
class ItemInterface : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  ItemInterface(QWidget* canvas, std::string id, int index) : canvas_(canvas), id_(std::move(id)), hint_(index) {}

  // Where the item is drawn now; -1 when no item of its id is.
  int index() const {
    // An index holds for one layout only, so the id decides. If an item found at 3 has moved to 5,
    // the id at 3 no longer matches, the scan finds it at 5 and the hint becomes 5. Should two
    // items share an id, the scan takes the first.
    DrawnItems* items = itemsOf(canvas_);
    if (items == nullptr) {
      return -1;
    }
    const int count = items->drawnItemCount();
    if (hint_ >= 0 && hint_ < count && items->drawnItemId(hint_) == id_) {
      return hint_;
    }
    for (int at = 0; at < count; ++at) {
      if (items->drawnItemId(at) == id_) {
        hint_ = at;
        return at;
      }
    }
    return -1;
  }
  const std::string& id() const { return id_; }
  QWidget* canvas() const { return canvas_.data(); }

  // Valid means drawn at this moment: an item that leaves the layout turns invalid, and becomes
  // valid again if its id returns.
  bool isValid() const override { return index() >= 0; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return canvas_ != nullptr ? canvas_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return canvas_ != nullptr ? QAccessible::queryAccessibleInterface(canvas_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text kind) const override {
    const int at = index();
    if (at < 0) {
      return {};
    }
    switch (kind) {
      case QAccessible::Name:
        // An index of 0 or more proves that the canvas is still a DrawnItems, so the pointer needs
        // no test of its own, here or in the methods below.
        return itemsOf(canvas_)->drawnItemName(at);
      case QAccessible::Description:
        return itemsOf(canvas_)->drawnItemDescription(at);
      default:
        return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const int at = index();
    if (at < 0) {
      return {};
    }
    const QRect local = itemsOf(canvas_)->drawnItemRect(at);
    // The canvas answers in its own coordinates, while accessibility clients expect the screen's.
    return {canvas_->mapToGlobal(local.topLeft()), local.size()};
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State state;
    const int at = index();
    if (at < 0) {
      state.invalid = true;
      return state;
    }
    // The map hidden (the other style shown): so are its items.
    if (!canvas_->isVisible()) {
      state.invisible = true;
      state.offscreen = true;
    }
    state.hotTracked = itemsOf(canvas_)->isDrawnItemHovered(at);
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    // The explicit cast matters: with two base classes the action part lies at another address
    // than `this`, and a void pointer could not be adjusted later.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override {
    const int at = index();
    if (at < 0 || !itemsOf(canvas_)->drawnItemOpens(at)) {
      return {};
    }
    return {pressAction()};
  }
  void doAction(const QString& action) override {
    const int at = index();
    // Checked again at the moment of pressing, since the layout may have changed after the client
    // read the action names.
    if (action == pressAction() && at >= 0 && itemsOf(canvas_)->drawnItemOpens(at)) {
      itemsOf(canvas_)->openDrawnItem(at);
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  // Becomes null when the canvas is destroyed, so that an interface a client still holds answers
  // as invalid.
  QPointer<QWidget> canvas_;
  std::string id_;
  // Where the item was last found: read first, as the layout rarely moves.
  mutable int hint_;
};

class MapInterface : public QAccessibleWidget {
 public:
  explicit MapInterface(QWidget* canvas) : QAccessibleWidget(canvas, QAccessible::List) {}
  ~MapInterface() override {
    // The map is emptied before any child is deleted, so nothing reached during the deletions can
    // find an id that is already gone.
    for (const auto& [id, made] : std::exchange(children_, {})) {
      QAccessible::deleteAccessibleInterface(made);
    }
  }

  int childCount() const override {
    DrawnItems* shown = items();
    return shown != nullptr ? shown->drawnItemCount() : 0;
  }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) {
      return nullptr;
    }
    return itemInterface(index);
  }
  // An item of another canvas gives -1, and so does one of this canvas that is no longer drawn.
  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* item = dynamic_cast<const ItemInterface*>(child);
    return item != nullptr && item->canvas() == widget() ? item->index() : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    DrawnItems* shown = items();
    if (shown == nullptr) {
      return nullptr;
    }
    const int at = shown->drawnItemAt(widget()->mapFromGlobal(QPoint(x, y)));
    return at >= 0 && at < shown->drawnItemCount() ? itemInterface(at) : nullptr;
  }

 private:
  DrawnItems* items() const { return dynamic_cast<DrawnItems*>(widget()); }

  // The child of the item drawn at `index`, the one made for its id before
  // if there is one.
  QAccessibleInterface* itemInterface(int index) const {
    // Keyed by id and not by index, so that a client keeps the same object for an item across
    // layouts. Entries of items no longer drawn stay until this interface is destroyed.
    std::string id(items()->drawnItemId(index));
    if (const auto found = children_.find(id); found != children_.end()) {
      // Qt may have deleted the interface since; the lookup then gives null, the stale entry is
      // dropped and a new interface is made below.
      if (QAccessibleInterface* made = QAccessible::accessibleInterface(found->second)) {
        return made;
      }
      children_.erase(found);
    }
    auto* made = new ItemInterface(widget(), id, index);
    // Registering hands the object to Qt's accessibility cache, which is why only its id is stored
    // and the destructor deletes through that id.
    children_.emplace(std::move(id), QAccessible::registerAccessibleInterface(made));
    return made;
  }

  mutable std::map<std::string, QAccessible::Id, std::less<>> children_;
};

AnnouncementProbe announcementProbe = nullptr;

QAccessibleInterface* makeInterface(const QString&, QObject* object) {
  // The widget test makes the static_cast below valid. Returning null leaves the object to Qt's
  // other factories.
  if (!object->isWidgetType() || dynamic_cast<DrawnItems*>(object) == nullptr) {
    return nullptr;
  }
  return new MapInterface(static_cast<QWidget*>(object));
}

}  // namespace

void installFactory() {
  // The static is initialised once, so further calls do not install the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(makeInterface);
    return true;
  }();
  (void)installed;
}

void announceNewLayout(QWidget& canvas) {
  // Comes before the test for an active client, so that the probe is called for every announcement
  // even when no assistive technology is running.
  if (announcementProbe != nullptr) {
    announcementProbe(canvas);
  }
  if (!QAccessible::isActive()) {
    return;
  }
  QAccessibleEvent event(&canvas, QAccessible::ObjectReorder);
  QAccessible::updateAccessibility(&event);
}

void setAnnouncementProbe(AnnouncementProbe probe) { announcementProbe = probe; }

}  // namespace sorvik::diskMapAccessibility
