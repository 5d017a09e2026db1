/*
 * Describes this client and machine for the speech.config message: local_client_description fills
 * the kernel name and release from uname, and make_speech_config_body nests them with the
 * program's name and version into compact JSON.
 */
#include "audio/speech/speech_config_body.h"

#include <sys/utsname.h>

#include "util/json.h"

namespace tavik::audio::speech {

ClientDescription local_client_description() {
  ClientDescription client;
  struct utsname names {};
  if (uname(&names) == 0) {
    client.os_name = names.sysname;
    client.os_version = names.release;
  } else {
    // When uname fails, os_version stays empty and only the name falls back.
    client.os_name = "Linux";
  }
  return client;
}

std::string make_speech_config_body(const ClientDescription& client) {
  Json body = {
      {"context",
       {
           {"system",
            {{"name", client.name}, {"version", client.version}, {"build", "native"},
             {"lang", "C++"}}},
           {"os",
            {{"platform", "Linux"}, {"name", client.os_name}, {"version", client.os_version}}},
           {"audio",
            {{"source",
              {{"connectivity", "Unknown"},
               {"manufacturer", ""},
               {"model", ""},
               {"type", ""}}}}},
       }},
  };
  return body.dump();
}

}  // namespace tavik::audio::speech
