/*
 * Supplies what the Windows tests drive: a child process reached through two pipes, an edit window
 * with its own message loop, a queue of tasks on a thread, and a test fixture. A test steers the
 * child by its command line, reads its output, and ends it by closing its input and waiting. The
 * window thread writes what it counts into a shared state under a mutex, where the test thread
 * reads it; text is fetched by messages that the window thread answers. Both classes that own a
 * thread ask it to end in their destructor and then join it.
 */
#include "win32_fixture.h"

namespace sv::win32::test {

// Asks before the first sleep, so a condition that holds already costs no wait. Past the limit it
// asks one last time, so a change during the final sleep still counts.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return done();
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

namespace {

std::wstring wide(const std::string& text) { return toUtf16(text).value_or(std::wstring()); }

// The helper sits beside this test program.
std::wstring helperPath() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring self(path, length);
  return self.substr(0, self.find_last_of(L"\\/") + 1) + L"win32_helper.exe";
}

}  // namespace

std::unique_ptr<Helper> Helper::start(const std::string& arguments) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE childIn = nullptr, ourIn = nullptr, ourOut = nullptr, childOut = nullptr;
  if (!CreatePipe(&childIn, &ourIn, &inherit, 0) || !CreatePipe(&ourOut, &childOut, &inherit, 0)) return nullptr;
  // Our ends must not pass to the child: holding a copy of the write end of its own input, it
  // would not see the input end when we close ours.
  SetHandleInformation(ourIn, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(ourOut, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childIn;
  startup.hStdOutput = childOut;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  // CreateProcessW may write into the command line, hence a buffer of our own; the quotes keep a
  // path with spaces in one piece.
  std::wstring command = L"\"" + helperPath() + L"\" " + wide(arguments);
  PROCESS_INFORMATION info{};
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                      nullptr, &startup, &info);
  // A started child has its own copies by now. If ours stayed open, reading its output would not
  // come to an end after the child did.
  CloseHandle(childIn);
  CloseHandle(childOut);
  if (!started) {
    CloseHandle(ourIn);
    CloseHandle(ourOut);
    return nullptr;
  }
  CloseHandle(info.hThread);
  std::unique_ptr<Helper> helper(new Helper());
  helper->process_ = info.hProcess;
  helper->input_ = ourIn;
  helper->output_ = ourOut;
  return helper;
}

int Helper::run(const std::string& arguments) {
  std::unique_ptr<Helper> helper = start(arguments);
  if (helper == nullptr) return -1;
  helper->closeInput();
  return helper->wait();
}

// The input closes first, since that is what lets a waiting helper end; the process handle stays
// open until wait() is done with it.
Helper::~Helper() {
  closeInput();
  wait();
  if (output_ != nullptr) CloseHandle(output_);
  CloseHandle(process_);
}

// Reads byte by byte, so nothing of the next line is taken: "upper 12\r\n" gives "upper 12" and
// the following call starts after it.
std::string Helper::readLine() {
  std::string line;
  char c;
  DWORD read = 0;
  while (ReadFile(output_, &c, 1, &read, nullptr) && read == 1) {
    if (c == '\n') break;
    if (c != '\r') line += c;
  }
  return line;
}

void Helper::closeInput() {
  if (input_ != nullptr) CloseHandle(input_);
  input_ = nullptr;
}

// Gives up after 30 seconds with -1, the value run() also returns for a failed start. An ended
// process stays signaled, so the destructor may wait a second time.
int Helper::wait() {
  if (WaitForSingleObject(process_, 30000) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return static_cast<int>(code);
}

int pressKeys(const std::string& steps) { return Helper::run("press " + steps); }

// The mutex guards pastes and returns, which two threads touch. editProcedure is the control's own
// procedure, set and called on the window thread.
struct TextWindow::State {
  mutable std::mutex mutex;
  int pastes = 0;
  std::vector<bool> returns;
  WNDPROC editProcedure = nullptr;
};

namespace {

constexpr wchar_t kTargetClass[] = L"SvTestTarget";

LRESULT CALLBACK editProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<TextWindow::State*>(GetWindowLongPtrW(edit, GWLP_USERDATA));
  if (message == WM_PASTE) {
    std::lock_guard lock(state->mutex);
    ++state->pastes;
  } else if (message == WM_KEYDOWN && wParam == VK_RETURN) {
    std::lock_guard lock(state->mutex);
    // The high bit of GetKeyState means the key is down, as of the message being handled.
    state->returns.push_back((GetKeyState(VK_SHIFT) & 0x8000) != 0);
  }
  return CallWindowProcW(state->editProcedure, edit, message, wParam, lParam);
}

LRESULT CALLBACK targetProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS:
      // The text control takes the keyboard whenever its window does.
      if (HWND edit = GetWindow(window, GW_CHILD)) SetFocus(edit);
      return 0;
    case WM_SIZE:
      if (HWND edit = GetWindow(window, GW_CHILD)) MoveWindow(edit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

TextWindow::TextWindow(Options options) : state_(std::make_shared<State>()) {
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = targetProcedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kTargetClass;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    return RegisterClassW(&wc) != 0;
  }();
  (void)registered;
  std::mutex readyMutex;
  std::condition_variable readyWake;
  bool ready = false;
  // A window's messages go to the thread that created it, so both windows are made on the thread
  // that runs the loop.
  thread_ = std::thread([&, options] {
    HWND window = CreateWindowExW(0, kTargetClass, wide(options.title).c_str(), WS_OVERLAPPEDWINDOW, options.x, 100,
                                  500, 300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    HWND edit = CreateWindowExW(0, L"EDIT", L"",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL,
                                0, 0, 500, 300, window, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The state goes in before the procedure is replaced, because the new procedure reads this
    // pointer on its next message.
    SetWindowLongPtrW(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state_.get()));
    state_->editProcedure =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProcedure)));
    ShowWindow(window, SW_SHOWNORMAL);
    {
      std::lock_guard lock(readyMutex);
      window_ = window;
      edit_ = edit;
      ready = true;
    }
    readyWake.notify_all();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  });
  std::unique_lock lock(readyMutex);
  readyWake.wait(lock, [&] { return ready; });
}

TextWindow::~TextWindow() {
  // A window can be destroyed only by its own thread, so the request is posted: WM_CLOSE leads to
  // WM_DESTROY, that posts the quit message, GetMessageW returns 0, and the join can return.
  PostMessageW(window_, WM_CLOSE, 0, 0);
  thread_.join();
}

std::string TextWindow::text() const {
  // The length leaves out the closing null and may be too high, so the buffer gets one more and is
  // cut to what was copied: "ab" gives 2, a buffer of 3, and 2 copied.
  const LRESULT length = SendMessageW(edit_, WM_GETTEXTLENGTH, 0, 0);
  std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT copied = SendMessageW(edit_, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
  buffer.resize(static_cast<size_t>(copied));
  return toUtf8(buffer);
}

std::string TextWindow::waitForText(const std::string& expected) const {
  eventually([&] { return text() == expected; });
  // Nothing more may follow: a second look after the input had time to arrive.
  std::this_thread::sleep_for(100ms);
  return text();
}

int TextWindow::pastes() const {
  std::lock_guard lock(state_->mutex);
  return state_->pastes;
}

std::vector<bool> TextWindow::returns() const {
  std::lock_guard lock(state_->mutex);
  return state_->returns;
}

void TextWindow::minimize() { ShowWindow(window_, SW_MINIMIZE); }

MainThread::MainThread() {
  thread_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
      // Awake without a task means stopping, so tasks posted before the stop still run.
      if (tasks_.empty()) return;
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      // The lock is off while the task runs, so a task can itself call post().
      lock.unlock();
      task();
      lock.lock();
    }
  });
}

MainThread::~MainThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void MainThread::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_all();
}

void Win32Test::SetUp() {
  windows = makeDesktopWindows();
  monitors = makeMonitors();
  keys = makeKeyState();
  clipboard = makeClipboard();
  sleeper = makeSleeper();
  ASSERT_NE(clipboard, nullptr);
  app.plat.windows = windows.get();
  app.plat.monitors = monitors.get();
  app.plat.keys = keys.get();
  app.plat.clipboard = clipboard.get();
  app.plat.sleeper = sleeper.get();
  app.plat.newInputSimulator = makeInputSimulatorFactory();
  app.plat.ownPid = 0;  // the test windows live in this process
}

bool Win32Test::inFront(const TextWindow& w) {
  // Windows may refuse a change of the foreground window, so it is asked up to ten times, with
  // half a second each to take effect.
  for (int attempt = 0; attempt < 10; ++attempt) {
    windows->activate(w.handle(), windows->foreground());
    if (eventually([&] { return GetForegroundWindow() == w.hwnd(); }, 500ms)) return true;
  }
  return false;
}

}  // namespace sv::win32::test
