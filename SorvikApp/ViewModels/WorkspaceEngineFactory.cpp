#include "SorvikApp/ViewModels/WorkspaceEngineFactory.h"

namespace sorvik {

std::unique_ptr<AppTrashWatch> LinuxWorkspaceEngineFactory::makeAppTrashWatch(const std::string&) const {
  return nullptr;
}

std::shared_ptr<const ApplicationCatalogEngine> LinuxWorkspaceEngineFactory::makeApplicationCatalog(
    const std::string&) const {
  return nullptr;
}

std::shared_ptr<const AppLeftoverEngine> LinuxWorkspaceEngineFactory::makeAppLeftoverScanner(
    const std::string&) const {
  return nullptr;
}

std::shared_ptr<const PerformanceEngine> LinuxWorkspaceEngineFactory::makePerformanceEngine(
    const std::string&) const {
  return nullptr;
}

std::shared_ptr<const ProtectionEngine> LinuxWorkspaceEngineFactory::makeProtectionEngine(
    const std::string&) const {
  return nullptr;
}

std::shared_ptr<const SmartCareRunEngine> LinuxWorkspaceEngineFactory::makeSmartCareEngine(
    const std::string&) const {
  return nullptr;
}

}  // namespace sorvik
