// plugin:store: the key-value store files in the configuration folder, over the shell's plain store.

#include <chrono>
#include <memory>

#include "shell/qt/services_common.h"
#include "shell/services/store.h"

namespace sv::shell::qt {

void installStoreService(QtApp& app) {
  // One state per file for the whole process: every window's handles reach this one service.
  auto store = std::make_shared<services::StoreService>(configFolder(app.context().identifier));

  // A save the page asked for lands before the program ends, unless the disk hangs.
  app.addExitHook([store] { store->flush(std::chrono::seconds(5)); });

  auto add = [&app, store](const char* command, PathOp<services::StoreService> op) {
    addPathCommand(app, std::string("plugin:store|") + command, store, std::move(op));
  };
  const auto done = nullAnswer;
  add("load", [done](auto& s, auto& path, auto&) { return done(s.load(path)); });
  add("get_store",
      [](auto& s, auto& path, auto&) -> Result<json> { return s.loaded(path) ? json(path) : json(nullptr); });
  // With "revisions": the answer carries the value's revision, and a caller whose copy ("known",
  // a revision number; anything else reads as none) is current gets {"unchanged": true} in place
  // of the value.
  add("get", [](auto& s, auto& path, auto& args) -> Result<json> {
    auto key = args.text("key");
    if (!key) return Error{key.error()};
    if (!args.flag("revisions")) {
      auto value = s.get(path, *key);
      if (!value) return Error{value.error()};
      return json{{"exists", value->has_value()}, {"value", value->value_or(json(nullptr))}};
    }
    auto r = s.getRevised(path, *key, args.unsignedIfAny("known"));
    if (!r) return Error{r.error()};
    if (r->revision == 0) return json{{"exists", false}, {"value", nullptr}, {"revision", 0}};
    if (!r->value) return json{{"exists", true}, {"unchanged", true}, {"revision", r->revision}};
    return json{{"exists", true}, {"value", std::move(*r->value)}, {"revision", r->revision}};
  });
  // With "base" and "parts" in place of "value": a list put together from the stored one (see
  // StoreService::splice). With "revisions" the answer is {"revision"}.
  add("set", [](auto& s, auto& path, auto& args) -> Result<json> {
    auto key = args.text("key");
    if (!key) return Error{key.error()};
    Result<uint64_t> revision = uint64_t(0);
    const json* parts = args.value("parts");
    if (auto base = args.unsignedIfAny("base"); base && parts) {
      revision = s.splice(path, *key, *base, *parts);
    } else {
      const json* value = args.value("value");
      revision = s.setRevised(path, *key, value ? *value : json(nullptr));
    }
    if (!revision) return Error{revision.error()};
    return args.flag("revisions") ? json{{"revision", *revision}} : json(nullptr);
  });
  add("delete", [](auto& s, auto& path, auto& args) -> Result<json> {
    auto key = args.text("key");
    if (!key) return Error{key.error()};
    auto erased = s.erase(path, *key);
    if (!erased) return Error{erased.error()};
    return json(*erased);
  });
  add("has", [](auto& s, auto& path, auto& args) -> Result<json> {
    auto key = args.text("key");
    if (!key) return Error{key.error()};
    auto found = s.has(path, *key);
    if (!found) return Error{found.error()};
    return json(*found);
  });
  add("keys", [](auto& s, auto& path, auto&) -> Result<json> {
    auto keys = s.keys(path);
    if (!keys) return Error{keys.error()};
    return json(*keys);
  });
  add("values", [](auto& s, auto& path, auto&) { return s.values(path); });
  add("entries", [](auto& s, auto& path, auto&) { return s.entries(path); });
  add("length", [](auto& s, auto& path, auto&) -> Result<json> {
    auto n = s.length(path);
    if (!n) return Error{n.error()};
    return json(*n);
  });
  add("clear", [done](auto& s, auto& path, auto&) { return done(s.clear(path)); });
  add("reset",
      [done](auto& s, auto& path, auto&) { return done(s.clear(path)); });  // no defaults are registered
  add("reload", [done](auto& s, auto& path, auto&) { return done(s.reload(path)); });
  // The file is written on the store's writer thread; the page hears back once it is in place.
  app.addService("plugin:store|save", [store](QtApp&, Invocation call) {
    auto path = argsOf(call).text("path");
    if (!path) return answer(call, Status(Error{path.error()}));
    store->saveAsync(*path, [call](Status written) { answer(call, nullAnswer(written)); });
  });
}

}  // namespace sv::shell::qt
