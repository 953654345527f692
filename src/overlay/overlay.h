#pragma once
// Placement of the overlay window "main" and its window commands.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "common/result.h"
#include "shell/shell.h"

namespace sv::overlay {

// A rectangle as left, top, right, bottom edges, in physical pixels.
struct EdgeRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const EdgeRect&, const EdgeRect&) = default;
};

// The remembered placement that a change of scale recomputes.
struct OverlayPlacement {
  std::string mode;  // the effective mode: "free" without a usable point is kept as "bottom"
  EdgeRect workArea;
  bool attachedValid = false;
  EdgeRect attachedRect;  // the window in front at the time; all zero when not valid
  bool freeValid = false;
  int32_t freeX = 0, freeY = 0;
  friend bool operator==(const OverlayPlacement&, const OverlayPlacement&) = default;
};

// Shared state of the application (managed like the shortcut mapping); the lock is held only to
// replace, empty or read the record, never across a window or platform call.
class PlacementMemory {
 public:
  void replace(OverlayPlacement placement);
  void clear();
  std::optional<OverlayPlacement> get() const;

 private:
  mutable std::mutex mutex_;
  std::optional<OverlayPlacement> placement_;
};

// The top-left corner of the overlay for a placement and an overlay size (pure).
std::pair<int32_t, int32_t> compute_overlay_position(const OverlayPlacement& placement, int64_t width,
                                                      int64_t height);

Result<std::string> position_overlay(shell::App& app, const std::string& mode, std::optional<int32_t> x,
                                     std::optional<int32_t> y);
Status expand_overlay(shell::App& app);
Status collapse_overlay(shell::App& app);
Status begin_overlay_placement(shell::App& app);
Result<std::pair<int32_t, int32_t>> end_overlay_placement(shell::App& app, std::optional<bool> keepVisible);
// After a change of scale: recompute the remembered placement for the new inner size.
void reapply_overlay_placement(const PlacementMemory& memory, shell::Window& main, uint32_t innerWidth,
                               uint32_t innerHeight);

}  // namespace sv::overlay
