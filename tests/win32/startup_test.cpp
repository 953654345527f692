// What start-up asks of Windows: the environment files' variables reach the process
// environment, and the application context is built on a thread with an 8 MiB stack.
#include <gtest/gtest.h>

#include <cstring>

#include "app/context_thread.h"
#include "app/env_file.h"
#include "platform/win32/win32_base.h"

namespace sv::win32::test {
namespace {

std::wstring windowsVariable(const wchar_t* name) {
  wchar_t buffer[256];
  const DWORD length = GetEnvironmentVariableW(name, buffer, 256);
  return std::wstring(buffer, length);
}

TEST(Win32Startup, EnvironmentFileEntriesReachTheProcessEnvironment) {
  SetEnvironmentVariableW(L"SV_TEST_KEPT", nullptr);
  _wputenv_s(L"SV_TEST_KEPT", L"from the environment");
  app::ProcessEnvironment env;
  ASSERT_TRUE(app::loadEnvText("SV_TEST_NEW=\"Ctrl+F9 ä€\"\nSV_TEST_KEPT='from the file'\n", env).ok());
  // Windows' own environment holds the UTF-8 text as UTF-16, as child processes see it.
  EXPECT_EQ(windowsVariable(L"SV_TEST_NEW"), L"Ctrl+F9 ä€");
  EXPECT_EQ(env.get("SV_TEST_KEPT"), std::optional<std::string>("from the environment"));
  EXPECT_EQ(windowsVariable(L"SV_TEST_KEPT"), L"from the environment");
}

// Needs more than the 2 MiB a thread gets by default here; the build is allowed to overflow
// only with a stack of the asked size.
__attribute__((noinline)) size_t useStack(size_t bytes) {
  volatile char* block = static_cast<char*>(__builtin_alloca(bytes));
  std::memset(const_cast<char*>(block), 1, bytes);
  return bytes + block[bytes - 1] - 1;
}

TEST(Win32Startup, ContextIsBuiltOnAThreadWithAnEightMebibyteStack) {
  app::ContextOutcome outcome = app::buildContextOnThread([] {
    config::ApplicationContext context;
    context.productName = std::to_string(useStack(size_t(6) << 20));
    return context;
  });
  ASSERT_EQ(outcome.kind, app::ContextOutcome::Kind::Built) << outcome.error;
  EXPECT_EQ(outcome.context.productName, std::to_string(size_t(6) << 20));
}

}  // namespace
}  // namespace sv::win32::test
