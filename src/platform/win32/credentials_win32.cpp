/*
 * Keeps secrets as generic credentials, converting between the program's UTF-8 strings and the
 * UTF-16 that the wide credential calls and the stored blob use. Reading, writing and deleting
 * each build the target name first and return early if that fails. No state is held between calls,
 * so each one goes to the Credential Manager afresh. An entry that does not exist is an ordinary
 * outcome: reading gives an empty optional and deleting succeeds.
 */
#include "platform/win32/credentials_win32.h"

#include <cstring>

#include "platform/win32/win32_base.h"

#include <wincred.h>  // after windows.h

namespace sv::win32 {

namespace {

// The largest blob the Credential Manager keeps (CRED_MAX_CREDENTIAL_BLOB_SIZE).
constexpr size_t kMaxBlobBytes = 2560;

// The joined name is converted in one go, so a bad byte in either part fails the call. A change to
// the order or the separator would leave entries already stored under the old name unfound.
Result<std::wstring> targetName(const std::string& service, const std::string& user) {
  std::optional<std::wstring> target = toUtf16(user + "." + service);
  if (!target) return error("The credential's name is not valid UTF-8 text");
  return *target;
}

std::string storeError(const char* action, DWORD code) {
  return std::string("The Windows Credential Manager could not ") + action + " the key: " + systemErrorText(code);
}

}  // namespace

Result<std::optional<std::string>> Win32CredentialStore::read(const std::string& service, const std::string& user) {
  Result<std::wstring> target = targetName(service, user);
  if (!target) return error(target.error());
  PCREDENTIALW credential = nullptr;
  if (!CredReadW(target->c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
    const DWORD code = GetLastError();
    if (code == ERROR_NOT_FOUND) return std::optional<std::string>();
    return error(storeError("read", code));
  }
  // The size is in bytes, two per UTF-16 unit. A blob of 5 bytes gives 2 units here, and the odd
  // byte makes the parity test below refuse it.
  const size_t bytes = credential->CredentialBlobSize;
  std::wstring units(bytes / 2, L'\0');
  if (bytes > 0) std::memcpy(units.data(), credential->CredentialBlob, units.size() * 2);
  CredFree(credential);
  const bool valid = bytes % 2 == 0 && isValidUtf16(units);
  std::optional<std::string> secret = valid ? std::optional<std::string>(toUtf8(units)) : std::nullopt;
  // Runs before the result is tested, so the buffer is wiped for refused text too.
  SecureZeroMemory(units.data(), units.size() * sizeof(wchar_t));
  if (!secret) return error("The key stored in the Windows Credential Manager is not UTF-16 text");
  return secret;
}

Status Win32CredentialStore::write(const std::string& service, const std::string& user, const std::string& secret) {
  Result<std::wstring> target = targetName(service, user);
  if (!target) return error(target.error());
  const std::optional<std::wstring> userName = toUtf16(user);
  std::optional<std::wstring> blob = toUtf16(secret);
  if (!userName || !blob) return error("The key is not valid UTF-8 text and was not stored");
  // Refused here as the store would refuse it, so nothing is written and the earlier key stays.
  if (blob->size() * 2 > kMaxBlobBytes) return error(storeError("store", ERROR_BAD_LENGTH));

  CREDENTIALW credential{};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = target->data();
  credential.UserName = const_cast<wchar_t*>(userName->c_str());
  credential.Persist = CRED_PERSIST_ENTERPRISE;
  credential.CredentialBlobSize = static_cast<DWORD>(blob->size() * 2);
  credential.CredentialBlob = blob->empty() ? nullptr : reinterpret_cast<BYTE*>(blob->data());
  const BOOL written = CredWriteW(&credential, 0);
  // Taken straight after the write, before another call can replace the thread's last error; it is
  // used only when the write failed.
  const DWORD code = GetLastError();
  // The key's copy is wiped before the memory goes back.
  SecureZeroMemory(blob->data(), blob->size() * sizeof(wchar_t));
  if (!written) return error(storeError("store", code));
  return {};
}

Status Win32CredentialStore::remove(const std::string& service, const std::string& user) {
  Result<std::wstring> target = targetName(service, user);
  if (!target) return error(target.error());
  if (!CredDeleteW(target->c_str(), CRED_TYPE_GENERIC, 0)) {
    const DWORD code = GetLastError();
    // An entry that is already gone counts as deleted, so removing twice succeeds.
    if (code != ERROR_NOT_FOUND) return error(storeError("delete", code));
  }
  return {};
}

}  // namespace sv::win32
