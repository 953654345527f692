/*
 * Holds plain functions without shared state: label matching and the grant check built on it, the
 * refusal text, the MIME lookup, and Brotli unpacking that reports failure as an error result.
 */
#include "shell/qt/access.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

namespace sv::shell::qt {

bool wildcardMatch(std::string_view pattern, std::string_view text) {
  // Greedy matching with one backtrack point: linear for the patterns used here.
  size_t p = 0, t = 0;
  // starP is the pattern position just after the latest star, and starT is where the text after
  // that star's run is currently assumed to begin; npos means no star yet.
  size_t starP = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      while (p < pattern.size() && pattern[p] == '*') ++p;
      starP = p;
      starT = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (starP != std::string_view::npos) {
      // Lets the latest star swallow one more character and retries. For "a*bc" on "abbc", the
      // mismatch at the second b resets p to 2 and t to 2, and "bc" then matches.
      p = starP;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The text is used up, so only stars may remain in the pattern: "main*" matches "main", "main-*"
  // does not.
  return p == pattern.size();
}

bool admitServiceCall(const config::PermissionGrants& grants, std::string_view command,
                      std::string_view windowLabel) {
  return std::any_of(grants.grants.begin(), grants.grants.end(), [&](const config::CommandGrant& g) {
    // The command must be equal to the grant's; wildcards count only in the window patterns.
    // Without grants the answer is false.
    return g.command == command &&
           std::any_of(g.windows.begin(), g.windows.end(),
                       [&](const std::string& pattern) { return wildcardMatch(pattern, windowLabel); });
  });
}

std::string aclRefusal(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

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
  // The comparison is case-sensitive, so "a.PNG" gets the fallback type. No extension here is the
  // end of another, so the order of the table does not affect the result.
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
  // This starting value makes the loop run at least once.
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  std::array<uint8_t, 64 * 1024> chunk{};
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    size_t availableOut = chunk.size();
    uint8_t* nextOut = chunk.data();
    result = BrotliDecoderDecompressStream(state, &availableIn, &nextIn, &availableOut, &nextOut, nullptr);
    // The decoder lowers availableOut by what it wrote, so the difference is the filled part of
    // the chunk.
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - availableOut);
  }
  // Bytes left over after the end of the stream also count as failure.
  const bool ok = result == BROTLI_DECODER_RESULT_SUCCESS && availableIn == 0;
  std::string why = ok ? std::string() : BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state));
  // The error code above is read from the state, so the state can be freed only now, on success
  // and failure alike.
  BrotliDecoderDestroyInstance(state);
  if (!ok)
    return error("a page file does not unpack: " + (why.empty() ? std::string("truncated data") : why));
  return out;
}

}  // namespace sv::shell::qt
