#pragma once
// The two declared values of the workspace that are read when the view model
// is made rather than written down: the interface language and a first
// memory sample. The field list names them through an object of this type
// called `declared`.

#include "SorvikApp/ViewModels/PendingEngineResults.h"
#include "SorvikApp/ViewModels/WorkspaceServices.h"
#include "VornKit/Localization/VornLanguage.h"

namespace sorvik {

class WorkspaceDeclaredValues {
 public:
  explicit WorkspaceDeclaredValues(const WorkspaceServices& services) : services_(services) {}

  // The interface language as the settings give it now.
  vorn::VornLanguage language() const { return vorn::VornLanguage::current(*services_.settings); }
  // A fresh sample; none without a memory source.
  Shared<MemoryTelemetrySnapshot> memorySample() const {
    return services_.memory ? services_.memory->currentMemoryTelemetry() : nullptr;
  }

 private:
  const WorkspaceServices& services_;
};

}  // namespace sorvik
