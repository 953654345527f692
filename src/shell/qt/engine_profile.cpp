#include "shell/qt/engine_profile.h"

#include <QFile>
#include <QWebEngineProfile>
#include <cstdio>
#include <cstdlib>

#include "shell/qt/services_common.h"
#include "shell/services/engine_folders.h"

namespace sv::shell::qt {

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

}  // namespace sv::shell::qt
