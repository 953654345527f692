/*
 * Checks how a requested path is turned into the key of an embedded file. resolvePagePath
 * tolerates a missing slash or ".html" and falls back to the page shell, while findPage wants the
 * exact key.
 */
#include "config/embedded_pages.h"

#include <gtest/gtest.h>

namespace sv::config {
namespace {

// Lookup works on keys alone, so the files carry no bytes.
EmbeddedPages table() {
  EmbeddedPages pages;
  for (const char* key : {"/assets/index-CuM_4wMu.js", "/favicon.svg", "/assets/index-B6nluK4O.css",
                          "/index.html", "/help.html", "/docs/index.html"}) {
    pages.files.push_back(EmbeddedFile{key, nullptr, 0});
  }
  return pages;
}

struct LookupCase {
  std::string request;
  std::string served;
};

class PageLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(PageLookup, Serves) {
  auto key = resolvePagePath(table(), GetParam().request);
  ASSERT_TRUE(key) << GetParam().request;
  EXPECT_EQ(*key, GetParam().served) << GetParam().request;
}

// "/help" finds "/help.html" and "/docs" finds "/docs/index.html". Anything unmatched, even a
// missing script, gets "/index.html".
INSTANTIATE_TEST_SUITE_P(
    Cases, PageLookup,
    ::testing::Values(LookupCase{"", "/index.html"}, LookupCase{"index.html", "/index.html"},
                      LookupCase{"/index.html", "/index.html"},
                      LookupCase{"/assets/index-B6nluK4O.css", "/assets/index-B6nluK4O.css"},
                      LookupCase{"favicon.svg", "/favicon.svg"}, LookupCase{"/help", "/help.html"},
                      LookupCase{"/docs", "/docs/index.html"}, LookupCase{"/settings", "/index.html"},
                      LookupCase{"/", "/index.html"}, LookupCase{"/INDEX.HTML", "/index.html"},
                      LookupCase{"/assets/missing.js", "/index.html"}));

TEST(PageLookup, NothingWithoutAPageShell) {
  EmbeddedPages pages;
  pages.files.push_back(EmbeddedFile{"/a.js", nullptr, 0});
  // An exact match still works without the shell; only the fallback has nothing to return.
  EXPECT_EQ(resolvePagePath(pages, "/a.js"), "/a.js");
  EXPECT_EQ(resolvePagePath(pages, "/settings"), std::nullopt);
  // No leading slash is added here.
  EXPECT_EQ(findPage(pages, "a.js"), nullptr);
}

}  // namespace
}  // namespace sv::config
