/*
 * Checks how a page's command call is turned into a call of a C++ body and how the result gets
 * back as JSON. The fixture builds an Invocation, hands it to dispatchWith together with recording
 * bodies and a fake app, then runs the queued tasks, so that both the recorded calls and the
 * answers can be compared. A table covers argument reading and result conversion command by
 * command. The tests after it cover unknown names, the task pool, raw payloads, failing or
 * throwing bodies and missing shared state. The last test goes through dispatch_command, with no
 * recording bodies in between.
 */
#include "app/dispatcher.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "shell/fake/fake_shell_app.h"

namespace sv::app {
namespace {

using shell::json;

// An empty optional becomes JSON null, so a recorded call shows an argument that was left out in
// the same way as one passed as null.
json opt(const auto& v) { return v ? json(*v) : json(nullptr); }

// Bodies that record how they were called (as JSON) and answer a fixed success.
struct RecordingBodies {
  // Holds the calls in the order the bodies ran. The table looks at the last entry and the raw
  // payload test at the first, so a body must record exactly once per run.
  std::vector<json> calls;
  CommandBodies bodies;
  std::optional<std::string> bodyError;  // when set, every body that can fail fails with it

  // The helpers capture this, and the bodies hold copies of the helpers. A copied or moved
  // RecordingBodies would therefore still record into the object it came from, so it has to stay
  // where it was built.
  RecordingBodies() {
    auto rec = [this](json call) { calls.push_back(std::move(call)); };
    // Reads bodyError when a body runs, not when the bodies are set up, so a test can set the
    // error after the fixture exists.
    auto fail = [this]() -> std::optional<Error> {
      if (bodyError) return error(*bodyError);
      return std::nullopt;
    };
    // Adapts fail to the bodies that return no value: the error if one is set, otherwise an empty
    // success.
    auto status = [fail]() -> Status {
      if (auto e = fail()) return *e;
      return {};
    };
    // The call is recorded before fail is asked, so a body that is told to fail still leaves its
    // trace. The recorded keys are shorter than the page's argument names: pressEnterAtEnd arrives
    // as enter, softNewlines as soft and targetWindow as target.
    bodies.typeText = [=](shell::App&, const std::string& text, bool enter, std::optional<std::string> method,
                          std::optional<bool> soft, std::optional<int64_t> target) -> Result<std::string> {
      rec({{"cmd", "type_text"},
           {"text", text},
           {"enter", enter},
           {"method", opt(method)},
           {"soft", opt(soft)},
           {"target", opt(target)}});
      if (auto e = fail()) return *e;
      return std::string("type");
    };
    // Has no error path, since its result type can only hold a window or nothing. It therefore
    // ignores bodyError.
    bodies.foregroundApp = [=](shell::App&) -> std::optional<insertion::WindowInfo> {
      rec({{"cmd", "foreground_app"}});
      return insertion::WindowInfo{"code", "main.cpp - Code", 77};
    };
    // Records each handle it is offered but lists just the odd ones, so a test can tell offered
    // windows from accepted ones. With handles 1 to 5 the list holds app1, app3 and app5. It
    // returns true for a skipped handle as well.
    bodies.collectOpenWindow = [=](shell::App&, platform::WindowHandle h,
                                   std::vector<insertion::WindowInfo>& list) {
      rec({{"cmd", "collect"}, {"hwnd", h}});
      if (h % 2) list.push_back({"app" + std::to_string(h), "t", h});
      return true;
    };
    bodies.secretGet = [=](platform::CredentialStore&,
                           const std::string& name) -> Result<std::optional<std::string>> {
      rec({{"cmd", "secret_get"}, {"name", name}});
      if (auto e = fail()) return *e;
      // One name stands for a secret that is not stored. This is a success without a value,
      // answered as null, and not an error.
      if (name == "none-api-key") return std::optional<std::string>{};
      return std::optional<std::string>{"s3cret"};
    };
    bodies.secretSet = [=](platform::CredentialStore&, const std::string& name, const std::string& value) {
      rec({{"cmd", "secret_set"}, {"name", name}, {"value", value}});
      return status();
    };
    bodies.secretDelete = [=](platform::CredentialStore&, const std::string& name) {
      rec({{"cmd", "secret_delete"}, {"name", name}});
      return status();
    };
    bodies.updateHotkey = [=](shell::App&, hotkeys::ShortcutMapping&, const std::string& s) {
      rec({{"cmd", "update_hotkey"}, {"newShortcut", s}});
      return status();
    };
    bodies.updateFeatureShortcut = [=](shell::App&, hotkeys::ShortcutMapping&, const std::string& id,
                                       const std::string& s) {
      rec({{"cmd", "update_feature_shortcut"}, {"id", id}, {"newShortcut", s}});
      return status();
    };
    bodies.modifiersHeld = [=](shell::App&, const std::vector<std::string>& mods) {
      rec({{"cmd", "modifiers_held"}, {"modifiers", mods}});
      // The result depends on the input so that both booleans can be seen in an answer: an empty
      // list gives false, a list with names gives true.
      return !mods.empty();
    };
    bodies.positionOverlay = [=](shell::App&, const std::string& mode, std::optional<int32_t> x,
                                 std::optional<int32_t> y) -> Result<std::string> {
      rec({{"cmd", "position_overlay"}, {"mode", mode}, {"x", opt(x)}, {"y", opt(y)}});
      if (auto e = fail()) return *e;
      // The answer is the same whatever the mode, which is why the table row with mode "free" also
      // expects "bottom". The mode itself is checked through the recorded call.
      return std::string("bottom");
    };
    bodies.expandOverlay = [=](shell::App&) {
      rec({{"cmd", "expand_overlay"}});
      return status();
    };
    bodies.collapseOverlay = [=](shell::App&) {
      rec({{"cmd", "collapse_overlay"}});
      return status();
    };
    bodies.beginOverlayPlacement = [=](shell::App&) {
      rec({{"cmd", "begin_overlay_placement"}});
      return status();
    };
    bodies.endOverlayPlacement = [=](shell::App&,
                                     std::optional<bool> keep) -> Result<std::pair<int32_t, int32_t>> {
      rec({{"cmd", "end_overlay_placement"}, {"keepVisible", opt(keep)}});
      if (auto e = fail()) return *e;
      // The pair reaches the page as a two-element array, [-12,34]. Two different numbers, one of
      // them negative, would show swapped elements or a lost sign.
      return std::pair<int32_t, int32_t>{-12, 34};
    };
    bodies.showAnswerWindow = [=](shell::App&) {
      rec({{"cmd", "show_answer_window"}});
      return status();
    };
    // Returns nothing at all, not even a Status, and the table expects the page to get null for
    // it.
    bodies.openSettingsWindow = [=](shell::App&) { rec({{"cmd", "open_settings_window"}}); };
  }
};

// One use of an invocation's respond callback: ok tells success from rejection, and value holds
// the result or the error text.
struct Answer {
  bool ok;
  json value;
};

class Dispatcher : public ::testing::Test {
 protected:
  Dispatcher() {
    // The two shortcut commands need this mapping as shared state. Without it they are rejected
    // before their arguments are read, as the test with the bare app shows.
    app.manage(std::make_shared<hotkeys::ShortcutMapping>());
    // A mix of odd and even handles, so that open_apps has windows to keep and windows to drop.
    app.fakes.windows.topLevel = {1, 2, 3, 4, 5};
  }

  // Dispatches a call whose arguments arrive as JSON text; runs the pool afterwards.
  bool call(const std::string& command, const std::string& argsText, bool raw = false) {
    shell::Invocation inv;
    inv.command = command;
    inv.raw = raw;
    // A raw call has no JSON text, and parsing the empty string the tests pass for it would throw.
    // It gets an empty object instead, and the raw flag is what marks it.
    inv.args = raw ? json::object() : json::parse(argsText);
    inv.windowLabel = "main";
    // Appends instead of overwriting, so a call answered twice shows up as a second entry.
    inv.respond = [this](bool ok, json value) { answers.push_back({ok, std::move(value)}); };
    bool handled = dispatchWith(rec.bodies, app, std::move(inv));
    // type_text answers only from its queued task. Running the queue here lets tests look at the
    // answers as soon as call returns; tests about the queue itself build their Invocation by
    // hand.
    app.runTasks();
    return handled;
  }

  fake::FakeApp app;
  RecordingBodies rec;
  std::vector<Answer> answers;
};

// One row: the call, then what the body saw (null: not called) and the answer.
struct Row {
  // Becomes the suffix of the test's name, so it has to be unique within the table and made of
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  std::string command;
  std::string args;
  std::string bodyCall;  // JSON of the recorded call; empty when the body must not run
  bool ok;
  std::string answer;  // JSON of the answer; for a rejection the whole error text as a JSON string
};

// Each row runs in a fixture of its own, so answers and recorded calls start out empty.
class DispatcherTable : public Dispatcher, public ::testing::WithParamInterface<Row> {};

TEST_P(DispatcherTable, ReadsArgumentsAndAnswers) {
  const Row& row = GetParam();
  // The return value tells whether the name was recognised, not whether the call succeeded. Rows
  // that expect a rejection therefore need true here too.
  ASSERT_TRUE(call(row.command, row.args));
  // Stops the test on a missing answer, before answers[0] is read, and also catches a call that is
  // answered twice.
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].ok, row.ok);
  EXPECT_EQ(answers[0].value, json::parse(row.answer));
  if (row.bodyCall.empty()) {
    // An empty bodyCall says that no body ran under the command's own name. It also suits
    // is_store_package, which succeeds without any of the recording bodies.
    for (const auto& c : rec.calls) EXPECT_NE(c["cmd"], row.command) << c.dump();
  } else {
    ASSERT_FALSE(rec.calls.empty());
    // Only the last call is compared. That matters for open_apps, which records one "collect" for
    // each of the five windows, so its row expects handle 5.
    EXPECT_EQ(rec.calls.back(), json::parse(row.bodyCall));
  }
}

// Builds the expected rejection by joining string literals, so all three arguments must be
// literals. The escaped quotes around it make the text a JSON string, which the test needs because
// it parses the answer column. A reason with a bare double quote or backslash in it would have to
// be escaped twice.
#define REJECT(key, cmd, reason) "\"invalid args `" key "` for command `" cmd "`: " reason "\""

// The rows come in groups that pin down one rule each. Optional arguments may be null or absent
// with the same effect. Integers are checked by kind as well as by range: 9223372036854775807
// passes, one more is rejected, and 2.0 is rejected although it is whole. Unknown keys are
// ignored. With several bad arguments, the first one read is reported. The arguments need to be an
// object only if the command reads a key, so [1] fails for secret_get while null is fine for
// is_store_package.
INSTANTIATE_TEST_SUITE_P(
    Commands, DispatcherTable,
    ::testing::Values(
        // type_text: every argument kind, read in order, inside its task.
        Row{"type_text_all", "type_text",
            R"({"text":"hi","pressEnterAtEnd":true,"method":"paste","softNewlines":false,"targetWindow":123})",
            R"({"cmd":"type_text","text":"hi","enter":true,"method":"paste","soft":false,"target":123})",
            true, R"("type")"},
        Row{"type_text_optionals_null", "type_text",
            R"({"text":"","pressEnterAtEnd":false,"method":null,"softNewlines":null,"targetWindow":null})",
            R"({"cmd":"type_text","text":"","enter":false,"method":null,"soft":null,"target":null})", true,
            R"("type")"},
        Row{"type_text_optionals_absent", "type_text", R"({"text":"x","pressEnterAtEnd":false})",
            R"({"cmd":"type_text","text":"x","enter":false,"method":null,"soft":null,"target":null})", true,
            R"("type")"},
        Row{"type_text_target_min", "type_text",
            R"({"text":"x","pressEnterAtEnd":false,"targetWindow":-9223372036854775808})",
            R"({"cmd":"type_text","text":"x","enter":false,"method":null,"soft":null,"target":-9223372036854775808})",
            true, R"("type")"},
        Row{"type_text_target_max", "type_text",
            R"({"text":"x","pressEnterAtEnd":false,"targetWindow":9223372036854775807})",
            R"({"cmd":"type_text","text":"x","enter":false,"method":null,"soft":null,"target":9223372036854775807})",
            true, R"("type")"},
        Row{"type_text_target_fraction", "type_text",
            R"({"text":"x","pressEnterAtEnd":false,"targetWindow":2.0})", "", false,
            REJECT("targetWindow", "type_text",
                   "expected a signed 64-bit integer or null, got the number 2.0")},
        Row{"type_text_target_exponent", "type_text",
            R"({"text":"x","pressEnterAtEnd":false,"targetWindow":1e3})", "", false,
            REJECT("targetWindow", "type_text",
                   "expected a signed 64-bit integer or null, got the number 1000.0")},
        Row{"type_text_target_too_large", "type_text",
            R"({"text":"x","pressEnterAtEnd":false,"targetWindow":9223372036854775808})", "", false,
            REJECT("targetWindow", "type_text", "9223372036854775808 is out of the signed 64-bit range")},
        Row{"type_text_target_string", "type_text",
            R"({"text":"x","pressEnterAtEnd":false,"targetWindow":"5"})", "", false,
            REJECT("targetWindow", "type_text", "expected a signed 64-bit integer or null, got a string")},
        Row{"type_text_without_enter", "type_text", R"({"text":"x"})", "", false,
            REJECT("pressEnterAtEnd", "type_text", "missing required key `pressEnterAtEnd`")},
        Row{"type_text_text_null", "type_text", R"({"text":null,"pressEnterAtEnd":true})", "", false,
            REJECT("text", "type_text", "expected a string, got null")},
        Row{"type_text_method_number", "type_text", R"({"text":"x","pressEnterAtEnd":true,"method":5})", "",
            false, REJECT("method", "type_text", "expected a string or null, got the integer 5")},
        Row{"type_text_soft_string", "type_text",
            R"({"text":"x","pressEnterAtEnd":true,"softNewlines":"yes"})", "", false,
            REJECT("softNewlines", "type_text", "expected a boolean or null, got a string")},
        Row{"type_text_first_failure_wins", "type_text", R"({"text":1,"pressEnterAtEnd":"no"})", "", false,
            REJECT("text", "type_text", "expected a string, got the integer 1")},
        // secrets.
        Row{"secret_get", "secret_get", R"({"name":"groq-api-key","extra":[1,2]})",
            R"({"cmd":"secret_get","name":"groq-api-key"})", true, R"("s3cret")"},
        Row{"secret_get_none", "secret_get", R"({"name":"none-api-key"})",
            R"({"cmd":"secret_get","name":"none-api-key"})", true, "null"},
        Row{"secret_get_number", "secret_get", R"({"name":5})", "", false,
            REJECT("name", "secret_get", "expected a string, got the integer 5")},
        Row{"secret_get_null", "secret_get", R"({"name":null})", "", false,
            REJECT("name", "secret_get", "expected a string, got null")},
        Row{"secret_get_absent", "secret_get", "{}", "", false,
            REJECT("name", "secret_get", "missing required key `name`")},
        Row{"secret_get_args_array", "secret_get", "[1]", "", false,
            REJECT("name", "secret_get", "expected a JSON object of arguments, got an array")},
        Row{"secret_set", "secret_set", R"({"name":"a-api-key","value":"v"})",
            R"({"cmd":"secret_set","name":"a-api-key","value":"v"})", true, "null"},
        Row{"secret_set_no_value", "secret_set", R"({"name":"a-api-key"})", "", false,
            REJECT("value", "secret_set", "missing required key `value`")},
        Row{"secret_delete", "secret_delete", R"({"name":"a-api-key"})",
            R"({"cmd":"secret_delete","name":"a-api-key"})", true, "null"},
        // shortcuts.
        Row{"update_hotkey", "update_hotkey", R"({"newShortcut":"Ctrl+F9"})",
            R"({"cmd":"update_hotkey","newShortcut":"Ctrl+F9"})", true, "null"},
        Row{"update_hotkey_bool", "update_hotkey", R"({"newShortcut":true})", "", false,
            REJECT("newShortcut", "update_hotkey", "expected a string, got a boolean")},
        Row{"update_feature_shortcut", "update_feature_shortcut",
            R"({"id":"toggle_grammar","newShortcut":"F7"})",
            R"({"cmd":"update_feature_shortcut","id":"toggle_grammar","newShortcut":"F7"})", true, "null"},
        Row{"update_feature_shortcut_empty", "update_feature_shortcut", "{}", "", false,
            REJECT("id", "update_feature_shortcut", "missing required key `id`")},
        Row{"update_feature_shortcut_only_id", "update_feature_shortcut", R"({"id":"x"})", "", false,
            REJECT("newShortcut", "update_feature_shortcut", "missing required key `newShortcut`")},
        Row{"modifiers_held_empty", "modifiers_held", R"({"modifiers":[]})",
            R"({"cmd":"modifiers_held","modifiers":[]})", true, "false"},
        Row{"modifiers_held", "modifiers_held", R"({"modifiers":["ctrl","win"]})",
            R"({"cmd":"modifiers_held","modifiers":["ctrl","win"]})", true, "true"},
        Row{"modifiers_held_mixed", "modifiers_held", R"({"modifiers":["ctrl",1]})", "", false,
            REJECT("modifiers", "modifiers_held", "expected a list of strings, element 1 is the integer 1")},
        Row{"modifiers_held_null", "modifiers_held", R"({"modifiers":null})", "", false,
            REJECT("modifiers", "modifiers_held", "expected a list of strings, got null")},
        Row{"modifiers_held_absent", "modifiers_held", "{}", "", false,
            REJECT("modifiers", "modifiers_held", "missing required key `modifiers`")},
        Row{"modifiers_held_text", "modifiers_held", R"({"modifiers":"ctrl"})", "", false,
            REJECT("modifiers", "modifiers_held", "expected a list of strings, got a string")},
        // overlay.
        Row{"position_overlay_nulls", "position_overlay", R"({"mode":"bottom","x":null,"y":null})",
            R"({"cmd":"position_overlay","mode":"bottom","x":null,"y":null})", true, R"("bottom")"},
        Row{"position_overlay_absent", "position_overlay", R"({"mode":"bottom"})",
            R"({"cmd":"position_overlay","mode":"bottom","x":null,"y":null})", true, R"("bottom")"},
        Row{"position_overlay_free", "position_overlay", R"({"mode":"free","x":-2147483648,"y":2147483647})",
            R"({"cmd":"position_overlay","mode":"free","x":-2147483648,"y":2147483647})", true,
            R"("bottom")"},
        Row{"position_overlay_fraction", "position_overlay", R"({"mode":"free","x":10.5,"y":20})", "", false,
            REJECT("x", "position_overlay", "expected a signed 32-bit integer or null, got the number 10.5")},
        Row{"position_overlay_x_too_large", "position_overlay", R"({"mode":"free","x":2147483648,"y":0})", "",
            false, REJECT("x", "position_overlay", "2147483648 is out of the signed 32-bit range")},
        Row{"position_overlay_y_too_small", "position_overlay", R"({"mode":"free","x":0,"y":-2147483649})",
            "", false, REJECT("y", "position_overlay", "-2147483649 is out of the signed 32-bit range")},
        Row{"position_overlay_no_mode", "position_overlay", R"({"x":1,"y":2})", "", false,
            REJECT("mode", "position_overlay", "missing required key `mode`")},
        Row{"expand_overlay", "expand_overlay", R"({"ignored":1})", R"({"cmd":"expand_overlay"})", true,
            "null"},
        Row{"collapse_overlay", "collapse_overlay", "{}", R"({"cmd":"collapse_overlay"})", true, "null"},
        Row{"begin_overlay_placement", "begin_overlay_placement", "{}",
            R"({"cmd":"begin_overlay_placement"})", true, "null"},
        Row{"end_overlay_placement_absent", "end_overlay_placement", "{}",
            R"({"cmd":"end_overlay_placement","keepVisible":null})", true, "[-12,34]"},
        Row{"end_overlay_placement_true", "end_overlay_placement", R"({"keepVisible":true})",
            R"({"cmd":"end_overlay_placement","keepVisible":true})", true, "[-12,34]"},
        Row{"end_overlay_placement_text", "end_overlay_placement", R"({"keepVisible":"yes"})", "", false,
            REJECT("keepVisible", "end_overlay_placement", "expected a boolean or null, got a string")},
        // windows and the rest.
        Row{"foreground_app", "foreground_app", "{}", R"({"cmd":"foreground_app"})", true,
            R"({"exe":"code","title":"main.cpp - Code","hwnd":77})"},
        Row{"show_answer_window", "show_answer_window", "{}", R"({"cmd":"show_answer_window"})", true,
            "null"},
        Row{"open_settings_window", "open_settings_window", R"({"x":1})", R"({"cmd":"open_settings_window"})",
            true, "null"},
        Row{"is_store_package", "is_store_package", "null", "", true, "false"},
        Row{"open_apps", "open_apps", "{}", R"({"cmd":"collect","hwnd":5})", true,
            R"([{"exe":"app1","title":"t","hwnd":1},{"exe":"app3","title":"t","hwnd":3},{"exe":"app5","title":"t","hwnd":5}])"}),
    [](const auto& info) { return std::string(info.param.name); });

#undef REJECT

// The names differ from real commands by case, a space, or one character more or less, or belong
// to no command. The arguments would be valid for type_text, so only the name can be the reason
// for declining.
TEST_F(Dispatcher, DeclinesNamesThatAreNotExactlyACommand) {
  for (const char* name : {"Type_text", "TYPE_TEXT", "type_text ", " type_text", "type_tex", "type_textt", "",
                           "secret_gets", "unknown_command", "plugin:store|get", "open_appz"}) {
    EXPECT_FALSE(call(name, R"({"text":"x","pressEnterAtEnd":true})")) << name;
  }
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(rec.calls.empty());
  // type_text is the command that starts a task, so a near miss taken for it would be counted here
  // even if nothing had been recorded.
  EXPECT_EQ(app.spawned, 0u);
}

TEST_F(Dispatcher, TypeTextIsAnsweredByItsTaskOnThePool) {
  // Built by hand because call would run the queue at once and hide the state between dispatching
  // and answering.
  shell::Invocation inv;
  inv.command = "type_text";
  inv.args = json::parse(R"({"text":"x","pressEnterAtEnd":"not a boolean"})");
  inv.respond = [this](bool ok, json v) { answers.push_back({ok, v}); };
  EXPECT_TRUE(dispatchWith(rec.bodies, app, std::move(inv)));
  // Nothing is read or answered on the calling thread, not even an argument error.
  EXPECT_EQ(app.tasks.size(), 1u);
  EXPECT_TRUE(answers.empty());
  app.runTasks();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].ok);
  // The argument error ended the task before the body was reached.
  EXPECT_TRUE(rec.calls.empty());
}

// Two calls that are alike must not be merged or share a task: two are queued, two run, and two
// answers come back.
TEST_F(Dispatcher, TwoTypeTextCallsStartTwoTasks) {
  for (int i = 0; i < 2; ++i) {
    shell::Invocation inv;
    inv.command = "type_text";
    inv.args = json::parse(R"({"text":"x","pressEnterAtEnd":true})");
    inv.respond = [this](bool ok, json v) { answers.push_back({ok, v}); };
    dispatchWith(rec.bodies, app, std::move(inv));
  }
  EXPECT_EQ(app.tasks.size(), 2u);
  EXPECT_EQ(app.runTasks(), 2u);
  EXPECT_EQ(answers.size(), 2u);
}

// secret_get needs a key and so trips over the raw payload. collapse_overlay and open_apps read no
// keys, so the payload's form makes no difference to them.
TEST_F(Dispatcher, RawPayloadRejectsAtTheFirstKeyAndIsIgnoredOtherwise) {
  ASSERT_TRUE(call("secret_get", "", /*raw=*/true));
  ASSERT_TRUE(call("collapse_overlay", "", /*raw=*/true));
  ASSERT_TRUE(call("open_apps", "", /*raw=*/true));
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].value,
            "invalid args `name` for command `secret_get`: expected a JSON object of arguments, got a raw "
            "byte payload");
  EXPECT_TRUE(answers[1].ok);
  EXPECT_TRUE(answers[2].ok);
  // The first recorded call belongs to the second command, which shows that secret_get was
  // rejected without its body having run.
  EXPECT_EQ(rec.calls.front(), json::parse(R"({"cmd":"collapse_overlay"})"));
}

TEST_F(Dispatcher, BodyErrorsPassThroughUnchanged) {
  rec.bodyError = "Answer window not found";
  // The commands are picked for their different result types: a bare status, an optional string, a
  // string from a pool task, a pair and a plain string. The error has to come through each of
  // them.
  for (auto [cmd, args] :
       {std::pair{"show_answer_window", "{}"}, std::pair{"secret_get", R"({"name":"x-api-key"})"},
        std::pair{"type_text", R"({"text":"t","pressEnterAtEnd":true})"},
        std::pair{"end_overlay_placement", "{}"}, std::pair{"position_overlay", R"({"mode":"top"})"}}) {
    // The count below is per command, so the answer of the previous round has to go first.
    answers.clear();
    ASSERT_TRUE(call(cmd, args));
    ASSERT_EQ(answers.size(), 1u) << cmd;
    EXPECT_FALSE(answers[0].ok) << cmd;
    // The text must arrive bare, without the "invalid args" or "failed" wording that the
    // dispatcher adds to errors of its own.
    EXPECT_EQ(answers[0].value, "Answer window not found") << cmd;
  }
}

TEST_F(Dispatcher, BodyThatThrowsStillAnswersItsCall) {
  // On the main thread and in the type_text task alike, the page's call is rejected once.
  rec.bodies.showAnswerWindow = [](shell::App&) -> Status { throw std::runtime_error("display gone"); };
  rec.bodies.typeText = [](shell::App&, const std::string&, bool, std::optional<std::string>,
                           std::optional<bool>, std::optional<int64_t>) -> Result<std::string> {
    throw std::bad_alloc();
  };
  // An int is no std::exception and has no message to pass on. The expected answer therefore ends
  // at "failed", with no colon or reason.
  rec.bodies.foregroundApp = [](shell::App&) -> std::optional<insertion::WindowInfo> { throw 7; };
  ASSERT_TRUE(call("show_answer_window", "{}"));
  ASSERT_TRUE(call("type_text", R"({"text":"t","pressEnterAtEnd":true})"));
  ASSERT_TRUE(call("foreground_app", "{}"));
  ASSERT_EQ(answers.size(), 3u);
  for (const Answer& a : answers) EXPECT_FALSE(a.ok) << a.value.dump();
  EXPECT_EQ(answers[0].value, "command `show_answer_window` failed: display gone");
  // The wording of bad_alloc's message depends on the standard library, so only the start of the
  // answer is compared. rfind with position 0 gives 0 exactly when the text begins with that
  // prefix.
  EXPECT_EQ(answers[1].value.get<std::string>().rfind("command `type_text` failed: ", 0), 0u)
      << answers[1].value.dump();
  EXPECT_EQ(answers[2].value, "command `foreground_app` failed");
}

TEST_F(Dispatcher, MissingShortcutMappingRejectsBeforeTheArguments) {
  fake::FakeApp bare;
  shell::Invocation inv;
  inv.command = "update_hotkey";
  // The empty object lacks newShortcut as well, so both errors are possible. Getting the one about
  // the mapping proves which check comes first.
  inv.args = json::object();
  inv.respond = [this](bool ok, json v) { answers.push_back({ok, v}); };
  ASSERT_TRUE(dispatchWith(rec.bodies, bare, std::move(inv)));
  // The queue of the bare app was never run, so this answer was given during dispatch itself.
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(
      answers[0].value,
      "invalid args `mapping` for command `update_hotkey`: ShortcutMapping is not managed as shared state");
}

TEST_F(Dispatcher, OpenAppsAnswersAnEmptyListWhenNothingQualifies) {
  // Both handles are even, so the collecting body turns them all down. The page must then get an
  // empty array and not null.
  app.fakes.windows.topLevel = {2, 4};
  ASSERT_TRUE(call("open_apps", "{}"));
  EXPECT_EQ(answers.at(0).value, json::array());
  EXPECT_EQ(rec.calls.size(), 2u);  // every window was offered to the callback
}

// The program's own bodies behind dispatch_command.
TEST(DispatchCommand, ProgramBodies) {
  auto app = fake::FakeApp::withStandardWindows();
  std::vector<Answer> answers;
  auto invoke = [&](const char* command) {
    shell::Invocation inv;
    inv.command = command;
    // Nothing runs queued tasks in this test, so it only suits commands that are answered before
    // dispatch_command returns.
    inv.respond = [&](bool ok, json v) { answers.push_back({ok, v}); };
    return dispatch_command(*app, std::move(inv));
  };
  EXPECT_TRUE(invoke("is_store_package"));
  EXPECT_TRUE(invoke("open_settings_window"));
  // The effect is checked on the fake window itself, since the answer is null and would not show
  // whether the window was opened.
  EXPECT_TRUE(app->win("settings").visible);
  // Erases by position, so this relies on "answer" being third among the standard windows. If
  // their order changes, the rejection expected below no longer comes about.
  app->windows.erase(app->windows.begin() + 2);  // no "answer"
  EXPECT_TRUE(invoke("show_answer_window"));
  EXPECT_FALSE(invoke("no_such_command"));
  // Four calls but three answers: the unknown command is declined through the return value and its
  // respond is not called.
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].value, false);
  EXPECT_EQ(answers[1].value, nullptr);
  EXPECT_FALSE(answers[2].ok);
  EXPECT_EQ(answers[2].value, "Answer window not found");
}

}  // namespace
}  // namespace sv::app
