#pragma once
// The sign-in block's own transient state: which of its panels are open,
// the token as typed, and whether the device code was copied. It belongs to
// one block and starts afresh with a new one. Every change emits `changed`.
// GUI thread only.

#include <QObject>

#include <string>

namespace vorn {

struct VornCreditsAuthUIValues {
  bool showManualToken = false;
  // Exactly as typed or pasted; the store trims it.
  std::string manualTokenInput;
  bool showReconnectOptions = false;
  bool copiedCode = false;
  bool copiedConnectLink = false;
};

class VornCreditsAuthUIState : public QObject {
  Q_OBJECT

 public:
  explicit VornCreditsAuthUIState(QObject* parent = nullptr) : QObject(parent) {}

  const VornCreditsAuthUIValues& values() const { return values_; }
  bool showManualToken() const { return values_.showManualToken; }
  const std::string& manualTokenInput() const { return values_.manualTokenInput; }
  bool showReconnectOptions() const { return values_.showReconnectOptions; }
  bool copiedCode() const { return values_.copiedCode; }
  bool copiedConnectLink() const { return values_.copiedConnectLink; }

  void setShowManualToken(bool show);
  void setManualTokenInput(std::string text);
  void setShowReconnectOptions(bool show);
  void setCopiedCode(bool copied);
  void setCopiedConnectLink(bool copied);

 signals:
  void changed();

 private:
  VornCreditsAuthUIValues values_;
};

}  // namespace vorn
