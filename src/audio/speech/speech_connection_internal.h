#pragma once
// What the parts of SpeechConnection's implementation share.

#include <chrono>
#include <cstddef>
#include <string>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "audio/speech/speech_connection.h"
#include "audio/speech/speech_errors.h"
#include "audio/speech/speech_messages.h"
#include "util/result.h"

namespace tavik::audio::speech {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;

inline constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);

// The WebSocket layer masks an outgoing frame through a buffer of this size: one TLS
// record's worth, room for a batch of 48 kHz stereo float audio.
inline constexpr std::size_t AUDIO_WRITE_BUFFER_BYTES = 16384;

inline std::string now_timestamp() { return iso8601_utc(std::chrono::system_clock::now()); }

}  // namespace tavik::audio::speech
