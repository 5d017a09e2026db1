/*
 * Checks the permission authority against the generated table: how many commands are allowed, how
 * their grants spread over plugins and what each request resolves to from each window.
 * resolve_access returns no value for a key absent from the table. It returns an empty list when
 * the key exists but no grant applies, so unknown commands can be told apart from refused ones.
 * Small constexpr tables then cover deny grants, web-view patterns and the checks create() applies
 * to a table.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "context/application_context.h"
#include "context/generated_tables.h"
#include "context/table_permission_authority.h"

namespace tavik::context {
namespace {

// One context, built on first use, is shared by every test here.
const PermissionAuthority& authority() {
  static const ApplicationContext built = build_application_context();
  return *built.permissions;
}

// Builds keys in the table's "plugin:<name>|<command>" form.
std::string key(const char* plugin, const char* command) {
  return std::string("plugin:") + plugin + "|" + command;
}

TEST(PermissionTableTest, AllowedKeysAndGrantCounts) {
  const PermissionTable& table = generated::permission_table();
  // The authority's count and the generated table must agree, and the shipped table has no deny
  // entries.
  EXPECT_EQ(authority().allowed_command_count(), 128u);
  ASSERT_EQ(table.allowed.size(), 128u);
  EXPECT_TRUE(table.denied.empty());

  std::map<std::size_t, int> by_grant_count;
  std::vector<std::string> doubled;
  for (const auto& command : table.allowed) {
    ++by_grant_count[command.grants.size()];
    if (command.grants.size() == 2) doubled.emplace_back(command.key);
    // Every grant in the shipped table is local and names the windows "*" and "main", with no
    // web-view patterns.
    for (const auto& grant : command.grants) {
      EXPECT_TRUE(grant.local) << command.key;
      ASSERT_EQ(grant.windows.size(), 2u) << command.key;
      EXPECT_EQ(grant.windows[0], "*");
      EXPECT_EQ(grant.windows[1], "main");
      EXPECT_TRUE(grant.webviews.empty()) << command.key;
    }
  }
  // 101 single grants plus 27 double ones make the 128 commands.
  EXPECT_EQ(by_grant_count[1], 101);
  EXPECT_EQ(by_grant_count[2], 27);
  // The second grant comes from granting the window default set and get_all_webviews twice.
  for (const auto& k : doubled)
    EXPECT_TRUE(k.starts_with("plugin:window|") || k == "plugin:webview|get_all_webviews") << k;

  std::map<std::string, int> per_plugin;
  for (const auto& command : table.allowed) {
    const std::string_view k = command.key;
    // "plugin:" is 7 characters long. For "plugin:window|close", find('|') is 13, so substr(7, 6)
    // yields "window".
    ++per_plugin[std::string(k.substr(7, k.find('|') - 7))];
  }
  const std::map<std::string, int> expected{
      {"app", 5},  {"dialog", 5}, {"event", 4},   {"image", 5},     {"log", 1},   {"menu", 22}, {"opener", 2},
      {"os", 7},   {"path", 8},   {"resources", 1}, {"store", 14}, {"tray", 11}, {"webview", 7}, {"window", 36}};
  // The per-plugin counts sum to 128.
  EXPECT_EQ(per_plugin, expected);
}

TEST(PermissionTableTest, RequestsFromEachWindow) {
  struct Case {
    std::string key;
    const char* window;
    bool local;
    bool in_table;
    std::size_t grants;  // grants that apply
  };
  // grants counts only the grants that apply to the window. in_table false means the key is
  // absent, as with set_size, which the shipped table neither allows nor denies.
  const Case cases[] = {
      {key("window", "set_size"), "main", true, false, 0},
      {key("window", "set_size"), "auth", true, false, 0},
      {key("window", "start_dragging"), "main", true, true, 1},
      {key("window", "start_dragging"), "auth", true, true, 1},
      {key("window", "close"), "auth", true, true, 1},
      {key("window", "internal_toggle_maximize"), "auth", true, true, 2},
      {key("window", "is_minimizable"), "main", true, true, 2},
      {key("window", "set_content_protected"), "main", true, false, 0},
      {key("window", "create"), "main", true, false, 0},
      {key("webview", "create_webview_window"), "main", true, false, 0},
      {key("webview", "get_all_webviews"), "auth", true, true, 2},
      {key("os", "platform"), "main", true, true, 1},
      {key("os", "hostname"), "main", true, false, 0},
      {key("store", "get"), "auth", true, true, 1},
      {key("store", "load"), "main", true, true, 1},
      {key("dialog", "ask"), "main", true, true, 1},
      {key("opener", "open_url"), "main", true, true, 1},
      {key("opener", "open_path"), "main", true, false, 0},
      {key("app", "shell_version"), "auth", true, true, 1},
      {key("app", "app_show"), "main", true, false, 0},
      // Any label matches "*", so a window the capability does not name is still covered.
      {key("event", "listen"), "some-other-window", true, true, 1},
      // A page that is not the application's own gets no grant.
      {key("store", "get"), "main", false, true, 0},
      {key("window", "close"), "auth", false, true, 0},
      // Application commands are not in the table at all.
      {"close_window", "main", true, false, 0},
      {"plugin:window|", "main", true, false, 0},
      {"", "main", true, false, 0},
  };
  for (const auto& c : cases) {
    // The label is passed in both the window and web-view positions.
    const auto grants = authority().resolve_access(c.key, c.window, c.window, c.local);
    // has_value tells whether the key is in the table; the size of the list tells how many grants
    // apply.
    ASSERT_EQ(grants.has_value(), c.in_table) << c.key << " from " << c.window;
    if (grants) {
      EXPECT_EQ(grants->size(), c.grants) << c.key << " from " << c.window;
    }
  }
}

TEST(PermissionTableTest, OpenerGlobalScope) {
  const auto scope = authority().global_scope_allow("opener");
  ASSERT_EQ(scope.size(), 4u);
  const char* expected[] = {"mailto:*", "tel:*", "http://*", "https://*"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(scope[i].key, "url");
    EXPECT_EQ(scope[i].value, expected[i]);
  }
  EXPECT_TRUE(authority().global_scope_allow("store").empty());
  EXPECT_TRUE(authority().global_scope_allow("").empty());
}

// A hand-made table exercises what the shipped one does not use: deny grants, web-view
// patterns and bad patterns.
constexpr std::string_view kAny[] = {"*"};
constexpr std::string_view kAuthOnly[] = {"auth"};
constexpr std::string_view kPanel[] = {"panel-?"};
constexpr GrantRecord kAllowAny[] = {{true, kAny, {}}};
// Names no window, only one web-view pattern.
constexpr GrantRecord kAllowPanel[] = {{true, {}, kPanel}};
constexpr GrantRecord kDenyAuth[] = {{true, kAuthOnly, {}}};
constexpr CommandRecord kAllowed[] = {{"plugin:a|one", kAllowAny}, {"plugin:a|two", kAllowPanel}};
// Reuses the key plugin:a|one, so an allow grant and a deny grant meet on the same command.
constexpr CommandRecord kDenied[] = {{"plugin:a|one", kDenyAuth}};

TEST(TablePermissionAuthorityTest, DenyWinsAndWebviewPatternsMatch) {
  auto made = TablePermissionAuthority::create(PermissionTable{kAllowed, kDenied, {}});
  ASSERT_TRUE(made) << made.error();
  const auto& a = *made;
  EXPECT_EQ(a.resolve_access("plugin:a|one", "main", "main", true)->size(), 1u);
  // From auth, both the "*" allow and the auth deny apply. The deny wins and leaves the list
  // empty, while the key stays known.
  EXPECT_TRUE(a.resolve_access("plugin:a|one", "auth", "auth", true)->empty());
  // The third argument is the web-view label: "panel-1" matches "panel-?" even though the window
  // is main.
  EXPECT_EQ(a.resolve_access("plugin:a|two", "main", "panel-1", true)->size(), 1u);
  EXPECT_TRUE(a.resolve_access("plugin:a|two", "panel-1", "main", true)->empty());
  // "?" takes exactly one character, so "panel-12" misses.
  EXPECT_TRUE(a.resolve_access("plugin:a|two", "main", "panel-12", true)->empty());
}

TEST(TablePermissionAuthorityTest, RejectsBadTables) {
  static constexpr std::string_view kBad[] = {"[main"};
  static constexpr GrantRecord kBadGrant[] = {{true, kBad, {}}};
  static constexpr CommandRecord kBadPattern[] = {{"plugin:a|one", kBadGrant}};
  const auto bad_pattern = TablePermissionAuthority::create(PermissionTable{kBadPattern, {}, {}});
  ASSERT_FALSE(bad_pattern);
  // The error quotes the pattern that failed to parse.
  EXPECT_NE(bad_pattern.error().find("[main"), std::string::npos);

  static constexpr CommandRecord kUnsorted[] = {{"plugin:b|x", kAllowAny}, {"plugin:a|x", kAllowAny}};
  // Keys out of order are rejected, and so are keys listed twice, so create() requires strictly
  // ascending keys.
  EXPECT_FALSE(TablePermissionAuthority::create(PermissionTable{kUnsorted, {}, {}}));
  static constexpr CommandRecord kTwice[] = {{"plugin:a|x", kAllowAny}, {"plugin:a|x", kAllowAny}};
  EXPECT_FALSE(TablePermissionAuthority::create(PermissionTable{kTwice, {}, {}}));
}

}  // namespace
}  // namespace tavik::context
