// The stand-in speech service as its own process, for tests that run the whole program.
//
//   tavik_fake_speech_service --dir DIR --phrase TEXT
//
// Listens on 127.0.0.1 with a certificate of a throw-away authority and answers every
// connection, once audio that is not silence arrives, with one scripted turn: a partial
// result (the first half of TEXT's words) and then TEXT as the final result. Writes the
// authority's certificate and the subscription key to files in DIR, prints one JSON line
// {"endpoint", "caFile", "keyFile"} and runs until SIGTERM or SIGINT, then prints what the
// client did wrong, if anything, to standard error.

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_speech_server.h"
#include "test_pki.h"

namespace {

using tavik::testing::ConnectionScript;

struct Arguments {
  std::filesystem::path dir;
  std::string phrase;
};

bool parse(int argc, char** argv, Arguments& out) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    if (name == "--dir") out.dir = argv[i + 1];
    else if (name == "--phrase") out.phrase = argv[i + 1];
    else return false;
  }
  return !out.dir.empty() && !out.phrase.empty() && argc % 2 == 1;
}

std::string first_half_of_words(const std::string& phrase) {
  std::istringstream words(phrase);
  std::vector<std::string> all;
  for (std::string word; words >> word;) all.push_back(word);
  std::string half;
  for (std::size_t i = 0; i < (all.size() + 1) / 2; ++i) half += (i ? " " : "") + all[i];
  return half;
}

ConnectionScript heard_phrase(const std::string& phrase) {
  ConnectionScript script;
  script.reply_on_sound = true;
  script.reply_after_audio_messages = std::numeric_limits<std::size_t>::max();
  script.replies = tavik::testing::scripted_turn(
      {tavik::testing::hypothesis(first_half_of_words(phrase)),
       tavik::testing::phrase("Success", phrase)});
  script.reply_interval = std::chrono::milliseconds(100);
  return script;
}

void write_file(const std::filesystem::path& path, std::string_view content) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << content;
  std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write);
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (!parse(argc, argv, args)) {
    std::cerr << "usage: tavik_fake_speech_service --dir DIR --phrase TEXT\n";
    return 2;
  }
  // Taken by sigwait below; blocked before the server's thread starts so it inherits that.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  tavik::testing::TestAuthority authority("Tavik Fake Speech CA");
  const auto key_file = args.dir / "speech.key";
  write_file(key_file, tavik::testing::kTestSubscriptionKey);
  const auto ca_file = authority.write_certificate(args.dir);

  tavik::testing::FakeSpeechServer server(
      {authority.issue_server({"localhost"}, {"127.0.0.1"}),
       tavik::testing::same_for_every_connection(heard_phrase(args.phrase)),
       {}});
  const nlohmann::json ready = {{"endpoint", server.endpoint()},
                                {"caFile", ca_file.string()},
                                {"keyFile", key_file.string()}};
  std::cout << ready.dump() << std::endl;

  int signal = 0;
  sigwait(&stop_signals, &signal);
  for (const auto& violation : server.violations()) std::cerr << "violation: " << violation << "\n";
  std::cerr << "connections: " << server.connections().size() << "\n";
  return 0;
}
