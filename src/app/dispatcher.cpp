/*
 * Turns a call from a page into a C++ call and its JSON answer. The command name is looked up in a
 * table built at compile time; the row's wrapper reads the arguments, calls the matching entry of
 * CommandBodies and converts the result. Wrappers report failure as an error value, and runBody
 * turns exceptions into the same form, so one function sends both kinds of answer. Commands run on
 * the calling thread, except type_text, which is moved to the app's pool together with its
 * invocation.
 */
#include "app/dispatcher.h"

#include <algorithm>
#include <array>
#include <exception>
#include <new>

#include "shell/arguments.h"

namespace sv::app {

using shell::ArgumentReader;
using shell::json;

namespace {

using Reply = Result<json>;
using Body = Reply (*)(const CommandBodies&, shell::App&, const ArgumentReader&);

// Stops the command at the first argument that cannot be read.
#define SV_READ(var, expr) \
  auto var = (expr);       \
  if (!var) return Error { \
      var.error()          \
    }

json windowInfoOrNull(const std::optional<insertion::WindowInfo>& info) {
  return info ? insertion::toJson(*info) : json(nullptr);
}

// For commands with nothing to return: success becomes JSON null, failure keeps its error text.
Reply nullOr(const Status& status) {
  if (!status) return Error{status.error()};
  return json(nullptr);
}

// The caller gets a plain pointer that owns nothing, so the mapping has to stay managed by the app
// while the command runs.
Result<hotkeys::ShortcutMapping*> mappingOf(shell::App& app, const ArgumentReader& args) {
  auto mapping = app.state<hotkeys::ShortcutMapping>();
  if (!mapping) return args.invalid("mapping", "ShortcutMapping is not managed as shared state");
  return mapping.get();
}

// Success means the pointer is not null, so callers dereference twice without a check: once for
// the Result, once for the pointer.
Result<platform::CredentialStore*> credentialsOf(shell::App& app) {
  if (!app.platform().credentials) return error("The credential store is not available");
  return app.platform().credentials;
}

// Without a window service the answer is an empty array, not an error. When collectOpenWindow
// returns false the walk stops, and what was gathered so far is still answered.
Reply openApps(const CommandBodies& b, shell::App& app, const ArgumentReader&) {
  std::vector<insertion::WindowInfo> list;
  if (auto* desktop = app.platform().windows) {
    for (platform::WindowHandle handle : desktop->topLevelWindows()) {
      if (!b.collectOpenWindow(app, handle, list)) break;
    }
  }
  json answer = json::array();
  for (const auto& info : list) answer.push_back(insertion::toJson(info));
  return answer;
}

// The page can tell three cases apart: a rejected call when reading fails, null when there is no
// such secret, and the text otherwise.
Reply secretGet(const CommandBodies& b, shell::App& app, const ArgumentReader& args) {
  SV_READ(name, args.text("name"));
  SV_READ(store, credentialsOf(app));
  auto secret = b.secretGet(**store, *name);
  if (!secret) return Error{secret.error()};
  return *secret ? json(**secret) : json(nullptr);
}

Reply secretSet(const CommandBodies& b, shell::App& app, const ArgumentReader& args) {
  SV_READ(name, args.text("name"));
  SV_READ(value, args.text("value"));
  SV_READ(store, credentialsOf(app));
  return nullOr(b.secretSet(**store, *name, *value));
}

Reply secretDelete(const CommandBodies& b, shell::App& app, const ArgumentReader& args) {
  SV_READ(name, args.text("name"));
  SV_READ(store, credentialsOf(app));
  return nullOr(b.secretDelete(**store, *name));
}

// The mapping is fetched before the argument is read, so when both are bad the page hears about
// the mapping.
Reply updateHotkey(const CommandBodies& b, shell::App& app, const ArgumentReader& args) {
  SV_READ(mapping, mappingOf(app, args));
  SV_READ(shortcut, args.text("newShortcut"));
  return nullOr(b.updateHotkey(app, **mapping, *shortcut));
}

Reply updateFeatureShortcut(const CommandBodies& b, shell::App& app, const ArgumentReader& args) {
  SV_READ(mapping, mappingOf(app, args));
  SV_READ(id, args.text("id"));
  SV_READ(shortcut, args.text("newShortcut"));
  return nullOr(b.updateFeatureShortcut(app, **mapping, *id, *shortcut));
}

Reply modifiersHeld(const CommandBodies& b, shell::App& app, const ArgumentReader& args) {
  SV_READ(modifiers, args.texts("modifiers"));
  return json(b.modifiersHeld(app, *modifiers));
}

Reply positionOverlay(const CommandBodies& b, shell::App& app, const ArgumentReader& args) {
  SV_READ(mode, args.text("mode"));
  SV_READ(x, args.optionalInt32("x"));
  SV_READ(y, args.optionalInt32("y"));
  auto side = b.positionOverlay(app, *mode, *x, *y);
  if (!side) return Error{side.error()};
  return json(*side);
}

Reply expandOverlay(const CommandBodies& b, shell::App& app, const ArgumentReader&) {
  return nullOr(b.expandOverlay(app));
}
Reply collapseOverlay(const CommandBodies& b, shell::App& app, const ArgumentReader&) {
  return nullOr(b.collapseOverlay(app));
}
Reply beginOverlayPlacement(const CommandBodies& b, shell::App& app, const ArgumentReader&) {
  return nullOr(b.beginOverlayPlacement(app));
}

// The position pair goes out as a two-element array: (12, 40) is answered as [12,40].
Reply endOverlayPlacement(const CommandBodies& b, shell::App& app, const ArgumentReader& args) {
  SV_READ(keepVisible, args.optionalBoolean("keepVisible"));
  auto position = b.endOverlayPlacement(app, *keepVisible);
  if (!position) return Error{position.error()};
  return json::array({position->first, position->second});
}

Reply foregroundApp(const CommandBodies& b, shell::App& app, const ArgumentReader&) {
  return windowInfoOrNull(b.foregroundApp(app));
}

// Linux has no package identity: the program is never a store package.
Reply isStorePackage(const CommandBodies&, shell::App&, const ArgumentReader&) { return json(false); }

Reply showAnswerWindow(const CommandBodies& b, shell::App& app, const ArgumentReader&) {
  return nullOr(b.showAnswerWindow(app));
}

// No status is read from this call, so the page gets null unless the call throws.
Reply openSettingsWindow(const CommandBodies& b, shell::App& app, const ArgumentReader&) {
  b.openSettingsWindow(app);
  return json(nullptr);
}

// Runs on a pool thread, so even a bad argument is reported from there, after dispatchWith has
// returned true.
Reply typeText(const CommandBodies& b, shell::App& app, const ArgumentReader& args) {
  SV_READ(text, args.text("text"));
  SV_READ(pressEnter, args.boolean("pressEnterAtEnd"));
  SV_READ(method, args.optionalText("method"));
  SV_READ(softNewlines, args.optionalBoolean("softNewlines"));
  SV_READ(target, args.optionalInt64("targetWindow"));
  auto how = b.typeText(app, *text, *pressEnter, *method, *softNewlines, *target);
  if (!how) return Error{how.error()};
  return json(*how);
}

#undef SV_READ

// A string view and a plain function pointer keep the rows usable in constant expressions, which
// the compile-time grouping needs.
struct Command {
  std::string_view name;
  Body body;
};

// Every command of the dispatcher, one row each: adding a command is adding its row.
constexpr Command kCommands[] = {
    {"type_text", typeText},
    {"open_apps", openApps},
    {"secret_get", secretGet},
    {"secret_set", secretSet},
    {"secret_delete", secretDelete},
    {"update_hotkey", updateHotkey},
    {"update_feature_shortcut", updateFeatureShortcut},
    {"modifiers_held", modifiersHeld},
    {"foreground_app", foregroundApp},
    {"expand_overlay", expandOverlay},
    {"collapse_overlay", collapseOverlay},
    {"position_overlay", positionOverlay},
    {"begin_overlay_placement", beginOverlayPlacement},
    {"end_overlay_placement", endOverlayPlacement},
    {"show_answer_window", showAnswerWindow},
    {"open_settings_window", openSettingsWindow},
    {"is_store_package", isStorePackage},
};

// The commands grouped by the byte length of their names, built when the program is compiled:
// a fourth name of one length, or a name listed twice, does not compile.
inline constexpr size_t kMaxPerLength = 3;

// Points into kCommands; only the first `count` slots are filled, the others stay null.
struct LengthBucket {
  std::array<const Command*, kMaxPerLength> commands{};
  size_t count = 0;
};

// The longest names now have 23 bytes, which gives 24 buckets, for lengths 0 to 23.
constexpr size_t longestName() {
  size_t longest = 0;
  for (const Command& c : kCommands) longest = std::max(longest, c.name.size());
  return longest;
}

// The lambda runs during compilation, where reaching a throw makes the initializer invalid and
// stops the build. Lengths 14 and 16 already hold three names each, so another command of either
// length needs a larger kMaxPerLength.
constexpr auto kByLength = [] {
  std::array<LengthBucket, longestName() + 1> buckets{};
  for (const Command& c : kCommands) {
    LengthBucket& bucket = buckets[c.name.size()];
    if (bucket.count == kMaxPerLength) throw "more than three commands share a name length";
    for (size_t i = 0; i < bucket.count; ++i) {
      if (bucket.commands[i]->name == c.name) throw "a command is listed twice";
    }
    bucket.commands[bucket.count++] = &c;
  }
  return buckets;
}();

// One branch on the length, then at most three whole-name comparisons; nothing is allocated.
const Command* match(std::string_view name) {
  // This check keeps the index in range for names longer than any command. "type_text" has 9 bytes
  // and shares its bucket with "open_apps"; an empty name reaches bucket 0, which holds nothing.
  if (name.size() >= kByLength.size()) return nullptr;
  const LengthBucket& bucket = kByLength[name.size()];
  for (size_t i = 0; i < bucket.count; ++i) {
    if (bucket.commands[i]->name == name) return bucket.commands[i];
  }
  return nullptr;
}

// An invocation without a respond callback drops its result silently. An error travels as a JSON
// string with the flag false.
void answer(shell::Invocation& invocation, Reply reply) {
  if (!invocation.respond) return;
  if (reply)
    invocation.respond(true, std::move(*reply));
  else
    invocation.respond(false, json(reply.error()));
}

// Every call taken gets exactly one answer: a body that throws (out of memory, a thread that
// cannot start) rejects its call instead of leaving the page waiting or ending the event loop.
Reply runBody(const Command& command, const CommandBodies& bodies, shell::App& app,
              const ArgumentReader& args) {
  // Unreadable arguments come back as ordinary errors; only exceptions reach the handlers, which
  // put the command's name in the message.
  try {
    return command.body(bodies, app, args);
  } catch (const std::exception& e) {
    return error("command `" + std::string(command.name) + "` failed: " + e.what());
  } catch (...) {
    return error("command `" + std::string(command.name) + "` failed");
  }
}

// The reply is complete before answer is entered, so an exception from the body cannot follow an
// answer already sent.
void run(const Command& command, const CommandBodies& bodies, shell::App& app,
         shell::Invocation& invocation) {
  ArgumentReader args(invocation, ArgumentReader::Wording::Command);
  answer(invocation, runBody(command, bodies, app, args));
}

}  // namespace

// Returning true means the call was taken, not that it succeeded: a failing command still returns
// true and reports through respond.
bool dispatchWith(const CommandBodies& bodies, shell::App& app, shell::Invocation invocation) {
  const Command* command = match(invocation.command);
  if (!command) return false;
  // The row is recognised by its wrapper function, not its name. The task owns the moved
  // invocation but only refers to `bodies` and `app`, so both must outlive it; `command` points
  // into the static table. The lambda is mutable because run takes the invocation by non-const
  // reference.
  if (command->body == typeText) {
    // The body blocks its thread with fixed sleeps: it runs, arguments and all, on the pool.
    app.spawn([&bodies, &app, command, call = std::move(invocation)]() mutable {
      run(*command, bodies, app, call);
    });
    return true;
  }
  run(*command, bodies, app, invocation);
  return true;
}

bool dispatch_command(shell::App& app, shell::Invocation invocation) {
  // Being static, the bodies stay alive after this call returns, which pool tasks holding a
  // reference to them rely on.
  static const CommandBodies programBodies;
  return dispatchWith(programBodies, app, std::move(invocation));
}

}  // namespace sv::app
