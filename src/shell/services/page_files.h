#pragma once
// The plain part of serving the embedded pages: the content type of a page file and the
// unpacking of its compressed bytes. The Qt scheme handler (shell/qt/pages) serves them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"

namespace sv::services {

// Content type by file extension.
std::string mimeTypeOf(std::string_view path);

// Unpacks one complete Brotli stream.
Result<std::string> brotliDecompress(const uint8_t* data, size_t size);

}  // namespace sv::services
