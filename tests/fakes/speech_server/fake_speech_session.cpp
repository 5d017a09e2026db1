// The stand-in service's WebSocket session: accept the upgrade, read and check what the
// client sends, answer by the connection's script.
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "fake_speech_server_impl.h"

namespace tavik::testing {
namespace {

namespace websocket = beast::websocket;
using WebSocket = websocket::stream<TlsStream>;

// Writes each scripted reply as a text frame tagged with request_id, pausing reply_interval before
// every reply but the first. Returns false when run_session should stop (a write failed or the
// script closes) and true when it may keep reading.
asio::awaitable<bool> send_replies(WebSocket& ws, const ConnectionScript& script, const std::string& request_id,
                                   const FakeSpeechServer::Options& options) {
  bool first = true;
  for (const auto& reply : script.replies) {
    // A zero interval sends all replies back to back.
    if (!first && script.reply_interval.count() > 0) {
      asio::steady_timer pause(ws.get_executor(), script.reply_interval);
      // The wait's error is ignored; a cancelled timer only lets the next reply go out sooner.
      auto [paused] = co_await pause.async_wait(use_tuple);
      (void)paused;
    }
    first = false;
    const std::string message = reply_message(reply, request_id);
    // Set before every write, since the stream applies the frame kind to the messages it writes
    // next.
    ws.text(true);
    auto [error, written] = co_await ws.async_write(asio::buffer(message), use_tuple);
    (void)written;
    if (error) co_return false;
    // The callback gets the reply's path and the time just after its write completed.
    if (options.on_reply_written)
      options.on_reply_written(reply.path, std::chrono::steady_clock::now());
  }
  // With Then::Close the server closes normally after its last reply and reports the session over.
  if (script.then == ConnectionScript::Then::Close) {
    auto [error] = co_await ws.async_close(websocket::close_code::normal, use_tuple);
    (void)error;
    co_return false;
  }
  co_return true;
}

}  // namespace

// Accepts the WebSocket on the upgrade request serve already read, then reads until an error. Text
// frames are checked and speech.config sets request_id; binary frames are checked as audio and
// counted, and the count can start the single batch of replies or a stall.
asio::awaitable<void> FakeSpeechServer::Impl::run_session(TlsStream stream, UpgradeRequest request,
                                                         ConnectionScript script, std::size_t index) {
  WebSocket ws(std::move(stream));
  auto [accept_error] = co_await ws.async_accept(request, use_tuple);
  if (accept_error) co_return;

  std::string request_id;
  bool replied = false;
  // A threshold of zero replies before anything is read, while request_id is still empty, so those
  // replies carry an empty X-RequestId.
  if (script.reply_after_audio_messages == 0) {
    replied = true;
    const bool open = co_await send_replies(ws, script, request_id, options);
    if (!open) co_return;
  }
  for (;;) {
    beast::flat_buffer message;
    auto [error, size] = co_await ws.async_read(message, use_tuple);
    (void)size;
    if (error) co_return;
    // Copied whole because the checks and carries_sound all index into the raw bytes.
    const std::string bytes = beast::buffers_to_string(message.data());
    if (ws.got_text()) {
      check_text(index, bytes, request_id);
      continue;
    }
    check_audio(index, bytes, request_id);
    std::size_t audio_messages = 0;
    // Read from the shared record that check_audio has just incremented, so it includes this
    // message: the first audio message sees 1.
    observe(index, [&](ObservedConnection& seen) { audio_messages = seen.audio_messages; });
    // Replying on sound ignores the first audio message, which check_audio expects to be the WAV
    // header, and needs a non-zero byte after the header block.
    if (!replied && script.reply_on_sound && audio_messages > 1 && carries_sound(bytes)) {
      replied = true;
      const bool open = co_await send_replies(ws, script, request_id, options);
      if (!open) co_return;
    }
    // The counting trigger; with reply_after_audio_messages at SIZE_MAX, as main.cpp sets it, only
    // the sound trigger can fire in practice.
    if (!replied && audio_messages >= script.reply_after_audio_messages) {
      replied = true;
      const bool open = co_await send_replies(ws, script, request_id, options);
      if (!open) co_return;
    }
    // Checked after the reply triggers, so a reply due at the same count still goes out first;
    // zero disables the stall.
    if (script.stall_after_audio_messages != 0 &&
        audio_messages >= script.stall_after_audio_messages) {
      // Hold the connection without reading: the client's writes back up.
      asio::steady_timer forever(ws.get_executor(), std::chrono::hours(24));
      // Whether the timer expires or is cancelled, the session then ends without closing the
      // WebSocket.
      auto [stalled] = co_await forever.async_wait(use_tuple);
      (void)stalled;
      co_return;
    }
  }
}

}  // namespace tavik::testing
