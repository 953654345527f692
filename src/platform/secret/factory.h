#pragma once
// The credential store of this desktop: the Secret Service (GNOME Keyring, KWallet's
// Secret Service bridge, KeePassXC, ...) reached through libsecret.

#include <memory>

#include "platform/credentials.h"

namespace sv::secret {

// Every call opens its own connection to the service and blocks until the keyring answers
// (an unlock prompt included). Meant for the main thread, where the commands run.
std::unique_ptr<platform::CredentialStore> makeSecretServiceStore();

}  // namespace sv::secret
