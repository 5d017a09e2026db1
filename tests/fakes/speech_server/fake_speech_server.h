#pragma once
// A stand-in for the speech service on 127.0.0.1: a TLS WebSocket server on an ephemeral
// port that checks what the client sends (the upgrade request, speech.config first, the
// framing of audio messages) and answers each connection from a script.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "test_pki.h"

namespace tavik::testing {

inline constexpr std::string_view kTestSubscriptionKey = "fake-key-7f3c9a1e5b-do-not-print";

struct ServiceReply {
  std::string path;
  std::string body;  // JSON text
};

struct ConnectionScript {
  enum class Mode {
    Serve,          // upgrade, then reply
    RejectUpgrade,  // answer the upgrade request with `reject_status`
    StallTls,       // accept TCP and never answer the TLS handshake
  };
  Mode mode = Mode::Serve;
  unsigned reject_status = 401;
  // The replies go out once this many audio messages have arrived (0: right after the
  // upgrade), each carrying the client's request id.
  std::size_t reply_after_audio_messages = 1;
  std::vector<ServiceReply> replies;
  std::chrono::milliseconds reply_interval{0};  // pause before each reply after the first
  // Also reply once an audio message after the WAV header carries a sample byte that is
  // not zero, as a service that hears speech (set reply_after_audio_messages out of reach
  // to reply on sound alone).
  bool reply_on_sound = false;
  // Stop reading after this many audio messages, as a service that stalls (0: never).
  std::size_t stall_after_audio_messages = 0;
  enum class Then { WaitForClient, Close } then = Then::WaitForClient;
};

// What one upgraded (or refused) connection sent.
struct ObservedConnection {
  std::string target;
  bool key_matches = false;
  std::string connection_id;
  std::vector<std::string> text_paths;
  std::string request_id;          // X-RequestId of speech.config
  std::size_t audio_messages = 0;  // including the header message and the end message
  std::size_t audio_bytes = 0;     // sample bytes after the header message
  bool first_audio_is_wav = false;
  bool audio_ended = false;        // an empty audio message arrived
};

class FakeSpeechServer {
 public:
  using Script = std::function<ConnectionScript(std::size_t connection_index)>;
  using ReplyObserver =
      std::function<void(std::string_view path, std::chrono::steady_clock::time_point written)>;

  struct Options {
    ServerIdentity identity;
    Script script;
    ReplyObserver on_reply_written;  // called on the server's thread
  };

  explicit FakeSpeechServer(Options options);
  ~FakeSpeechServer();
  FakeSpeechServer(const FakeSpeechServer&) = delete;
  FakeSpeechServer& operator=(const FakeSpeechServer&) = delete;

  std::uint16_t port() const;
  // A SPEECH_ENDPOINT value for this server.
  std::string endpoint() const;

  std::size_t tcp_accepts() const;
  std::vector<ObservedConnection> connections() const;
  // Every way in which a client broke the protocol, in words.
  std::vector<std::string> violations() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A script that gives every connection the same answer.
FakeSpeechServer::Script same_for_every_connection(ConnectionScript script);

// A turn as the service plays it: turn.start, speech.startDetected, the given replies,
// speech.endDetected and turn.end.
std::vector<ServiceReply> scripted_turn(std::vector<ServiceReply> middle);
ServiceReply hypothesis(std::string_view text);
ServiceReply phrase(std::string_view status, std::string_view display_text = {});

}  // namespace tavik::testing
