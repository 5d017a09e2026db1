#pragma once
// The system's own name lookup, which blocks for as long as the resolver takes. Its
// failures are worded as Asio's resolver worded them, so users see the same texts.

#include <string>

#include <boost/system/error_code.hpp>

#include "audio/speech/name_lookup.h"
#include "util/result.h"

namespace tavik::audio::speech {

// getaddrinfo for TCP, with only the address families this machine has configured.
Result<Addresses> resolve_with_getaddrinfo(const std::string& host, const std::string& port);

// What getaddrinfo's `code` stands for; `os_error` is errno, which EAI_SYSTEM refers to.
boost::system::error_code lookup_error(int code, int os_error);

}  // namespace tavik::audio::speech
