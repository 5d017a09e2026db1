// Test helper: asks the default protector for the sealing key of a directory and prints a
// SHA-256 fingerprint of it (never the key), or the error on standard error. A second
// argument bounds each Secret Service call to that many milliseconds instead of the
// usual wait, as the default protector would with it; a third quits that many
// milliseconds after the start, as the shell does when it ends. Exits with 1 when no key
// is at hand, with 3 when quitting gave the asking up.

#include <openssl/sha.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <stop_token>
#include <thread>

#include "platform/linux/secret/fallback_protector.h"
#include "platform/linux/secret/key_vault.h"
#include "platform/store/store_registry.h"

namespace {

constexpr int kGivenUpStatus = 3;

std::chrono::milliseconds millis(const char* text) { return std::chrono::milliseconds(std::strtol(text, nullptr, 10)); }

std::shared_ptr<tavik::store::KeyProtector> protector(int argc, char** argv, std::stop_token quitting) {
  if (argc == 2) return tavik::store::make_default_protector(argv[1], std::move(quitting));
  return tavik::secret::make_vault_protector(tavik::secret::make_secret_service_vault(std::move(quitting), millis(argv[2])),
                                             argv[1], [](std::string_view line) { std::cerr << line << std::endl; });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::cerr << "usage: tavik_store_key_probe <directory> [<Secret Service wait in ms> [<quit after ms>]]\n";
    return 2;
  }
  std::stop_source quitting;
  std::jthread quitter;
  if (argc == 4) {
    quitter = std::jthread([&quitting, after = millis(argv[3])](std::stop_token done) {
      std::mutex mutex;
      std::condition_variable_any wake;
      std::unique_lock lock(mutex);
      (void)wake.wait_for(lock, done, after, [] { return false; });
      if (!done.stop_requested()) quitting.request_stop();
    });
  }
  auto ring = protector(argc, argv, quitting.get_token())->keys();
  if (!ring) {
    std::cerr << ring.error() << '\n';
    return ring.error_code() == tavik::ErrorCode::Cancelled ? kGivenUpStatus : 1;
  }
  const std::string& key = ring->sealing_key();
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(key.data()), key.size(), digest);
  for (unsigned char byte : digest) std::printf("%02x", byte);
  std::printf("\n");
  return 0;
}
