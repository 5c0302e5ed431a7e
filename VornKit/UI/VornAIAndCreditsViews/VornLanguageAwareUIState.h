#pragma once
// The base of the credits views' state objects: a counter that rises by one
// for every change of the interface language, so a view that follows the
// current language redraws when it changes. The change notification may be
// posted on any thread; the counter only ever changes on the GUI thread, in
// a queued call, and a notification that arrives after the state object is
// gone changes nothing. GUI thread only otherwise.

#include "VornKit/Utilities/VornNotificationCenter.h"

#include <QObject>

#include <memory>

namespace vorn {

class VornLanguageAwareUIState : public QObject {
  Q_OBJECT

 public:
  explicit VornLanguageAwareUIState(QObject* parent = nullptr);
  ~VornLanguageAwareUIState() override;

  int languageRevision() const { return languageRevision_; }

 signals:
  void languageRevisionChanged(int revision);

 private:
  void raiseRevision();

  int languageRevision_ = 0;
  // Owned only here; the observer holds it weakly and asks it on the GUI
  // thread whether this object still exists.
  std::shared_ptr<VornLanguageAwareUIState*> self_;
  VornNotificationCenter::Registration observer_;
};

// The header pill's state: whether its wallet popover is open.
class VornCreditsHeaderPillUIState : public VornLanguageAwareUIState {
  Q_OBJECT

 public:
  explicit VornCreditsHeaderPillUIState(QObject* parent = nullptr) : VornLanguageAwareUIState(parent) {}

  bool isPopoverPresented() const { return isPopoverPresented_; }
  void setPopoverPresented(bool presented);

 signals:
  void popoverPresentedChanged(bool presented);

 private:
  bool isPopoverPresented_ = false;
};

// The wallet popover's state: the language counter alone.
class VornCreditsWalletPopoverUIState : public VornLanguageAwareUIState {
  Q_OBJECT

 public:
  explicit VornCreditsWalletPopoverUIState(QObject* parent = nullptr) : VornLanguageAwareUIState(parent) {}
};

}  // namespace vorn
