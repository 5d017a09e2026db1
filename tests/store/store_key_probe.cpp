// Test helper: asks the default protector for the sealing key of a directory and prints a
// SHA-256 fingerprint of it (never the key), or the error on standard error. A second
// argument bounds each Secret Service call to that many milliseconds instead of the
// usual wait, as the default protector would with it.

#include <openssl/sha.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/linux/secret/fallback_protector.h"
#include "platform/linux/secret/key_vault.h"
#include "platform/store/store_registry.h"

namespace {

std::shared_ptr<tavik::store::KeyProtector> protector(int argc, char** argv) {
  if (argc == 2) return tavik::store::make_default_protector(argv[1]);
  const std::chrono::milliseconds wait(std::strtol(argv[2], nullptr, 10));
  return tavik::secret::make_vault_protector(tavik::secret::make_secret_service_vault(wait), argv[1],
                                             [](std::string_view line) { std::cerr << line << std::endl; });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: tavik_store_key_probe <directory> [<Secret Service wait in ms>]\n";
    return 2;
  }
  auto ring = protector(argc, argv)->keys();
  if (!ring) {
    std::cerr << ring.error() << '\n';
    return 1;
  }
  const std::string& key = ring->sealing_key();
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(key.data()), key.size(), digest);
  for (unsigned char byte : digest) std::printf("%02x", byte);
  std::printf("\n");
  return 0;
}
