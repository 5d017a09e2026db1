/*
 * Builds an in-memory certificate authority with P-256 keys and server certificates signed by it,
 * holding every OpenSSL object in a unique_ptr so it is freed on each exit path, including the
 * exceptions thrown by check. The TestAuthority constructor makes a self-signed authority
 * certificate with serial 1 and keeps its key and certificate in Keys. issue_server then makes a
 * fresh key and a leaf certificate with CA:FALSE, serverAuth and the given DNS and IP names,
 * signed by that kept key. Certificates and keys leave this file only as PEM text.
 */
#include "test_pki.h"

#include <fstream>
#include <memory>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace tavik::testing {

// Named, not anonymous: TestAuthority::Keys holds these.
namespace pki_handles {

// Deleters so each unique_ptr frees its object with OpenSSL's matching free function.
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;
using BioPtr = std::unique_ptr<BIO, BioFree>;

}  // namespace pki_handles

namespace {

using pki_handles::BioPtr;
using pki_handles::CertPtr;
using pki_handles::KeyPtr;

// Turns a failed OpenSSL step into an exception that names the step.
void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test PKI: ") + what);
}

KeyPtr new_key() {
  // Each call creates a new key pair; a null result becomes an exception.
  KeyPtr key(EVP_EC_gen("P-256"));
  check(key != nullptr, "key generation");
  return key;
}

// The context has no configuration database; issuer and subject are set so values such as "hash"
// and "keyid:always" can be computed from the certificates.
void add_extension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  check(extension != nullptr, "extension");
  const bool added = X509_add_ext(cert, extension, -1) == 1;
  // Freed here whether or not adding it succeeded, before the result is checked.
  X509_EXTENSION_free(extension);
  check(added, "adding an extension");
}

CertPtr new_certificate(EVP_PKEY* key, const std::string& common_name, long serial) {
  CertPtr cert(X509_new());
  check(cert != nullptr, "certificate");
  // The value 2 selects X.509 version 3, which extensions need.
  check(X509_set_version(cert.get(), 2) == 1, "version");
  check(ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial) == 1, "serial");
  // Valid from an hour before now, which tolerates small clock differences, until seven days
  // ahead.
  check(X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) != nullptr, "not before");
  check(X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600) != nullptr, "not after");
  check(X509_set_pubkey(cert.get(), key) == 1, "public key");
  X509_NAME* name = X509_get_subject_name(cert.get());
  // A length of -1 reads the name up to its terminating NUL; a position of -1 appends the entry.
  check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(common_name.c_str()),
                                   -1, -1, 0) == 1,
        "subject");
  return cert;
}

std::string to_pem(X509* cert) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  check(bio && PEM_write_bio_X509(bio.get(), cert) == 1, "certificate PEM");
  char* data = nullptr;
  // Memory BIO data has no terminating NUL, so the returned length bounds the copy, which is made
  // before the BIO is freed.
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

std::string to_pem(EVP_PKEY* key) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  // Written without a cipher or passphrase, as plain PEM.
  check(bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
        "key PEM");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

// Keeps the authority's key and certificate alive as long as the TestAuthority, for signing later
// server certificates.
struct TestAuthority::Keys {
  pki_handles::KeyPtr key;
  pki_handles::CertPtr certificate;
};

TestAuthority::TestAuthority(std::string common_name) : keys_(std::make_unique<Keys>()) {
  keys_->key = new_key();
  keys_->certificate = new_certificate(keys_->key.get(), common_name, 1);
  X509* cert = keys_->certificate.get();
  // Self-signed: the issuer name is the certificate's own subject.
  check(X509_set_issuer_name(cert, X509_get_subject_name(cert)) == 1, "issuer");
  add_extension(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
  add_extension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
  // The subject key identifier is what the server certificates' "keyid:always" authority key
  // identifier points back to.
  add_extension(cert, cert, NID_subject_key_identifier, "hash");
  check(X509_sign(cert, keys_->key.get(), EVP_sha256()) > 0, "signing the authority");
  certificate_pem_ = to_pem(cert);
}

TestAuthority::~TestAuthority() = default;

ServerIdentity TestAuthority::issue_server(const std::vector<std::string>& dns_names,
                                           const std::vector<std::string>& ip_addresses) const {
  KeyPtr key = new_key();
  // Falls back to the first IP address when no DNS names are given.
  const std::string common_name = dns_names.empty() ? ip_addresses.front() : dns_names.front();
  // Every issued server certificate gets serial 2.
  CertPtr cert = new_certificate(key.get(), common_name, 2);
  X509* issuer = keys_->certificate.get();
  check(X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer)) == 1, "issuer");

  std::string names;
  for (const auto& dns : dns_names) names += (names.empty() ? "" : ",") + ("DNS:" + dns);
  for (const auto& ip : ip_addresses) names += (names.empty() ? "" : ",") + ("IP:" + ip);
  add_extension(cert.get(), issuer, NID_basic_constraints, "critical,CA:FALSE");
  add_extension(cert.get(), issuer, NID_key_usage, "critical,digitalSignature");
  add_extension(cert.get(), issuer, NID_ext_key_usage, "serverAuth");
  add_extension(cert.get(), issuer, NID_subject_alt_name, names);
  add_extension(cert.get(), issuer, NID_authority_key_identifier, "keyid:always");
  check(X509_sign(cert.get(), keys_->key.get(), EVP_sha256()) > 0, "signing the server");
  return {to_pem(cert.get()), to_pem(key.get())};
}

std::filesystem::path TestAuthority::write_certificate(const std::filesystem::path& directory) const {
  const auto path = directory / "test-ca.pem";
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << certificate_pem_;
  file.close();
  // Checked after close so that a failed flush is reported as well.
  check(static_cast<bool>(file), "writing the authority file");
  return path;
}

}  // namespace tavik::testing
