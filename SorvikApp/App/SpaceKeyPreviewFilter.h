#pragma once
// The Space bar previews the focused item, as in a file manager. Installed
// on the application, the filter sees every key press first and hands a
// Space to the hook only where items are shown: an item view (a list, a
// tree, a table) or a widget that marks itself with the property
// "previewsOnSpace" (the disk maps), outside popups and dialogs, unless a
// painted control of a list row has the keys (RowActionDelegate). In a list
// the item is the row the keyboard is on, in a map the workspace's choice
// (the item last previewed, the hovered or the selected one). Everywhere
// else Space keeps its own meaning: a focused button is pressed, a check box
// toggled, a space typed. Ctrl, Alt or Meta held is never ours (those
// combinations belong to the desktop and to other shortcuts); Shift does not
// count. When the hook says it handled the key, nobody else sees it. Before
// the main window first sets a hook, every key passes. GUI thread only.

#include <QObject>

#include <functional>
#include <string>

class QKeyEvent;
class QWidget;

namespace sorvik {

class SpaceKeyPreviewFilter : public QObject {
  Q_OBJECT

 public:
  // Given the widget with the focus; true: the key was handled and is
  // swallowed.
  using Hook = std::function<bool(QWidget* focus)>;

  explicit SpaceKeyPreviewFilter(QObject* parent = nullptr);

  void setHook(Hook hook) { hook_ = std::move(hook); }
  bool hasHook() const { return static_cast<bool>(hook_); }

  // The property a widget that is no item view sets to true to preview its
  // focused item on Space.
  static constexpr const char* previewsOnSpaceProperty = "previewsOnSpace";

  // Whether a key press is offered to the hook, given the widget with the
  // keyboard focus (null for none).
  static bool offersToHook(const QKeyEvent& event, const QWidget* focus);
  // Whether Space on `widget`, when it has the focus, previews.
  static bool previewsOnSpace(const QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Hook hook_;
};

// What the hook needs of the workspace: whether the full-screen scan overlay
// covers the window, the preview toggle of the workspace's focused item,
// and the preview toggle of a given file or folder (which becomes the item
// the toggle previews first).
class SpacePreviewTarget {
 public:
  virtual ~SpacePreviewTarget() = default;
  virtual bool isFullScreenOverlayShown() const = 0;
  virtual void toggleQuickLookForFocusedItem() = 0;
  virtual void toggleQuickLook(const std::string& path) = 0;
};

// The hook the main window installs when it is shown: no target (gone) or
// the overlay shown lets the key pass. In a list whose rows show files
// (RowActionDelegate) it toggles the preview of the row the keyboard is on,
// and lets the key pass where that row shows no file; anywhere else it
// toggles the workspace's focused item, whether or not there is one, and
// swallows the key. `guard` is the QObject whose life the target shares;
// the hook never keeps it alive.
SpaceKeyPreviewFilter::Hook makeSpacePreviewHook(QObject* guard, SpacePreviewTarget* target);

}  // namespace sorvik
