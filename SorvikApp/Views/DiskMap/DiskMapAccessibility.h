#pragma once
// What assistive technology reads of a disk map's canvas: the map (role
// List, named and described as the canvas is) has one child (role ListItem)
// per item it draws, in drawing order: each sector of the sunburst, each
// tile of the treemap large enough to be drawn at the canvas's size. A child
// reads the item's name as the map writes it, its size and share as the
// map's tooltip gives them, its bounding rectangle on the screen, whether
// the pointer is on it, and, where a click on the item does something, the
// action press, which does the same.
//
// Every answer reads the canvas's present layout, never a count or a list
// kept from an earlier one. A child stands for its item by the item's id:
// after a new layout that no longer draws it, it reports itself invalid
// (and reads its item again should a later layout draw it). Children are
// made when first asked for and kept while the canvas lives; the canvas
// announces each new layout (see announceNewLayout). GUI thread only.

#include <QAccessible>
#include <QPoint>
#include <QRect>
#include <QString>

#include <string_view>

class QWidget;

namespace sorvik::diskMapAccessibility {

// What a canvas tells of the items it draws. Every call reads the layout
// the canvas shows now (laying it out first if it was not yet); `index` is
// below drawnItemCount() of the same moment.
class DrawnItems {
 public:
  virtual int drawnItemCount() = 0;
  // The item's node id, unique among the items drawn.
  virtual std::string_view drawnItemId(int index) = 0;
  virtual QString drawnItemName(int index) = 0;
  virtual QString drawnItemDescription(int index) = 0;
  // The smallest rectangle holding what is drawn of the item, in canvas
  // coordinates.
  virtual QRect drawnItemRect(int index) = 0;
  // The item a click at `at` (canvas coordinates) lands on; -1 for none.
  virtual int drawnItemAt(QPoint at) = 0;
  virtual bool isDrawnItemHovered(int index) = 0;
  // Whether a click on the item does something, and doing it.
  virtual bool drawnItemOpens(int index) = 0;
  virtual void openDrawnItem(int index) = 0;

 protected:
  ~DrawnItems() = default;
};

// Installs, once, the factory that gives each widget that is also a
// DrawnItems this interface. A canvas calls it as it is made.
void installFactory();

// Tells assistive technology that `canvas` (a DrawnItems) laid its items
// out anew (another folder, size, scan or language): its children are to
// be read again.
void announceNewLayout(QWidget& canvas);

// Called with the canvas of every announcement, whether or not assistive
// technology listens (a test's probe: offscreen, none does); null for none.
using AnnouncementProbe = void (*)(QWidget& canvas);
void setAnnouncementProbe(AnnouncementProbe probe);

}  // namespace sorvik::diskMapAccessibility
