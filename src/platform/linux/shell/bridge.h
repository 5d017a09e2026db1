#pragma once
// The two directions of the bridge: answers to the page's requests (one per request,
// delivered on the main thread) and push channels back to a page load.

#include <webkit2/webkit2.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/linux/shell/main_dispatcher.h"
#include "platform/shell.h"

namespace tavik::shell {

class GtkShellWindow;

// Answers one script message. The first answer counts; one dropped without an answer
// is rejected when the last reference goes.
class ScriptReplyResponder final : public platform::Responder {
 public:
  ScriptReplyResponder(std::shared_ptr<MainDispatcher> dispatcher, WebKitScriptMessageReply* reply,
                       JSCContext* js_context);
  ~ScriptReplyResponder() override;
  ScriptReplyResponder(const ScriptReplyResponder&) = delete;
  ScriptReplyResponder& operator=(const ScriptReplyResponder&) = delete;

  void resolve(Json value) override;
  void reject(std::string error) override;

 private:
  // The WebKit side of the reply; released on the main thread only.
  class Pending {
   public:
    Pending(WebKitScriptMessageReply* reply, JSCContext* js_context);
    ~Pending();
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    void send(const std::string& envelope);

   private:
    std::thread::id main_thread_;
    WebKitScriptMessageReply* reply_;
    JSCContext* js_context_;
  };

  void answer(std::string envelope);

  std::shared_ptr<MainDispatcher> dispatcher_;
  std::mutex mutex_;
  std::unique_ptr<Pending> pending_;
};

// A channel the page registered, bound to the page load that passed it.
class PageChannel final : public platform::EventChannel {
 public:
  PageChannel(std::weak_ptr<GtkShellWindow> window, std::shared_ptr<MainDispatcher> dispatcher,
              std::uint64_t id, std::uint64_t page_generation);
  Result<void> send(const Json& message) override;

 private:
  std::weak_ptr<GtkShellWindow> window_;
  std::shared_ptr<MainDispatcher> dispatcher_;
  std::uint64_t id_;
  std::uint64_t page_generation_;
  std::mutex order_;  // keeps one channel's concurrent sends queued in call order
};

}  // namespace tavik::shell
