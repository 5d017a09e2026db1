# Precompiled headers shared by every C++ target of a build tree: the standard library
# and nlohmann/json for all of them, with Boost.Asio, Beast and the TLS stream added for
# the network code. Each is parsed once per tree instead of once per translation unit.
# A target whose flags make a shared header unusable falls back to the plain headers
# (GCC warns; the warning is kept from failing the build).
option(TAVIK_PRECOMPILED_HEADERS "Share precompiled headers between the targets" ON)

set(TAVIK_PCH_COMMON
  <algorithm> <chrono> <cstdint> <functional> <map> <memory> <mutex> <optional> <span>
  <string> <string_view> <thread> <utility> <variant> <vector>
  <nlohmann/json.hpp>)
set(TAVIK_PCH_NETWORK
  <boost/asio/as_tuple.hpp> <boost/asio/awaitable.hpp> <boost/asio/co_spawn.hpp>
  <boost/asio/io_context.hpp> <boost/asio/ip/tcp.hpp> <boost/asio/ssl.hpp>
  <boost/asio/steady_timer.hpp> <boost/asio/use_awaitable.hpp>
  <boost/beast/core.hpp> <boost/beast/http.hpp> <boost/beast/ssl.hpp>
  <boost/beast/websocket.hpp> <boost/beast/websocket/ssl.hpp>)
# GLib's compile flags bring -pthread, which defines _REENTRANT, to the targets that use
# it; a header compiled without it would be refused there. Every target gets the flag.
if(TAVIK_PRECOMPILED_HEADERS)
  add_compile_options(-pthread)
endif()

# Targets that link the TLS library get the network header (its TLS error category needs
# OpenSSL at link time); the others, Asio users among them, get the common one.
set(TAVIK_PCH_NETWORK_LINKS "OpenSSL::SSL|tavik_stt|tavik_fake_speech_server|tavik_speech_test_doubles")

function(tavik_collect_targets directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    tavik_collect_targets(${subdirectory} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(tavik_pch_carrier name)
  set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Carries the precompiled header ${name}.\n")
  add_library(${name} STATIC ${source})
  target_link_libraries(${name} PRIVATE nlohmann_json::nlohmann_json Threads::Threads ${ARGN})
  foreach(header ${TAVIK_PCH_HEADERS})
    target_precompile_headers(${name} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endforeach()
endfunction()

# Call once, after every target is defined.
function(tavik_share_precompiled_headers)
  if(NOT TAVIK_PRECOMPILED_HEADERS)
    return()
  endif()
  tavik_collect_targets(${CMAKE_SOURCE_DIR} targets)

  set(TAVIK_PCH_HEADERS ${TAVIK_PCH_COMMON})
  tavik_pch_carrier(tavik_pch_common)
  set(TAVIK_PCH_HEADERS ${TAVIK_PCH_COMMON} ${TAVIK_PCH_NETWORK})
  tavik_pch_carrier(tavik_pch_network Boost::headers OpenSSL::SSL)

  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    if(NOT sources)
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    if(links AND "${links}" MATCHES "${TAVIK_PCH_NETWORK_LINKS}")
      target_precompile_headers(${target} REUSE_FROM tavik_pch_network)
    else()
      target_precompile_headers(${target} REUSE_FROM tavik_pch_common)
    endif()
    # A header that does not fit the target's flags is parsed instead: a warning, not an error.
    target_compile_options(${target} PRIVATE -Wno-error=invalid-pch)
  endforeach()
endfunction()
