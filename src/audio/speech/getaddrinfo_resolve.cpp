/*
 * Blocking name lookup for TCP. getaddrinfo's failure codes go through lookup_error to Asio error
 * codes, which give the shared error text. Its IPv4 and IPv6 results are copied into Asio
 * endpoints.
 */
#include "audio/speech/getaddrinfo_resolve.h"

#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <boost/asio/error.hpp>

#include "audio/speech/speech_errors.h"

namespace tavik::audio::speech {

namespace {

// Deleter that frees the list on every return path.
struct AddressInfoFree {
  void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};

}  // namespace

boost::system::error_code lookup_error(int code, int os_error) {
  namespace error = boost::asio::error;
  switch (code) {
    case 0:
      return {};
    case EAI_AGAIN:
      return error::host_not_found_try_again;
    case EAI_BADFLAGS:
      return error::invalid_argument;
    case EAI_FAIL:
      return error::no_recovery;
    case EAI_FAMILY:
      return error::address_family_not_supported;
    case EAI_MEMORY:
      return error::no_memory;
    case EAI_NONAME:
#if defined(EAI_ADDRFAMILY)
    case EAI_ADDRFAMILY:
#endif
#if defined(EAI_NODATA) && EAI_NODATA != EAI_NONAME
    case EAI_NODATA:
#endif
      return error::host_not_found;
    case EAI_SERVICE:
      return error::service_not_found;
    case EAI_SOCKTYPE:
      return error::socket_type_not_supported;
    default:  // EAI_SYSTEM, and any code this list does not know
      // Under EAI_SYSTEM the real cause is in errno.
      return {os_error, boost::system::system_category()};
  }
}

Result<Addresses> resolve_with_getaddrinfo(const std::string& host, const std::string& port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = AI_ADDRCONFIG;
  addrinfo* found = nullptr;
  // Cleared so that an older errno is not reported as the lookup's cause.
  errno = 0;
  const int code = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
  // Read at once, before later calls can overwrite it.
  const int os_error = errno;
  // Takes ownership before the error check; a null list calls no deleter.
  const std::unique_ptr<addrinfo, AddressInfoFree> list(found);
  if (code != 0) return make_error(describe_io_error(lookup_error(code, os_error)));

  Addresses addresses;
  for (const addrinfo* entry = list.get(); entry; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6) continue;
    boost::asio::ip::tcp::endpoint address;
    // Entries whose address does not fit the endpoint's storage are skipped.
    if (entry->ai_addrlen > address.capacity()) continue;
    std::memcpy(address.data(), entry->ai_addr, entry->ai_addrlen);
    address.resize(entry->ai_addrlen);
    addresses.push_back(address);
  }
  return addresses;
}

}  // namespace tavik::audio::speech
