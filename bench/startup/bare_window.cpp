// The yardstick of the start-up benchmark: a plain GTK window with a WebKitGTK web view,
// every setting at its default, that serves a built page folder through a custom scheme
// and opens its sign-in address, as the program's auth window does.
// Usage: tavik_bench_bare_window <dist folder>

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

const char* content_type(const fs::path& file) {
  const std::string ext = file.extension().string();
  if (ext == ".html") return "text/html";
  if (ext == ".js") return "text/javascript";
  if (ext == ".css") return "text/css";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".png") return "image/png";
  return "application/octet-stream";
}

// Real files answer with their content; any other address is the page's route.
void serve(WebKitURISchemeRequest* request, gpointer data) {
  const fs::path& root = *static_cast<const fs::path*>(data);
  std::string path = webkit_uri_scheme_request_get_path(request);
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  fs::path file = root / path;
  std::error_code ec;
  if (path.empty() || path.find("..") != std::string::npos || !fs::is_regular_file(file, ec))
    file = root / "index.html";
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto size = static_cast<gssize>(bytes.size());
  GInputStream* stream = g_memory_input_stream_new_from_data(g_memdup2(bytes.data(), bytes.size()), size, g_free);
  webkit_uri_scheme_request_finish(request, stream, size, content_type(file));
  g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    g_printerr("usage: %s <dist folder>\n", argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);
  const fs::path root = fs::absolute(argv[1]);

  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "tavik", serve, const_cast<fs::path*>(&root), nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare web view");
  gtk_window_set_default_size(GTK_WINDOW(window), 950, 550);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "tavik://localhost/auth/step1");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
