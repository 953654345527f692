// The other program of the Windows tier: keys pressed from outside the tested process, a
// shortcut held by another program, windows of another process.
//
//   win32_helper press down:0x77 sleep:50 up:0x77   keys by virtual key (SendInput)
//   win32_helper hotkey MODS VK                      holds a hotkey until its input closes
//   win32_helper windows                             makes windows, lists them, waits likewise
//
// A program that waits says "ready" (or why it cannot) on its output first.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Blocks until the test closes our input.
void waitForInputToClose() {
  char buffer[64];
  while (std::fgets(buffer, sizeof buffer, stdin) != nullptr) {
  }
}

bool isExtended(WORD vk) {
  switch (vk) {
    case VK_RCONTROL: case VK_RMENU: case VK_LWIN: case VK_RWIN: case VK_INSERT: case VK_DELETE:
    case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT: case VK_LEFT: case VK_RIGHT: case VK_UP:
    case VK_DOWN: case VK_DIVIDE: case VK_NUMLOCK:
      return true;
    default:
      return false;
  }
}

int press(int argc, char** argv) {
  for (int i = 2; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strncmp(arg, "sleep:", 6) == 0) {
      Sleep(static_cast<DWORD>(std::strtoul(arg + 6, nullptr, 0)));
      continue;
    }
    const bool down = std::strncmp(arg, "down:", 5) == 0;
    const bool up = std::strncmp(arg, "up:", 3) == 0;
    if (!down && !up) {
      std::fprintf(stderr, "unknown step %s\n", arg);
      return 2;
    }
    const WORD vk = static_cast<WORD>(std::strtoul(arg + (down ? 5 : 3), nullptr, 0));
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (isExtended(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
    if (SendInput(1, &input, sizeof input) != 1) {
      std::fprintf(stderr, "SendInput failed: %lu\n", GetLastError());
      return 1;
    }
  }
  return 0;
}

int holdHotkey(int argc, char** argv) {
  if (argc < 4) return 2;
  const UINT mods = static_cast<UINT>(std::strtoul(argv[2], nullptr, 0));
  const UINT vk = static_cast<UINT>(std::strtoul(argv[3], nullptr, 0));
  if (!RegisterHotKey(nullptr, 1, mods, vk)) {
    std::printf("failed %lu\n", GetLastError());
    std::fflush(stdout);
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  waitForInputToClose();
  UnregisterHotKey(nullptr, 1);
  return 0;
}

HWND makeWindow(const wchar_t* title, HWND owner, int x, bool visible) {
  HWND w = CreateWindowExW(0, L"SvHelperWindow", title, WS_OVERLAPPEDWINDOW, x, 100, 300, 200, owner, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  if (visible) ShowWindow(w, SW_SHOWNOACTIVATE);
  return w;
}

int windows() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"SvHelperWindow";
  RegisterClassW(&wc);
  // Made from the bottom of the Z order up: each new window goes on top.
  HWND hidden = makeWindow(L"hidden", nullptr, 50, false);
  HWND untitled = makeWindow(L"", nullptr, 100, true);
  HWND lower = makeWindow(L"lower", nullptr, 150, true);
  HWND upper = makeWindow(L"upper", nullptr, 200, true);
  HWND owned = makeWindow(L"owned", upper, 250, true);
  std::printf("hidden %lld\nuntitled %lld\nlower %lld\nupper %lld\nowned %lld\nready\n",
              static_cast<long long>(reinterpret_cast<intptr_t>(hidden)),
              static_cast<long long>(reinterpret_cast<intptr_t>(untitled)),
              static_cast<long long>(reinterpret_cast<intptr_t>(lower)),
              static_cast<long long>(reinterpret_cast<intptr_t>(upper)),
              static_cast<long long>(reinterpret_cast<intptr_t>(owned)));
  std::fflush(stdout);
  const DWORD mainThread = GetCurrentThreadId();
  std::thread([mainThread] {
    waitForInputToClose();
    PostThreadMessageW(mainThread, WM_QUIT, 0, 0);
  }).detach();
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "press") == 0) return press(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "hotkey") == 0) return holdHotkey(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "windows") == 0) return windows();
  std::fprintf(stderr, "usage: win32_helper press STEP... | hotkey MODS VK | windows\n");
  return 2;
}
