/*
 * Wires the GTK-free download rules to WebKit. One DownloadContext holding the logger is attached
 * to the web context's download-started signal. Each accepted download then gets destination,
 * failure and finish handlers that share that same context. A download is accepted only when its
 * page has the app origin and its address is a blob: of that origin. Its destination is a freshly
 * reserved empty file in the user's download folder, which is removed again if the transfer fails.
 */
#include "platform/linux/shell/download_handler.h"

#include <filesystem>
#include <memory>
#include <string>

#include "platform/linux/glib/glib_ptr.h"
#include "platform/linux/shell/downloads.h"
#include "platform/linux/shell/origin.h"

namespace tavik::shell {
namespace {

constexpr std::string_view kDownloadsTarget = "tavik_shell::downloads";

struct DownloadContext {
  std::shared_ptr<platform::Logger> logger;
};

const char* env_value(const char* name) { return g_getenv(name); }

bool from_our_page(WebKitDownload* download) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  WebKitWebView* view = webkit_download_get_web_view(download);
  const char* page = view != nullptr ? webkit_web_view_get_uri(view) : nullptr;
  // Both addresses are needed: a download with no request URI or no owning page URI is refused.
  return uri != nullptr && page != nullptr && is_app_origin(page) && is_page_download_address(uri);
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto* context = static_cast<DownloadContext*>(data);
  // g_get_user_special_dir may answer null; download_dir_for then falls back to HOME.
  const auto dir = download_dir_for(env_value, g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD));
  // A folder lookup failure is turned into the same error type as a reservation failure, so the
  // single branch below logs and cancels both.
  auto path = dir ? reserve_download_path(*dir, suggested != nullptr ? suggested : "")
                  : Result<std::filesystem::path>(make_error(dir.error()));
  if (!path) {
    context->logger->log(platform::LogLevel::Error, kDownloadsTarget, "download refused: " + path.error());
    webkit_download_cancel(download);
    // TRUE tells WebKit the destination was decided here, also when the download was cancelled
    // instead.
    return TRUE;
  }
  const glib::GCharPtr uri(g_filename_to_uri(path->c_str(), nullptr, nullptr));
  if (!uri) {
    // The reserved empty file is removed when its path cannot become a file URI, so no stray empty
    // file is left behind.
    std::filesystem::remove(*path);
    webkit_download_cancel(download);
    return TRUE;
  }
  // The name was claimed empty a moment ago by reserve_download_path: ours to write.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, uri.get());
  return TRUE;
}

std::filesystem::path destination_path(WebKitDownload* download) {
  const char* uri = webkit_download_get_destination(download);
  if (uri == nullptr) return {};
  // Turns the destination URI back into a local path; an empty path means there is nothing to
  // clean up or report.
  const glib::GCharPtr file(g_filename_from_uri(uri, nullptr, nullptr));
  return file ? std::filesystem::path(file.get()) : std::filesystem::path();
}

void on_failed(WebKitDownload* download, GError* error, gpointer data) {
  auto* context = static_cast<DownloadContext*>(data);
  const auto path = destination_path(download);
  std::error_code ignored;
  // Errors from removing the partial file are ignored, e.g. when no destination file exists at
  // all.
  if (!path.empty()) std::filesystem::remove(path, ignored);
  const std::string reason = error != nullptr ? error->message : "unknown error";
  context->logger->log(platform::LogLevel::Warn, kDownloadsTarget, "download failed: " + reason);
}

void on_finished(WebKitDownload* download, gpointer data) {
  auto* context = static_cast<DownloadContext*>(data);
  // Also emitted after a failure, whose file is gone by then.
  const auto path = destination_path(download);
  std::error_code ignored;
  if (!path.empty() && std::filesystem::exists(path, ignored))
    context->logger->info(kDownloadsTarget, "saved " + path.string());
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto* context = static_cast<DownloadContext*>(data);
  if (!from_our_page(download)) {
    context->logger->log(platform::LogLevel::Warn, kDownloadsTarget, "refused a download the page did not make");
    webkit_download_cancel(download);
    return;
  }
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), context);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), context);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), context);
}

void delete_context(gpointer data, GClosure*) {
  // Wrapping the pointer in a unique_ptr deletes the context when GLib destroys the closure, that
  // is when the handler is disconnected or the web context is finalized.
  std::unique_ptr<DownloadContext>(static_cast<DownloadContext*>(data)).reset();
}

}  // namespace

void handle_page_downloads(WebKitWebContext* web_context, std::shared_ptr<platform::Logger> logger) {
  auto context = std::make_unique<DownloadContext>(DownloadContext{std::move(logger)});
  // The context goes with the signal handler, that is with the web context.
  g_signal_connect_data(web_context, "download-started", G_CALLBACK(on_download_started),
                        context.release(), &delete_context, GConnectFlags{});
}

}  // namespace tavik::shell
