// The shell's decisions without Qt: window patterns of the grants (the one glob matcher, without
// folder boundaries), content types of the page files, and the unpacking of the compressed pages.
#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <string>
#include <vector>

#include "shell/services/access.h"
#include "shell/services/page_files.h"
#include "shell/services/scope.h"

namespace sv::services {
namespace {

// One pattern, one text, and whether the pattern must cover that text from its first character to
// its last.
struct PatternCase {
  const char* pattern;
  const char* text;
  bool matches;
};

class WildcardPatterns : public ::testing::TestWithParam<PatternCase> {};

TEST_P(WildcardPatterns, MatchTheWholeText) {
  const auto& c = GetParam();
  EXPECT_EQ(globMatch(c.pattern, c.text, false), c.matches) << c.pattern << " ~ " << c.text;
}

// The less obvious rows: a star may match nothing, so "*" accepts an empty text; "a*a" needs two
// separate letters and refuses "a"; two stars in a row act like one here; an empty pattern matches
// only an empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, WildcardPatterns,
    ::testing::Values(PatternCase{"main", "main", true}, PatternCase{"main", "main2", false},
                      PatternCase{"main", "mai", false}, PatternCase{"main", "Main", false},
                      PatternCase{"*", "", true}, PatternCase{"*", "settings", true},
                      PatternCase{"set*", "settings", true}, PatternCase{"*ings", "settings", true},
                      PatternCase{"s*t*s", "settings", true}, PatternCase{"s*x*s", "settings", false},
                      PatternCase{"**", "answer", true}, PatternCase{"a*a", "a", false},
                      PatternCase{"", "", true}, PatternCase{"", "main", false}));

TEST(ServiceGrants, AdmitOnlyTheNamedCommandForAMatchingWindow) {
  config::PermissionGrants grants;
  // The scope is left out and stays empty. "sett*" admits "settings", while "main" without a star
  // admits only that label.
  grants.grants.push_back({"plugin:store|get", {"main", "sett*"}});
  EXPECT_TRUE(admitServiceCall(grants, "plugin:store|get", "main"));
  EXPECT_TRUE(admitServiceCall(grants, "plugin:store|get", "settings"));
  EXPECT_FALSE(admitServiceCall(grants, "plugin:store|get", "answer"));
  EXPECT_FALSE(admitServiceCall(grants, "plugin:store|set", "main"));
  EXPECT_FALSE(admitServiceCall(grants, "Plugin:store|get", "main"));
  // An empty table admits nothing: a command has to be granted before it can pass.
  EXPECT_FALSE(admitServiceCall(config::PermissionGrants{}, "plugin:store|get", "main"));
  EXPECT_EQ(aclRefusal("plugin:window|set_focus"), "Command plugin:window|set_focus not allowed by ACL");
}

// Only the last extension decides, so the generated part of a name such as index-CuM_4wMu.js has
// no effect. A name without an extension falls back to application/octet-stream.
TEST(PageFiles, GetTheContentTypeOfTheirExtension) {
  EXPECT_EQ(mimeTypeOf("/index.html"), "text/html");
  EXPECT_EQ(mimeTypeOf("/assets/index-CuM_4wMu.js"), "text/javascript");
  EXPECT_EQ(mimeTypeOf("/assets/index-B6nluK4O.css"), "text/css");
  EXPECT_EQ(mimeTypeOf("/sottovox.svg"), "image/svg+xml");
  EXPECT_EQ(mimeTypeOf("/assets/font.woff2"), "font/woff2");
  EXPECT_EQ(mimeTypeOf("/LICENSE"), "application/octet-stream");
}

// Packs a text in a single call, so that the tests can feed the decoder real Brotli data. It uses
// EXPECT because GoogleTest's ASSERT macros only work in functions that return void.
std::string compress(const std::string& text) {
  std::string out(BrotliEncoderMaxCompressedSize(text.size()) + 16, '\0');
  // `size` goes in as the room available and comes back as the number of bytes written; the resize
  // below then cuts off the unused rest, which would otherwise count as trailing bytes.
  size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                                    reinterpret_cast<const uint8_t*>(text.data()), &size,
                                    reinterpret_cast<uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

TEST(CompressedPages, UnpackToTheirBytesAcrossManyOutputChunks) {
  std::string text;
  // 100003 is prime and larger than 40000, so the numbers are all different and the text does not
  // shrink to one repeated line. Each line has at least 7 characters, which gives 280000 or more,
  // above the 204800 checked next. The largest product, 39999 * 7919, still fits into an int.
  for (int i = 0; i < 40000; ++i) text += "line " + std::to_string(i * 7919 % 100003) + "\n";
  ASSERT_GT(text.size(), 200u * 1024);  // several of the decoder's output chunks
  const std::string packed = compress(text);
  auto unpacked = brotliDecompress(reinterpret_cast<const uint8_t*>(packed.data()), packed.size());
  ASSERT_TRUE(unpacked.ok()) << unpacked.error();
  EXPECT_EQ(*unpacked, text);

  // Even an empty text packs to at least one byte, so this is a real stream that unpacks to
  // nothing. Both temporaries live until the end of the full statement, so the pointer is valid
  // during the call.
  auto empty = brotliDecompress(reinterpret_cast<const uint8_t*>(compress("").data()), compress("").size());
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, "");
}

// Three ways to fail: a stream that stops halfway, a complete stream with more bytes behind it,
// and a page that was never packed. The second shows that reaching the end of the stream is not
// enough; the input must be used up as well.
TEST(CompressedPages, FailOnTruncatedOrTrailingOrForeignBytes) {
  const std::string packed = compress(std::string(5000, 'x') + "<html></html>");
  const auto* bytes = reinterpret_cast<const uint8_t*>(packed.data());
  EXPECT_FALSE(brotliDecompress(bytes, packed.size() / 2).ok());
  const std::string trailing = packed + "garbage";
  EXPECT_FALSE(brotliDecompress(reinterpret_cast<const uint8_t*>(trailing.data()), trailing.size()).ok());
  const std::string plain = "<!doctype html><html></html>";
  EXPECT_FALSE(brotliDecompress(reinterpret_cast<const uint8_t*>(plain.data()), plain.size()).ok());
}

}  // namespace
}  // namespace sv::services
