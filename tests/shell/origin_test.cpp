#include "platform/linux/shell/origin.h"

#include <gtest/gtest.h>

namespace tavik::shell {
namespace {

TEST(AppOrigin, AcceptsOnlyTheApplicationsOwnOrigin) {
  struct Case {
    const char* uri;
    bool app;
  };
  const Case cases[] = {
      {"tavik://localhost/", true},
      {"tavik://localhost", true},
      {"tavik://localhost/auth/step1?x=1#top", true},
      {"TAVIK://LocalHost/", true},
      {"tavik://localhost:8080/", false},
      {"tavik://localhost@evil.example/", false},
      {"tavik://localhost.evil.example/", false},
      {"tavik://evil/", false},
      {"tavik:localhost/", false},
      {"http://localhost/", false},
      {"https://tavik.localhost/", false},
      {"about:blank", false},
      {"", false},
      {"not a uri", false},
  };
  // Scheme and host match without regard to case. A port, a user-info part, a longer host or a
  // missing // makes the address foreign.
  for (const auto& c : cases) EXPECT_EQ(is_app_origin(c.uri), c.app) << c.uri;
}

TEST(AppOrigin, WindowEntryUrlsOpenUnderTheOrigin) {
  // Entry paths map the same with or without a leading slash, and index.html and an empty entry
  // both map to the root.
  EXPECT_EQ(page_address_for_entry("index.html"), "tavik://localhost/");
  EXPECT_EQ(page_address_for_entry("/index.html"), "tavik://localhost/");
  EXPECT_EQ(page_address_for_entry("/auth/step1"), "tavik://localhost/auth/step1");
  EXPECT_EQ(page_address_for_entry("auth/step1"), "tavik://localhost/auth/step1");
  EXPECT_EQ(page_address_for_entry(""), "tavik://localhost/");
}

TEST(Navigation, StaysHomeOpensWebAddressesOutsideAndRefusesTheRest) {
  struct Case {
    const char* uri;
    NavigationVerdict verdict;
  };
  const Case cases[] = {
      {"tavik://localhost/Sessions", NavigationVerdict::Allow},
      {"about:blank", NavigationVerdict::Allow},
      {"https://example.com/docs", NavigationVerdict::OpenExternally},
      {"http://127.0.0.1:9/", NavigationVerdict::OpenExternally},
      {"mailto:someone@example.com", NavigationVerdict::OpenExternally},
      {"tel:+441234", NavigationVerdict::OpenExternally},
      {"file:///etc/passwd", NavigationVerdict::Refuse},
      {"javascript:alert(1)", NavigationVerdict::Refuse},
      {"data:text/html,hi", NavigationVerdict::Refuse},
      {"tavik://other/", NavigationVerdict::Refuse},
      {"https://", NavigationVerdict::Refuse},
      {"ftp://example.com/", NavigationVerdict::Refuse},
  };
  // Web, mailto and tel addresses open outside the app. File, javascript and data addresses, other
  // tavik hosts, an https address with no host, and other schemes are refused. Only the app's own
  // origin and about:blank load in place.
  for (const auto& c : cases) EXPECT_EQ(classify_navigation(c.uri), c.verdict) << c.uri;
}

}  // namespace
}  // namespace tavik::shell
