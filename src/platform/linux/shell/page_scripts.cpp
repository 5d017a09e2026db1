/*
 * Builds the JavaScript injected into pages and the snippets the core evaluates in them.
 * bootstrap_script wraps the fixed body in a function whose leading constants carry the window's
 * labels, platform, settings and page key, each written through json_for_script. The body defines
 * a frozen, non-configurable window.__TAVIK_INTERNALS__, whose invoke posts a JSON request
 * carrying that key to the "tavik" message handler and resolves from the {ok, value | error}
 * reply. Channel callbacks live in a page-side map keyed by ids from registerChannel, and
 * channel_delivery_script calls the hidden __deliver with an id and a message.
 */
#include "platform/linux/shell/page_scripts.h"

#include "platform/linux/shell/bridge_protocol.h"

namespace tavik::shell {
namespace {

// The early return skips child frames and any second run in the same document, so the first
// definition stays. Bytes are sent as base64 in slices of 0x8000, which keeps each
// String.fromCharCode.apply call's argument count bounded. Missing or null args become {}.
constexpr const char* kBootstrapBody = R"JS(
  if (window.top !== window || window.__TAVIK_INTERNALS__) return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tavik;
  const channels = new Map();
  let nextChannelId = 1;

  function toBase64(bytes) {
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  }

  function errorText(error) {
    if (typeof error === "string") return error;
    if (error && typeof error.message === "string") return error.message;
    return String(error);
  }

  async function invoke(cmd, args) {
    if (!handler) throw "The native bridge is not available";
    const request = { key: PAGE_KEY, cmd: String(cmd) };
    if (args instanceof ArrayBuffer) args = new Uint8Array(args);
    if (args instanceof Uint8Array) request.bytes = toBase64(args);
    else request.args = args === undefined || args === null ? {} : args;
    let text;
    try {
      text = JSON.stringify(request);
    } catch (error) {
      throw "Could not serialise the arguments of " + String(cmd) + ": " + errorText(error);
    }
    let replyText;
    try {
      replyText = await handler.postMessage(text);
    } catch (error) {
      throw errorText(error);
    }
    const reply = JSON.parse(replyText);
    if (reply.ok) return reply.value;
    throw reply.error;
  }

  function registerChannel(onmessage) {
    const id = nextChannelId++;
    channels.set(id, onmessage);
    return id;
  }

  function unregisterChannel(id) {
    channels.delete(id);
  }

  function deliver(id, message) {
    const onmessage = channels.get(id);
    if (!onmessage) return;
    try {
      onmessage(message);
    } catch (error) {
      console.error("channel message handler failed:", error);
    }
  }

  const internals = {
    windowLabel: WINDOW_LABEL,
    webviewLabel: WEBVIEW_LABEL,
    platform: PLATFORM,
    settings: SETTINGS,
    invoke,
    registerChannel,
    unregisterChannel,
  };
  Object.defineProperty(internals, "__deliver", { value: deliver, enumerable: false });
  Object.defineProperty(window, "__TAVIK_INTERNALS__", {
    value: Object.freeze(internals),
    writable: false,
    configurable: false,
    enumerable: false,
  });
)JS";

// Only the element that was itself pressed counts, not its ancestors. event.detail 1 starts a drag
// and 2 toggles maximise, while later clicks of a burst do nothing. preventDefault keeps the press
// from its default handling in the page.
constexpr const char* kDragScript = R"JS((function () {
  if (window.top !== window) return;
  const ATTRIBUTE = "data-tavik-drag-region";
  function call(cmd) {
    const internals = window.__TAVIK_INTERNALS__;
    if (!internals) return;
    internals.invoke(cmd, { label: internals.windowLabel }).catch(function (error) {
      console.error(cmd + " failed:", error);
    });
  }
  document.addEventListener("mousedown", function (event) {
    if (event.button !== 0) return;
    const target = event.target;
    if (!(target instanceof Element) || !target.hasAttribute(ATTRIBUTE)) return;
    event.preventDefault();
    if (event.detail === 2) call("plugin:window|internal_toggle_maximize");
    else if (event.detail === 1) call("plugin:window|start_dragging");
  });
})();
)JS";

std::string js_string(const std::string& text) { return json_for_script(Json(text)); }

}  // namespace

std::string bootstrap_script(const BootstrapConfig& config) {
  // Settings that are not an object become {}, so SETTINGS is always an object in the page.
  const Json settings = config.settings.is_object() ? config.settings : Json::object();
  std::string script = "(function () {\n";
  script += "  const PAGE_KEY = " + js_string(config.page_key) + ";\n";
  script += "  const WINDOW_LABEL = " + js_string(config.window_label) + ";\n";
  script += "  const WEBVIEW_LABEL = " + js_string(config.webview_label) + ";\n";
  script += "  const PLATFORM = " + js_string(config.platform) + ";\n";
  script += "  const SETTINGS = " + json_for_script(settings) + ";\n";
  script += kBootstrapBody;
  script += "})();\n";
  return script;
}

std::string drag_region_script() { return kDragScript; }

// The guard turns the call into a no-op on a page where the bootstrap has not defined the
// internals.
std::string channel_delivery_script(std::uint64_t channel_id, const Json& message) {
  return "window.__TAVIK_INTERNALS__ && window.__TAVIK_INTERNALS__.__deliver(" +
         std::to_string(channel_id) + ", " + json_for_script(message) + ");";
}

}  // namespace tavik::shell
