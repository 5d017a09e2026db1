# Live transcription: the speech-service client, the transcription task, its slot and the
# start/stop commands. Capture comes in through CaptureOpener (audio_capture.h), so this
# library does not link a capture backend; it reads the WAV header through the capture
# logic.
add_library(tavik_stt STATIC
  ${CMAKE_CURRENT_LIST_DIR}/speech/cancellation_token.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speech/console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speech/reconnect_backoff.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speech/request_id.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speech/speech_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speech/speech_messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speech/speech_config_body.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speech/speech_events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speech/speech_errors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speech/tls_context.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speech/name_lookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speech/getaddrinfo_resolve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speech/system_name_lookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speech/lookup_wait.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speech/speech_connection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speech/speech_connection_open.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speech/speech_audio_pump.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transcription_slot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transcription_commands.cpp
)
target_link_libraries(tavik_stt
  PUBLIC tavik_headers tavik_util tavik_audio_capture Boost::headers OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
