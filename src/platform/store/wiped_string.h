#pragma once
// A string holding key material (a key or its text), wiped from memory when it goes out
// of scope.

#include <openssl/crypto.h>

#include <string>
#include <string_view>
#include <utility>

namespace tavik::store {

class WipedString {
 public:
  explicit WipedString(std::string text) : text_(std::move(text)) {}
  WipedString(const WipedString&) = delete;
  WipedString& operator=(const WipedString&) = delete;
  ~WipedString() { OPENSSL_cleanse(text_.data(), text_.size()); }
  std::string_view view() const { return text_; }

 private:
  std::string text_;
};

}  // namespace tavik::store
