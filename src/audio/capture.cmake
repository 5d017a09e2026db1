# Sound devices, capture set-up, the streaming WAV header and the sample channel. Pure
# logic over platform::AudioHost; the program links a backend (tavik_audio_pulse).
add_library(tavik_audio_capture STATIC
  ${CMAKE_CURRENT_LIST_DIR}/capture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture_fault.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/devices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sample_channel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sample_forwarder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wav_header.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wake_signal.cpp
)
target_link_libraries(tavik_audio_capture PUBLIC tavik_headers Threads::Threads)
tavik_publish_headers(tavik_audio_capture audio)
