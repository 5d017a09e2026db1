/*
 * Sets up a client TLS context in a fixed order. SSLv2, SSLv3, TLS 1.0 and TLS 1.1 are switched
 * off, the system trust store is loaded, the optional extra CA file is added to it, and then peer
 * verification is turned on. The first step that fails stops the setup and returns a message
 * naming that step.
 */
#include "audio/speech/tls_context.h"

namespace tavik::audio::speech {

namespace ssl = boost::asio::ssl;

Result<void> configure_client_tls(ssl::context& context,
                                  const std::optional<std::string>& extra_ca_file) {
  boost::system::error_code ec;
  context.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                          ssl::context::no_sslv3 | ssl::context::no_tlsv1 |
                          ssl::context::no_tlsv1_1,
                      ec);
  if (ec) return make_error("IO error: cannot set TLS options: " + ec.message());
  context.set_default_verify_paths(ec);
  if (ec) return make_error("IO error: cannot load the system's certificates: " + ec.message());
  if (extra_ca_file) {
    context.load_verify_file(*extra_ca_file, ec);
    if (ec) return make_error("IO error: cannot read SPEECH_CA_FILE: " + ec.message());
  }
  context.set_verify_mode(ssl::verify_peer, ec);
  if (ec) return make_error("IO error: cannot enable certificate checks: " + ec.message());
  return {};
}

}  // namespace tavik::audio::speech
