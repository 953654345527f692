/*
 * Serves the clipboard from one thread and reads it on the callers' threads, each side with its
 * own X connection. A write swaps in a new `Content` under `mutex`, then queues a `Command` that
 * makes `serve` take the selection; requests that arrive later are answered from that content,
 * directly or through a `Transfer` fed piece by piece. Reads and the hand-over share the reader
 * connection and hold `readMutex` throughout, so their events do not mix. `generation` ties a
 * finished delivery to the write it came from, which is what `awaitFetch` waits on.
 */
#include "platform/x11/clipboard_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/x11/latin1_x11.h"
#include "platform/x11/png_codec.h"
#include "platform/x11/x11_base.h"

#undef Status

namespace sv::x11 {

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// An increment transfer whose requestor stopped asking is dropped after this long.
constexpr auto kTransferIdle = std::chrono::seconds(10);
// How long a caller waits for the serving thread to carry out a command.
constexpr auto kCommandTimeout = std::chrono::seconds(2);

// One clipboard value. It is filled before it is shared and replaced as a whole, so the serving
// thread can read it without the lock.
struct Content {
  enum class Kind { Empty, Text, Image } kind = Kind::Empty;
  std::string text;
  Bytes png;
};

// Cut down to whole milliseconds and never negative: 1500.7 ms left gives 1500, and 0.4 ms left
// gives 0, which callers take as expired.
int remainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// Waits until an event that `match` accepts is queued on `dpy`, or the deadline passes.
template <class Match>
bool waitForEvent(::Display* dpy, XEvent& out, Clock::time_point deadline, Match match) {
  while (true) {
    // Sends buffered requests first, then empties Xlib's own queue before polling: events already
    // read from the socket would not wake `poll`. Events that do not match are dropped.
    const int queued = XEventsQueued(dpy, QueuedAfterFlush);
    for (int i = 0; i < queued; ++i) {
      XNextEvent(dpy, &out);
      if (match(out)) return true;
    }
    const int left = remainingMs(deadline);
    if (left == 0) return false;
    pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
    poll(&fd, 1, left);
  }
}

}  // namespace

// Both sides of the clipboard. It lives on the heap at a fixed address, because the serving thread
// keeps a reference to it.
struct X11Clipboard::Impl {
  // ---- owner side, used by the serving thread only (except under `mutex`)
  std::unique_ptr<Display> ownerDisplay;
  ::Display* od = nullptr;
  ::Window ownerWin = 0;
  Atom clipboard = None, targets = None, timestamp = None, utf8 = None, textPlainUtf8 = None, text = None,
       png = None, incr = None, multiple = None;
  // Most bytes written to a property in one request; larger data goes in increments.
  size_t chunk = 0;
  std::thread thread;
  // Pipe that wakes the serving thread from `poll`: [0] is read there, [1] is written by `poke`.
  // -1 means not opened, so there is nothing to close.
  int wake[2] = {-1, -1};
  bool stop = false;

  // Guards `stop`, `commands` and the fields from `content` to `ownTime`. It is not recursive, so
  // `execute`, `markFetched` and `run` must be called without it.
  std::mutex mutex;
  std::condition_variable changed;
  // Not null, even when the clipboard is empty; `onRequest` reads its kind without a check.
  std::shared_ptr<const Content> content = std::make_shared<Content>();
  // Goes up with each `put` and `clear`, so a delivery of older content can be told apart.
  uint64_t generation = 0;
  bool owned = false;
  bool fetched = false;
  // Server time of the latest ownership change made here. Requests and clears stamped earlier are
  // refused or ignored.
  Time ownTime = CurrentTime;

  // A request to the serving thread: take the selection when `own` is true, give it up when false.
  // `done` carries the outcome back.
  struct Command {
    bool own = true;
    std::promise<bool> done;
  };
  std::deque<std::shared_ptr<Command>> commands;

  // An increment transfer in progress, identified by requestor and property. One requestor can
  // have several at once through MULTIPLE.
  struct Transfer {
    ::Window requestor;
    Atom property;
    Atom type;
    std::shared_ptr<const Content> content;  // keeps the bytes alive
    // Points into `content` for an image; null for text, whose converted bytes are in `textBytes`.
    const Bytes* bytes;
    std::string textBytes;
    size_t offset = 0;
    uint64_t generation;
    Clock::time_point lastActivity;
  };
  std::vector<Transfer> transfers;

  // ---- reader side, one read at a time
  std::mutex readMutex;
  std::unique_ptr<Display> readerDisplay;
  ::Display* rd = nullptr;
  ::Window readerWin = 0;
  Atom readerProperty = None;

  ~Impl() {
    if (thread.joinable()) {
      {
        // `stop` is set before the poke, so the woken thread sees it on its next round. The pipe
        // is closed after the join, since the thread still reads from it until then.
        std::lock_guard lock(mutex);
        stop = true;
      }
      poke();
      thread.join();
    }
    if (wake[0] >= 0) close(wake[0]);
    if (wake[1] >= 0) close(wake[1]);
  }

  void poke() {
    const char byte = 1;
    // The result can be ignored: the pipe does not block, and a full one already holds bytes that
    // will wake the thread.
    [[maybe_unused]] ssize_t n = write(wake[1], &byte, 1);
  }

  // Runs on the serving thread.
  bool execute(const Command& command) {
    // A real server time rather than CurrentTime, so that the times of later requests can be
    // compared with it.
    const Time now = serverTime(od, ownerWin);
    ErrorTrap trap(od);
    if (command.own) {
      XSetSelectionOwner(od, clipboard, ownerWin, now);
      // XSetSelectionOwner does not report a refusal, for instance of an outdated time, so the
      // owner is asked back.
      const bool ok = XGetSelectionOwner(od, clipboard) == ownerWin;
      trap.finish();
      std::lock_guard lock(mutex);
      owned = ok;
      ownTime = now;
      changed.notify_all();
      return ok;
    }
    // Naming no owner empties the selection even when another program holds it.
    XSetSelectionOwner(od, clipboard, None, now);
    const bool ok = XGetSelectionOwner(od, clipboard) == None;
    trap.finish();
    std::lock_guard lock(mutex);
    owned = false;
    ownTime = now;
    changed.notify_all();
    return ok;
  }

  // Reports a completed delivery to `awaitFetch`. If content 4 finishes its transfer after content
  // 5 was put, the numbers differ and 5 stays unfetched.
  void markFetched(uint64_t gen) {
    std::lock_guard lock(mutex);
    if (gen == generation) {
      fetched = true;
      changed.notify_all();
    }
  }

  // Answers each request with a SelectionNotify, also when it is refused, so the requestor is not
  // left waiting. The state is copied under the lock and converted after it is released, because
  // `convert` can reach `markFetched`, which locks again.
  void onRequest(const XSelectionRequestEvent& r) {
    XEvent reply{};
    XSelectionEvent& s = reply.xselection;
    s.type = SelectionNotify;
    s.display = od;
    s.requestor = r.requestor;
    s.selection = r.selection;
    s.target = r.target;
    s.time = r.time;
    // None tells the requestor that it was refused; it is replaced once the data is in place.
    s.property = None;
    // Clients of the old protocol leave the property out and mean the target's name.
    const Atom property = r.property == None ? r.target : r.property;

    std::shared_ptr<const Content> c;
    uint64_t gen = 0;
    bool serve = false;
    Time since = CurrentTime;
    {
      std::lock_guard lock(mutex);
      c = content;
      gen = generation;
      since = ownTime;
      // With ownership since time 5000, a request stamped 4990 is refused, while 5000 or
      // CurrentTime is served.
      serve = owned && r.selection == clipboard && r.owner == ownerWin && c->kind != Content::Kind::Empty &&
              (r.time == CurrentTime || r.time >= since);
    }
    // The requestor's window may vanish at any moment, and errors from writing to it must not end
    // the program.
    ErrorTrap trap(od);
    // MULTIPLE needs the property it names, as the pairs are read from there; the fallback for old
    // clients cannot apply.
    if (serve && r.target == multiple && r.property != None) {
      if (convertEach(r.requestor, r.property, c, gen, since)) s.property = r.property;
    } else if (serve && convert(r.requestor, r.target, property, c, gen, since)) {
      s.property = property;
    }
    XSendEvent(od, r.requestor, False, NoEventMask, &reply);
    trap.finish();
  }

  // The targets a content is offered as, beside TARGETS, TIMESTAMP and MULTIPLE.
  std::vector<Atom> dataTargets(const Content& c) const {
    // These lists must match the branches of `convert`: they are announced under TARGETS and
    // passed to the clipboard manager by `handOver`.
    if (c.kind == Content::Kind::Text) return {utf8, textPlainUtf8, Atom(XA_STRING), text};
    if (c.kind == Content::Kind::Image) return {png};
    return {};
  }

  // Puts one target of the content on the requestor's property; false when it is not offered.
  bool convert(::Window requestor, Atom target, Atom property, const std::shared_ptr<const Content>& c,
               uint64_t gen, Time since) {
    // `onRequest` has already refused empty content, so whatever is not text here is an image.
    const bool isText = c->kind == Content::Kind::Text;
    if (target == targets) {
      // Xlib takes format 32 data as an array of `long`, even where that is 8 bytes. Text gives 3
      // + 4 = 7 atoms, an image 3 + 1 = 4.
      std::vector<long> list = {long(targets), long(timestamp), long(multiple)};
      for (Atom a : dataTargets(*c)) list.push_back(long(a));
      XChangeProperty(od, requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
    } else if (target == timestamp) {
      long t = static_cast<long>(since);
      XChangeProperty(od, requestor, property, XA_INTEGER, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&t),
                      1);
    } else if (isText && (target == utf8 || target == textPlainUtf8)) {
      send(requestor, property, target, c, nullptr, c->text, gen);
    } else if (isText && (target == XA_STRING || target == text)) {
      // TEXT leaves the encoding to the owner, so it is answered with the type STRING and Latin-1
      // bytes.
      send(requestor, property, XA_STRING, c, nullptr, utf8ToLatin1(c->text), gen);
    } else if (!isText && target == png) {
      // Passes a pointer instead of a copy; a transfer keeps `c` and so the bytes it points to.
      send(requestor, property, png, c, &c->png, {}, gen);
    } else {
      return false;
    }
    return true;
  }

  // MULTIPLE: the requestor's property lists (target, property) pairs; each is converted, and a
  // pair whose target is not offered gets None as its property, as the requestor reads back.
  bool convertEach(::Window requestor, Atom pairsProperty, const std::shared_ptr<const Content>& c, uint64_t gen,
                   Time since) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(od, requestor, pairsProperty, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                           &after, &raw) != Success ||
        raw == nullptr) {
      return false;
    }
    std::vector<long> pairs;
    // An unpaired last atom is left out: 5 entries give 2 pairs. Another format leaves the list
    // empty, and the request is refused.
    if (format == 32) pairs.assign(reinterpret_cast<long*>(raw), reinterpret_cast<long*>(raw) + count - count % 2);
    XFree(raw);
    if (pairs.empty()) return false;
    for (size_t i = 0; i < pairs.size(); i += 2) {
      const Atom target = Atom(pairs[i]);
      const Atom property = Atom(pairs[i + 1]);
      // A MULTIPLE inside MULTIPLE is refused, so the conversion cannot nest.
      if (target == multiple || property == None || !convert(requestor, target, property, c, gen, since))
        pairs[i + 1] = long(None);
    }
    // Written back before `onRequest` sends its notice, since the requestor reads the outcome of
    // the pairs after that.
    XChangeProperty(od, requestor, pairsProperty, type, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(pairs.data()), static_cast<int>(pairs.size()));
    return true;
  }

  // Puts the data on the requestor's property, in increments when it is large.
  void send(::Window requestor, Atom property, Atom type, std::shared_ptr<const Content> c, const Bytes* bytes,
            std::string textBytes, uint64_t gen) {
    const size_t size = bytes != nullptr ? bytes->size() : textBytes.size();
    const unsigned char* data =
        bytes != nullptr ? bytes->data() : reinterpret_cast<const unsigned char*>(textBytes.data());
    // Small data, empty text included, fits in one write and counts as fetched at once.
    if (size <= chunk) {
      XChangeProperty(od, requestor, property, type, 8, PropModeReplace, data, static_cast<int>(size));
      markFetched(gen);
      return;
    }
    // Must come before the INCR property is written, or the requestor's first delete, which asks
    // for the first piece, could be missed.
    XSelectInput(od, requestor, PropertyChangeMask);
    // The INCR property carries the total size in place of data; the pieces follow from
    // `onPropertyDeleted`.
    long total = static_cast<long>(size);
    XChangeProperty(od, requestor, property, incr, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&total), 1);
    transfers.push_back(Transfer{requestor, property, type, std::move(c), bytes, std::move(textBytes), 0, gen,
                                 Clock::now()});
  }

  // The requestor deletes the property when it has read it, which asks for the next piece. Deletes
  // that belong to no transfer are ignored.
  void onPropertyDeleted(const XPropertyEvent& p) {
    for (auto it = transfers.begin(); it != transfers.end(); ++it) {
      if (it->requestor != p.window || it->property != p.atom) continue;
      Transfer& t = *it;
      const size_t size = t.bytes != nullptr ? t.bytes->size() : t.textBytes.size();
      const unsigned char* data =
          t.bytes != nullptr ? t.bytes->data() : reinterpret_cast<const unsigned char*>(t.textBytes.data());
      // With a chunk of 256 KiB, 600 KiB go out as 256, 256, 88 and 0; the empty piece marks the
      // end.
      const size_t n = std::min(chunk, size - t.offset);
      ErrorTrap trap(od);
      XChangeProperty(od, t.requestor, t.property, t.type, 8, PropModeReplace, data + t.offset, static_cast<int>(n));
      const bool failed = trap.finish();
      t.offset += n;
      t.lastActivity = Clock::now();
      // The empty property that ends the transfer has been written.
      if (n == 0 || failed) {
        // A failed write means the requestor is not served any more, so the transfer ends without
        // counting as fetched.
        if (!failed) markFetched(t.generation);
        // Erases the entry, so `t` and `it` must not be used after this.
        finishTransfer(it);
      }
      return;
    }
  }

  void finishTransfer(std::vector<Transfer>::iterator it) {
    // Copied first, because the erase invalidates `it`.
    const ::Window requestor = it->requestor;
    transfers.erase(it);
    const bool more = std::any_of(transfers.begin(), transfers.end(),
                                  [&](const Transfer& t) { return t.requestor == requestor; });
    // The event mask covers the whole window, so it stays while another transfer to the same
    // requestor still needs its delete notices.
    if (!more) {
      ErrorTrap trap(od);
      XSelectInput(od, requestor, NoEventMask);
      trap.finish();
    }
  }

  void onEvent(const XEvent& ev) {
    switch (ev.type) {
      case SelectionRequest:
        onRequest(ev.xselectionrequest);
        break;
      case SelectionClear:
        if (ev.xselectionclear.selection == clipboard) {
          std::lock_guard lock(mutex);
          // A clear older than our latest taking over is stale.
          if (ev.xselectionclear.time == CurrentTime || ev.xselectionclear.time >= ownTime) {
            owned = false;
            changed.notify_all();
          }
        }
        break;
      case PropertyNotify:
        // Changes on our own window are no requests for data.
        if (ev.xproperty.state == PropertyDelete && ev.xproperty.window != ownerWin) onPropertyDeleted(ev.xproperty);
        break;
      default:
        break;
    }
  }

  // The serving thread's loop: commands, then X events, then idle transfers, then sleep until the
  // connection or the pipe has something.
  void serve() {
    while (true) {
      std::deque<std::shared_ptr<Command>> todo;
      {
        std::lock_guard lock(mutex);
        if (stop) return;
        todo.swap(commands);
      }
      // Run outside the lock, which `execute` takes itself.
      for (auto& command : todo) command->done.set_value(execute(*command));
      // Empties Xlib's queue before the poll below, which sees the socket and not events already
      // read from it.
      while (XPending(od) > 0) {
        XEvent ev{};
        XNextEvent(od, &ev);
        onEvent(ev);
      }
      const auto now = Clock::now();
      for (auto it = transfers.begin(); it != transfers.end();) {
        if (now - it->lastActivity > kTransferIdle) {
          finishTransfer(it);
          // The erase invalidated the iterators, so the scan starts over.
          it = transfers.begin();
        } else {
          ++it;
        }
      }
      pollfd fds[2] = {{ConnectionNumber(od), POLLIN, 0}, {wake[0], POLLIN, 0}};
      // Wakes at least once a second, so that a transfer gone idle is noticed even when no event
      // comes.
      poll(fds, 2, 1000);
      if (fds[1].revents & POLLIN) {
        char buf[64];
        // Reads until the pipe is empty; several pokes count as one wake-up.
        while (read(wake[0], buf, sizeof buf) > 0) {
        }
      }
    }
  }

  // Hands a command to the serving thread and waits. False covers a refusal and a timeout; after a
  // timeout the command stays queued and may still be carried out.
  bool run(bool own) {
    // Shared, so the command outlives a caller that stopped waiting.
    auto command = std::make_shared<Command>();
    command->own = own;
    std::future<bool> done = command->done.get_future();
    {
      std::lock_guard lock(mutex);
      commands.push_back(command);
    }
    poke();
    if (done.wait_for(kCommandTimeout) != std::future_status::ready) return false;
    return done.get();
  }

  // The content is in place before the selection is taken, so the first request after the change
  // already gets the new value.
  sv::Status put(std::shared_ptr<const Content> next) {
    {
      std::lock_guard lock(mutex);
      content = std::move(next);
      ++generation;
      fetched = false;
    }
    if (!run(true)) return error("the clipboard could not be taken over");
    return {};
  }

  // ---- reading

  Result<Bytes> fetch(Atom target, Atom* typeOut) {
    // Answers to an earlier read that timed out are dropped.
    XSync(rd, False);
    while (XPending(rd) > 0) {
      XEvent stale{};
      XNextEvent(rd, &stale);
    }
    // Removes what an abandoned read may have left, so it cannot be taken for the new answer.
    XDeleteProperty(rd, readerWin, readerProperty);
    XConvertSelection(rd, readerDisplay->atom("CLIPBOARD"), target, readerProperty, readerWin, CurrentTime);
    XEvent ev{};
    auto deadline = Clock::now() + kReadTimeout;
    const bool answered = waitForEvent(rd, ev, deadline, [&](const XEvent& e) {
      return e.type == SelectionNotify && e.xselection.requestor == readerWin && e.xselection.target == target;
    });
    if (!answered) return error("the program that holds the clipboard did not answer in time");
    // An answer without a property is the owner's refusal.
    if (ev.xselection.property == None) return error("the clipboard content is not available in the wanted form");

    Bytes data;
    Atom type = None;
    // For an increment transfer, the delete in this read is also the signal for the owner to send
    // the first piece.
    if (!readAndDelete(data, type)) return error("the clipboard content could not be read");
    if (type == readerDisplay->atom("INCR")) {
      // What was read is the announced size, not content.
      data.clear();
      while (true) {
        // The limit starts anew for each piece, so a large transfer may take longer in all as long
        // as the owner keeps sending.
        deadline = Clock::now() + kReadTimeout;
        const bool more = waitForEvent(rd, ev, deadline, [&](const XEvent& e) {
          return e.type == PropertyNotify && e.xproperty.window == readerWin && e.xproperty.atom == readerProperty &&
                 e.xproperty.state == PropertyNewValue;
        });
        if (!more) return error("the program that holds the clipboard did not answer in time");
        Bytes piece;
        // Also replaces INCR in `type` with the type of the data, which the caller needs for
        // decoding.
        if (!readAndDelete(piece, type)) return error("the clipboard content could not be read");
        if (piece.empty()) break;
        data.insert(data.end(), piece.begin(), piece.end());
      }
    }
    if (typeOut != nullptr) *typeOut = type;
    return data;
  }

  // Takes the whole property and deletes it in the same request. `out` is left as it was when
  // there is no data.
  bool readAndDelete(Bytes& out, Atom& type) {
    ErrorTrap trap(rd);
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    // The length counts 4-byte units; LONG_MAX / 4 asks for everything without overflowing when
    // turned into bytes.
    const int status = XGetWindowProperty(rd, readerWin, readerProperty, 0, LONG_MAX / 4, True, AnyPropertyType,
                                          &type, &format, &count, &after, &raw);
    const bool ok = !trap.finish() && status == Success;
    if (ok && raw != nullptr) {
      // Xlib hands out format 32 items as `long`: 7 atoms take 56 bytes where `long` has 8.
      const size_t item = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
      out.assign(raw, raw + count * item);
    }
    if (raw != nullptr) XFree(raw);
    return ok;
  }

  Result<std::vector<Atom>> offeredTargets() {
    // Asked first, so an empty clipboard is reported at once without a conversion request.
    if (XGetSelectionOwner(rd, readerDisplay->atom("CLIPBOARD")) == None) return error("the clipboard is empty");
    Result<Bytes> list = fetch(readerDisplay->atom("TARGETS"), nullptr);
    if (!list) return error(list.error());
    std::vector<Atom> out(list->size() / sizeof(long));
    for (size_t i = 0; i < out.size(); ++i) {
      long value = 0;
      // Copied out item by item because the list arrives as plain bytes.
      std::memcpy(&value, list->data() + i * sizeof(long), sizeof(long));
      out[i] = static_cast<Atom>(value);
    }
    return out;
  }
};

// Sets up both connections and windows, then starts the thread. An early return is fine for the
// destructor, which skips a thread not started and pipe ends still at -1.
std::unique_ptr<X11Clipboard> X11Clipboard::open(const char* displayName) {
  auto impl = std::make_unique<Impl>();
  impl->ownerDisplay = Display::open(displayName);
  impl->readerDisplay = Display::open(displayName);
  if (!impl->ownerDisplay || !impl->readerDisplay) return nullptr;
  if (pipe2(impl->wake, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;

  Impl& i = *impl;
  i.od = i.ownerDisplay->get();
  XSetWindowAttributes attrs{};
  // The reader needs property notices for the pieces of an increment transfer and for the time
  // stamp in `handOver`.
  attrs.event_mask = PropertyChangeMask;
  i.ownerWin = XCreateWindow(i.od, i.ownerDisplay->root(), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                             CWEventMask, &attrs);
  i.clipboard = i.ownerDisplay->atom("CLIPBOARD");
  i.targets = i.ownerDisplay->atom("TARGETS");
  i.timestamp = i.ownerDisplay->atom("TIMESTAMP");
  i.utf8 = i.ownerDisplay->atom("UTF8_STRING");
  i.textPlainUtf8 = i.ownerDisplay->atom("text/plain;charset=utf-8");
  i.text = i.ownerDisplay->atom("TEXT");
  i.png = i.ownerDisplay->atom("image/png");
  i.incr = i.ownerDisplay->atom("INCR");
  i.multiple = i.ownerDisplay->atom("MULTIPLE");
  // Gives 0 when the server lacks the extension for big requests; the ordinary limit applies then.
  long maxRequest = XExtendedMaxRequestSize(i.od);
  if (maxRequest == 0) maxRequest = XMaxRequestSize(i.od);
  // Request size is counted in 4-byte units; leave room for the request's own header.
  i.chunk = std::min<size_t>(size_t(maxRequest) * 4 - 100, 256 * 1024);
  XFlush(i.od);

  i.rd = i.readerDisplay->get();
  i.readerWin = XCreateWindow(i.rd, i.readerDisplay->root(), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                              CWEventMask, &attrs);
  i.readerProperty = i.readerDisplay->atom("_SOTTOVOX_CLIPBOARD");
  XFlush(i.rd);

  // Started last, when the fields the thread uses are set. Moving `impl` afterwards does not move
  // the object itself.
  i.thread = std::thread([&i] { i.serve(); });
  return std::unique_ptr<X11Clipboard>(new X11Clipboard(std::move(impl)));
}

X11Clipboard::X11Clipboard(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where `Impl` is a complete type; its destructor stops the thread.
X11Clipboard::~X11Clipboard() = default;

Result<std::string> X11Clipboard::readText() {
  std::lock_guard lock(impl_->readMutex);
  Result<std::vector<Atom>> offered = impl_->offeredTargets();
  if (!offered) return error(offered.error());
  Impl& i = *impl_;
  const Atom utf8 = i.readerDisplay->atom("UTF8_STRING");
  // In order of preference: both UTF-8 forms come before STRING, which can hold just Latin-1. The
  // first one offered decides, and a failed fetch is not retried with the next.
  for (Atom wanted : {utf8, i.readerDisplay->atom("text/plain;charset=utf-8"), Atom(XA_STRING)}) {
    if (std::find(offered->begin(), offered->end(), wanted) == offered->end()) continue;
    Atom type = None;
    Result<Bytes> data = i.fetch(wanted, &type);
    if (!data) return error(data.error());
    std::string text(data->begin(), data->end());
    // Decoded by the type the owner answered with, which may differ from the target asked for.
    return type == XA_STRING ? latin1ToUtf8(text) : text;
  }
  return error("the clipboard holds no text");
}

Result<platform::ClipboardImage> X11Clipboard::readImage() {
  std::lock_guard lock(impl_->readMutex);
  Result<std::vector<Atom>> offered = impl_->offeredTargets();
  if (!offered) return error(offered.error());
  Impl& i = *impl_;
  const Atom png = i.readerDisplay->atom("image/png");
  const Atom bmp = i.readerDisplay->atom("image/bmp");
  // PNG is preferred when both forms are offered.
  if (std::find(offered->begin(), offered->end(), png) != offered->end()) {
    Result<Bytes> data = i.fetch(png, nullptr);
    if (!data) return error(data.error());
    return decodePng(*data);
  }
  if (std::find(offered->begin(), offered->end(), bmp) != offered->end()) {
    Result<Bytes> data = i.fetch(bmp, nullptr);
    if (!data) return error(data.error());
    return decodeBmp(*data);
  }
  return error("the clipboard holds no image");
}

sv::Status X11Clipboard::writeText(const std::string& utf8) {
  auto next = std::make_shared<Content>();
  next->kind = Content::Kind::Text;
  next->text = utf8;
  return impl_->put(std::move(next));
}

sv::Status X11Clipboard::writeImage(const platform::ClipboardImage& image) {
  // Four bytes per pixel: 2 x 3 pixels need exactly 24. Multiplying in size_t keeps large sizes
  // from wrapping in a narrower type.
  if (image.width == 0 || image.height == 0 || image.rgba.size() != size_t(image.width) * image.height * 4) {
    return error("the image to copy has no pixels or does not match its size");
  }
  auto next = std::make_shared<Content>();
  next->kind = Content::Kind::Image;
  // Encoded once, on the caller's thread; the serving thread just copies bytes out.
  next->png = encodePng(image);
  if (next->png.empty()) return error("the image to copy could not be encoded as PNG");
  return impl_->put(std::move(next));
}

sv::Status X11Clipboard::clear() {
  {
    std::lock_guard lock(impl_->mutex);
    // Emptied before the selection is given up, so requests in between are refused. Running
    // transfers keep the old content and can finish.
    impl_->content = std::make_shared<Content>();
    ++impl_->generation;
  }
  if (!impl_->run(false)) return error("the clipboard could not be cleared");
  return {};
}

void X11Clipboard::awaitFetch(std::chrono::milliseconds limit) {
  std::unique_lock lock(impl_->mutex);
  // Returns when the content was delivered, when ownership is lost, or at the limit; the caller is
  // not told which.
  impl_->changed.wait_for(lock, limit, [&] { return impl_->fetched || !impl_->owned; });
}

// False means there was nothing to hand over or no manager, an error that the manager failed or
// was too slow, true that it answered with success.
Result<bool> X11Clipboard::handOver(std::chrono::milliseconds limit) {
  std::lock_guard lock(impl_->readMutex);
  Impl& i = *impl_;
  std::vector<Atom> offered;
  {
    // Held just for the copy: the serving thread needs this mutex to answer the manager while this
    // call waits.
    std::lock_guard own(i.mutex);
    if (!i.owned) return false;
    offered = i.dataTargets(*i.content);
  }
  if (offered.empty()) return false;
  ::Display* rd = i.rd;
  const Atom manager = i.readerDisplay->atom("CLIPBOARD_MANAGER");
  // The server's view is checked too, since `owned` stays true until the serving thread has
  // handled a SelectionClear.
  if (XGetSelectionOwner(rd, i.readerDisplay->atom("CLIPBOARD")) != i.ownerWin) return false;
  if (XGetSelectionOwner(rd, manager) == None) return false;

  // Answers to an earlier read that timed out are dropped.
  XSync(rd, False);
  while (XPending(rd) > 0) {
    XEvent stale{};
    XNextEvent(rd, &stale);
  }
  // The targets to save go on a property of our own; its change notice carries the server time
  // that the request is stamped with.
  const Atom saveTargets = i.readerDisplay->atom("SAVE_TARGETS");
  const Atom listed = i.readerDisplay->atom("_SOTTOVOX_SAVE_TARGETS");
  XChangeProperty(rd, i.readerWin, listed, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(offered.data()),
                  static_cast<int>(offered.size()));
  // One deadline for both waits, so together they stay within `limit`.
  const auto deadline = Clock::now() + limit;
  XEvent ev{};
  Time now = CurrentTime;
  if (waitForEvent(rd, ev, deadline, [&](const XEvent& e) {
        return e.type == PropertyNotify && e.xproperty.window == i.readerWin && e.xproperty.atom == listed;
      })) {
    now = ev.xproperty.time;
  }
  // Without the notice in time, the request goes out with CurrentTime.
  XConvertSelection(rd, manager, saveTargets, listed, i.readerWin, now);
  const bool answered = waitForEvent(rd, ev, deadline, [&](const XEvent& e) {
    return e.type == SelectionNotify && e.xselection.requestor == i.readerWin && e.xselection.selection == manager &&
           e.xselection.target == saveTargets;
  });
  // Removed on success and failure alike, so no list is left for a later hand-over.
  XDeleteProperty(rd, i.readerWin, listed);
  XFlush(rd);
  if (!answered) return error("the clipboard manager did not answer in time");
  if (ev.xselection.property == None) return error("the clipboard manager did not take the content");
  return true;
}

}  // namespace sv::x11
