// Placeholder bodies until overlay placement lands; replaced by the real ones.
#include "overlay/overlay.h"

namespace sv::overlay {
// Fails without looking at the window or the requested mode, so a caller gets an error in place of
// a side name.
Result<std::string> position_overlay(shell::App&, const std::string&, std::optional<int32_t>, std::optional<int32_t>) {
  return error("not available yet");
}
Status expand_overlay(shell::App&) { return error("not available yet"); }
Status collapse_overlay(shell::App&) { return error("not available yet"); }
Status begin_overlay_placement(shell::App&) { return error("not available yet"); }
// Gives the error branch of the Result, so there is no position to read.
Result<std::pair<int32_t, int32_t>> end_overlay_placement(shell::App&, std::optional<bool>) {
  return error("not available yet");
}
void reapply_overlay_placement(shell::Window&, uint32_t, uint32_t) {}
}  // namespace sv::overlay
