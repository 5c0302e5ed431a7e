#pragma once
// The credits account's health as the views show it; the account store
// decides which case applies.

namespace vorn {

enum class VornCreditsHealthStatus { disconnected, healthy, warning, critical };

}  // namespace vorn
