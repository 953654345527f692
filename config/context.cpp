/*
 * Turns the texts compiled into the program into one ApplicationContext value. Control runs from
 * generated_context_closure through build_generated_context to buildContext, which takes its
 * settings as a parameter and so works on other values too. The development address and the
 * version go through parsers, and a failure of either throws ContextBuildError, so no half-filled
 * context is returned. Windows, permissions and icon come from their own functions.
 */
#include "config/context.h"

#include "build_settings.h"
#include "config/default_icon.h"
#include "config/permission_grants.h"
#include "config/semver.h"
#include "config/url.h"

namespace sv::config {

const CompiledSettings& compiledSettings() {
  // Built on the first call and kept until the program ends, so the reference stays valid. The
  // values are matched to the fields of CompiledSettings by position: six strings in a row, where
  // a swap would still compile.
  static const CompiledSettings settings{
      "Sottovox",
      "1.15.8",
      "com.kelvara.sottovox",
      "http://localhost:1420/",
      SOTTOVOX_UPDATE_ENDPOINT,
      SOTTOVOX_UPDATER_PUBKEY,
  };
  return settings;
}

std::vector<WindowDefinition> windowDefinitions(const std::string& productName) {
  // Properties not set here keep the WindowDefinition defaults, which are the values shared
  // by all three windows.
  WindowDefinition main;
  main.label = "main";
  main.title = productName;
  main.width = 440;
  main.height = 560;
  main.center = false;
  main.focus = false;
  main.focusable = false;
  main.transparent = true;
  main.decorations = false;
  main.shadow = false;
  main.alwaysOnTop = true;
  main.skipTaskbar = false;

  WindowDefinition settings;
  settings.label = "settings";
  settings.title = "Settings";
  settings.width = 900;
  settings.height = 700;
  settings.center = true;
  settings.focus = true;
  settings.focusable = true;
  settings.transparent = false;
  settings.decorations = true;
  settings.shadow = true;
  settings.alwaysOnTop = false;
  settings.skipTaskbar = false;

  WindowDefinition answer;
  answer.label = "answer";
  answer.title = productName;
  answer.width = 520;
  answer.height = 380;
  // Only this window has a lower size limit; the other two leave theirs unset.
  answer.minWidth = 320;
  answer.minHeight = 200;
  answer.center = true;
  answer.focus = true;
  answer.focusable = true;
  answer.transparent = false;
  answer.decorations = false;
  answer.shadow = true;
  answer.alwaysOnTop = true;
  answer.skipTaskbar = true;

  for (WindowDefinition* w : {&main, &settings, &answer}) {
    w->url = "index.html";
    w->create = true;
    w->visible = false;
  }
  return {main, settings, answer};
}

ApplicationContext buildContext(const CompiledSettings& settings,
                                std::shared_ptr<const EmbeddedPages> pages) {
  ApplicationContext ctx;
  ctx.productName = settings.productName;
  ctx.version = settings.version;
  ctx.identifier = settings.identifier;
  ctx.windows = windowDefinitions(settings.productName);

  auto devUrl = parseUrl(settings.devUrl);
  if (!devUrl) throw ContextBuildError("the development address does not parse: " + devUrl.error());
  ctx.devUrl = toString(*devUrl);
  ctx.frontendDist = "../dist";
  ctx.iconFiles = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                   "icons/icon.ico"};

  // A build without an update address has no update channel: no endpoint at all.
  if (!settings.updateEndpoint.empty()) ctx.updater.endpoints = {settings.updateEndpoint};
  ctx.updater.pubkey = settings.updaterPubkey;
  ctx.updater.windowsInstallMode = "passive";
  ctx.pluginSettings = nlohmann::json::object();
  // The same updater values once more as JSON, so ctx.updater must be filled first. Without an
  // endpoint, "endpoints" is an empty array, not absent.
  ctx.pluginSettings["updater"] = {
      {"endpoints", ctx.updater.endpoints},
      {"pubkey", ctx.updater.pubkey},
      {"windows", {{"installMode", ctx.updater.windowsInstallMode}}},
  };

  // A null table becomes an empty one, so ctx.pages can be dereferenced without a check.
  ctx.pages = pages ? std::move(pages) : std::make_shared<const EmbeddedPages>();

  // The text stays in ctx.version; the package gets the parsed form, 1, 15 and 8 for "1.15.8".
  auto version = parseSemanticVersion(settings.version);
  if (!version)
    throw ContextBuildError("the version \"" + settings.version + "\" does not parse: " + version.error());
  ctx.package.name = settings.productName;
  ctx.package.version = *version;
  ctx.package.authors = "you";
  ctx.package.description = "A Sottovox desktop application";
  ctx.package.crateName = "sottovox";

  ctx.permissions = permissionGrants();
  ctx.defaultWindowIcon = defaultWindowIcon();
  return ctx;
}

ApplicationContext build_generated_context(std::shared_ptr<const EmbeddedPages> pages) {
  return buildContext(compiledSettings(), std::move(pages));
}

ApplicationContext generated_context_closure(std::shared_ptr<const EmbeddedPages> pages) {
  return build_generated_context(std::move(pages));
}

}  // namespace sv::config
