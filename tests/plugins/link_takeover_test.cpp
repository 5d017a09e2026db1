// Runs the opener's link take-over script under Node.js against click events built by
// hand, and checks which clicks it takes over.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/linux/plugins/opener_plugin.h"
#include "support/temp_directory.h"
#include "util/json.h"

// Declared for posix_spawn below, which passes the test's own environment on to Node.js.
extern char** environ;

namespace tavik::plugins {
namespace {

// A page at https://app.example with a stand-in bridge that records invocations.
constexpr const char* kHarness = R"JS(
const fs = require('fs');
const listeners = [];
const invoked = [];
global.window = {
  addEventListener(type, fn, options) {
    listeners.push({ type, fn, capture: options === true || !!(options && options.capture) });
  },
  location: { href: 'https://app.example/profile', origin: 'https://app.example' },
  __TAVIK_INTERNALS__: { invoke(cmd, args) { invoked.push([cmd, args]); return Promise.resolve(null); } },
};
const script = fs.readFileSync(process.argv[2], 'utf8');
(0, eval)(script);
(0, eval)(script);  // injected twice (e.g. into a frame reload): still one listener
const cases = JSON.parse(fs.readFileSync(process.argv[3], 'utf8'));
const results = cases.map((c) => {
  const anchor = {
    hasAttribute: (name) => name === 'href' && c.href !== null,
    href: c.href === null ? '' : c.href,
    target: c.target,
  };
  const inner = { nodeType: 1, closest: (sel) => (sel === 'a' && c.onAnchor ? anchor : null) };
  const text = { nodeType: 3, parentElement: inner };
  let prevented = !!c.prevented;
  const event = {
    button: c.button, metaKey: !!c.meta, altKey: !!c.alt, ctrlKey: !!c.ctrl, shiftKey: !!c.shift,
    target: c.fromText ? text : inner,
    get defaultPrevented() { return prevented; },
    preventDefault() { prevented = true; },
  };
  const before = invoked.length;
  for (const l of listeners) if (l.type === 'click') l.fn(event);
  const call = invoked.length > before ? invoked[invoked.length - 1] : null;
  return { cancelled: prevented && !c.prevented, opened: call ? call[1].url : null, command: call ? call[0] : null };
});
console.log(JSON.stringify({ listeners: listeners.map((l) => [l.type, l.capture]), results }));
)JS";

// Runs node with harness.js, script.js and cases.json from dir and returns what it printed, read
// back from out.json; an empty string means the spawn failed, and the caller's JSON check then
// reports it.
std::string run_node(const std::string& node, const std::filesystem::path& dir) {
  const auto out_path = dir / "out.json";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Node's standard output, descriptor 1, goes to out.json, truncated on each run and readable
  // only by the owner.
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> argv = {node, (dir / "harness.js").string(), (dir / "script.js").string(),
                                   (dir / "cases.json").string()};
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn runs the given path and does not search PATH, so node must be a usable path;
  // argv[0] is that same path.
  const int rc = posix_spawn(&pid, node.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return {};
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Read only after waitpid has returned, so the file holds Node's whole output.
  std::ifstream in(out_path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One click case: a label for failure messages, the overrides the harness turns into an event, and
// the expected outcome.
struct Click {
  const char* name;
  Json event;
  const char* opened;  // the address handed to the opener, or null when not taken over
};

TEST(LinkTakeover, TakesOverOnlyNewTabLinksToOtherSites) {
  const std::string node = TAVIK_NODE;
  // TAVIK_NODE is fixed at build time; the test is skipped, not failed, when it is empty or the
  // file is not executable.
  if (node.empty() || ::access(node.c_str(), X_OK) != 0) GTEST_SKIP() << "Node.js is not installed";

  auto click = [](Json overrides) {
    Json e = {{"href", "https://example.com/docs"}, {"target", "_blank"}, {"button", 0}, {"onAnchor", true}};
    if (overrides.is_object()) e.update(overrides);
    return e;
  };
  // Results come back in this order, so each row is matched to its result by index.
  const Click clicks[] = {
      {"blank target", click({}), "https://example.com/docs"},
      {"click on the link's text", click({{"fromText", true}}), "https://example.com/docs"},
      {"ctrl held, same tab target", click({{"target", ""}, {"ctrl", true}}), "https://example.com/docs"},
      {"shift held, same tab target", click({{"target", ""}, {"shift", true}}), "https://example.com/docs"},
      {"mailto", click({{"href", "mailto:help@example.com"}}), "mailto:help@example.com"},
      {"tel", click({{"href", "tel:+441234"}}), "tel:+441234"},
      {"plain http", click({{"href", "http://example.org/"}}), "http://example.org/"},
      {"same tab without modifiers", click({{"target", ""}}), nullptr},
      {"already cancelled by the page", click({{"prevented", true}}), nullptr},
      {"middle button", click({{"button", 1}}), nullptr},
      {"meta held", click({{"meta", true}}), nullptr},
      {"alt held", click({{"alt", true}}), nullptr},
      {"same origin", click({{"href", "https://app.example/history"}}), nullptr},
      {"other scheme", click({{"href", "ftp://example.com/file"}}), nullptr},
      {"javascript address", click({{"href", "javascript:alert(1)"}}), nullptr},
      {"anchor without address", click({{"href", nullptr}}), nullptr},
      {"not on a link", click({{"onAnchor", false}}), nullptr},
  };

  const tavik::testing::TempDirectory scratch("tavik-links");
  const std::filesystem::path& dir = scratch.path();
  std::ofstream(dir / "harness.js") << kHarness;
  std::ofstream(dir / "script.js") << link_takeover_script();
  Json cases = Json::array();
  for (const auto& c : clicks) cases.push_back(c.event);
  std::ofstream(dir / "cases.json") << cases.dump();

  const std::string output = run_node(node, dir);
  // Parsed without exceptions: output that is not JSON gives a non-object, and the assertion below
  // prints what Node wrote.
  const Json report = Json::parse(output, nullptr, false);
  ASSERT_TRUE(report.is_object()) << "node printed: " << output;

  // One listener, in the bubble phase, so the page's own handlers decide first.
  EXPECT_EQ(report["listeners"], Json::array({Json::array({"click", false})}));
  const Json& results = report["results"];
  // Checked first so that results[i] below never reads past the harness's answers.
  ASSERT_EQ(results.size(), std::size(clicks));
  for (std::size_t i = 0; i < std::size(clicks); ++i) {
    const auto& expected = clicks[i];
    const Json& got = results[i];
    // A click that is left alone must be neither sent to the opener nor cancelled, so the page's
    // own navigation still happens.
    if (expected.opened == nullptr) {
      EXPECT_EQ(got["opened"], Json(nullptr)) << expected.name;
      EXPECT_FALSE(got["cancelled"].get<bool>()) << expected.name;
    } else {
      // A taken-over click must reach the opener command with the link's address and be cancelled,
      // so the page does not navigate as well.
      EXPECT_EQ(got["opened"], Json(expected.opened)) << expected.name;
      EXPECT_EQ(got["command"], Json("plugin:opener|open_url")) << expected.name;
      EXPECT_TRUE(got["cancelled"].get<bool>()) << expected.name;
    }
  }
}

}  // namespace
}  // namespace tavik::plugins
