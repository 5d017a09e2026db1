/*
 * Parses .env text into key/value pairs and loads them into the process environment without
 * replacing variables that are already set. EnvParser walks the text with one cursor and a line
 * counter. It skips blank and comment lines and hands every other line to parse_assignment, which
 * reads an optional export, a name, '=', then a quoted or unquoted value. find_env_file walks from
 * a start directory up toward the root. load_env_file_from reads the file it finds, parses it and
 * sets only the variables not already present.
 */
#include "env/dotenv.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tavik::env {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
// A name starts with a letter or underscore; later characters may also be digits or dots, so
// "a.b1" is one name.
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9') || c == '.'; }

class EnvParser {
 public:
  explicit EnvParser(std::string_view text) : text_(text) {}

  ParsedEnv parse() {
    ParsedEnv out;
    while (!at_end()) {
      skip_blanks();
      if (at_line_end()) {
        skip_line_end();
        continue;
      }
      if (peek() == '#') {
        skip_to_line_end();
        skip_line_end();
        continue;
      }
      // The line is saved before parsing because a multi-line quoted value advances line_, and an
      // error must name the line where the assignment began.
      const std::size_t line = line_;
      std::string error;
      auto entry = parse_assignment(error);
      if (!entry) {
        out.error = "line " + std::to_string(line) + ": " + error;
        return out;
      }
      out.entries.push_back(std::move(*entry));
    }
    return out;
  }

 private:
  std::optional<std::pair<std::string, std::string>> parse_assignment(std::string& error) {
    // "export" counts only when a blank follows and an index past it exists, so "exportX=1" is
    // read as the name exportX.
    if (text_.substr(pos_).starts_with("export") && pos_ + 6 < text_.size() && is_blank(text_[pos_ + 6])) {
      pos_ += 6;
      skip_blanks();
    }
    std::string key;
    if (at_end() || !is_name_start(peek())) {
      error = "expected a variable name";
      return std::nullopt;
    }
    while (!at_end() && is_name_char(peek())) key.push_back(text_[pos_++]);
    skip_blanks();
    if (at_end() || peek() != '=') {
      error = "expected '=' after " + key;
      return std::nullopt;
    }
    ++pos_;
    skip_blanks();

    std::string value;
    if (!at_end() && (peek() == '\'' || peek() == '"')) {
      if (!parse_quoted(value, error)) return std::nullopt;
      skip_blanks();
      // A '#' after the closing quote starts a comment to the line end; any other text there is an
      // error.
      if (!at_end() && peek() == '#') skip_to_line_end();
      if (!at_line_end()) {
        error = "unexpected text after the closing quote of " + key;
        return std::nullopt;
      }
    } else {
      value = parse_unquoted();
    }
    // Consumes this line's ending so the next loop turn starts on the following line.
    skip_line_end();
    return std::make_pair(std::move(key), std::move(value));
  }

  bool parse_quoted(std::string& value, std::string& error) {
    // In single quotes everything up to the next single quote is taken literally, backslashes and
    // newlines included. line_ still counts the newlines so later errors name the right line.
    const char quote = text_[pos_++];
    while (!at_end()) {
      const char c = text_[pos_++];
      if (c == quote) return true;
      if (c == '\n') ++line_;
      if (quote == '"' && c == '\\' && !at_end()) {
        const char next = text_[pos_++];
        switch (next) {
          case 'n': value.push_back('\n'); break;
          case 'r': value.push_back('\r'); break;
          case 't': value.push_back('\t'); break;
          case '"': case '\\': case '$': value.push_back(next); break;
          // An unknown escape keeps both characters, so backslash-q stays backslash-q in the
          // value.
          default:
            value.push_back('\\');
            value.push_back(next);
            if (next == '\n') ++line_;
        }
        continue;
      }
      value.push_back(c);
    }
    error = std::string("missing closing ") + quote;
    return false;
  }

  std::string parse_unquoted() {
    const std::size_t start = pos_;
    skip_to_line_end();
    std::string_view raw = text_.substr(start, pos_ - start);
    // A value starting with '#' is empty. Later, '#' ends the value only after a blank, so "a#b"
    // stays whole and "a #b" gives "a"; trailing blanks and a CR from a CRLF ending are then
    // trimmed.
    if (!raw.empty() && raw.front() == '#') raw = {};
    for (std::size_t i = 1; i < raw.size(); ++i) {
      if (raw[i] == '#' && is_blank(raw[i - 1])) {
        raw = raw.substr(0, i);
        break;
      }
    }
    while (!raw.empty() && (is_blank(raw.back()) || raw.back() == '\r')) raw.remove_suffix(1);
    return std::string(raw);
  }

  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }
  bool at_line_end() const {
    // A lone '\r' is a line end only before '\n' or at the end of the text, so CRLF files parse
    // like LF files.
    return at_end() || peek() == '\n' || (peek() == '\r' && (pos_ + 1 == text_.size() || text_[pos_ + 1] == '\n'));
  }
  void skip_blanks() {
    while (!at_end() && is_blank(peek())) ++pos_;
  }
  void skip_to_line_end() {
    while (!at_end() && peek() != '\n') ++pos_;
  }
  void skip_line_end() {
    if (!at_end() && peek() == '\r') ++pos_;
    if (!at_end() && peek() == '\n') {
      ++pos_;
      ++line_;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
};

}  // namespace

ParsedEnv parse_env_text(std::string_view text) {
  // Editors on some systems start text files with a byte-order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return EnvParser(text).parse();
}

std::optional<std::filesystem::path> find_env_file(const std::filesystem::path& start) {
  std::error_code ec;
  // Making the path absolute lets parent_path climb all the way to the root; a failure means no
  // file is found.
  std::filesystem::path dir = std::filesystem::absolute(start, ec);
  if (ec) return std::nullopt;
  for (;;) {
    const auto candidate = dir / ".env";
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    const auto parent = dir.parent_path();
    // At the root, parent_path returns the same path, which ends the upward search.
    if (parent == dir || parent.empty()) return std::nullopt;
    dir = parent;
  }
}

std::size_t load_env_file_from(const std::filesystem::path& start) {
  const auto file = find_env_file(start);
  if (!file) return 0;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return 0;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return 0;

  std::size_t set = 0;
  // A parse error is ignored here; the entries read before the bad line are still loaded.
  for (const auto& [key, value] : parse_env_text(content.str()).entries) {
    // A variable that already exists is skipped even if its value is empty. Only successful setenv
    // calls are counted.
    if (std::getenv(key.c_str()) != nullptr) continue;
    if (::setenv(key.c_str(), value.c_str(), 0) == 0) ++set;
  }
  return set;
}

std::size_t load_env_file() {
  std::error_code ec;
  const auto cwd = std::filesystem::current_path(ec);
  if (ec) return 0;
  return load_env_file_from(cwd);
}

}  // namespace tavik::env
