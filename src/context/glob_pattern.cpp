/*
 * Compiles a glob pattern into tokens once, then matches labels with a back-tracking scan. parse
 * turns each character into a literal, any-one, any-run or class token. It collapses runs of stars
 * and rejects dangling escapes, reversed ranges and unclosed classes. matches walks the text and
 * the tokens together and remembers only the latest star.
 */
#include "context/glob_pattern.h"

namespace tavik::context {

Result<GlobPattern> GlobPattern::parse(std::string_view pattern) {
  GlobPattern glob;
  glob.text_ = std::string(pattern);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '*') {
      // "**" matches what "*" matches: labels have no separators.
      if (glob.tokens_.empty() || glob.tokens_.back().kind != Token::Kind::AnyRun)
        glob.tokens_.push_back(Token::of(Token::Kind::AnyRun));
    } else if (c == '?') {
      glob.tokens_.push_back(Token::of(Token::Kind::AnyOne));
    } else if (c == '\\') {
      if (i + 1 == pattern.size())
        return make_error("Invalid glob pattern \"" + glob.text_ + "\": dangling escape");
      glob.tokens_.push_back(Token::literal_char(pattern[++i]));
    } else if (c == '[') {
      // A "]" right after "[" or "[!" is a member, not the end, so "[]a]" holds ']' and 'a'. A '-'
      // forms a range only when a non-']' follows it, so "[a-]" holds 'a' and '-'.
      Token token = Token::of(Token::Kind::Class);
      std::size_t j = i + 1;
      if (j < pattern.size() && (pattern[j] == '!' || pattern[j] == '^')) {
        token.negated = true;
        ++j;
      }
      bool closed = false;
      bool first = true;
      while (j < pattern.size()) {
        if (pattern[j] == ']' && !first) {
          closed = true;
          break;
        }
        char lo = pattern[j];
        char hi = lo;
        if (j + 2 < pattern.size() && pattern[j + 1] == '-' && pattern[j + 2] != ']') {
          hi = pattern[j + 2];
          j += 2;
        }
        // A range such as "[z-a]" is refused at parse time rather than left to match nothing.
        if (hi < lo)
          return make_error("Invalid glob pattern \"" + glob.text_ + "\": reversed range");
        token.ranges.push_back({lo, hi});
        first = false;
        ++j;
      }
      if (!closed) return make_error("Invalid glob pattern \"" + glob.text_ + "\": unclosed [");
      glob.tokens_.push_back(std::move(token));
      // i now points at the closing ']', and the for loop's ++i steps past it.
      i = j;
    } else {
      glob.tokens_.push_back(Token::literal_char(c));
    }
  }
  return glob;
}

bool GlobPattern::token_matches(const Token& token, char c) const {
  switch (token.kind) {
    case Token::Kind::Literal:
      return token.literal == c;
    case Token::Kind::AnyOne:
      return true;
    case Token::Kind::Class: {
      bool in = false;
      for (const auto& r : token.ranges) in = in || (c >= r.first && c <= r.last);
      return in != token.negated;
    }
    // Stars are handled in matches and never reach this point; returning false keeps them from
    // matching a single character.
    case Token::Kind::AnyRun:
      break;
  }
  return false;
}

bool GlobPattern::matches(std::string_view text) const {
  // Greedy match with one back-track point: the most recent "*".
  std::size_t t = 0;
  std::size_t p = 0;
  std::size_t star_token = std::string_view::npos;
  std::size_t star_text = 0;
  while (t < text.size()) {
    // A star first matches zero characters; its position is saved as the place to back-track to.
    if (p < tokens_.size() && tokens_[p].kind == Token::Kind::AnyRun) {
      star_token = p++;
      star_text = t;
    } else if (p < tokens_.size() && token_matches(tokens_[p], text[t])) {
      ++p;
      ++t;
    } else if (star_token != std::string_view::npos) {
      p = star_token + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < tokens_.size() && tokens_[p].kind == Token::Kind::AnyRun) ++p;
  return p == tokens_.size();
}

}  // namespace tavik::context
