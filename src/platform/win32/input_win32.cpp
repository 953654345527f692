/*
 * Sends synthetic keystrokes: the typing, pressing and clicking methods build a list of key events
 * and hand it to send(), which makes one SendInput call and turns a short count into an error.
 * Only press and release touch held_, the record of keys left down; clicks need no entry because
 * their down and up travel together. The destructor releases what is still recorded.
 */
#include "platform/win32/input_win32.h"

#include <cstdio>
#include <vector>

#include "platform/win32/win32_base.h"

namespace sv::win32 {

namespace {

INPUT keyInput(WORD vk, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

INPUT unicodeInput(wchar_t unit, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wScan = unit;
  input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
  return input;
}

WORD virtualKeyOf(platform::InputKey key) {
  switch (key) {
    case platform::InputKey::Shift: return VK_SHIFT;
    case platform::InputKey::Return: return VK_RETURN;
    case platform::InputKey::Control: return VK_CONTROL;
  }
  return 0;
}

Status send(std::vector<INPUT>& inputs) {
  // No events count as success, which covers empty text and a destructor with nothing held.
  if (inputs.empty()) return {};
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  // A short count is a failure even if the first events went in; those are not taken back, so a
  // retry may type them twice.
  if (sent == inputs.size()) return {};
  const DWORD code = GetLastError();
  // Windows says nothing when it blocks input to a program with higher rights.
  if (code == 0) return error("Windows did not accept the keystrokes (the window in front may run with higher rights)");
  return error("Windows did not accept the keystrokes: " + systemErrorText(code));
}

}  // namespace

Result<std::unique_ptr<platform::InputSimulator>> Win32InputSimulator::create() {
  return std::unique_ptr<platform::InputSimulator>(new Win32InputSimulator());
}

Win32InputSimulator::~Win32InputSimulator() {
  std::vector<INPUT> ups;
  // A key left down would stay down for the whole session after this object is gone. A destructor
  // cannot report a failure, so the result is dropped.
  for (unsigned short vk : held_) ups.push_back(keyInput(vk, true));
  Status ignored = send(ups);
}

Status Win32InputSimulator::typeText(const std::string& utf8) {
  const std::optional<std::wstring> units = toUtf16(utf8);
  if (!units) return error("The text to type is not valid UTF-8");
  std::vector<INPUT> inputs;
  // Two events per UTF-16 unit. A character beyond U+FFFF has two units, so U+1F600 goes out as
  // four events.
  inputs.reserve(units->size() * 2);
  for (wchar_t unit : *units) {
    if (unit == L'\t') {
      // Programs that move the focus on Tab see the key; edit fields get the tab character.
      inputs.push_back(keyInput(VK_TAB, false));
      inputs.push_back(keyInput(VK_TAB, true));
    } else {
      inputs.push_back(unicodeInput(unit, false));
      inputs.push_back(unicodeInput(unit, true));
    }
  }
  return send(inputs);
}

Status Win32InputSimulator::press(platform::InputKey key) { return pressOrRelease(key, false); }

Status Win32InputSimulator::release(platform::InputKey key) { return pressOrRelease(key, true); }

Status Win32InputSimulator::pressOrRelease(platform::InputKey key, bool up) {
  const WORD vk = virtualKeyOf(key);
  std::vector<INPUT> inputs{keyInput(vk, up)};
  Status s = send(inputs);
  // The record changes only after a successful send: a key whose release failed stays in the set,
  // and the destructor tries it again.
  if (s && up) held_.erase(vk);
  if (s && !up) held_.insert(vk);
  return s;
}

Status Win32InputSimulator::click(platform::InputKey key) {
  const WORD vk = virtualKeyOf(key);
  std::vector<INPUT> inputs{keyInput(vk, false), keyInput(vk, true)};
  return send(inputs);
}

Status Win32InputSimulator::clickCharacter(char32_t ch) {
  // Layouts belong to threads on Windows, so the one asked for is that of the thread owning the
  // window in front, not our own.
  const HKL layout = GetKeyboardLayout(GetWindowThreadProcessId(GetForegroundWindow(), nullptr));
  // VkKeyScanExW takes a single UTF-16 unit, so a character beyond 0xFFFF is treated as having no
  // key.
  const SHORT scan = ch <= 0xFFFF ? VkKeyScanExW(static_cast<wchar_t>(ch), layout) : -1;
  WORD vk = 0;
  if (scan != -1 && LOBYTE(scan) != 0xFF) {
    // The high byte, the shift state, is dropped: on a US layout 'v' and 'V' click the same key,
    // under whatever modifiers are already held.
    vk = LOBYTE(scan);
  } else if ((ch >= U'a' && ch <= U'z') || (ch >= U'A' && ch <= U'Z')) {
    // Letter keys carry the capital's code: 'v' (0x76) gives 0x76 - 0x61 + 0x41 = 0x56, the V key.
    vk = static_cast<WORD>(ch >= U'a' ? ch - U'a' + 'A' : ch);
  } else {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(ch));
    return error(std::string("The character ") + code + " has no key on the keyboard layout in use");
  }
  std::vector<INPUT> inputs{keyInput(vk, false), keyInput(vk, true)};
  return send(inputs);
}

}  // namespace sv::win32
