// The pages' grant table run through the shell's permission check.
#include <gtest/gtest.h>

#include <set>

#include "config/context.h"
#include "config/permission_grants.h"

#include "shell/services/access.h"

namespace sv::config {
namespace {

// One simulated call: the full command text, the label of the window it comes from, and whether
// the permission check must let it through.
struct AclCase {
  const char* command;
  const char* window;
  bool admitted;
};

// The table is the compiled one, not a hand-made sample, so a case changes its answer as soon as a
// grant is added to or dropped from the configuration.
class GrantTable : public ::testing::TestWithParam<AclCase> {
 protected:
  static const PermissionGrants& grants() {
    // A function-local static is built on the first call and then shared by the cases, so the
    // context is assembled once per test process. The context itself is a temporary; g keeps only
    // its permissions, and the returned reference stays valid for the rest of the run.
    static const PermissionGrants g = buildContext(compiledSettings(), nullptr).permissions;
    return g;
  }
};

// The cases run with generated index names, so the message has to carry the command and the window
// for a failure to be traced back to its row.
TEST_P(GrantTable, AdmitsExactlyTheGrantedCommandsPerWindow) {
  const AclCase& c = GetParam();
  EXPECT_EQ(services::admitServiceCall(grants(), c.command, c.window), c.admitted)
      << c.command << " from " << c.window;
}

// Refused commands stand beside granted ones of the same service: plugin:store|get is admitted
// from each of the three windows while plugin:store|watch is refused, so a check that looked only
// at the service part would fail. When a grant changes on purpose, its row here and the counts in
// the GrantTableData tests have to change with it.
INSTANTIATE_TEST_SUITE_P(
    EveryServiceFamily, GrantTable,
    ::testing::Values(
        // One granted and one ungranted command of each service, from the three windows.
        AclCase{"plugin:store|get", "main", true}, AclCase{"plugin:store|get", "settings", true},
        AclCase{"plugin:store|get", "answer", true}, AclCase{"plugin:store|watch", "main", false},
        AclCase{"plugin:fs|write_file", "main", true}, AclCase{"plugin:fs|read_file", "answer", true},
        AclCase{"plugin:fs|exists", "settings", true}, AclCase{"plugin:fs|chmod", "settings", false},
        AclCase{"plugin:clipboard-manager|read_text", "main", true},
        AclCase{"plugin:clipboard-manager|write_text", "answer", true},
        AclCase{"plugin:clipboard-manager|read_image", "main", false},
        AclCase{"plugin:clipboard-manager|write_html", "settings", false},
        AclCase{"plugin:clipboard-manager|clear", "answer", false},
        AclCase{"plugin:opener|open_url", "settings", true},
        AclCase{"plugin:opener|reveal_item_in_dir", "main", true},
        AclCase{"plugin:opener|open_path", "settings", false},
        AclCase{"plugin:process|restart", "main", true}, AclCase{"plugin:process|restart", "answer", true},
        AclCase{"plugin:process|exit", "main", false}, AclCase{"plugin:process|exit", "settings", false},
        AclCase{"plugin:updater|check", "main", true},
        AclCase{"plugin:updater|download_and_install", "settings", true},
        AclCase{"plugin:updater|install", "answer", true}, AclCase{"plugin:updater|download", "main", true},
        AclCase{"plugin:updater|set_endpoint", "settings", false},
        AclCase{"plugin:window|hide", "answer", true}, AclCase{"plugin:window|minimize", "answer", true},
        AclCase{"plugin:window|start_dragging", "main", true},
        AclCase{"plugin:window|is_minimized", "settings", true},
        AclCase{"plugin:window|internal_toggle_maximize", "answer", true},
        AclCase{"plugin:window|set_focus", "settings", false},
        AclCase{"plugin:window|set_position", "main", false}, AclCase{"plugin:window|close", "answer", false},
        AclCase{"plugin:window|unminimize", "answer", false}, AclCase{"plugin:event|listen", "main", true},
        AclCase{"plugin:event|emit_to", "answer", true}, AclCase{"plugin:event|unknown", "main", false},
        AclCase{"plugin:app|version", "settings", true}, AclCase{"plugin:app|name", "main", true},
        AclCase{"plugin:app|set_theme", "main", false},
        AclCase{"plugin:path|resolve_directory", "main", true},
        AclCase{"plugin:path|home_dir", "main", false}, AclCase{"plugin:image|from_bytes", "answer", true},
        AclCase{"plugin:menu|popup", "settings", true}, AclCase{"plugin:tray|set_tooltip", "main", true},
        AclCase{"plugin:resources|close", "main", true},
        AclCase{"plugin:webview|webview_size", "answer", true},
        AclCase{"plugin:webview|create_webview_window", "main", false},
        AclCase{"plugin:global-shortcut|register", "main", false},
        AclCase{"plugin:global-shortcut|unregister_all", "settings", false},
        // Names are compared byte for byte.
        AclCase{"plugin:Store|get", "main", false}, AclCase{"plugin:store|get ", "main", false},
        // Only the three labels: another window, a prefix of a label, and letter case.
        AclCase{"plugin:store|get", "overlay", false}, AclCase{"plugin:store|get", "mai", false},
        AclCase{"plugin:store|get", "main2", false}, AclCase{"plugin:store|get", "Main", false},
        AclCase{"plugin:store|get", "", false}));

// A star may stand for nothing at all, so "answer-*" admits "answer-" as well as "answer-2", but
// "answer" lacks the hyphen and is refused. "settings" has no star and therefore matches only
// itself, not "settings-2".
TEST(GrantPatterns, AWildcardLabelPatternMatchesWholeLabels) {
  PermissionGrants g;
  // The last field is the optional scope number; left empty, the grant is decided by command and
  // window alone.
  g.grants.push_back(CommandGrant{"plugin:store|get", {"answer-*", "settings"}, std::nullopt});
  EXPECT_TRUE(services::admitServiceCall(g, "plugin:store|get", "answer-2"));
  EXPECT_TRUE(services::admitServiceCall(g, "plugin:store|get", "answer-"));
  EXPECT_TRUE(services::admitServiceCall(g, "plugin:store|get", "settings"));
  EXPECT_FALSE(services::admitServiceCall(g, "plugin:store|get", "answer"));
  EXPECT_FALSE(services::admitServiceCall(g, "plugin:store|get", "settings-2"));
  EXPECT_FALSE(services::admitServiceCall(g, "plugin:store|get", "main"));
}

// The text must match to the letter and keeps the "plugin:" prefix and the service, not just the
// part after the bar.
TEST(GrantPatterns, TheRefusalNamesTheFullCommand) {
  EXPECT_EQ(services::aclRefusal("plugin:window|set_focus"),
            "Command plugin:window|set_focus not allowed by ACL");
}

// The table has 228 entries over 140 command names: 88 entries carry a scope number and the other
// 140 carry none. The set of names folds repeated commands together, which is why it is counted
// apart from the entries.
TEST(GrantTableData, Holds140CommandsEachForTheThreeWindowsWithTheCoreScopes) {
  const PermissionGrants g = permissionGrants();
  std::set<std::string> names;
  std::set<uint64_t> numbers;
  for (const CommandGrant& grant : g.grants) {
    names.insert(grant.command);
    // Vectors are compared in order, so the labels must be stored alphabetically, not merely be
    // the same three.
    EXPECT_EQ(grant.windows, (std::vector<std::string>{"answer", "main", "settings"})) << grant.command;
    if (grant.scope) {
      // insert() reports false for a number already in the set, so two entries with the same scope
      // number fail here, and the total below cannot hide a duplicate.
      EXPECT_TRUE(numbers.insert(*grant.scope).second) << "scope shared: " << *grant.scope;
    }
  }
  EXPECT_EQ(names.size(), 140u);
  EXPECT_EQ(g.grants.size(), 140u + 88u);
  // 88 distinct whole numbers with 1 as the smallest and 88 as the largest leave no room for a
  // gap. The size is asserted first because begin() and rbegin() must not be read on an empty set.
  ASSERT_EQ(numbers.size(), 88u);
  EXPECT_EQ(*numbers.begin(), 1u);
  EXPECT_EQ(*numbers.rbegin(), 88u);
  // Only the command text is compared, so entries of one command may follow each other in either
  // order, but they have to stand together.
  EXPECT_TRUE(
      std::is_sorted(g.grants.begin(), g.grants.end(),
                     [](const CommandGrant& a, const CommandGrant& b) { return a.command < b.command; }));
  ASSERT_EQ(g.commandScopes.size(), 88u);
  for (const auto& [number, scope] : g.commandScopes) {
    // Each scope must hold the same two entries in this order. nlohmann reads a braced pair of a
    // name and a value inside another pair of braces as an object, here {"command":
    // "update_hotkey"} and {"command": "type_text"}.
    EXPECT_EQ(scope.allow,
              (std::vector<nlohmann::json>{{{"command", "update_hotkey"}}, {{"command", "type_text"}}}));
    EXPECT_TRUE(scope.deny.empty());
  }
}

// The counts per service add up to the 140 names of the test above (7 + 2 + 4 + 24 + 5 + 22 + 2 +
// 8 + 1 + 1 + 14 + 11 + 4 + 4 + 31), so a new command changes both tests.
TEST(GrantTableData, EachServiceHasItsCountAndTheScopedOnesTheirNumbers) {
  std::map<std::string, int> perService;
  std::map<std::string, uint64_t> scopeOf;
  for (const GrantedCommand& c : grantedCommands()) {
    ++perService[std::string(c.service)];
    // The keys are built as service, bar, command, without the "plugin:" prefix that the
    // permission check expects.
    scopeOf[std::string(c.service) + "|" + std::string(c.command)] = c.scope;
  }
  EXPECT_EQ(perService, (std::map<std::string, int>{{"app", 7},
                                                    {"clipboard-manager", 2},
                                                    {"event", 4},
                                                    {"fs", 24},
                                                    {"image", 5},
                                                    {"menu", 22},
                                                    {"opener", 2},
                                                    {"path", 8},
                                                    {"process", 1},
                                                    {"resources", 1},
                                                    {"store", 14},
                                                    {"tray", 11},
                                                    {"updater", 4},
                                                    {"webview", 4},
                                                    {"window", 31}}));
  // A name missing from the map would read as 0 through operator[], so each nonzero number here
  // also proves that its command is listed.
  EXPECT_EQ(scopeOf["path|resolve_directory"], 1u);
  EXPECT_EQ(scopeOf["event|listen"], 9u);
  EXPECT_EQ(scopeOf["window|get_all_windows"], 13u);
  EXPECT_EQ(scopeOf["window|title"], 30u);
  EXPECT_EQ(scopeOf["window|internal_toggle_maximize"], 38u);
  EXPECT_EQ(scopeOf["app|version"], 43u);
  EXPECT_EQ(scopeOf["tray|set_show_menu_on_left_click"], 88u);
  // The scope numbers begin at 1, which leaves 0 free to mark a command without one.
  for (const char* unscoped : {"window|show", "window|hide", "window|minimize", "window|set_skip_taskbar",
                               "window|start_dragging", "fs|write_file", "store|get", "opener|open_url",
                               "updater|check", "process|restart", "clipboard-manager|read_text"})
    EXPECT_EQ(scopeOf[unscoped], 0u) << unscoped;
}

TEST(GrantTableData, TheGlobalScopesAreTheLocalDataFolderAndTheFiveAddressPatterns) {
  const PermissionGrants g = permissionGrants();
  // One pattern names the folder itself and the other what lies below it; the file tests build
  // their scope from this same list.
  EXPECT_EQ(g.fsAllow, (std::vector<std::string>{"$APPLOCALDATA", "$APPLOCALDATA/**"}));
  // Four patterns end in a star and cover a whole scheme, while the store address has none and
  // names a single page. The order counts, since vectors are compared.
  EXPECT_EQ(g.openerAllow, (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*",
                                                     "ms-windows-store://downloadsandupdates"}));
}

}  // namespace
}  // namespace sv::config
