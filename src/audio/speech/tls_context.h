#pragma once
// The TLS settings of the speech connection: the system's trust anchors, plus one extra
// anchor file when SPEECH_CA_FILE names one; the peer's certificate is always verified.

#include <optional>
#include <string>

#include <boost/asio/ssl/context.hpp>

#include "util/result.h"

namespace tavik::audio::speech {

Result<void> configure_client_tls(boost::asio::ssl::context& context,
                                  const std::optional<std::string>& extra_ca_file);

}  // namespace tavik::audio::speech
