#pragma once
// The two-way binding to the chat configuration the host owns: the AI views
// read it and replace it as one value; the host listens to `changed` to keep
// (and store) what the user chose. GUI thread only.

#include "VornKit/Cloud/VornAI/VornAIConfig.h"

#include <QObject>

namespace vorn {

class VornAIConfigBinding : public QObject {
  Q_OBJECT

 public:
  explicit VornAIConfigBinding(VornAIConfig initial, QObject* parent = nullptr);

  const VornAIConfig& value() const { return value_; }
  // Announces the new value only when it differs.
  void setValue(VornAIConfig config);

 signals:
  void changed(const vorn::VornAIConfig& config);

 private:
  VornAIConfig value_;
};

}  // namespace vorn
