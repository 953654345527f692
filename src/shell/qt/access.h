#pragma once
// What the shell decides without Qt: whether a window may call a service command, which MIME
// type a page file gets, and how the compressed pages unpack.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "config/application_context.h"

namespace sv::shell::qt {

inline constexpr std::string_view kServicePrefix = "plugin:";

// A whole-text match where '*' stands for any run of characters (a double star too).
bool wildcardMatch(std::string_view pattern, std::string_view text);

// True when a grant names the command for a window whose label matches one of its patterns.
bool admitServiceCall(const config::PermissionGrants& grants, std::string_view command,
                      std::string_view windowLabel);

std::string aclRefusal(std::string_view command);

// Content type by file extension.
std::string mimeTypeOf(std::string_view path);

// Unpacks one complete Brotli stream.
Result<std::string> brotliDecompress(const uint8_t* data, size_t size);

}  // namespace sv::shell::qt
