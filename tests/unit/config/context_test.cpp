/*
 * Checks the application context built from compiled-in settings, and the parsers and icon it
 * relies on. build_generated_context is compared with fixed values, while buildContext gets
 * altered copies of the compiled settings to reach the cases the real build does not have. Version
 * and URL parsing are then tested directly, since the context build throws when either text does
 * not parse. The icon is judged by its pixels, through colour relations instead of exact bytes.
 */
#include "config/context.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "config/default_icon.h"
#include "config/semver.h"
#include "config/url.h"
#include "build_settings.h"

namespace sv::config {
namespace {

// Collects six bits per character and emits a byte once eight are there. "RWQ=" gives 17, 22, 16:
// after W the 12 bits yield 69 'E' with 4 left, after Q the 10 bits yield 100 'd', and the last 2
// bits are dropped at '='.
std::string base64Decode(const std::string& in) {
  static const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t buffer = 0;
  int bits = 0;
  for (char c : in) {
    if (c == '=') break;
    auto at = chars.find(c);
    // The marker is 9 characters long, so the size checks of the callers fail on it.
    if (at == std::string::npos) return "<invalid>";
    // Old bits run off the top of the unsigned buffer; no more than 12 pending bits are ever
    // needed.
    buffer = (buffer << 6) | uint32_t(at);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((buffer >> bits) & 0xFF);
    }
  }
  return out;
}

TEST(WindowDefinitions, TheThreeWindowsInCreationOrder) {
  auto windows = windowDefinitions("Sottovox");
  // Stops here on a wrong count, because the next line indexes all three.
  ASSERT_EQ(windows.size(), 3u);
  const auto &main = windows[0], &settings = windows[1], &answer = windows[2];
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(settings.label, "settings");
  EXPECT_EQ(answer.label, "answer");

  // Each getter turns its property into text, so that one table can hold booleans, sizes and
  // optional numbers with one expected value per window.
  struct Row {
    const char* property;
    std::function<std::string(const WindowDefinition&)> get;
    std::string main, settings, answer;
  };
  auto b = [](bool v) { return std::string(v ? "true" : "false"); };
  // Cuts the number to whole units; an unset value becomes "none", which keeps it apart from 0.
  auto d = [](std::optional<double> v) { return v ? std::to_string(int(*v)) : std::string("none"); };
  const Row rows[] = {
      {"title", [](auto& w) { return w.title; }, "Sottovox", "Settings", "Sottovox"},
      {"url", [](auto& w) { return w.url; }, "index.html", "index.html", "index.html"},
      {"size", [](auto& w) { return std::to_string(int(w.width)) + "x" + std::to_string(int(w.height)); },
       "440x560", "900x700", "520x380"},
      {"min", [&](auto& w) { return d(w.minWidth) + "x" + d(w.minHeight); }, "nonexnone", "nonexnone",
       "320x200"},
      {"max", [&](auto& w) { return d(w.maxWidth) + "x" + d(w.maxHeight); }, "nonexnone", "nonexnone",
       "nonexnone"},
      {"position", [&](auto& w) { return d(w.x) + "," + d(w.y); }, "none,none", "none,none", "none,none"},
      {"center", [&](auto& w) { return b(w.center); }, "false", "true", "true"},
      {"create", [&](auto& w) { return b(w.create); }, "true", "true", "true"},
      {"visible", [&](auto& w) { return b(w.visible); }, "false", "false", "false"},
      {"focus", [&](auto& w) { return b(w.focus); }, "false", "true", "true"},
      {"focusable", [&](auto& w) { return b(w.focusable); }, "false", "true", "true"},
      {"transparent", [&](auto& w) { return b(w.transparent); }, "true", "false", "false"},
      {"decorations", [&](auto& w) { return b(w.decorations); }, "false", "true", "false"},
      {"shadow", [&](auto& w) { return b(w.shadow); }, "false", "true", "true"},
      {"alwaysOnTop", [&](auto& w) { return b(w.alwaysOnTop); }, "true", "false", "true"},
      {"skipTaskbar", [&](auto& w) { return b(w.skipTaskbar); }, "false", "false", "true"},
      {"resizable/max/min/close/drop",
       [&](auto& w) {
         // Five flags joined into one text, so a mismatch shows by its position which flag is off.
         return b(w.resizable) + b(w.maximizable) + b(w.minimizable) + b(w.closable) + b(w.dragDropEnabled);
       },
       "truetruetruetruetrue", "truetruetruetruetrue", "truetruetruetruetrue"},
      {"shared",
       [&](auto& w) {
         // These eight flags must be off in every window. One that is on turns the result to
         // "true", without telling which.
         return b(w.fullscreen || w.maximized || w.alwaysOnBottom || w.visibleOnAllWorkspaces ||
                  w.contentProtected || w.incognito || w.zoomHotkeysEnabled || w.useHttpsScheme);
       },
       "false", "false", "false"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.get(main), row.main) << row.property;
    EXPECT_EQ(row.get(settings), row.settings) << row.property;
    EXPECT_EQ(row.get(answer), row.answer) << row.property;
  }
}

TEST(GeneratedContext, IdentityAndBuildSettings) {
  auto pages = std::make_shared<const EmbeddedPages>();
  ApplicationContext ctx = build_generated_context(pages);
  EXPECT_EQ(ctx.productName, "Sottovox");
  EXPECT_EQ(ctx.version, "1.15.8");
  EXPECT_EQ(ctx.identifier, "com.kelvara.sottovox");
  // The address is in printed form, where an empty path has become "/".
  EXPECT_EQ(ctx.devUrl, "http://localhost:1420/");
  EXPECT_EQ(ctx.frontendDist, "../dist");
  EXPECT_EQ(ctx.iconFiles,
            (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                      "icons/icon.icns", "icons/icon.ico"}));
  // Compares the pointers: the context shares the given page table instead of copying it.
  EXPECT_EQ(ctx.pages, pages);
  EXPECT_EQ(ctx.windows.size(), 3u);
  EXPECT_EQ(ctx.package.name, ctx.productName);
  EXPECT_EQ(ctx.package.authors, "you");
  EXPECT_EQ(compareVersions(ctx.package.version, *parseSemanticVersion("1.15.8")), 0);
  // The comparison above ignores build metadata, so full equality is checked too: pre-release and
  // build text must both be empty.
  EXPECT_EQ(ctx.package.version, (SemanticVersion{1, 15, 8, "", ""}));
  ASSERT_TRUE(ctx.defaultWindowIcon);
  EXPECT_EQ(ctx.defaultWindowIcon->rgba, kDefaultWindowIconPixels.data());  // borrowed, not copied
}

TEST(GeneratedContext, UpdaterSettings) {
  ApplicationContext ctx = build_generated_context(nullptr);
  ASSERT_TRUE(ctx.pluginSettings.is_object());
  EXPECT_EQ(ctx.pluginSettings.size(), 1u);
  const auto& updater = ctx.pluginSettings.at("updater");
  EXPECT_EQ(updater.size(), 3u);
  EXPECT_EQ(updater.at("windows"), nlohmann::json({{"installMode", "passive"}}));
  // The endpoint comes from the build settings and may be blank. Then only the empty values can be
  // checked, and the test ends early.
  if (std::string_view(SOTTOVOX_UPDATE_ENDPOINT).empty()) {
    EXPECT_FALSE(SOTTOVOX_TEST_BUILD) << "the test build always has its loopback update channel";
    EXPECT_EQ(updater.at("endpoints"), nlohmann::json::array());
    EXPECT_EQ(updater.at("pubkey"), "");
    return;
  }
  ASSERT_EQ(updater.at("endpoints").size(), 1u);
  std::string endpoint = updater.at("endpoints")[0];
  // The same endpoint is kept twice, in the plugin settings and in the typed updater settings, and
  // the two must not drift apart; the key below likewise.
  EXPECT_EQ(endpoint, ctx.updater.endpoints.at(0));
  auto url = parseUrl(endpoint);
  ASSERT_TRUE(url) << endpoint;
#if !SOTTOVOX_TEST_BUILD
  // Plain http is tolerated only in the test build, whose update channel is on loopback.
  EXPECT_EQ(url->scheme, "https");
#endif
  EXPECT_TRUE(url->path.size() >= 12 && url->path.ends_with("/latest.json")) << endpoint;
  EXPECT_EQ(endpoint.find("{{"), std::string::npos);

  // A minisign public-key file: two lines of 56 characters, the key line base64 of
  // "Ed" + 8-byte key id + 32-byte Ed25519 key.
  std::string pubkey = updater.at("pubkey");
  EXPECT_EQ(pubkey, ctx.updater.pubkey);
  // The whole file is base64 once more: 114 bytes make 114 / 3 * 4 = 152 characters, without
  // padding.
  ASSERT_EQ(pubkey.size(), 152u);
  std::string file = base64Decode(pubkey);
  ASSERT_EQ(file.size(), 114u);
  EXPECT_EQ(file.substr(0, 19), "untrusted comment: ");
  // Line one fills bytes 0 to 55 and line two bytes 57 to 112, each followed by its newline: 56 +
  // 1 + 56 + 1 = 114.
  EXPECT_EQ(file[56], '\n');
  EXPECT_EQ(file[113], '\n');
  // Decodes the second line by itself: 56 characters give 42 bytes, which is 2 + 8 + 32.
  std::string key = base64Decode(file.substr(57, 56));
  ASSERT_EQ(key.size(), 42u);
  EXPECT_EQ(key.substr(0, 2), "Ed");
}

TEST(GeneratedContext, ABuildWithoutAnUpdateAddressHasNoEndpoint) {
  // A changed copy of the compiled settings, so this case is covered even in a build that has an
  // endpoint.
  CompiledSettings none = compiledSettings();
  none.updateEndpoint = "";
  none.updaterPubkey = "";
  ApplicationContext ctx = buildContext(none, nullptr);
  EXPECT_TRUE(ctx.updater.endpoints.empty());
  EXPECT_EQ(ctx.updater.pubkey, "");
  // The blank address must become an empty list, not a list holding an empty string, while the key
  // stays present as an empty text.
  EXPECT_EQ(ctx.pluginSettings.at("updater"),
            nlohmann::json::parse(R"({"endpoints": [], "pubkey": "", "windows": {"installMode": "passive"}})"));
}

TEST(GeneratedContext, SameOnEveryStartWhateverTheEnvironment) {
  // The first context is built before the variables are set, the second while they are set. Any
  // setting read from the environment at run time would make the two differ. The variables are
  // removed before the checks so later tests in this process do not see them.
  ApplicationContext a = build_generated_context(nullptr);
  ::setenv("PTT_HOTKEY", "Ctrl+F1", 1);
  ::setenv("SOTTOVOX_UPDATE_ENDPOINT", "https://elsewhere.example/latest.json", 1);
  ApplicationContext b = build_generated_context(nullptr);
  ::unsetenv("SOTTOVOX_UPDATE_ENDPOINT");
  ::unsetenv("PTT_HOTKEY");
  EXPECT_EQ(a.productName, b.productName);
  EXPECT_EQ(a.version, b.version);
  EXPECT_EQ(a.identifier, b.identifier);
  EXPECT_EQ(a.devUrl, b.devUrl);
  EXPECT_EQ(a.pluginSettings, b.pluginSettings);
  EXPECT_EQ(a.package.version, b.package.version);
  ASSERT_EQ(a.windows.size(), b.windows.size());
  for (size_t i = 0; i < a.windows.size(); ++i) {
    EXPECT_EQ(a.windows[i].label, b.windows[i].label);
    EXPECT_EQ(a.windows[i].title, b.windows[i].title);
  }
}

TEST(GeneratedContext, CompiledInTextsThatDoNotParseStopTheBuild) {
  CompiledSettings badVersion = compiledSettings();
  // The patch number has a leading zero, which semantic versions forbid.
  badVersion.version = "1.15.08";
  EXPECT_THROW(buildContext(badVersion, nullptr), ContextBuildError);
  CompiledSettings badUrl = compiledSettings();
  // Without "://" this is not a URL to parseUrl, so the build throws instead of keeping the text.
  badUrl.devUrl = "localhost:1420";
  EXPECT_THROW(buildContext(badUrl, nullptr), ContextBuildError);
}

struct VersionCase {
  std::string text;
  bool valid;
};

class Versions : public ::testing::TestWithParam<VersionCase> {};

TEST_P(Versions, Parse) {
  auto v = parseSemanticVersion(GetParam().text);
  EXPECT_EQ(bool(v), GetParam().valid) << GetParam().text;
}

// Leading zeros are refused in the three numbers and in all-digit pre-release parts (-01), but
// allowed in build metadata (+001) and in parts with a letter (-0a). The last case is 2^64, one
// more than 64 bits can hold.
INSTANTIATE_TEST_SUITE_P(Cases, Versions,
                         ::testing::Values(VersionCase{"1.15.8", true}, VersionCase{"0.0.0", true},
                                           VersionCase{"1.0.0-rc.1+build.5", true},
                                           VersionCase{"1.0.0-0a", true}, VersionCase{"1.0.0+001", true},
                                           VersionCase{"1.15", false}, VersionCase{"1.15.8.1", false},
                                           VersionCase{"01.2.3", false}, VersionCase{"1.2.3-01", false},
                                           VersionCase{"1.2.3-", false}, VersionCase{"1.2.3-a..b", false},
                                           VersionCase{"1.2.3+", false}, VersionCase{"v1.2.3", false},
                                           VersionCase{"1.2.x", false}, VersionCase{"1.2.3-ä", false},
                                           VersionCase{"18446744073709551616.0.0", false}));

TEST(Versions, PrecedenceOrder) {
  // Each neighbour pair isolates a rule: a shorter pre-release list comes first, numbers rank
  // below words, beta.2 precedes beta.11 because numbers are compared by value, and a pre-release
  // comes before its release.
  const char* ordered[] = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                           "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0",
                           "1.0.1",        "1.15.8",        "1.16.0",           "2.0.0"};
  for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
    auto a = *parseSemanticVersion(ordered[i]), b = *parseSemanticVersion(ordered[i + 1]);
    EXPECT_LT(compareVersions(a, b), 0) << ordered[i] << " < " << ordered[i + 1];
    // The reverse is checked too, so a comparison that returns a negative value for everything
    // cannot pass.
    EXPECT_GT(compareVersions(b, a), 0) << ordered[i + 1] << " > " << ordered[i];
  }
  // Build metadata has no say in precedence.
  EXPECT_EQ(compareVersions(*parseSemanticVersion("1.2.3+a"), *parseSemanticVersion("1.2.3+b")), 0);
}

TEST(Urls, ParseAndPrint) {
  auto dev = parseUrl("http://localhost:1420");
  ASSERT_TRUE(dev);
  EXPECT_EQ(*dev, (Url{"http", "localhost", 1420, "/", ""}));
  // A missing path becomes "/", so the printed form can differ from the input.
  EXPECT_EQ(toString(*dev), "http://localhost:1420/");
  auto v6 = parseUrl("HTTPS://[::1]:8443/a/latest.json?x=1");
  ASSERT_TRUE(v6);
  // The scheme is lowered and the brackets around the IPv6 host survive printing.
  EXPECT_EQ(toString(*v6), "https://[::1]:8443/a/latest.json?x=1");
  // Besides malformed text, this refuses user names and fragments. Port 99999 is above 65535, and
  // a colon with no port after it is an error, not a default.
  for (const char* bad :
       {"localhost:1420", "://x", "http://", "http://host:99999/", "http://ho st/", "http://user@host/",
        "http://host/#frag", "1http://host/", "http://[::1/", "http://host:/"}) {
    EXPECT_FALSE(parseUrl(bad)) << bad;
  }
}

TEST(DefaultIcon, OpaqueDarkTileWithACyanToMagentaWave) {
  Icon icon = defaultWindowIcon();
  ASSERT_EQ(icon.width, 32u);
  ASSERT_EQ(icon.height, 32u);
  ASSERT_EQ(icon.size, 4096u);
  // Four bytes per pixel, row by row: pixel (16, 4) starts at byte (4 * 32 + 16) * 4 = 576.
  auto px = [&](int x, int y) { return &icon.rgba[(y * 32 + x) * 4]; };
  // The fourth byte is alpha, which must be full in all 32 * 32 = 1024 pixels.
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(icon.rgba[i * 4 + 3], 255) << i;
  // The corner is ground; just inside the tile edge it is the tile; both dark.
  const uint8_t* corner = px(0, 0);
  EXPECT_LT(corner[0] + corner[1] + corner[2], 60);
  const uint8_t* tile = px(16, 4);
  EXPECT_LT(tile[0] + tile[1] + tile[2], 150);
  EXPECT_GT(tile[0] + tile[1] + tile[2], corner[0] + corner[1] + corner[2]);
  // The wave's left bar leans cyan (blue-green over red), its right bar magenta (red over green).
  auto brightestInColumns = [&](int from, int to) {
    const uint8_t* best = px(from, 16);
    for (int x = from; x <= to; ++x) {
      for (int y = 8; y < 24; ++y) {
        const uint8_t* p = px(x, y);
        if (p[0] + p[1] + p[2] > best[0] + best[1] + best[2]) best = p;
      }
    }
    return best;
  };
  const uint8_t* left = brightestInColumns(4, 8);
  const uint8_t* right = brightestInColumns(23, 27);
  EXPECT_GT(left[1], left[0]);
  EXPECT_GT(left[2], left[0]);
  EXPECT_GT(right[0], right[1]);
  EXPECT_GT(right[2], right[1]);
}

}  // namespace
}  // namespace sv::config
