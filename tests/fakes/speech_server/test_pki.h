#pragma once
// A throw-away certificate authority and a server certificate signed by it, made in
// memory for loopback TLS tests.

#include <filesystem>
#include <string>
#include <vector>

namespace tavik::testing {

struct ServerIdentity {
  std::string certificate_pem;
  std::string private_key_pem;
};

class TestAuthority {
 public:
  explicit TestAuthority(std::string common_name = "Tavik Test CA");
  ~TestAuthority();
  TestAuthority(const TestAuthority&) = delete;
  TestAuthority& operator=(const TestAuthority&) = delete;

  const std::string& certificate_pem() const { return certificate_pem_; }
  // A server certificate valid for these DNS names and IP addresses.
  ServerIdentity issue_server(const std::vector<std::string>& dns_names,
                              const std::vector<std::string>& ip_addresses) const;
  // Writes the authority's certificate to a file in `directory`; returns its path.
  std::filesystem::path write_certificate(const std::filesystem::path& directory) const;

 private:
  struct Keys;
  std::unique_ptr<Keys> keys_;
  std::string certificate_pem_;
};

}  // namespace tavik::testing
