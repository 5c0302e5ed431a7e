#pragma once
// The results of the engines this build does not contain yet (applications
// and their leftovers, performance and memory, protection, smart care, the
// App Trash Guard's watcher). The workspace names them through declarations
// only and holds each as a shared immutable value (Shared<T>; null stands
// for "none"), so it compiles without those engines and, unchanged, with
// them. Code that builds or reads such a value includes the engine's own
// header; the engines are reached through WorkspaceEngineFactory.

#include <memory>

namespace sorvik {

struct InstalledAppInfo;
struct OrphanedLeftoverItem;
struct MemoryTelemetrySnapshot;
struct PerformanceAuditReport;
enum class MaintenanceTaskKind;
struct MaintenanceTaskResult;
struct ProtectionScanReport;
struct SmartCareReport;
struct TrashedAppLeftoverAlert;
struct StartupAgentItem;

template <typename T>
using Shared = std::shared_ptr<const T>;

}  // namespace sorvik
