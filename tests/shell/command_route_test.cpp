/*
 * Checks the plugin-command routing helpers: splitting plugin:<name>|<command> keys, telling them
 * apart from plain command names, checking them against a permission table, and the exact refusal
 * texts the page receives.
 */
#include "platform/linux/shell/command_route.h"

#include <gtest/gtest.h>

#include "fake_permissions.h"

namespace tavik::shell {
namespace {

TEST(PluginCommandName, SplitsPluginAndCommand) {
  auto split = split_plugin_command("plugin:window|start_dragging");
  ASSERT_TRUE(split.has_value());
  EXPECT_EQ(split->plugin, "window");
  EXPECT_EQ(split->command, "start_dragging");
  // Each bad form lacks the plugin: prefix, lacks the separator, or has an empty side of it.
  for (const char* bad : {"window|close", "plugin:window", "plugin:|close", "plugin:window|"})
    EXPECT_FALSE(split_plugin_command(bad).has_value()) << bad;
  EXPECT_TRUE(is_plugin_request("plugin:x|y"));
  EXPECT_FALSE(is_plugin_request("read_settings"));
}

TEST(PluginPermission, OnlyGrantedKeysPassWithTheAclTextOtherwise) {
  const testing::FakePermissions permissions({"plugin:window|start_dragging"},
                                             {"plugin:window|no_grants"});
  auto allowed = authorize_plugin_command("plugin:window|start_dragging", &permissions, "auth", "auth");
  ASSERT_TRUE(allowed.ok());
  EXPECT_EQ(allowed->plugin, "window");

  // An unlisted key and a key listed with no grants are refused with the same ACL text.
  for (const char* key : {"plugin:window|set_size", "plugin:window|no_grants", "plugin:os|hostname"}) {
    auto refused = authorize_plugin_command(key, &permissions, "main", "main");
    ASSERT_FALSE(refused.ok()) << key;
    EXPECT_EQ(refused.error(), std::string("Command ") + key + " not allowed by ACL");
  }
  // With no permission table at all, the command is refused rather than allowed.
  auto no_table = authorize_plugin_command("plugin:window|start_dragging", nullptr, "main", "main");
  EXPECT_EQ(no_table.error(), "Command plugin:window|start_dragging not allowed by ACL");
}

TEST(CommandTexts, MatchWhatThePageExpects) {
  EXPECT_EQ(not_found_text("blackhole_installed"), "Command blackhole_installed not found");
  EXPECT_EQ(not_allowed_text("plugin:window|set_size"),
            "Command plugin:window|set_size not allowed by ACL");
}

}  // namespace
}  // namespace tavik::shell
