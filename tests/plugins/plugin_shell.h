#pragma once
// The shared fake shell set up as the plugins meet it: tasks run at once, stores are
// sealed files under its data directory with a fixed key, and the opener's scope allows
// mail, phone and web addresses.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/shell.h"
#include "platform/store/store_registry.h"
#include "support/fake_shell.h"
#include "support/fixed_key_protector.h"

namespace tavik::plugins::testing {

class OpenerScopeAuthority final : public context::PermissionAuthority {
 public:
  std::optional<std::vector<context::Grant>> resolve_access(std::string_view, std::string_view, std::string_view,
                                                            bool) const override {
    return std::nullopt;
  }
  std::vector<context::ScopeEntry> global_scope_allow(std::string_view plugin) const override {
    if (plugin != "opener") return {};
    return {{"url", "mailto:*"}, {"url", "tel:*"}, {"url", "http://*"}, {"url", "https://*"}};
  }
  std::size_t allowed_command_count() const override { return 0; }
};

class PluginShell {
 public:
  PluginShell() {
    fake.context.config.product_name = "Tavik";
    fake.context.permissions = &authority_;
    fake.open_store = [this](std::string_view name) { return stores_.open(name); };
  }
  PluginShell(const PluginShell&) = delete;
  PluginShell& operator=(const PluginShell&) = delete;

  std::shared_ptr<platform::ShellHandle> handle() { return fake.handle(); }
  const std::filesystem::path& dir() const { return fake.data_dir(); }

  tavik::testing::FakeShell fake{0};
  const std::shared_ptr<tavik::testing::FixedKeyProtector> protector =
      std::make_shared<tavik::testing::FixedKeyProtector>();

 private:
  OpenerScopeAuthority authority_;
  store::StoreRegistry stores_{fake.data_dir(), protector, [](std::string_view) {}};
};

// Sends one request to the plugin and returns its answer; fails the test unless it
// was answered exactly once.
inline Result<Json> call(platform::Plugin& plugin, PluginShell& shell, std::string_view command,
                         std::variant<Json, platform::Bytes> args, std::string window_label = "main") {
  auto sent = tavik::testing::make_request("plugin:" + plugin.name() + "|" + std::string(command), Json::object(),
                                           std::move(window_label));
  sent.request.args = std::move(args);
  plugin.handle(command, sent.request, shell.handle());
  EXPECT_EQ(sent.responder->answer_count(), 1) << sent.request.name;
  const auto answer = sent.responder->answer();
  if (!answer) return make_error("<no answer>");
  return answer->result();
}

}  // namespace tavik::plugins::testing
