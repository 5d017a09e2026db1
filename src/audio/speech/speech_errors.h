#pragma once
// The speech client's error descriptions, as the user and the page see them.

#include <string>
#include <string_view>

#include <boost/asio/error.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <boost/system/error_code.hpp>

#include "util/result.h"

namespace tavik::audio::speech {

inline constexpr std::string_view kInvalidCredentials = "Invalid credentials";
inline constexpr std::string_view kRateLimited = "Rate limited";
inline constexpr std::string_view kMalformedRequest = "Malformed request";

// The refusal of the WebSocket upgrade, by its HTTP status.
std::string describe_handshake_status(unsigned status);

// A failure of a network step (resolve, connect, TLS, upgrade, write).
std::string describe_io_error(const boost::system::error_code& error);

// What a network step given up by cancellation (a stop, quitting) answers.
inline Error cancelled_error() { return make_error(describe_io_error(boost::asio::error::operation_aborted)); }

// A failed read of the next service message. `close` is the close frame the service
// sent, when the failure is its closing the connection.
std::string describe_read_error(const boost::system::error_code& error,
                                const boost::beast::websocket::close_reason& close);

}  // namespace tavik::audio::speech
