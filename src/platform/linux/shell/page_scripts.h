#pragma once
// Scripts every page of the application gets at document start: the bootstrap that
// defines window.__TAVIK_INTERNALS__ (the page's door to the core) and the drag-region
// handler of the borderless windows.

#include <string>

#include "util/json.h"

namespace tavik::shell {

struct BootstrapConfig {
  std::string window_label;
  std::string webview_label;
  std::string platform = "linux";
  Json settings = Json::object();
  std::string page_key;  // secret that marks requests from this web view's top frame
};

std::string bootstrap_script(const BootstrapConfig& config);

// Primary-button press directly on an element with data-tavik-drag-region starts a
// window drag; a double click toggles maximise.
std::string drag_region_script();

// The call by which the core hands a channel message to the page.
std::string channel_delivery_script(std::uint64_t channel_id, const Json& message);

}  // namespace tavik::shell
