#pragma once
// Glob patterns over window and web-view labels: "*" any run of characters, "?" one
// character, "[abc]" / "[a-z]" / "[!a-z]" a class, "\x" a literal x.

#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace tavik::context {

class GlobPattern {
 public:
  static Result<GlobPattern> parse(std::string_view pattern);

  bool matches(std::string_view text) const;
  const std::string& text() const { return text_; }

 private:
  struct Range {
    char first;
    char last;
  };
  struct Token {
    enum class Kind { Literal, AnyOne, AnyRun, Class } kind = Kind::Literal;
    char literal = 0;
    bool negated = false;
    std::vector<Range> ranges;

    static Token of(Kind kind) {
      Token t;
      t.kind = kind;
      return t;
    }
    static Token literal_char(char c) {
      Token t = of(Kind::Literal);
      t.literal = c;
      return t;
    }
  };

  bool token_matches(const Token& token, char c) const;

  std::string text_;
  std::vector<Token> tokens_;
};

}  // namespace tavik::context
