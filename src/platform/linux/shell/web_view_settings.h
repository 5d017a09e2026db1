#pragma once
// What the web views of a one-page application leave out of a browser's defaults, to keep
// the windows' memory low: GPU compositing (the page has no video, WebGL or 3-D content,
// and the GL stack alone costs the web process tens of megabytes), the back-forward cache
// (the page never goes back to another document) and DNS prefetching of links.

#include <webkit2/webkit2.h>

namespace tavik::shell {

// `driven_by_webdriver`: WebDriver's screenshots wait for a composited frame, which never
// comes without compositing, so a window under automation keeps the default.
void apply_one_page_settings(WebKitSettings* settings, bool driven_by_webdriver);

// Whether WebKitWebDriver started this program: it names its inspector server in
// WEBKIT_INSPECTOR_SERVER. Always false outside test builds.
bool started_by_webdriver();

// Run before GTK starts and so before any thread or web process (which inherit the
// environment). Under WebDriver the kept compositing rasterises on the CPU, as it does
// for windows without compositing: WebKit's GPU raster thread crashed the web process
// now and then. A value the caller set is left alone.
void prepare_rendering_environment();

}  // namespace tavik::shell
