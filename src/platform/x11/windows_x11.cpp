/*
 * Answers questions about the windows of an X11 display and changes their state or focus, over one
 * connection guarded by mutex_. A handle is first narrowed to an X id, then looked up through
 * window properties or direct server requests. The property helpers build on readProperty and take
 * no lock themselves, so their callers must hold mutex_. Several queries ask wmSupports first and
 * fall back to the plain window tree or input focus when the window manager lacks the hint.
 * Windows belong to other programs and can vanish between two requests, so failures normally
 * become an empty result.
 */
#include "platform/x11/windows_x11.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <string_view>

#include "platform/x11/latin1_x11.h"
#include "platform/x11/spare_keys_x11.h"
#include "platform/x11/x11_base.h"

namespace sv::x11 {

using platform::WindowHandle;

namespace {

constexpr long kNormalState = 1;  // ICCCM WM_STATE values
constexpr long kIconicState = 3;

::Window toWindow(WindowHandle h) {
  // X11 ids are 29-bit; anything else names no window (and must not wrap onto one).
  if (h <= 0 || h > 0x1FFFFFFF) return 0;
  return static_cast<::Window>(h);
}

// The raw bytes of a property (whole, however long), its type and format; false when absent.
bool readProperty(::Display* dpy, ::Window w, Atom property, Atom wanted, std::vector<unsigned char>& data,
                  Atom* actualType = nullptr, int* actualFormat = nullptr) {
  // The window's owner may destroy it at any moment, and Xlib's default handler ends the process
  // on the error that follows. The trap turns it into a plain failure.
  ErrorTrap trap(dpy);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* raw = nullptr;
  // The length counts 32-bit units, so this asks for the whole property at once and no loop over
  // `after` is needed.
  const int status = XGetWindowProperty(dpy, w, property, 0, LONG_MAX / 4, False, wanted, &type, &format, &count,
                                        &after, &raw);
  // An absent property still yields Success; only the type None tells it apart.
  if (trap.finish() || status != Success || type == None) {
    if (raw != nullptr) XFree(raw);
    return false;
  }
  // Xlib hands 32-bit items as longs.
  const size_t itemSize = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
  // On a system with 8-byte longs, two 32-bit items arrive as 16 bytes, not 8. When the type
  // differs from `wanted`, the server sends no items, so `data` ends up empty rather than keeping
  // its old content.
  data.assign(raw, raw + count * itemSize);
  if (raw != nullptr) XFree(raw);
  if (actualType != nullptr) *actualType = type;
  if (actualFormat != nullptr) *actualFormat = format;
  return wanted == AnyPropertyType || type == wanted;
}

// The host names a client gives in WM_CLIENT_MACHINE (Xlib writes the node name; some
// clients write the full domain name) against this machine's, letter case aside.
bool isThisHost(std::string machine) {
  while (!machine.empty() && machine.back() == '\0') machine.pop_back();
  // Zero-filled and passed one byte short, so the name stays terminated even if gethostname cuts
  // it.
  char own[256] = {0};
  if (machine.empty() || gethostname(own, sizeof own - 1) != 0) return false;
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string a = lower(machine), b = lower(own);
  if (a == b) return true;
  // One name fully qualified, the other not: the first labels must agree.
  const bool aQualified = a.find('.') != std::string::npos, bQualified = b.find('.') != std::string::npos;
  // "pc" and "pc.lan" go on to the label comparison and match. "pc.lan" and "pc.home" are both
  // qualified and differ, so they are two machines, as are "pc" and "pc2".
  if (aQualified == bQualified) return false;
  return a.substr(0, a.find('.')) == b.substr(0, b.find('.'));
}

// The kernel marks the link of a process whose executable was replaced or removed (a package
// upgrade under a running program) with " (deleted)"; the mark is no part of its name. A file
// whose real name ends so is the very file the link leads to, and keeps its name.
std::string withoutDeletedMark(const std::string& link, const std::string& target) {
  static constexpr std::string_view kMark = " (deleted)";
  if (target.size() <= kMark.size() || target.compare(target.size() - kMark.size(), kMark.size(), kMark) != 0) {
    return target;
  }
  struct stat running {}, named {};
  // stat on the /proc link reaches the running file itself, even after its removal. A file really
  // named "tool (deleted)" gives the same device and inode on both sides and keeps its name; if
  // either stat fails or they differ, the ten characters of the mark are cut.
  if (stat(link.c_str(), &running) == 0 && stat(target.c_str(), &named) == 0 && running.st_dev == named.st_dev &&
      running.st_ino == named.st_ino) {
    return target;
  }
  return target.substr(0, target.size() - kMark.size());
}

}  // namespace

// Null when the display cannot be opened, so the constructor may use the connection unchecked.
std::unique_ptr<X11DesktopWindows> X11DesktopWindows::open(const char* displayName) {
  std::unique_ptr<Display> display = Display::open(displayName);
  if (!display) return nullptr;
  return std::unique_ptr<X11DesktopWindows>(new X11DesktopWindows(std::move(display)));
}

// The parameter is already moved from when dpy_ is set, so dpy_ reads display_ instead. Members
// are initialised in declaration order: display_ must stay declared before dpy_.
X11DesktopWindows::X11DesktopWindows(std::unique_ptr<Display> display)
    : display_(std::move(display)), dpy_(display_->get()) {
  XSetWindowAttributes attrs{};
  attrs.event_mask = PropertyChangeMask;
  // A tiny window off the screen that activate() hands to serverTime. Property changes on it are
  // reported to this connection, and such events carry the server's clock. An InputOnly window
  // must have depth and border width 0, or the server refuses it.
  timeWindow_ = XCreateWindow(dpy_, display_->root(), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask,
                              &attrs);
  XFlush(dpy_);
}

// The body runs before the members are destroyed, so the connection is still open for these
// requests.
X11DesktopWindows::~X11DesktopWindows() {
  if (timeWindow_ != 0) XDestroyWindow(dpy_, timeWindow_);
  XFlush(dpy_);
}

// Reads a property of 32-bit items as longs. An absent property, another type or format and a
// vanished window all give an empty list, which callers cannot tell from a property without items.
std::vector<long> X11DesktopWindows::cardinals(::Window w, const char* property, Atom type) {
  std::vector<unsigned char> data;
  int format = 0;
  if (!readProperty(dpy_, w, display_->atom(property), type, data, nullptr, &format) || format != 32) return {};
  std::vector<long> out(data.size() / sizeof(long));
  std::copy(data.begin(), data.end(), reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

std::vector<::Window> X11DesktopWindows::windowList(::Window w, const char* property) {
  std::vector<long> values = cardinals(w, property, XA_WINDOW);
  return std::vector<::Window>(values.begin(), values.end());
}

// Nothing is remembered between calls, so a window manager that starts, ends or is replaced is
// noticed at the next query, at the price of several property reads each time.
bool X11DesktopWindows::wmSupports(const char* atomName) {
  // A hint left on the root by a window manager that has ended is not believed.
  std::vector<::Window> check = windowList(display_->root(), "_NET_SUPPORTING_WM_CHECK");
  if (check.empty() || check[0] == 0) return false;
  // The window named on the root must name itself in the same property. A destroyed window fails
  // the read, and an id since reused by another program lacks the property.
  std::vector<::Window> self = windowList(check[0], "_NET_SUPPORTING_WM_CHECK");
  if (self.empty() || self[0] != check[0]) return false;
  const std::vector<long> supported = cardinals(display_->root(), "_NET_SUPPORTED", XA_ATOM);
  const Atom wanted = display_->atom(atomName);
  return std::find(supported.begin(), supported.end(), static_cast<long>(wanted)) != supported.end();
}

::Window X11DesktopWindows::clientOf(::Window w) {
  // The window with WM_STATE in the tree below a frame is the client.
  const Atom wmState = display_->atom("WM_STATE");
  // Breadth first, beginning with w itself, so the match nearest the top wins. When no window in
  // the tree has the property, w is returned.
  std::vector<::Window> todo{w};
  while (!todo.empty()) {
    const ::Window cur = todo.front();
    todo.erase(todo.begin());
    std::vector<unsigned char> data;
    if (readProperty(dpy_, cur, wmState, AnyPropertyType, data)) return cur;
    ErrorTrap trap(dpy_);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    // A window destroyed during the walk adds no children, and the search goes on with the rest.
    if (XQueryTree(dpy_, cur, &root, &parent, &children, &n) != 0 && !trap.finish()) {
      todo.insert(todo.end(), children, children + n);
    }
    if (children != nullptr) XFree(children);
  }
  return w;
}

std::optional<WindowHandle> X11DesktopWindows::foreground() {
  std::lock_guard lock(mutex_);
  if (wmSupports(kNetActiveWindow)) {
    std::vector<::Window> active = windowList(display_->root(), kNetActiveWindow);
    if (active.empty() || active[0] == 0) return std::nullopt;
    // The hint can outlive its window when nothing else took the focus.
    ErrorTrap trap(dpy_);
    XWindowAttributes attrs{};
    const bool exists = XGetWindowAttributes(dpy_, active[0], &attrs) != 0;
    if (trap.finish() || !exists) return std::nullopt;
    return static_cast<WindowHandle>(active[0]);
  }
  // No window manager: the window that has the keyboard focus, taken up to its top level.
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy_, &focus, &revert);
  // None and PointerRoot are special values, not window ids, and the root is no program's window;
  // the climb below needs a real window under the root.
  if (focus == None || focus == PointerRoot || focus == display_->root()) return std::nullopt;
  ::Window cur = focus;
  while (true) {
    ErrorTrap trap(dpy_);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    const bool ok = XQueryTree(dpy_, cur, &root, &parent, &children, &n) != 0 && !trap.finish();
    if (children != nullptr) XFree(children);
    if (!ok) return std::nullopt;
    // The window just below the root is the top level.
    if (parent == root || parent == 0) break;
    cur = parent;
  }
  // That top level may be a frame if a window manager without the active-window hint is running,
  // so the client is looked up inside it.
  return static_cast<WindowHandle>(clientOf(cur));
}

std::optional<platform::Rect> X11DesktopWindows::rect(WindowHandle handle) {
  std::lock_guard lock(mutex_);
  const ::Window w = toWindow(handle);
  if (w == 0) return std::nullopt;
  XWindowAttributes attrs{};
  int x = 0, y = 0;
  {
    ErrorTrap trap(dpy_);
    ::Window child = 0;
    // The attributes give a position relative to the parent, which may be a frame, so the window's
    // origin is translated to root coordinates.
    const bool ok = XGetWindowAttributes(dpy_, w, &attrs) != 0 &&
                    XTranslateCoordinates(dpy_, w, display_->root(), 0, 0, &x, &y, &child) != 0;
    if (trap.finish() || !ok) return std::nullopt;
  }
  // Outer rectangle: the frame the window manager drew around the client counts.
  std::vector<long> extents = cardinals(w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  long left = 0, right = 0, top = 0, bottom = 0;
  // The hint lists left, right, top, bottom. Without it all four stay 0 and the result is the
  // client area alone.
  if (extents.size() == 4) left = extents[0], right = extents[1], top = extents[2], bottom = extents[3];
  // A 400x300 client at (100, 80) with extents 5, 5, 30, 5 gives (95, 50) and 410x335.
  return platform::Rect{static_cast<int32_t>(x - left), static_cast<int32_t>(y - top),
                        static_cast<int32_t>(attrs.width + left + right),
                        static_cast<int32_t>(attrs.height + top + bottom)};
}

// Topmost window first, on both paths.
std::vector<WindowHandle> X11DesktopWindows::topLevelWindows() {
  std::lock_guard lock(mutex_);
  std::vector<WindowHandle> out;
  if (wmSupports("_NET_CLIENT_LIST_STACKING")) {
    // Listed bottom to top.
    std::vector<::Window> stacking = windowList(display_->root(), "_NET_CLIENT_LIST_STACKING");
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) out.push_back(static_cast<WindowHandle>(*it));
    return out;
  }
  ErrorTrap trap(dpy_);
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (XQueryTree(dpy_, display_->root(), &root, &parent, &children, &n) != 0) {
    // The server also lists children bottom to top, so they are read backwards; counting from n
    // down to 1 keeps the unsigned index from wrapping. Unmapped windows and menus are included
    // here, and isVisible sorts them out.
    for (unsigned int i = n; i > 0; --i) out.push_back(static_cast<WindowHandle>(children[i - 1]));
  }
  if (children != nullptr) XFree(children);
  return out;
}

bool X11DesktopWindows::isWindow(WindowHandle handle) {
  std::lock_guard lock(mutex_);
  const ::Window w = toWindow(handle);
  if (w == 0) return false;
  ErrorTrap trap(dpy_);
  XWindowAttributes attrs{};
  const bool ok = XGetWindowAttributes(dpy_, w, &attrs) != 0;
  // finish() comes first so that the trap is ended whether or not the query succeeded.
  return !trap.finish() && ok;
}

// Minimized if either the _NET_WM_STATE list or the older WM_STATE says so. A window that is gone
// counts as not minimized.
bool X11DesktopWindows::isMinimized(WindowHandle handle) {
  std::lock_guard lock(mutex_);
  const ::Window w = toWindow(handle);
  if (w == 0) return false;
  const std::vector<long> state = cardinals(w, "_NET_WM_STATE", XA_ATOM);
  const long hidden = static_cast<long>(display_->atom("_NET_WM_STATE_HIDDEN"));
  if (std::find(state.begin(), state.end(), hidden) != state.end()) return true;
  const std::vector<long> wmState = cardinals(w, "WM_STATE", display_->atom("WM_STATE"));
  return !wmState.empty() && wmState[0] == kIconicState;
}

// A withdrawn window has no WM_STATE or another value than these two, and is refused. An iconic
// one counts as managed. Where a client list exists, the window must also be in it, since WM_STATE
// alone may be left over.
bool X11DesktopWindows::managed(::Window w) {
  const std::vector<long> wmState = cardinals(w, "WM_STATE", display_->atom("WM_STATE"));
  if (wmState.empty() || (wmState[0] != kNormalState && wmState[0] != kIconicState)) return false;
  if (!wmSupports("_NET_CLIENT_LIST")) return true;
  const std::vector<::Window> clients = windowList(display_->root(), "_NET_CLIENT_LIST");
  return std::find(clients.begin(), clients.end(), w) != clients.end();
}

bool X11DesktopWindows::isVisible(WindowHandle handle) {
  std::lock_guard lock(mutex_);
  const ::Window w = toWindow(handle);
  if (w == 0) return false;
  // On this path a minimized window still counts as visible, while on the one below an unmapped
  // window does not.
  if (wmSupports("_NET_CLIENT_LIST")) return managed(w);
  // No window manager: a mapped top level that is not a menu or tooltip.
  ErrorTrap trap(dpy_);
  XWindowAttributes attrs{};
  const bool ok = XGetWindowAttributes(dpy_, w, &attrs) != 0;
  if (trap.finish() || !ok) return false;
  return attrs.map_state == IsViewable && !attrs.override_redirect;
}

// The id comes from the client's own hint and is passed on as is; isWindow tells whether it still
// exists.
std::optional<WindowHandle> X11DesktopWindows::owner(WindowHandle handle) {
  std::lock_guard lock(mutex_);
  const ::Window w = toWindow(handle);
  if (w == 0) return std::nullopt;
  ErrorTrap trap(dpy_);
  ::Window owner = 0;
  const Status has = XGetTransientForHint(dpy_, w, &owner);
  if (trap.finish() || has == 0) return std::nullopt;
  // Transient for no window or the root: a dialog of its whole application.
  return static_cast<WindowHandle>(owner == 0 ? display_->root() : owner);
}

// True for splash screens and notifications as well as desktops and docks. A window may list
// several types, and one match is enough; without the property the answer is false.
bool X11DesktopWindows::isDesktopShell(WindowHandle handle) {
  std::lock_guard lock(mutex_);
  const ::Window w = toWindow(handle);
  if (w == 0) return false;
  const std::vector<long> types = cardinals(w, "_NET_WM_WINDOW_TYPE", XA_ATOM);
  for (const char* name : {"_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_SPLASH",
                           "_NET_WM_WINDOW_TYPE_NOTIFICATION"}) {
    if (std::find(types.begin(), types.end(), static_cast<long>(display_->atom(name))) != types.end()) return true;
  }
  return false;
}

// Tries the UTF-8 name first, then WM_NAME decoded by its type. An empty string means an existing
// window without a readable name; nullopt means there is no such window.
std::optional<std::string> X11DesktopWindows::title(WindowHandle handle) {
  std::lock_guard lock(mutex_);
  const ::Window w = toWindow(handle);
  if (w == 0) return std::nullopt;
  std::vector<unsigned char> data;
  if (readProperty(dpy_, w, display_->atom("_NET_WM_NAME"), display_->atom("UTF8_STRING"), data)) {
    return std::string(data.begin(), data.end());
  }
  Atom type = None;
  int format = 0;
  if (!readProperty(dpy_, w, XA_WM_NAME, AnyPropertyType, data, &type, &format) || format != 8) {
    // No name, or no window at all.
    ErrorTrap trap(dpy_);
    XWindowAttributes attrs{};
    const bool exists = XGetWindowAttributes(dpy_, w, &attrs) != 0;
    if (trap.finish() || !exists) return std::nullopt;
    return std::string();
  }
  std::string raw(data.begin(), data.end());
  if (type == XA_STRING) return latin1ToUtf8(raw);
  if (type == display_->atom("UTF8_STRING")) return raw;
  // COMPOUND_TEXT and other encodings: Xlib converts.
  XTextProperty prop{};
  // prop only borrows the buffer of `data`, which must stay alive and unchanged until the
  // conversion is done.
  prop.value = data.data();
  prop.encoding = type;
  prop.format = 8;
  prop.nitems = data.size();
  char** list = nullptr;
  int count = 0;
  std::string out;
  // Failures are negative, while a positive result counts characters that could not be converted.
  // The comparison therefore keeps a partly converted title.
  if (Xutf8TextPropertyToTextList(dpy_, &prop, &list, &count) >= Success && list != nullptr) {
    // The property can hold several strings; they are joined without a separator, "a" and "b" to
    // "ab".
    for (int i = 0; i < count; ++i) out += list[i];
    XFreeStringList(list);
  }
  return out;
}

std::optional<int64_t> X11DesktopWindows::processId(WindowHandle handle) {
  std::lock_guard lock(mutex_);
  const ::Window w = toWindow(handle);
  if (w == 0) return std::nullopt;
  // A process id names a process of this machine only when the client runs here; a remote
  // client's id would name an unrelated local process.
  std::vector<unsigned char> machine;
  Atom type = None;
  // A client that does not state its machine gets no process id, even if it set _NET_WM_PID.
  if (!readProperty(dpy_, w, XA_WM_CLIENT_MACHINE, AnyPropertyType, machine, &type) ||
      (type != XA_STRING && type != display_->atom("UTF8_STRING")) ||
      !isThisHost(std::string(machine.begin(), machine.end()))) {
    return std::nullopt;
  }
  const std::vector<long> pid = cardinals(w, "_NET_WM_PID", XA_CARDINAL);
  if (pid.empty() || pid[0] <= 0) return std::nullopt;
  return static_cast<int64_t>(static_cast<uint32_t>(pid[0]));
}

// Needs neither the lock nor the connection, as it reads only /proc. Empty when the process has
// ended or its link may not be read.
std::optional<std::string> X11DesktopWindows::executablePath(int64_t pid) {
  if (pid <= 0) return std::nullopt;
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  std::string buffer(4096, '\0');
  const ssize_t n = readlink(link.c_str(), buffer.data(), buffer.size());
  // readlink cuts a long path silently and adds no terminator. A result that fills all 4096 bytes
  // may be cut and is refused; 4095 bytes is the longest accepted.
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return std::nullopt;
  buffer.resize(static_cast<size_t>(n));
  return withoutDeletedMark(link, buffer);
}

void X11DesktopWindows::restore(WindowHandle handle) {
  std::lock_guard lock(mutex_);
  const ::Window w = toWindow(handle);
  if (w == 0) return;
  // Mapping an iconic client asks the window manager to show it again.
  ErrorTrap trap(dpy_);
  XMapWindow(dpy_, w);
  trap.finish();
}

void X11DesktopWindows::raise(WindowHandle handle) {
  std::lock_guard lock(mutex_);
  const ::Window w = toWindow(handle);
  if (w == 0) return;
  ErrorTrap trap(dpy_);
  // A window manager that redirects its clients' requests receives this one and decides itself
  // what to do with the stacking.
  XRaiseWindow(dpy_, w);
  trap.finish();
}

void X11DesktopWindows::activate(WindowHandle handle, std::optional<WindowHandle> current) {
  std::lock_guard lock(mutex_);
  const ::Window w = toWindow(handle);
  if (w == 0) return;
  // wmSupports sets traps of its own while this one is active, so ErrorTrap must remain nestable.
  ErrorTrap trap(dpy_);
  if (wmSupports(kNetActiveWindow)) {
    // The request carries a fresh server time because window managers may ignore an activation
    // that looks older than the user's last action. A missing or invalid current window is passed
    // as 0.
    requestActivation(dpy_, w, ActivationSource::Pager, serverTime(dpy_, timeWindow_),
                      current ? toWindow(*current) : 0);
  } else {
    // The server refuses focus for a window that is not viewable; the trap absorbs that error too.
    XSetInputFocus(dpy_, w, RevertToPointerRoot, CurrentTime);
  }
  trap.finish();
}

void X11DesktopWindows::tapUnusedKey() {
  std::lock_guard lock(mutex_);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(dpy_, &event, &error, &major, &minor)) return;
  auto tap = [&](KeyCode code) {
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    // Returns only after the server has processed both events, as the pool requires before it may
    // bind the keycode anew.
    XSync(dpy_, False);
    return true;
  };
  // 0 means that no key of the layout gives F24. If one does, it is tapped directly and no keymap
  // change is needed.
  if (const KeyCode code = XKeysymToKeycode(dpy_, XK_F24); code != 0) {
    tap(code);
    return;
  }
  SpareKeys& spare = SpareKeys::forDisplay(DisplayString(dpy_));
  spare.join();
  // Without a NextUse function each bound symbol ranks equally, so among rested slots the one used
  // longest ago is taken. If the pool has no slot, nothing is sent.
  spare.strike(XK_F24, nullptr, tap);
  // If this was the last user, the call returns only after the pool has waited out its restore
  // delay, 500 ms from the last strike, and given the keycodes back.
  spare.leave();
}

}  // namespace sv::x11
