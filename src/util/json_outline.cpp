#include "util/json_outline.h"

#include <array>

#include "util/utf8.h"

namespace tavik {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Reads JSON tokens forward from the start of a text; each reader answers whether the
// token was well-formed and leaves the position after it.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  std::size_t position() const { return pos_; }
  std::string_view since(std::size_t start) const { return text_.substr(start, pos_ - start); }
  bool at_end() const { return pos_ == text_.size(); }

  void skip_space() {
    while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  }

  bool take(char c) {
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  // JSON text is UTF-8: a string holding any other byte sequence is not well-formed.
  bool string() {
    if (!take('"')) return false;
    while (pos_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[pos_]);
      if (c >= 0x80) {
        const std::size_t length = utf8_sequence_length(text_.substr(pos_));
        if (length == 0) return false;
        pos_ += length;
        continue;
      }
      ++pos_;
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c == '\\' && !escape()) return false;
    }
    return false;
  }

  bool number() {
    take('-');
    if (!take('0')) {
      if (pos_ >= text_.size() || !is_digit(text_[pos_])) return false;
      digits();
    }
    if (take('.') && !digits()) return false;
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (!digits()) return false;
    }
    return true;
  }

  // One value of any depth: the containers still open wait on a stack, not in calls.
  bool value() {
    std::vector<char> open;  // the closing bracket of each open container, innermost last
    for (;;) {
      skip_space();
      if (take('[')) {
        skip_space();
        if (!take(']')) {
          open.push_back(']');
          continue;
        }
      } else if (take('{')) {
        skip_space();
        if (!take('}')) {
          if (!member_key()) return false;
          open.push_back('}');
          continue;
        }
      } else if (!scalar()) {
        return false;
      }
      // A value has ended: close the containers that end with it, then go on to the next.
      for (;;) {
        if (open.empty()) return true;
        skip_space();
        if (take(open.back())) {
          open.pop_back();
          continue;
        }
        if (!take(',')) return false;
        if (open.back() == '}' && !member_key()) return false;
        break;
      }
    }
  }

  // An object member's key and its colon; the key is written to `key` without its quotes.
  bool member_key(std::string_view* key = nullptr) {
    skip_space();
    const auto start = pos_;
    if (!string()) return false;
    if (key != nullptr) *key = text_.substr(start + 1, pos_ - start - 2);
    skip_space();
    return take(':');
  }

 private:
  // After a backslash. Any \uXXXX passes: pairing surrogates is left to whoever decodes.
  bool escape() {
    if (pos_ >= text_.size()) return false;
    const char c = text_[pos_++];
    if (c != 'u') return std::string_view("\"\\/bfnrt").find(c) != std::string_view::npos;
    for (int i = 0; i < 4; ++i)
      if (pos_ >= text_.size() || !is_hex(text_[pos_++])) return false;
    return true;
  }

  bool digits() {
    const auto start = pos_;
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
    return pos_ > start;
  }

  bool scalar() {
    if (pos_ >= text_.size()) return false;
    const char c = text_[pos_];
    if (c == '"') return string();
    if (c == '-' || is_digit(c)) return number();
    for (const std::string_view word : std::array<std::string_view, 3>{"true", "false", "null"}) {
      if (text_.substr(pos_).starts_with(word)) {
        pos_ += word.size();
        return true;
      }
    }
    return false;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<JsonOutline> outline_json(std::string_view text) {
  Scanner scanner(text);
  JsonOutline outline;
  scanner.skip_space();
  const bool object = scanner.take('{');
  if (object || scanner.take('[')) {
    outline.kind = object ? JsonOutline::Kind::Object : JsonOutline::Kind::Array;
    const char close = object ? '}' : ']';
    scanner.skip_space();
    if (!scanner.take(close)) {
      do {
        JsonOutlineEntry entry;
        if (object && !scanner.member_key(&entry.key)) return std::nullopt;
        scanner.skip_space();
        const auto start = scanner.position();
        if (!scanner.value()) return std::nullopt;
        entry.value = scanner.since(start);
        outline.entries.push_back(entry);
        scanner.skip_space();
      } while (scanner.take(','));
      if (!scanner.take(close)) return std::nullopt;
    }
  } else if (!scanner.value()) {
    return std::nullopt;
  }
  scanner.skip_space();
  if (!scanner.at_end()) return std::nullopt;
  return outline;
}

bool is_json_number(std::string_view text) {
  Scanner scanner(text);
  return scanner.number() && scanner.at_end();
}

}  // namespace tavik
