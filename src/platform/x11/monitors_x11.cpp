/*
 * Reports the monitors and the part of each that panels leave free. The public queries take the
 * mutex and have readLocked ask the X server anew, so no monitor list is kept between calls.
 * readLocked takes the bounds from RandR, or from the whole screen without it, then derives each
 * work area from the panels' reservations or the window manager's own figure. The other queries
 * choose from that list, by overlap, by point or by the primary mark.
 */
#include "platform/x11/monitors_x11.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <vector>

namespace sv::x11 {

using platform::MonitorInfo;
using platform::Rect;

namespace {

// A rectangle by its edges, with right and bottom one past the last pixel: a monitor 1920 wide at
// x 1920 runs from 1920 to 3840. The 64-bit fields keep x + width from overflowing.
struct Edges {
  int64_t left, top, right, bottom;
  bool empty() const { return right <= left || bottom <= top; }
  // The test for empty comes first because two negative extents would multiply to a positive area.
  int64_t area() const { return empty() ? 0 : (right - left) * (bottom - top); }
};

Edges edgesOf(const Rect& r) { return {r.x, r.y, int64_t(r.x) + r.width, int64_t(r.y) + r.height}; }
Rect rectOf(const Edges& e) {
  return Rect{int32_t(e.left), int32_t(e.top), int32_t(e.right - e.left), int32_t(e.bottom - e.top)};
}
// Rectangles that do not meet give crossed edges, right at or before left or bottom at or above
// top, which empty() recognises.
Edges intersect(const Edges& a, const Edges& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Reads a property of 32-bit items, whatever its type: the client list holds windows, the struts
// hold cardinals. A missing property, another format or an X error gives an empty list, so callers
// need only check the size.
std::vector<long> cardinals(Display& d, ::Window w, const char* name) {
  std::vector<long> out;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // A client can close its window between the reading of the list and this request; without a
  // trap, Xlib's default handler would end the program on the BadWindow error.
  ErrorTrap trap(d.get());
  if (XGetWindowProperty(d.get(), w, d.atom(name), 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 32) {
    // Xlib delivers items of format 32 as an array of long, even where long has 64 bits.
    const long* values = reinterpret_cast<const long*>(data);
    out.assign(values, values + count);
  }
  if (data != nullptr) XFree(data);
  trap.finish();
  if (trap.caught()) out.clear();
  return out;
}

enum class Side { Left, Right, Top, Bottom };

// An area a panel or dock reserves at one edge of the screen, in root coordinates.
struct Reserved {
  Side side;
  Edges area;
};

// Collects the struts of all listed clients. The first four numbers are the depths at the left,
// right, top and bottom; four pairs follow with the start and end of each strip along its edge.
// Depths count from the edge of the whole screen, not of a monitor.
std::vector<Reserved> reservedAreas(Display& d) {
  std::vector<Reserved> out;
  const int64_t W = DisplayWidth(d.get(), DefaultScreen(d.get()));
  const int64_t H = DisplayHeight(d.get(), DefaultScreen(d.get()));
  for (long client : cardinals(d, d.root(), "_NET_CLIENT_LIST")) {
    std::vector<long> s = cardinals(d, static_cast<::Window>(client), "_NET_WM_STRUT_PARTIAL");
    if (s.size() < 12) {
      std::vector<long> full = cardinals(d, static_cast<::Window>(client), "_NET_WM_STRUT");
      if (full.size() < 4) continue;
      // The older property has depths only, so each strip is taken to run the full length of its
      // edge.
      s = {full[0], full[1], full[2], full[3], 0, H - 1, 0, H - 1, 0, W - 1, 0, W - 1};
    }
    // The strip's end is inclusive, hence the + 1. On a 3840x1080 screen a bottom panel 40 high
    // from 0 to 1919 becomes left 0, top 1040, right 1920, bottom 1080, and touches only the left
    // monitor.
    if (s[0] > 0) out.push_back({Side::Left, {0, s[4], s[0], s[5] + 1}});
    if (s[1] > 0) out.push_back({Side::Right, {W - s[1], s[6], W, s[7] + 1}});
    if (s[2] > 0) out.push_back({Side::Top, {s[8], 0, s[9] + 1, s[2]}});
    if (s[3] > 0) out.push_back({Side::Bottom, {s[10], H - s[3], s[11] + 1, H}});
  }
  return out;
}

// Cuts the reserved areas that overlap the monitor off the side they were reserved at.
Edges lessReserved(const Edges& monitor, const std::vector<Reserved>& reserved) {
  Edges work = monitor;
  for (const Reserved& r : reserved) {
    // Tested against the whole monitor, not the area left so far, so the order of the panels does
    // not change the result.
    if (intersect(r.area, monitor).empty()) continue;
    switch (r.side) {
      // Panels on the same side do not add up, since each depth counts from the screen edge: top
      // strips of 30 and 50 leave the work area starting at 50.
      case Side::Left: work.left = std::max(work.left, r.area.right); break;
      case Side::Right: work.right = std::min(work.right, r.area.left); break;
      case Side::Top: work.top = std::max(work.top, r.area.bottom); break;
      case Side::Bottom: work.bottom = std::min(work.bottom, r.area.top); break;
    }
  }
  return work;
}

}  // namespace

std::unique_ptr<X11Monitors> X11Monitors::open(const char* displayName) {
  auto display = Display::open(displayName);
  if (display == nullptr) return nullptr;
  return std::unique_ptr<X11Monitors>(new X11Monitors(std::move(display)));
}

// The caller must hold mutex_. It is not recursive, so the other queries call this and not all().
std::vector<MonitorInfo> X11Monitors::readLocked() {
  Display& d = *display_;
  std::vector<MonitorInfo> out;
  int eventBase = 0, errorBase = 0;
  if (XRRQueryExtension(d.get(), &eventBase, &errorBase)) {
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(d.get(), d.root(), True, &count);
    for (int i = 0; i < count; ++i) {
      const XRRMonitorInfo& m = monitors[i];
      out.push_back({{m.x, m.y, m.width, m.height}, {m.x, m.y, m.width, m.height}, m.primary != 0});
    }
    if (monitors != nullptr) XRRFreeMonitors(monitors);
  }
  if (out.empty()) {
    // No RandR: the whole screen is one monitor.
    const int s = DefaultScreen(d.get());
    Rect whole{0, 0, DisplayWidth(d.get(), s), DisplayHeight(d.get(), s)};
    out.push_back({whole, whole, true});
  }
  // RandR may name no primary monitor; the first then takes the part, so primary() finds one. The
  // list cannot be empty here.
  if (std::none_of(out.begin(), out.end(), [](const MonitorInfo& m) { return m.primary; })) out.front().primary = true;

  // The window manager's work area of the current desktop; it spans all monitors, so with
  // several monitors the panels' own reservations decide where they are known.
  std::optional<Edges> workArea;
  std::vector<long> areas = cardinals(d, d.root(), "_NET_WORKAREA");
  std::vector<long> current = cardinals(d, d.root(), "_NET_CURRENT_DESKTOP");
  const size_t desktop = current.empty() ? 0 : static_cast<size_t>(current[0]);
  // Each desktop has four numbers, x, y, width and height: desktop 1 uses items 4 to 7 and needs a
  // list of at least 8.
  if (areas.size() >= 4 * (desktop + 1)) {
    const long* a = &areas[4 * desktop];
    workArea = Edges{a[0], a[1], a[0] + a[2], a[1] + a[3]};
  }
  const std::vector<Reserved> reserved = out.size() > 1 ? reservedAreas(d) : std::vector<Reserved>{};

  for (MonitorInfo& m : out) {
    const Edges monitor = edgesOf(m.bounds);
    Edges work = monitor;
    if (!reserved.empty()) {
      work = lessReserved(monitor, reserved);
    } else if (workArea) {
      Edges cut = intersect(monitor, *workArea);
      if (!cut.empty()) work = cut;
    }
    // Reservations that would swallow the whole monitor are ignored, so the work area is never
    // empty on a monitor that has a size.
    if (work.empty()) work = monitor;
    m.workArea = rectOf(work);
  }
  return out;
}

std::vector<MonitorInfo> X11Monitors::all() {
  std::lock_guard lock(mutex_);
  return readLocked();
}

std::optional<MonitorInfo> X11Monitors::fromWindow(platform::WindowHandle window) {
  std::lock_guard lock(mutex_);
  Display& d = *display_;
  ::Window w = static_cast<::Window>(window);
  XWindowAttributes attrs;
  int x = 0, y = 0;
  {
    ErrorTrap trap(d.get());
    ::Window child = None;
    const int ok = XGetWindowAttributes(d.get(), w, &attrs);
    // The position in attrs is relative to the parent, often a window manager's frame, so the
    // window's own origin is translated to root coordinates instead.
    if (ok) XTranslateCoordinates(d.get(), w, d.root(), 0, 0, &x, &y, &child);
    if (trap.finish() || !ok) return std::nullopt;
  }
  // The frame the window manager draws around it belongs to the window too.
  std::vector<long> frame = cardinals(d, w, "_NET_FRAME_EXTENTS");
  Edges rect{x, y, int64_t(x) + attrs.width, int64_t(y) + attrs.height};
  // The extents come as left, right, top, bottom. An 800x600 window at 100,100 with extents 1, 1,
  // 30, 1 spans 99,70 to 901,701.
  if (frame.size() >= 4) rect = {rect.left - frame[0], rect.top - frame[2], rect.right + frame[1], rect.bottom + frame[3]};

  std::optional<MonitorInfo> best;
  int64_t bestArea = 0;
  for (const MonitorInfo& m : readLocked()) {
    int64_t area = intersect(rect, edgesOf(m.bounds)).area();
    // On a tie the earlier monitor stays; a window that overlaps none gives none.
    if (area > bestArea) {
      bestArea = area;
      best = m;
    }
  }
  return best;
}

std::optional<MonitorInfo> X11Monitors::fromPoint(int32_t x, int32_t y) {
  std::lock_guard lock(mutex_);
  for (const MonitorInfo& m : readLocked()) {
    const Edges e = edgesOf(m.bounds);
    // With the far edges excluded, x = 1920 between two monitors side by side belongs to the right
    // one alone.
    if (x >= e.left && x < e.right && y >= e.top && y < e.bottom) return m;
  }
  return std::nullopt;
}

std::optional<MonitorInfo> X11Monitors::primary() {
  std::lock_guard lock(mutex_);
  for (const MonitorInfo& m : readLocked()) {
    if (m.primary) return m;
  }
  return std::nullopt;
}

}  // namespace sv::x11
