// The key-value store and file access, over the shell's plain services.

#include <QFile>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "shell/qt/services_common.h"
#include "shell/services/engine_folders.h"
#include "shell/services/files.h"
#include "shell/services/store.h"
#include "shell/services/updater.h"

namespace sv::shell::qt {

namespace {

std::filesystem::path userFolder(QStandardPaths::StandardLocation kind, const std::string& identifier) {
  return std::filesystem::path(QStandardPaths::writableLocation(kind).toStdString()) / identifier;
}

// "$APPLOCALDATA": the folder named after the identifier in the user's data folder.
std::filesystem::path localDataFolder(const std::string& identifier) {
  return userFolder(QStandardPaths::GenericDataLocation, identifier);
}

}  // namespace

QWebEngineProfile* createEngineProfile(const std::string& identifier, QObject* parent) {
  const QString name = QStringLiteral("default");
  const auto folders = services::engineFolders(identifier, name.toStdString(), localDataFolder(identifier),
                                               [](const char* variable) -> std::optional<std::string> {
                                                 const char* value = std::getenv(variable);
                                                 if (value == nullptr || *value == '\0') return std::nullopt;
                                                 return std::string(value);
                                               });
  if (!folders.profile) {
    std::fprintf(stderr, "The web engine keeps its data in memory: no folder outside %s was found for it\n",
                 localDataFolder(identifier).c_str());
    auto* profile = new QWebEngineProfile(parent);  // off the record
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    return profile;
  }
  if (auto moved = services::moveEngineFolder(localDataFolder(identifier) / "QtWebEngine",
                                              *folders.profileBase / identifier / "QtWebEngine");
      !moved)
    std::fprintf(stderr, "The web engine's earlier files stay in the data folder: %s\n", moved.error().c_str());
  // A new named profile makes its folder, and writes its preferences there, below the XDG data
  // folder before any other path can be set; so the engine is shown the profile's base folder
  // as the data folder while the profile is made, and the variable is put back right after.
  const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
  const bool hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(QString::fromStdString(folders.profileBase->string())));
  auto* profile = new QWebEngineProfile(name, parent);
  if (hadDataHome)
    qputenv("XDG_DATA_HOME", savedDataHome);
  else
    qunsetenv("XDG_DATA_HOME");
  // Fixed now, or the engine would derive the folder from the data folder again.
  if (folders.cache)
    profile->setCachePath(QString::fromStdString(folders.cache->string()));
  else
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  profile->setPersistentStoragePath(QString::fromStdString(folders.profile->string()));
  return profile;
}

void installStoreService(QtApp& app) {
  // One state per file for the whole process: every window's handles reach this one service.
  auto store = std::make_shared<services::StoreService>(
      userFolder(QStandardPaths::GenericConfigLocation, app.context().identifier));

  // A save the page asked for lands before the program ends, unless the disk hangs.
  app.addExitHook([store] { store->flush(std::chrono::seconds(5)); });

  using Op = std::function<Result<json>(services::StoreService&, const std::string& path, const ArgumentReader&)>;
  auto add = [&app, store](const char* command, Op op) {
    app.addService(std::string("plugin:store|") + command, [store, op](QtApp&, Invocation call) {
      const ArgumentReader args = argsOf(call);
      auto path = args.text("path");
      if (!path) return answer(call, Status(Error{path.error()}));
      answer(call, op(*store, *path, args));
    });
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

void installFileService(QtApp& app) {
  auto scope = services::FileScope::create(localDataFolder(app.context().identifier),
                                           app.context().permissions.fsAllow);
  if (!scope) {
    const std::string why = scope.error();
    for (const char* command : {"read_file", "write_file", "remove", "exists", "mkdir"})
      app.addService(std::string("plugin:fs|") + command,
                     [why](QtApp&, Invocation call) { call.respond(false, json(why)); });
    return;
  }
  auto files = std::make_shared<services::FileService>(std::move(*scope));

  using Op = std::function<Result<json>(services::FileService&, const std::string& path, const ArgumentReader&)>;
  auto add = [&app, files](const char* command, Op op) {
    app.addService(std::string("plugin:fs|") + command, [files, op](QtApp&, Invocation call) {
      const ArgumentReader args = argsOf(call);
      auto path = args.text("path");
      if (!path) return answer(call, Status(Error{path.error()}));
      answer(call, op(*files, *path, args));
    });
  };
  const auto done = nullAnswer;
  // Bytes travel as base64 text.
  add("read_file", [](auto& f, auto& path, auto&) -> Result<json> {
    auto bytes = f.read(path);
    if (!bytes) return Error{bytes.error()};
    return json(services::base64Encode(*bytes));
  });
  add("write_file", [done](auto& f, auto& path, auto& args) -> Result<json> {
    auto data = args.text("data");
    if (!data) return Error{data.error()};
    auto bytes = services::base64Decode(*data);
    if (!bytes) return args.invalid("data", "expected base64 text");
    return done(f.write(path, *bytes, args.flag("append")));
  });
  add("remove", [done](auto& f, auto& path, auto&) { return done(f.remove(path)); });
  add("exists", [](auto& f, auto& path, auto&) -> Result<json> {
    auto found = f.exists(path);
    if (!found) return Error{found.error()};
    return json(*found);
  });
  add("mkdir",
      [done](auto& f, auto& path, auto& args) { return done(f.mkdir(path, args.flag("recursive"))); });
}

}  // namespace sv::shell::qt
