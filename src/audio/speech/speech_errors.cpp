/*
 * Turns WebSocket upgrade statuses and Boost error codes into the speech client's user-facing
 * messages; read failures are sorted into an orderly close or dropped connection, a service error,
 * or a timeout.
 */
#include "audio/speech/speech_errors.h"

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/websocket/error.hpp>

namespace tavik::audio::speech {

namespace websocket = boost::beast::websocket;

std::string describe_handshake_status(unsigned status) {
  switch (status) {
    // Both 401 and 403 count as invalid credentials; any unlisted status, e.g. 500, gives "Invalid
    // response from server: HTTP status 500".
    case 401:
    case 403:
      return std::string(kInvalidCredentials);
    case 429:
      return std::string(kRateLimited);
    case 400:
      return std::string(kMalformedRequest);
    default:
      return "Invalid response from server: HTTP status " + std::to_string(status);
  }
}

std::string describe_io_error(const boost::system::error_code& error) {
  return "IO error: " + error.message();
}

std::string describe_read_error(const boost::system::error_code& error,
                                const websocket::close_reason& close) {
  if (error == websocket::error::closed) {
    const auto code = static_cast<std::uint16_t>(close.code);
    // Normal, going-away and no close code count as orderly; e.g. code 1011 with an empty reason
    // gives "Server connection closed due to error: close code 1011".
    const bool orderly = close.code == websocket::close_code::normal ||
                         close.code == websocket::close_code::going_away ||
                         close.code == websocket::close_code::none;
    std::string reason(close.reason.data(), close.reason.size());
    if (reason.empty())
      reason = orderly ? "the service closed the connection" : "close code " + std::to_string(code);
    return (orderly ? "Disconnected from server: " : "Server connection closed due to error: ") +
           reason;
  }
  // A dropped transport, including TLS ending without its close notification, reads as a
  // disconnect with the library's own message.
  if (error == boost::asio::error::eof || error == boost::asio::error::connection_reset ||
      error == boost::asio::ssl::error::stream_truncated)
    return "Disconnected from server: " + error.message();
  if (error == boost::beast::error::timeout) return "Timed out waiting for server message";
  return describe_io_error(error);
}

}  // namespace tavik::audio::speech
