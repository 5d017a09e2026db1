// Test helper: asks the default protector for the key of a directory and prints a
// SHA-256 fingerprint of it (never the key), or the error on standard error.

#include <openssl/sha.h>

#include <cstdio>
#include <iostream>

#include "platform/store/store_registry.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tavik_store_key_probe <directory>\n";
    return 2;
  }
  auto key = tavik::store::make_default_protector(argv[1])->key();
  if (!key) {
    std::cerr << key.error() << '\n';
    return 1;
  }
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(key->data()), key->size(), digest);
  for (unsigned char byte : digest) std::printf("%02x", byte);
  std::printf("\n");
  return 0;
}
