// The message-dialog plugin: yes/no, OK/cancel and plain message dialogs for the page,
// shown on the main thread and answered when the user closes them.

#include "platform/linux/plugins/dialog_plugin.h"

#include "platform/linux/plugins/dialog_request.h"
#include "platform/linux/plugins/message_dialog.h"

namespace tavik::plugins {
namespace {

class DialogPlugin final : public platform::Plugin {
 public:
  std::string name() const override { return "dialog"; }

  // Commands are checked in order: open and save are refused, then unknown names are refused. Only
  // ask, confirm and message get parsed, and parsing happens on the calling thread.
  void handle(std::string_view command, platform::CommandRequest& request,
              const std::shared_ptr<platform::ShellHandle>& shell) override {
    auto responder = request.responder;
    if (command == "open" || command == "save") {
      responder->reject("File dialogs are not available in this application");
      return;
    }
    if (command != "ask" && command != "confirm" && command != "message") {
      responder->reject("Command plugin:dialog|" + std::string(command) + " not found");
      return;
    }
    auto spec = parse_dialog_request(command, request, shell->context().config.product_name);
    if (!spec) {
      responder->reject(spec.error());
      return;
    }
    const DialogAnswer kind = answer_kind(command);
    // The spec is moved into the task and the responder is shared by both lambdas. The window
    // label is resolved to a parent window on the main thread when the dialog is shown.
    shell->run_on_main([spec = std::move(spec).value(), kind, responder, label = request.window_label] {
      show_message_dialog(spec, find_parent_window(label), [kind, responder](bool accepted) {
        // A message dialog resolves to null; ask and confirm resolve to whether the user accepted.
        responder->resolve(kind == DialogAnswer::Null ? Json(nullptr) : Json(accepted));
      });
    });
  }
};

}  // namespace

std::unique_ptr<platform::Plugin> make_dialog_plugin_instance() { return std::make_unique<DialogPlugin>(); }

}  // namespace tavik::plugins
