// The pages' commands through the program's dispatcher on the Windows layer, with their JSON:
// the window in front when a dictation starts is captured by foreground_app, and the handle the
// page keeps is the target of type_text; open_apps lists another program's window.
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <sstream>

#include "app/dispatcher.h"
#include "win32_fixture.h"

namespace sv::win32::test {
namespace {

using Win32Commands = Win32Test;

struct Answer {
  bool ok = false;
  shell::json value;
};

// Sends one command as the window "main" and waits for its answer. The promise is held by a shared
// pointer because the reply callback has to be copyable and a promise can only be moved. The
// callback may run only once: a second set_value would throw.
Answer call(fake::FakeApp& app, const std::string& command, shell::json args = shell::json::object()) {
  auto answer = std::make_shared<std::promise<Answer>>();
  std::future<Answer> answered = answer->get_future();
  const bool claimed = app::dispatch_command(
      app, shell::Invocation{command, std::move(args), false, "main",
                             [answer](bool ok, shell::json value) { answer->set_value({ok, std::move(value)}); }});
  EXPECT_TRUE(claimed) << command;
  app.runTasks();  // type_text answers from its task on the worker pool
  return answered.get();
}

TEST_F(Win32Commands, CapturedWindowReceivesTheDictationAfterAnotherCameToTheFront) {
  TextWindow target({.title = "Notiz – Entwurf"});
  ASSERT_TRUE(inFront(target));
  const Answer front = call(app, "foreground_app");
  ASSERT_TRUE(front.ok) << front.value;
  EXPECT_EQ(front.value, (shell::json{{"exe", "win32_tests.exe"}, {"title", "Notiz – Entwurf"}, {"hwnd", target.handle()}}));

  // The second window takes the front, so text that followed the focus instead of the handle would
  // land in it and fail the last check.
  TextWindow other({.title = "other", .x = 600});
  ASSERT_TRUE(inFront(other));
  // The handle goes back exactly as foreground_app returned it, as JSON. The text ends in a line
  // break while pressEnterAtEnd is false, and the control is expected to hold no break: the
  // trailing one is dropped.
  const Answer typed = call(app, "type_text",
                            {{"text", "Grüße aus 😀\r\n"}, {"pressEnterAtEnd", false}, {"method", "auto"},
                             {"softNewlines", nullptr}, {"targetWindow", front.value["hwnd"]}});
  ASSERT_TRUE(typed.ok) << typed.value;
  // The answer names the method that "auto" settled on, here typing.
  EXPECT_EQ(typed.value, "type");
  EXPECT_EQ(target.waitForText("Grüße aus 😀"), "Grüße aus 😀");
  EXPECT_EQ(other.text(), "");
}

TEST_F(Win32Commands, OpenAppsListsAnotherProgramAndNotOurs) {
  // Kept open during the listing, so that finding none of our windows means something.
  TextWindow mine({.title = "mine"});
  std::unique_ptr<Helper> helper = Helper::start("windows");
  ASSERT_NE(helper, nullptr);
  platform::WindowHandle upper = 0;
  // Each line is a name and a handle, up to "ready". An empty line ends the loop too; the handle
  // then stays 0 unless "upper" was already read, and the check below stops the test.
  for (std::string line = helper->readLine(); !line.empty() && line != "ready"; line = helper->readLine()) {
    std::istringstream in(line);
    std::string name;
    long long handle = 0;
    in >> name >> handle;
    if (name == "upper") upper = handle;
  }
  ASSERT_NE(upper, 0);
  // Has to be set before open_apps runs: the listing is expected to leave out windows of this
  // process.
  app.plat.ownPid = currentProcessId();
  const Answer listed = call(app, "open_apps");
  ASSERT_TRUE(listed.ok) << listed.value;
  ASSERT_TRUE(listed.value.is_array());
  std::vector<shell::json> theirs, ours;
  for (const shell::json& entry : listed.value) {
    if (entry["exe"] == "win32_helper.exe") theirs.push_back(entry);
    if (entry["exe"] == "win32_tests.exe") ours.push_back(entry);
  }
  // The helper makes five windows, yet one entry is expected: the hidden, untitled and owned ones
  // don't count, and "lower" gives way to "upper", which lies above it in the Z order.
  EXPECT_EQ(theirs, (std::vector<shell::json>{{{"exe", "win32_helper.exe"}, {"title", "upper"}, {"hwnd", upper}}}));
  EXPECT_TRUE(ours.empty());
}

}  // namespace
}  // namespace sv::win32::test
