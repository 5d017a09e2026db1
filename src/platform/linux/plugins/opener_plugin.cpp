/*
 * Serves the page's opener commands and supplies a link take-over script for the page. open_url
 * reads url and the optional with argument and checks the URL against the "opener" entries of the
 * global permission scope. Only then does it call the launcher given to the constructor, so the
 * launching mechanism is chosen by whoever makes the plugin. reveal_item_in_dir is always refused,
 * and any other command is answered as not found.
 */
#include "platform/linux/plugins/opener_plugin.h"

#include "platform/linux/plugins/plugin_args.h"
#include "platform/linux/plugins/url_scope.h"

namespace tavik::plugins {
namespace {

class OpenerPlugin final : public platform::Plugin {
 public:
  explicit OpenerPlugin(UriLauncher launcher) : launcher_(std::move(launcher)) {}

  std::string name() const override { return "opener"; }

  void handle(std::string_view command, platform::CommandRequest& request,
              const std::shared_ptr<platform::ShellHandle>& shell) override {
    if (command == "open_url") {
      answer(*request.responder, open_url(request, *shell));
    } else if (command == "reveal_item_in_dir") {
      request.responder->reject("Revealing files is not available in this application");
    } else {
      request.responder->reject("Command plugin:opener|" + std::string(command) + " not found");
    }
  }

  std::string init_script() const override { return link_takeover_script(); }

 private:
  Result<Json> open_url(const platform::CommandRequest& request, platform::ShellHandle& shell) {
    auto args = PluginArgs::from(request, "open_url");
    if (!args) return Error{args.error()};
    auto url = args->string("url");
    if (!url) return Error{url.error()};
    auto with = args->optional_string("with");
    if (!with) return Error{with.error()};

    const auto* permissions = shell.context().permissions;
    // With no permission table, the scope is an empty list, and the URL is checked against that
    // empty list.
    const auto scope = permissions != nullptr ? permissions->global_scope_allow("opener")
                                              : std::vector<context::ScopeEntry>{};
    if (auto allowed = check_url_in_scope(*url, scope); !allowed) return Error{allowed.error()};
    // A launch failure reaches the page as an error; success answers null.
    if (auto opened = launcher_(*url, *with); !opened) return Error{opened.error()};
    return Json(nullptr);
  }

  UriLauncher launcher_;
};

}  // namespace

std::string link_takeover_script() {
  // The script installs its handler once per window, guarded by a non-writable flag property. It
  // diverts a left click on a link only when all of these hold: the page has not cancelled the
  // click; the link asks for a new tab (target _blank, or Ctrl or Shift held); the scheme is http,
  // https, mailto or tel; a web link leaves the page's origin; and the invoke bridge exists. For
  // example, a _blank link to another site goes to open_url, while a _blank link to the same
  // origin is left to the page. SVG links are read through baseVal.
  return R"JS((function () {
  'use strict';
  if (window.__TAVIK_LINK_TAKEOVER__) return;
  Object.defineProperty(window, '__TAVIK_LINK_TAKEOVER__', { value: true });
  var schemes = ['http:', 'https:', 'mailto:', 'tel:'];
  // Bubble phase on the window: the page's own handlers run first and may cancel.
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var node = event.target;
    if (node && node.nodeType !== 1) node = node.parentElement;
    var anchor = node && node.closest ? node.closest('a') : null;
    if (!anchor || !anchor.hasAttribute('href')) return;
    var href = typeof anchor.href === 'string' ? anchor.href : anchor.href && anchor.href.baseVal;
    var target = typeof anchor.target === 'string' ? anchor.target : anchor.target && anchor.target.baseVal;
    if (!href) return;
    if (!(target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    var url;
    try { url = new URL(href, window.location.href); } catch (e) { return; }
    if (schemes.indexOf(url.protocol) < 0) return;
    // mailto: and tel: addresses have no origin and never belong to the page.
    var web = url.protocol === 'http:' || url.protocol === 'https:';
    if (web && url.origin === window.location.origin) return;
    var internals = window.__TAVIK_INTERNALS__;
    if (!internals || typeof internals.invoke !== 'function') return;
    event.preventDefault();
    Promise.resolve(internals.invoke('plugin:opener|open_url', { url: url.href })).catch(function (error) {
      console.error(error);
    });
  });
})();
)JS";
}

std::unique_ptr<platform::Plugin> make_opener_plugin_instance(UriLauncher launcher) {
  return std::make_unique<OpenerPlugin>(std::move(launcher));
}

}  // namespace tavik::plugins
