/*
 * Works out where the overlay goes and moves, shows or hides its window. position_overlay gathers
 * the window size, a monitor's work area and the window in front into an OverlayPlacement, has
 * compute_overlay_position turn that into a corner, and stores the record in PlacementMemory.
 * reapply_overlay_placement later runs the same arithmetic on the stored record with a new size.
 * begin_overlay_placement empties the record, so reapplying does nothing until position_overlay
 * stores another.
 */
#include "overlay/overlay.h"

#include <algorithm>
#include <limits>

#include "platform/desktop.h"

namespace sv::overlay {

void PlacementMemory::replace(OverlayPlacement placement) {
  std::lock_guard lock(mutex_);
  placement_ = std::move(placement);
}

void PlacementMemory::clear() {
  std::lock_guard lock(mutex_);
  placement_.reset();
}

// Hands out a copy, so the caller can go on to move windows after the lock is released.
std::optional<OverlayPlacement> PlacementMemory::get() const {
  std::lock_guard lock(mutex_);
  return placement_;
}

namespace {

const char* const kMainLabel = "main";
const char* const kWindowMissing = "Overlay window not found";

// Sums of page-supplied coordinates and sizes are taken in 64 bits and brought back into
// range, so a coordinate near the 32-bit limit cannot wrap to the other side of the desktop.
int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

EdgeRect edges(const platform::Rect& r) {
  return EdgeRect{r.x, r.y, clamp32(int64_t(r.x) + r.width), clamp32(int64_t(r.y) + r.height)};
}

// The side of the window at which the page draws its content.
std::string sideFor(const OverlayPlacement& placement, int64_t height, int64_t y) {
  const std::string& mode = placement.mode;
  if (mode == "top" || mode == "left" || mode == "right" || mode == "bottom") return mode;
  const int64_t top = placement.workArea.top;
  const int64_t bottom = placement.workArea.bottom;
  // Compares the centre of the window with the middle of the work area. With a work area from 0 to
  // 1080, height 100 and y 400, the centre 450 lies above 540 and gives "top"; a centre exactly on
  // the middle gives "bottom".
  return (height + 2 * y) / 2 < top + (bottom - top) / 2 ? "top" : "bottom";
}

}  // namespace

// Starts from centred at the bottom edge and lets the mode override that, so an unknown mode, or
// "free" and "attached" without valid data, ends up there too. In a work area of 1920 by 1080 at
// the origin, a 400 by 100 overlay gets (760, 980) by default.
std::pair<int32_t, int32_t> compute_overlay_position(const OverlayPlacement& p, int64_t w, int64_t h) {
  const int64_t L = p.workArea.left, T = p.workArea.top, R = p.workArea.right, B = p.workArea.bottom;
  const int64_t x0 = L + (R - L - w) / 2;
  const int64_t y0 = B - h;
  const int64_t middleY = T + (B - T - h) / 2;
  const EdgeRect& a = p.attachedRect;
  const int64_t aw = int64_t(a.right) - a.left, ah = int64_t(a.bottom) - a.top;

  int64_t x = x0, y = y0;
  if (p.mode == "top") {
    y = T + 8;
  } else if (p.mode == "left") {
    x = L + 8;
    y = middleY;
  } else if (p.mode == "right") {
    x = R - w - 8;
    y = middleY;
  } else if (p.mode == "free" && p.freeValid) {
    x = p.freeX;
    y = p.freeY;
  } else if (p.mode == "attached" && p.attachedValid && aw > 0 && ah > 0) {
    // Centred on the attached window, 8 pixels above its bottom edge: for edges 100, 200, 900, 700
    // and a 400 by 100 overlay this gives (300, 592).
    x = a.left + (aw - w) / 2;
    y = a.bottom - h - 8;
  }

  // The max keeps the upper limit from falling below the lower one: an overlay larger than the
  // work area is pinned to its left or top edge and sticks out on the other side.
  const int64_t maxX = std::max(L, R - w), maxY = std::max(T, B - h);
  x = x < L ? L : std::min(x, maxX);
  y = y < T ? T : std::min(y, maxY);
  return {clamp32(x), clamp32(y)};
}

// Returns the side at which the page draws its content, not the position. Errors up to the monitor
// lookup leave both the window and the remembered placement unchanged.
Result<std::string> position_overlay(shell::App& app, const std::string& mode, std::optional<int32_t> x,
                                     std::optional<int32_t> y) {
  shell::Window* main = app.window(kMainLabel);
  if (main == nullptr) return error(kWindowMissing);
  auto memory = app.state<PlacementMemory>();
  if (!memory) return error("PlacementMemory is not managed as shared state");

  auto size = main->outerSize();
  if (!size) return error(size.error());
  const int64_t w = size->width, h = size->height;

  platform::Platform& platform = app.platform();
  std::optional<platform::WindowHandle> front;
  if (platform.windows != nullptr) front = platform.windows->foreground();

  // The monitor of the window in front; the primary one when there is none or it lies on none.
  std::optional<platform::MonitorInfo> monitor;
  if (platform.monitors != nullptr) {
    if (front) monitor = platform.monitors->fromWindow(*front);
    if (!monitor) monitor = platform.monitors->primary();
  }
  if (!monitor) return error("No monitor found");

  OverlayPlacement placement;
  placement.mode = mode;
  placement.workArea = edges(monitor->workArea);
  // front is set only when platform.windows exists, so the pointer needs no second check. Without
  // a rectangle attachedValid stays false and "attached" falls back to the bottom.
  if (front) {
    if (auto rect = platform.windows->rect(*front)) {
      placement.attachedValid = true;
      placement.attachedRect = edges(*rect);
    }
  }

  if (mode == "free") {
    bool usable = false;
    if (x && y) {
      // The centre of the overlay picks the monitor, so a corner slightly off one screen still
      // counts as long as the middle lies on a monitor. With x -50 and width 400 the tested point
      // is 150.
      const int64_t px = int64_t(*x) + w / 2, py = int64_t(*y) + h / 2;
      const bool inRange = px == clamp32(px) && py == clamp32(py);
      if (inRange) {
        if (auto at = platform.monitors->fromPoint(static_cast<int32_t>(px), static_cast<int32_t>(py))) {
          placement.workArea = edges(at->workArea);
          placement.freeValid = true;
          placement.freeX = *x;
          placement.freeY = *y;
          usable = true;
        }
      }
    }
    // The changed mode is also what gets remembered, so a later reapply uses the bottom as well.
    if (!usable) placement.mode = "bottom";
  }

  auto [px, py] = compute_overlay_position(placement, w, h);
  // Stored before the window moves, so a reapply set off by the move finds this placement and not
  // the previous one.
  memory->replace(placement);

  if (Status moved = main->setPosition({px, py}); !moved) return error(moved.error());

  // Moving may bring the window onto a monitor of another scale, which resizes it.
  int64_t w3 = w, h3 = h;
  if (auto second = main->outerSize(); second && (second->width != w || second->height != h)) {
    auto [sx, sy] = compute_overlay_position(placement, second->width, second->height);
    if (Status moved = main->setPosition({sx, sy}); !moved) return error(moved.error());
  }
  if (auto third = main->outerSize()) {
    w3 = third->width;
    h3 = third->height;
  }
  // The side follows from the computed y for the final size; the window is not asked where it
  // ended up.
  const int32_t y3 = compute_overlay_position(placement, w3, h3).second;
  return sideFor(placement, h3, y3);
}

Status expand_overlay(shell::App& app) {
  shell::Window* main = app.window(kMainLabel);
  if (main == nullptr) return error(kWindowMissing);
  // A failure here returns before show, so the overlay does not appear while the mouse may still
  // pass through it. The focus calls are best effort and their failures are ignored.
  if (Status s = main->setIgnoreCursorEvents(false); !s) return s;
  (void)main->setFocusable(true);
  if (Status s = main->show(); !s) return s;
  (void)main->setFocus();
  return {};
}

// Only the result of hide is reported; the window is hidden even if the two calls before it fail.
Status collapse_overlay(shell::App& app) {
  shell::Window* main = app.window(kMainLabel);
  if (main == nullptr) return error(kWindowMissing);
  (void)main->setIgnoreCursorEvents(true);
  (void)main->setFocusable(false);
  return main->hide();
}

Status begin_overlay_placement(shell::App& app) {
  // Checked before the memory is cleared, so a missing window leaves the remembered placement in
  // place.
  if (app.window(kMainLabel) == nullptr) return error(kWindowMissing);
  // A change of scale while the user drags must not pull the window back.
  if (auto memory = app.state<PlacementMemory>()) memory->clear();
  return expand_overlay(app);
}

Result<std::pair<int32_t, int32_t>> end_overlay_placement(shell::App& app, std::optional<bool> keepVisible) {
  shell::Window* main = app.window(kMainLabel);
  if (main == nullptr) return error(kWindowMissing);
  // Read before the window may be hidden, but a failure is reported only after the overlay has
  // been made passive again, so an error does not skip that step. The position goes to the caller
  // alone; PlacementMemory is not filled here.
  auto position = main->outerPosition();
  (void)main->setIgnoreCursorEvents(true);
  (void)main->setFocusable(false);
  if (!keepVisible.value_or(false)) (void)main->hide();
  if (!position) return error(position.error());
  return std::pair<int32_t, int32_t>{position->x, position->y};
}

void reapply_overlay_placement(const PlacementMemory& memory, shell::Window& main, uint32_t innerWidth,
                               uint32_t innerHeight) {
  std::optional<OverlayPlacement> placement = memory.get();
  if (!placement) return;
  auto [x, y] = compute_overlay_position(*placement, innerWidth, innerHeight);
  (void)main.setPosition({x, y});
}

}  // namespace sv::overlay
