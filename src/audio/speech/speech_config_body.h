#pragma once
// The body of the speech.config message that opens every recognition request: who is
// speaking to the service (this program and the operating system) and a description of
// the audio source, which we do not know beyond "Unknown".

#include <string>

namespace tavik::audio::speech {

struct ClientDescription {
  std::string name = "tavik-desktop";
  std::string version = "0.1.0";
  std::string os_name;     // kernel name, e.g. "Linux"
  std::string os_version;  // kernel release
};

// This program on this machine.
ClientDescription local_client_description();

// Compact JSON text.
std::string make_speech_config_body(const ClientDescription& client);

}  // namespace tavik::audio::speech
