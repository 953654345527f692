#pragma once
// The web engine's profile of every window.

#include <string>

class QObject;
class QWebEngineProfile;

namespace sv::shell::qt {

// The web engine's profile, with its files outside the local data folder that the file service
// may reach (in memory when no such folder can be found).
QWebEngineProfile* createEngineProfile(const std::string& identifier, QObject* parent);

}  // namespace sv::shell::qt
