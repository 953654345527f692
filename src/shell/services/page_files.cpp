/*
 * Provides two independent helpers for page files that share no state. One finds a content type by
 * comparing the end of the path with a fixed table. The other runs a whole Brotli buffer through
 * the streaming decoder and collects the output in 64 KiB pieces.
 */
#include "shell/services/page_files.h"

#include <brotli/decode.h>

#include <array>
#include <utility>

namespace sv::services {

std::string mimeTypeOf(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypes{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".json", "application/json"},
      {".woff2", "font/woff2"},
      {".ico", "image/x-icon"},
      {".webp", "image/webp"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain"},
  }};
  // The comparison is case-sensitive, so "A.HTML" gets the fallback type. The dot is part of each
  // suffix, so "a.mjs" does not match ".js".
  for (const auto& [ext, type] : kTypes)
    if (path.size() >= ext.size() && path.substr(path.size() - ext.size()) == ext) return std::string(type);
  return "application/octet-stream";
}

Result<std::string> brotliDecompress(const uint8_t* data, size_t size) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return error("out of memory while unpacking a page");
  std::string out;
  size_t availableIn = size;
  const uint8_t* nextIn = data;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  std::array<uint8_t, 64 * 1024> chunk{};
  // All input is offered at once, so a request for more input means the stream was cut short; it
  // ends the loop and counts as a failure.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    size_t availableOut = chunk.size();
    uint8_t* nextOut = chunk.data();
    result = BrotliDecoderDecompressStream(state, &availableIn, &nextIn, &availableOut, &nextOut, nullptr);
    // Only the filled part is kept: with 60000 of 65536 bytes still free, 5536 are appended.
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - availableOut);
  }
  // Bytes left over after the end of the stream also make the result a failure.
  const bool ok = result == BROTLI_DECODER_RESULT_SUCCESS && availableIn == 0;
  // The error code lives in the decoder state, so it is read before the state is destroyed.
  std::string why = ok ? std::string() : BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state));
  BrotliDecoderDestroyInstance(state);
  if (!ok)
    return error("a page file does not unpack: " + (why.empty() ? std::string("truncated data") : why));
  return out;
}

}  // namespace sv::services
