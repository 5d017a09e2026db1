/*
 * Lets any thread answer a page's script message exactly once, and push messages back into a page
 * load. A responder's answer takes its Pending out under the mutex, so whichever comes first wins:
 * resolve, reject or the destructor's rejection. The winner sends on the main thread or posts the
 * send there. A channel checks its window and page generation, then posts a delivery script that
 * checks both again when it runs.
 */
#include "platform/linux/shell/bridge.h"

#include "platform/linux/glib/glib_ptr.h"
#include "platform/linux/shell/bridge_protocol.h"
#include "platform/linux/shell/page_scripts.h"
#include "platform/linux/shell/shell_window.h"

namespace tavik::shell {

// The constructing thread is taken as the main thread, and both WebKit objects get a reference of
// their own so they outlive the message handler.
ScriptReplyResponder::Pending::Pending(WebKitScriptMessageReply* reply, JSCContext* js_context)
    : main_thread_(std::this_thread::get_id()),
      reply_(webkit_script_message_reply_ref(reply)),
      js_context_(JSC_CONTEXT(g_object_ref(js_context))) {}

ScriptReplyResponder::Pending::~Pending() {
  // Off the main thread only when the event loop is already gone; the process is ending
  // and WebKit objects must not be released from another thread, so they are left.
  if (std::this_thread::get_id() != main_thread_) return;
  webkit_script_message_reply_unref(reply_);
  g_object_unref(js_context_);
}

void ScriptReplyResponder::Pending::send(const std::string& envelope) {
  const auto value = glib::adopt_gobject(jsc_value_new_string(js_context_, envelope.c_str()));
  webkit_script_message_reply_return_value(reply_, value.get());
}

ScriptReplyResponder::ScriptReplyResponder(std::shared_ptr<MainDispatcher> dispatcher,
                                           WebKitScriptMessageReply* reply,
                                           JSCContext* js_context)
    : dispatcher_(std::move(dispatcher)), pending_(std::make_unique<Pending>(reply, js_context)) {}

ScriptReplyResponder::~ScriptReplyResponder() {
  answer(encode_rejected("the command ended without an answer"));
}

void ScriptReplyResponder::resolve(Json value) { answer(encode_resolved(value)); }

void ScriptReplyResponder::reject(std::string error) { answer(encode_rejected(error)); }

// If two threads answer at once, only the one that moved pending_ out sends; the other finds null
// and returns.
void ScriptReplyResponder::answer(std::string envelope) {
  std::unique_ptr<Pending> pending;
  {
    std::lock_guard lock(mutex_);
    pending = std::move(pending_);
  }
  if (!pending) return;  // answered already
  if (dispatcher_->is_main_thread()) {
    pending->send(envelope);
    return;
  }
  // Off the main thread the Pending rides in the posted task, so its WebKit objects are used and
  // released on the main thread.
  auto shared = std::shared_ptr<Pending>(std::move(pending));
  dispatcher_->post([shared, envelope = std::move(envelope)] { shared->send(envelope); });
}

PageChannel::PageChannel(std::weak_ptr<GtkShellWindow> window,
                         std::shared_ptr<MainDispatcher> dispatcher, std::uint64_t id,
                         std::uint64_t page_generation)
    : window_(std::move(window)),
      dispatcher_(std::move(dispatcher)),
      id_(id),
      page_generation_(page_generation) {}

Result<void> PageChannel::send(const Json& message) {
  const auto gone = [] { return make_error("the page that opened this channel is gone"); };
  {
    const auto window = window_.lock();
    if (!window || !window->page_is_current(page_generation_)) return gone();
  }
  auto script = channel_delivery_script(id_, message);
  std::lock_guard lock(order_);
  const bool queued = dispatcher_->post(
      [weak = window_, generation = page_generation_, script = std::move(script)] {
        if (const auto window = weak.lock(); window && window->page_is_current(generation))
          window->evaluate_script(script);
      });
  // A dispatcher that no longer takes tasks counts as the page being gone.
  if (!queued) return gone();
  return {};
}

}  // namespace tavik::shell
