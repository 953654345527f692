#pragma once
// Placement of the overlay window "main" and its window commands.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "common/result.h"
#include "shell/shell.h"

namespace sv::overlay {

Result<std::string> position_overlay(shell::App& app, const std::string& mode, std::optional<int32_t> x,
                                     std::optional<int32_t> y);
Status expand_overlay(shell::App& app);
Status collapse_overlay(shell::App& app);
Status begin_overlay_placement(shell::App& app);
Result<std::pair<int32_t, int32_t>> end_overlay_placement(shell::App& app, std::optional<bool> keepVisible);
// After a change of scale: recompute the remembered placement for the new inner size.
void reapply_overlay_placement(shell::Window& main, uint32_t innerWidth, uint32_t innerHeight);

}  // namespace sv::overlay
