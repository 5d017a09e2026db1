/*
 * Implements the host interface on the sound server. Each host opens one connection lazily, keeps
 * it and shares it through shared_ptr with every device it hands out, so devices and their streams
 * keep the connection alive. Every query follows the same steps: take the loop lock, start a
 * server operation whose callback fills a query struct and signals, then let finish_operation wait
 * out the deadline. Sinks and non-monitor sources become Endpoint snapshots wrapped in
 * PulseDevice. Recording from a device opens a PulseRecordStream on the snapshot's capture source,
 * which for a sink is its monitor.
 */
#include "platform/linux/audio/pulse_host.h"

#include <utility>
#include <vector>

#include "platform/linux/audio/pulse_connection.h"
#include "platform/linux/audio/pulse_format.h"
#include "platform/linux/audio/pulse_record_stream.h"

namespace tavik::platform::pulse {
namespace {

// What we keep of a sink or source: a snapshot taken when the device was listed.
struct Endpoint {
  // capture_source holds the monitor's name for a sink and the source's own name for a source;
  // when the server gives none it is empty, and build_input_stream then refuses.
  DeviceDirection direction = DeviceDirection::Output;
  std::string name;         // the server's name
  std::string description;  // what a user sees
  std::string capture_source;
  pa_sample_spec spec{};
  pa_channel_map map{};
  bool unplugged = false;
};

// A device with no active port counts as plugged in; only a port the server marks unavailable
// hides it from devices().
template <class Info>
bool active_port_unplugged(const Info* info) {
  return info->active_port && info->active_port->available == PA_PORT_AVAILABLE_NO;
}

Endpoint endpoint_of(const pa_sink_info* info) {
  return Endpoint{DeviceDirection::Output,
                  info->name ? info->name : "",
                  info->description ? info->description : "",
                  info->monitor_source_name ? info->monitor_source_name : "",
                  info->sample_spec,
                  info->channel_map,
                  active_port_unplugged(info)};
}

Endpoint endpoint_of(const pa_source_info* info) {
  return Endpoint{DeviceDirection::Input,
                  info->name ? info->name : "",
                  info->description ? info->description : "",
                  info->name ? info->name : "",
                  info->sample_spec,
                  info->channel_map,
                  active_port_unplugged(info)};
}

bool is_monitor(const pa_sink_info*) { return false; }
// A source whose monitor_of_sink holds a sink index mirrors that sink; a sink is never a monitor.
bool is_monitor(const pa_source_info* info) { return info->monitor_of_sink != PA_INVALID_INDEX; }

// Collects the answers of one sink or source query.
template <class Info>
struct EndpointQuery {
  const PulseConnection* connection = nullptr;
  std::vector<Endpoint> endpoints;
  bool done = false;
  bool failed = false;

  // The server calls this once per device with eol 0, then once more with a positive eol at the
  // end or a negative one on error. Only that last call sets done and signals, so the waiter wakes
  // once, with the list complete.
  static void on_info(pa_context*, const Info* info, int eol, void* userdata) {
    auto* query = static_cast<EndpointQuery*>(userdata);
    if (eol != 0) {
      query->failed = eol < 0;
      query->done = true;
      query->connection->signal();
      return;
    }
    if (!is_monitor(info)) query->endpoints.push_back(endpoint_of(info));
  }
};

struct ServerDefaults {
  std::string sink;
  std::string source;
};

struct DefaultsQuery {
  const PulseConnection* connection = nullptr;
  ServerDefaults defaults;
  bool done = false;

  // Server info arrives in a single call. A null info still ends the wait, but leaves both names
  // empty, which the default lookups treat as no device.
  static void on_info(pa_context*, const pa_server_info* info, void* userdata) {
    auto* query = static_cast<DefaultsQuery*>(userdata);
    if (info) {
      if (info->default_sink_name) query->defaults.sink = info->default_sink_name;
      if (info->default_source_name) query->defaults.source = info->default_source_name;
    }
    query->done = true;
    query->connection->signal();
  }
};

// `start` begins the query under the lock; returns the endpoints it found.
template <class Info, class Start>
Result<std::vector<Endpoint>> query_endpoints(const PulseConnection& connection, Start start) {
  // The lock covers both starting the operation and waiting for it. The query lives on this stack
  // frame, and it stays valid only because finish_operation cancels a late operation before
  // returning.
  auto held = connection.lock();
  EndpointQuery<Info> query;
  query.connection = &connection;
  auto finished = connection.finish_operation(start(connection.context(), &EndpointQuery<Info>::on_info, &query),
                                              query.done);
  if (!finished) return make_error(finished.error());
  // failed comes from a negative eol, so the context's error explains it.
  if (query.failed) return make_error(connection.last_error());
  return std::move(query.endpoints);
}

Result<std::vector<Endpoint>> list_sinks(const PulseConnection& connection) {
  return query_endpoints<pa_sink_info>(connection, [](pa_context* context, auto callback, auto* query) {
    return pa_context_get_sink_info_list(context, callback, query);
  });
}

Result<std::vector<Endpoint>> list_sources(const PulseConnection& connection) {
  return query_endpoints<pa_source_info>(connection, [](pa_context* context, auto callback, auto* query) {
    return pa_context_get_source_info_list(context, callback, query);
  });
}

// A failed lookup and an unknown name both give nullopt, and the error text is dropped. A by-name
// query yields at most the one matching device.
std::optional<Endpoint> sink_named(const PulseConnection& connection, const std::string& name) {
  auto found = query_endpoints<pa_sink_info>(connection, [&](pa_context* context, auto callback, auto* query) {
    return pa_context_get_sink_info_by_name(context, name.c_str(), callback, query);
  });
  if (!found || found->empty()) return std::nullopt;
  return std::move(found->front());
}

// Monitors are not input devices, so a monitor as the default source means none.
std::optional<Endpoint> source_named(const PulseConnection& connection, const std::string& name) {
  auto found = query_endpoints<pa_source_info>(connection, [&](pa_context* context, auto callback, auto* query) {
    return pa_context_get_source_info_by_name(context, name.c_str(), callback, query);
  });
  if (!found || found->empty()) return std::nullopt;
  return std::move(found->front());
}

Result<ServerDefaults> server_defaults(const PulseConnection& connection) {
  auto held = connection.lock();
  DefaultsQuery query;
  query.connection = &connection;
  auto finished = connection.finish_operation(
      pa_context_get_server_info(connection.context(), &DefaultsQuery::on_info, &query), query.done);
  if (!finished) return make_error(finished.error());
  return std::move(query.defaults);
}

class PulseDevice final : public AudioDevice {
 public:
  PulseDevice(std::shared_ptr<PulseConnection> connection, Endpoint endpoint)
      : connection_(std::move(connection)), endpoint_(std::move(endpoint)) {}

  // The human-readable description is preferred; the server's name is the fallback.
  Result<std::string> name() const override {
    if (!endpoint_.description.empty()) return endpoint_.description;
    if (!endpoint_.name.empty()) return endpoint_.name;
    return make_error("the sound server reports no name for this device");
  }

  DeviceDirection direction() const override { return endpoint_.direction; }

  // Channels and rate come straight from the snapshot's spec. The format passes through
  // library_format and then capture_format: a sink at 24-bit reports F32, and a source at 16-bit
  // reports I16.
  Result<DeviceConfig> default_config() const override {
    const auto format = library_format(endpoint_.spec.format);
    if (!format) {
      const char* server_name = pa_sample_format_to_string(endpoint_.spec.format);
      return make_error(std::string("unknown sample format ") + (server_name ? server_name : "(invalid)"));
    }
    return DeviceConfig{endpoint_.spec.channels, endpoint_.spec.rate, std::nullopt,
                        capture_format(endpoint_.direction, *format)};
  }

  Result<std::unique_ptr<InputStream>> build_input_stream(const StreamConfig& config, SampleFormat format,
                                                          StreamDataCallback on_data,
                                                          StreamErrorCallback on_error) override {
    if (endpoint_.capture_source.empty()) return make_error("the device has no source to record");
    // The snapshot's channel map goes with the target, so open can keep the device's layout when
    // the channel count matches.
    auto stream = PulseRecordStream::open(connection_, RecordTarget{endpoint_.capture_source, endpoint_.map},
                                          config, format, std::move(on_data), std::move(on_error));
    if (!stream) return make_error(stream.error());
    return std::unique_ptr<InputStream>(std::move(*stream));
  }

 private:
  std::shared_ptr<PulseConnection> connection_;
  Endpoint endpoint_;
};

class PulseAudioHost final : public AudioHost {
 public:
  explicit PulseAudioHost(PulseHostOptions options) : options_(std::move(options)) {}

  // Sinks are listed before sources. If either listing fails, the whole call fails and returns no
  // partial list.
  Result<std::vector<std::shared_ptr<AudioDevice>>> devices() override {
    auto connection = connect();
    if (!connection) return make_error(connection.error());
    auto sinks = list_sinks(**connection);
    if (!sinks) return make_error(sinks.error());
    auto sources = list_sources(**connection);
    if (!sources) return make_error(sources.error());
    std::vector<std::shared_ptr<AudioDevice>> devices;
    // Takes pointers to the vectors inside both Results so one loop serves both groups. The
    // endpoints are moved out because the vectors are dropped afterwards.
    for (auto* group : {&*sinks, &*sources}) {
      for (Endpoint& endpoint : *group) {
        if (endpoint.unplugged) continue;
        // Each device receives its own copy of the shared connection pointer.
        devices.push_back(std::make_shared<PulseDevice>(*connection, std::move(endpoint)));
      }
    }
    return devices;
  }

  std::shared_ptr<AudioDevice> default_output_device() override {
    return default_device([](const PulseConnection& connection, const ServerDefaults& defaults) {
      // An empty default name returns early, so no lookup is made.
      return defaults.sink.empty() ? std::nullopt : sink_named(connection, defaults.sink);
    });
  }

  std::shared_ptr<AudioDevice> default_input_device() override {
    return default_device([](const PulseConnection& connection, const ServerDefaults& defaults) {
      return defaults.source.empty() ? std::nullopt : source_named(connection, defaults.source);
    });
  }

 private:
  template <class Find>
  std::shared_ptr<AudioDevice> default_device(Find find) {
    auto connection = connect();
    if (!connection) return nullptr;
    auto defaults = server_defaults(**connection);
    if (!defaults) return nullptr;
    std::optional<Endpoint> endpoint = find(**connection, *defaults);
    if (!endpoint) return nullptr;
    return std::make_shared<PulseDevice>(*connection, std::move(*endpoint));
  }

  // One connection per host; a failure is kept so a dead server costs one deadline.
  Result<std::shared_ptr<PulseConnection>> connect() {
    // A cached failure is never cleared, so this host keeps returning the first error.
    if (connection_) return connection_;
    if (connect_error_) return make_error(*connect_error_);
    auto opened = PulseConnection::open(options_);
    if (!opened) {
      connect_error_ = opened.error();
      return make_error(opened.error());
    }
    connection_ = *opened;
    return connection_;
  }

  PulseHostOptions options_;
  std::shared_ptr<PulseConnection> connection_;
  std::optional<std::string> connect_error_;
};

}  // namespace

// The host opens no connection until the first query.
std::unique_ptr<AudioHost> make_pulse_audio_host(PulseHostOptions options) {
  return std::make_unique<PulseAudioHost>(std::move(options));
}

}  // namespace tavik::platform::pulse

namespace tavik::platform {

// On this platform the default host is the server host with default options: the session's server
// and a 3000 ms deadline.
std::unique_ptr<AudioHost> make_default_audio_host() { return pulse::make_pulse_audio_host(); }

}  // namespace tavik::platform
