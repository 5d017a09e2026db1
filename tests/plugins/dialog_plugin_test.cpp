// The dialog plugin's native GTK dialogs and the web view's alert/confirm dialogs, under
// the private display of scripts/with-test-env.sh.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "plugin_shell.h"
#include "platform/backend.h"
#include "platform/linux/plugins/script_dialog.h"

namespace tavik::plugins {
namespace {

using testing::PluginShell;
using tavik::testing::RecordingResponder;

// Runs one non-blocking iteration of the default GLib main context at a time until done() holds,
// returning false once limit has passed. It spins rather than sleeps, and done() is tested before
// the deadline on each pass.
template <class Done>
bool spin_until(Done done, std::chrono::seconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
  }
  return true;
}

// Polls the toplevel windows for a visible GtkMessageDialog and keeps the last one in the list, or
// returns null after spin_until's 20 seconds.
GtkDialog* open_message_dialog() {
  GtkDialog* found = nullptr;
  spin_until([&] {
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item != nullptr; item = item->next)
      if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data)))
        found = GTK_DIALOG(item->data);
    // Frees only the list; the windows in it are not owned by the caller.
    g_list_free(toplevels);
    return found != nullptr;
  });
  return found;
}

std::string button_label(GtkDialog* dialog, int response) {
  GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, response);
  return button != nullptr ? gtk_button_get_label(GTK_BUTTON(button)) : "<none>";
}

class DialogPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipped rather than failed outside the private display that the script sets up.
    if (std::getenv("TAVIK_TEST_ENV") == nullptr) GTEST_SKIP() << "needs scripts/with-test-env.sh";
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  }

  // Builds a request named "plugin:dialog|" plus the command, hands it to the plugin with the
  // shell's handle, and returns the responder so the test can wait for the answer and inspect it.
  std::shared_ptr<RecordingResponder> send(std::string_view command, Json args) {
    auto sent = tavik::testing::make_request("plugin:dialog|" + std::string(command), std::move(args));
    plugin_->handle(command, sent.request, shell_.handle());
    return sent.responder;
  }

  PluginShell shell_;
  std::unique_ptr<platform::Plugin> plugin_ = platform::make_dialog_plugin();
};

TEST_F(DialogPluginTest, AskShowsTheLogoutQuestionAndAnswersTheChosenButton) {
  struct Case {
    int response;  // what the user does
    Json answer;
  };
  // Accept answers true; reject and closing the window both answer false.
  const Case cases[] = {{GTK_RESPONSE_ACCEPT, true}, {GTK_RESPONSE_REJECT, false}, {GTK_RESPONSE_DELETE_EVENT, false}};
  for (const auto& c : cases) {
    auto responder = send("ask", {{"message", "Are you sure you want logout?"}, {"title", "Logout"},
                                  {"kind", "warning"}, {"okLabel", "Logout"}});
    GtkDialog* dialog = open_message_dialog();
    ASSERT_NE(dialog, nullptr);
    // No answer may arrive until the dialog gets a response.
    EXPECT_FALSE(responder->answer()) << "answered before the user chose";

    gchar* text = nullptr;
    GtkMessageType type = GTK_MESSAGE_OTHER;
    g_object_get(dialog, "text", &text, "message-type", &type, nullptr);
    EXPECT_STREQ(text, "Are you sure you want logout?");
    g_free(text);
    EXPECT_EQ(type, GTK_MESSAGE_WARNING);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Logout");
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
    EXPECT_EQ(button_label(dialog, GTK_RESPONSE_ACCEPT), "Logout");
    EXPECT_EQ(button_label(dialog, GTK_RESPONSE_REJECT), "No");

    // Emits the response directly, in place of a click.
    gtk_dialog_response(dialog, c.response);
    ASSERT_TRUE(spin_until([&] { return responder->answer().has_value(); }));
    const auto answer = *responder->answer();
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.value, c.answer);
    // Exactly one answer per request.
    EXPECT_EQ(responder->answer_count(), 1);
  }
}

TEST_F(DialogPluginTest, ConfirmAndMessageUseTheirOwnButtonsAndAnswers) {
  auto confirm = send("confirm", {{"message", "Continue?"}});
  GtkDialog* dialog = open_message_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(button_label(dialog, GTK_RESPONSE_ACCEPT), "Ok");
  EXPECT_EQ(button_label(dialog, GTK_RESPONSE_REJECT), "Cancel");
  // With no title argument the dialog takes the application's name.
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Tavik");
  gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(spin_until([&] { return confirm->answer().has_value(); }));
  EXPECT_EQ(*confirm->answer()->result(), Json(true));

  auto message = send("message", {{"message", "Saved"}, {"kind", "error"}});
  dialog = open_message_dialog();
  ASSERT_NE(dialog, nullptr);
  // The message dialog has no reject button.
  EXPECT_EQ(button_label(dialog, GTK_RESPONSE_REJECT), "<none>");
  // Destroyed without an answer (its parent went away): the request is still answered.
  gtk_widget_destroy(GTK_WIDGET(dialog));
  ASSERT_TRUE(spin_until([&] { return message->answer().has_value(); }));
  // A message dialog answers null, here even though it was destroyed without a response.
  EXPECT_EQ(*message->answer()->result(), Json(nullptr));
  EXPECT_EQ(message->answer_count(), 1);
}

TEST_F(DialogPluginTest, FileDialogsAreRefused) {
  for (const char* command : {"open", "save"}) {
    // File commands are answered at once with an error, without running the main loop.
    const auto answer = send(command, Json::object())->answer();
    ASSERT_TRUE(answer);
    ASSERT_FALSE(answer->ok);
    EXPECT_EQ(answer->error, "File dialogs are not available in this application");
  }
}

// A window whose web view shows the page's dialogs as the shell's windows do, loaded with
// `script`.
GtkWidget* page_window(const char* script) {
  // The title lets tests check that a page dialog takes its parent window's title.
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Main");
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  // The window is passed as user data and becomes the dialog's parent; show_script_dialog's result
  // is returned as the signal's result to WebKit.
  g_signal_connect(view, "script-dialog",
                   G_CALLBACK(+[](WebKitWebView*, WebKitScriptDialog* dialog, gpointer parent) -> gboolean {
                     return platform::show_script_dialog(dialog, GTK_WINDOW(parent));
                   }),
                   window);
  gtk_widget_show_all(window);
  // The script runs on load, so the dialogs appear only after the page has loaded.
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), (std::string("<script>window.onload = () => { ") + script + " };</script>").c_str(),
                            "https://app.example/");
  return window;
}

// Relies on page_window making the web view the window's only child.
WebKitWebView* view_of(GtkWidget* window) { return WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window))); }

TEST_F(DialogPluginTest, PageConfirmShowsANativeDialog) {
  GtkWidget* window =
      page_window("document.title = 'answer:' + confirm('Proceed?'); alert('Done'); document.title += ':alerted';");
  WebKitWebView* view = view_of(window);

  GtkDialog* dialog = open_message_dialog();
  ASSERT_NE(dialog, nullptr);
  gchar* text = nullptr;
  g_object_get(dialog, "text", &text, nullptr);
  EXPECT_STREQ(text, "Proceed?");
  g_free(text);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Main");
  gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT);

  // The alert follows once confirm has returned.
  ASSERT_TRUE(spin_until([&] {
    GtkDialog* next = open_message_dialog();
    // The confirm dialog may still be listed for a while, so only a different dialog counts as the
    // alert.
    if (next == nullptr || next == dialog) return false;
    gtk_dialog_response(next, GTK_RESPONSE_ACCEPT);
    return true;
  }));
  ASSERT_TRUE(spin_until([&] {
    const char* title = webkit_web_view_get_title(view);
    // "answer:true:alerted" means confirm returned true from the accept and then alert returned.
    return title != nullptr && std::string(title) == "answer:true:alerted";
  }));
  gtk_widget_destroy(window);
}

// Longer than a dialog request may be: answered as dismissed, and nothing is shown.
TEST_F(DialogPluginTest, PageDialogsLongerThanTheLimitAreDismissedUnseen) {
  // The over-limit alert, confirm and prompts return without being shown: confirm as false, prompt
  // as null, even when only its default text is too long. The last confirm, exactly 2048 bytes, is
  // the only dialog shown.
  GtkWidget* window = page_window(
      "const long = 'm'.repeat(2049); alert(long); "
      "document.title = `${confirm(long)}:${prompt(long)}:${prompt('Name?', long)}`; "
      "document.title += ':' + confirm('m'.repeat(2048));");
  WebKitWebView* view = view_of(window);

  // The first dialog shown is the confirm within the limit: the longer ones were not.
  GtkDialog* dialog = open_message_dialog();
  ASSERT_NE(dialog, nullptr);
  gchar* text = nullptr;
  g_object_get(dialog, "text", &text, nullptr);
  // The text is guarded so a null value fails the comparison instead of crashing.
  EXPECT_EQ(std::string(text != nullptr ? text : ""), std::string(2048, 'm'));
  g_free(text);
  gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(spin_until([&] {
    const char* title = webkit_web_view_get_title(view);
    // "false:null:null:true": the three dismissed dialogs and then the accepted confirm.
    return title != nullptr && std::string(title) == "false:null:null:true";
  }));
  gtk_widget_destroy(window);
}

}  // namespace
}  // namespace tavik::plugins
