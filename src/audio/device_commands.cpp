/*
 * Wraps the device listings and default names as JSON for the page's commands, and each handler
 * builds a fresh host per call. Any listing failure collapses to DEVICE_LIST_ERROR, which drops
 * the detailed text. A missing default device, or one whose name cannot be read, gives JSON null
 * rather than an error.
 */
#include "audio/device_commands.h"

#include <utility>

#include "audio/devices.h"

namespace tavik::audio {
namespace {

Result<Json> names_or_error(Result<std::vector<std::string>> names) {
  if (!names) return make_error(DEVICE_LIST_ERROR);
  Json list = Json::array();
  for (auto& name : *names) list.push_back(std::move(name));
  return list;
}

Json name_or_null(std::optional<std::string> name) {
  return name ? Json(std::move(*name)) : Json(nullptr);
}

}  // namespace

Result<Json> list_audios(platform::AudioHost& host, std::ostream& out) {
  return names_or_error(list_output_devices(host, out));
}

Result<Json> list_mics(platform::AudioHost& host, std::ostream& out) {
  return names_or_error(list_input_devices(host, out));
}

Result<Json> default_audio(platform::AudioHost& host) {
  return name_or_null(default_output_device_name(host));
}

Result<Json> default_mic(platform::AudioHost& host) {
  return name_or_null(default_input_device_name(host));
}

void install_device_commands(AudioCommandHandlers& handlers, AudioHostFactory make_host) {
  handlers.list_audios = [make_host]() { return list_audios(*make_host()); };
  handlers.list_mics = [make_host]() { return list_mics(*make_host()); };
  handlers.default_audio = [make_host]() { return default_audio(*make_host()); };
  // Only the last handler takes make_host by move; the three before it copied it already.
  handlers.default_mic = [make_host = std::move(make_host)]() { return default_mic(*make_host()); };
}

}  // namespace tavik::audio
