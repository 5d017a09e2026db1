// A small program that runs the real shell with a test context: an in-memory page, a
// permission table that grants a few window commands, and test commands (echo, channel
// pushes from a worker thread, window switches). Driven by WebKitWebDriver in
// tests/e2e/shell.test.mjs.

#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fake_permissions.h"
#include "platform/backend.h"

namespace {

using tavik::Json;
using tavik::platform::CommandRequest;
using tavik::platform::ShellHandle;

// The page each window loads; its stylesheet and module script are fetched by the same keys
// MemoryAssets stores, and the titlebar carries the drag-region data attribute.
constexpr const char* kIndexHtml = R"HTML(<!doctype html>
<html>
<head>
<meta charset="utf-8">
<title>shell test page</title>
<link rel="stylesheet" href="/assets/style.css">
<script type="module" src="/assets/app.js"></script>
</head>
<body>
<div id="titlebar" data-tavik-drag-region><span id="title">Shell test</span></div>
<main id="content">waiting</main>
</body>
</html>
)HTML";

// The html and body backgrounds stay transparent while the titlebar (40px) and the content (the
// remaining height, through calc) get solid colours, matching the transparent, undecorated windows
// that entry() configures.
constexpr const char* kStyle = R"CSS(html, body { margin: 0; height: 100%; background: transparent; }
#titlebar { height: 40px; background: rgb(120, 40, 200); color: white; font: 16px sans-serif; }
#content { height: calc(100% - 40px); background: linear-gradient(90deg, rgb(20, 160, 90), rgb(240, 200, 30)); font: 20px sans-serif; }
)CSS";

// As a module script it runs after the document is parsed, so #content exists; it replaces
// "waiting" with the window label read from the injected internals and the page path, then sets
// __pageStarted.
constexpr const char* kAppJs = R"JS(const internals = window.__TAVIK_INTERNALS__;
document.getElementById("content").textContent =
  "window " + internals.windowLabel + " at " + location.pathname;
window.__pageStarted = true;
)JS";

// Serves the three texts from a std::map keyed by path, and reports no CSP hashes for any asset.
class MemoryAssets final : public tavik::context::AssetStore {
 public:
  MemoryAssets() {
    add("/index.html", kIndexHtml);
    add("/assets/style.css", kStyle);
    add("/assets/app.js", kAppJs);
  }
  // Only an exact key matches: "/index.html" is found but "index.html" is not. Any other key gives
  // nullopt, and a hit returns the stored bytes by value.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
    const auto it = files_.find(std::string(key));
    if (it == files_.end()) return std::nullopt;
    return it->second;
  }
  // The keys come out in std::map order: "/assets/app.js", "/assets/style.css", "/index.html".
  std::vector<std::string> keys() const override {
    std::vector<std::string> keys;
    for (const auto& [key, bytes] : files_) keys.push_back(key);
    return keys;
  }
  std::vector<std::string> csp_hashes(std::string_view) const override { return {}; }

 private:
  // operator[] creates the entry or overwrites it. The characters of the view become bytes with no
  // terminating NUL.
  void add(const std::string& key, std::string_view text) { files_[key].assign(text.begin(), text.end()); }
  std::map<std::string, std::vector<std::uint8_t>> files_;
};

// Every entry shares the title, transparency and the lack of decorations and shadow; only label,
// url, size and resizability differ. With create false, the setup hook opens "main" through
// switch_to.
tavik::context::WindowConfiguration entry(std::string label, std::string url, double width,
                                          double height, bool resizable) {
  tavik::context::WindowConfiguration w;
  w.label = std::move(label);
  w.create = false;
  w.url = std::move(url);
  w.width = width;
  w.height = height;
  w.resizable = resizable;
  w.title = "Shell Test";
  w.transparent = true;
  w.decorations = false;
  w.shadow = false;
  return w;
}

// Opens `label` (if not open) and closes every other window afterwards.
tavik::Result<void> switch_to(const std::shared_ptr<ShellHandle>& shell, const std::string& label) {
  // An unlisted label fails before anything is built, e.g. "third" yields "no window entry third".
  const auto* config = shell->context().window(label);
  if (config == nullptr) return tavik::make_error("no window entry " + label);
  // An open window is reused, so switching to the current window only closes the others.
  if (!shell->get_window(label)) {
    auto builder = shell->window_builder(*config);
    if (!builder) return tavik::make_error(builder.error());
    auto built = (*builder)->build();
    if (!built) return tavik::make_error(built.error());
  }
  // The others are closed only after the target exists, so at least one window stays open
  // throughout. The loop walks the configured windows, and each close result is discarded.
  for (const auto& other : shell->context().config.app.windows)
    if (other.label != label)
      if (auto window = shell->get_window(other.label)) (void)window->close();
  return {};
}

// A channel a page handed over and the host kept for later ("hold" / "send_held").
struct HeldChannel {
  // Guards channel, which hold writes and send_held reads from separate requests.
  std::mutex mutex;
  std::shared_ptr<tavik::platform::EventChannel> channel;
};

// Returns true for each test command, whether it answered or, for drop_answer, chose not to. It
// returns false for any other name and leaves that request unanswered here.
bool handle(CommandRequest& request, const std::shared_ptr<ShellHandle>& shell, HeldChannel& held) {
  // Null when the body arrived as raw bytes rather than JSON.
  const Json* args = std::get_if<Json>(&request.args);
  if (request.name == "echo") {
    if (args != nullptr) request.responder->resolve(*args);
    else request.responder->resolve(std::get<tavik::platform::Bytes>(request.args).size());
    return true;
  }
  if (request.name == "push") {
    // Missing count, or a byte body, gives 0; the task then resolves 0 without sending anything.
    const auto count = args ? args->value("count", 0) : 0;
    auto channel = args && args->contains("onEvent") ? request.channel_from_arg(args->at("onEvent")) : nullptr;
    if (!channel) {
      request.responder->reject("push needs a channel in onEvent");
      return true;
    }
    // The sends run on a spawned task, so the handler returns before any event goes out. With
    // count 3 it sends {"seq":0}, {"seq":1} and {"seq":2}, then resolves 3. The first failed send
    // rejects with its error and ends the loop.
    shell->spawn([channel, count, responder = request.responder] {
      for (int i = 0; i < count; ++i) {
        if (auto sent = channel->send(Json{{"seq", i}}); !sent) return responder->reject(sent.error());
      }
      responder->resolve(count);
    });
    return true;
  }
  if (request.name == "switch_to") {
    const std::string label = args ? args->value("label", "") : "";
    // The switch builds and closes windows, so it runs as a task and the reply waits for its
    // outcome.
    shell->spawn([shell, label, responder = request.responder] {
      auto switched = switch_to(shell, label);
      if (switched) responder->resolve(nullptr);
      else responder->reject(switched.error());
    });
    return true;
  }
  if (request.name == "hold") {
    // Replaces any earlier held channel, even with null when onEvent is absent; the reply says
    // whether a channel is now kept.
    auto channel = args && args->contains("onEvent") ? request.channel_from_arg(args->at("onEvent")) : nullptr;
    std::lock_guard lock(held.mutex);
    held.channel = channel;
    request.responder->resolve(channel != nullptr);
    return true;
  }
  if (request.name == "send_held") {
    std::shared_ptr<tavik::platform::EventChannel> channel;
    {
      std::lock_guard lock(held.mutex);
      channel = held.channel;
    }
    if (!channel) {
      request.responder->reject("no channel held");
    } else if (auto sent = channel->send(Json{{"held", true}}); sent) {
      request.responder->resolve(true);
    } else {
      request.responder->reject(sent.error());
    }
    return true;
  }
  if (request.name == "drop_answer") return true;  // the request is dropped unanswered
  return false;
}

}  // namespace

int main() {
  // These are static because the context keeps raw pointers to them, which must stay valid for the
  // whole run.
  static const MemoryAssets assets;
  // Only these six window and app commands are granted.
  static const tavik::shell::testing::FakePermissions permissions(
      {"plugin:window|start_dragging", "plugin:window|internal_toggle_maximize",
       "plugin:window|close", "plugin:window|is_minimizable", "plugin:window|title",
       "plugin:app|version"});
  // 32x32 pixels at four bytes each. Byte 1 is the column times 8: pixel 33 has i = 132, 132 / 4 %
  // 32 = 1, giving 8; column 31 gives 248, which still fits a byte.
  static std::vector<std::uint8_t> icon(32 * 32 * 4);
  for (std::size_t i = 0; i < icon.size(); i += 4) {
    icon[i] = 200;
    icon[i + 1] = static_cast<std::uint8_t>(i / 4 % 32 * 8);
    icon[i + 2] = 60;
    icon[i + 3] = 255;
  }

  tavik::context::ApplicationContext context;
  context.config.identifier = "com.tavik.shelltest";
  context.config.product_name = "shell-test";
  context.package_info.name = "shell-test";
  context.package_info.version = {0, 1, 0, {}, {}};
  // "main" is resizable at 800x500, while "second" is fixed at 640x400.
  context.config.app.windows = {entry("main", "index.html", 800, 500, true),
                                entry("second", "/second/page", 640, 400, false)};
  context.assets = &assets;
  context.permissions = &permissions;
  context.default_window_icon = {32, 32, icon};

  auto builder = tavik::platform::make_app_builder();
  // Opening "main" is spawned as a task rather than done inside the setup callback. A failure is
  // only printed, and the program keeps running.
  builder->setup([](std::shared_ptr<ShellHandle> shell) {
    shell->spawn([shell] {
      if (auto opened = switch_to(shell, "main"); !opened)
        std::fprintf(stderr, "could not open the main window: %s\n", opened.error().c_str());
    });
  });
  // Shared and captured by the handler, so the held channel lives as long as the handler does.
  auto held = std::make_shared<HeldChannel>();
  builder->invoke_handler([held](CommandRequest& request, std::shared_ptr<ShellHandle> shell) {
    return handle(request, shell, *held);
  });
  builder->page_globals([] { return Json{{"SERVICE_URL", "http://127.0.0.1:9/"}}; });
  // run returns when the shell ends; any error becomes exit status 1.
  auto ran = builder->run(std::move(context));
  if (!ran) {
    std::fprintf(stderr, "shell failed: %s\n", ran.error().c_str());
    return 1;
  }
  return 0;
}
