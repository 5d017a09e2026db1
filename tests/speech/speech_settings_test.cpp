/*
 * Checks how read_speech_settings turns environment variables into a connection endpoint.
 * SPEECH_KEY is required, and SPEECH_REGION picks a regional host unless SPEECH_ENDPOINT gives a
 * full wss address. SPEECH_CA_FILE is carried through as given. Every endpoint gets the same
 * recognition query appended to its path, and parse_endpoint_base refuses any base it cannot split
 * into host, port and path. Environments come from fixed_environment, so no real variables are
 * read.
 */
#include <gtest/gtest.h>

#include "audio/speech/speech_settings.h"
#include "test_doubles.h"

namespace tavik::audio::speech {
namespace {

using testing::fixed_environment;

TEST(SpeechSettings, RegionalAddressWithTheRecognitionQuery) {
  // Without SPEECH_ENDPOINT the region becomes the first label of the regional host on port 443,
  // which host_header leaves out.
  auto settings = read_speech_settings(fixed_environment({{"SPEECH_REGION", "westeurope"},
                                                          {"SPEECH_KEY", "k"}}));
  ASSERT_TRUE(settings) << settings.error();
  EXPECT_EQ(settings->endpoint.host, "westeurope.stt.speech.microsoft.com");
  EXPECT_EQ(settings->endpoint.port, "443");
  EXPECT_EQ(settings->endpoint.target,
            "/speech/recognition/conversation/cognitiveservices/v1"
            "?language=en-GB&format=simple&profanity=masked&storeAudio=false");
  EXPECT_EQ(settings->endpoint.host_header(), "westeurope.stt.speech.microsoft.com");
  EXPECT_FALSE(settings->ca_file.has_value());
}

TEST(SpeechSettings, RegionDefaultsToEastUs) {
  // An empty SPEECH_REGION counts as unset and falls back to the default region.
  for (const auto& environment :
       {fixed_environment({{"SPEECH_KEY", "k"}}),
        fixed_environment({{"SPEECH_KEY", "k"}, {"SPEECH_REGION", ""}})}) {
    auto settings = read_speech_settings(environment);
    ASSERT_TRUE(settings) << settings.error();
    EXPECT_EQ(settings->endpoint.host, "eastus.stt.speech.microsoft.com");
  }
}

TEST(SpeechSettings, RegionMustBeAPlainHostLabel) {
  // Only letters, digits and inner hyphens pass. Dots, slashes, spaces, query marks, at-signs and
  // leading or trailing hyphens are each refused with the same message.
  for (const char* region : {"evil.example.com/x", "east us", "-eastus", "eastus-", "a.b",
                             "eastus?x=1", "ea@stus"}) {
    auto settings =
        read_speech_settings(fixed_environment({{"SPEECH_REGION", region}, {"SPEECH_KEY", "k"}}));
    ASSERT_FALSE(settings) << region;
    EXPECT_EQ(settings.error(),
              "Runtime error: SPEECH_REGION must be a plain region name (letters, digits and "
              "hyphens)");
  }
}

TEST(SpeechSettings, MissingKeyFailsWithoutNamingAValue) {
  // An empty key fails exactly like an absent one, and the message names only the variable.
  for (const auto& environment :
       {fixed_environment({}), fixed_environment({{"SPEECH_KEY", ""}})}) {
    auto settings = read_speech_settings(environment);
    ASSERT_FALSE(settings);
    EXPECT_EQ(settings.error(), "Runtime error: SPEECH_KEY is not set");
  }
}

TEST(SpeechSettings, EndpointReplacesTheRegionalAddress) {
  struct Case {
    const char* base;
    const char* host;
    const char* port;
    const char* path;
    const char* host_header;
  };
  // The cases show the defaults. No port means 443 and a bare host header, and an absent path or a
  // lone slash means the standard recognition path. The scheme matches without regard to case, and
  // an IPv6 literal loses its brackets in host but keeps them in the host header.
  const Case cases[] = {
      {"wss://127.0.0.1:9443/speech/recognition/conversation/cognitiveservices/v1", "127.0.0.1",
       "9443", "/speech/recognition/conversation/cognitiveservices/v1", "127.0.0.1:9443"},
      {"wss://localhost:8443", "localhost", "8443",
       "/speech/recognition/conversation/cognitiveservices/v1", "localhost:8443"},
      {"WSS://speech.internal/custom/v1", "speech.internal", "443", "/custom/v1",
       "speech.internal"},
      {"wss://[::1]:7000/", "::1", "7000", "/speech/recognition/conversation/cognitiveservices/v1",
       "[::1]:7000"},
  };
  for (const auto& c : cases) {
    // SPEECH_REGION holds a value that would be refused on its own, yet reading succeeds because
    // the endpoint takes precedence.
    auto settings = read_speech_settings(fixed_environment(
        {{"SPEECH_ENDPOINT", c.base}, {"SPEECH_REGION", "bad region"}, {"SPEECH_KEY", "k"},
         {"SPEECH_CA_FILE", "/tmp/ca.pem"}}));
    ASSERT_TRUE(settings) << c.base << ": " << settings.error();
    EXPECT_EQ(settings->endpoint.host, c.host) << c.base;
    EXPECT_EQ(settings->endpoint.port, c.port) << c.base;
    EXPECT_EQ(settings->endpoint.target,
              std::string(c.path) +
                  "?language=en-GB&format=simple&profanity=masked&storeAudio=false")
        << c.base;
    EXPECT_EQ(settings->endpoint.host_header(), c.host_header) << c.base;
    EXPECT_EQ(settings->ca_file, "/tmp/ca.pem");
  }
}

TEST(SpeechSettings, MalformedEndpointIsRefused) {
  // Refused: any scheme but wss, an empty host or port, port 0 or above 65535, a non-numeric port,
  // a query of its own, user info, an unclosed IPv6 bracket and an underscore in the host.
  for (const char* base : {"https://127.0.0.1:9443/x", "ws://127.0.0.1/x", "wss://", "wss://:443/x",
                           "wss://host:0/x", "wss://host:70000/x", "wss://host:/x",
                           "wss://host:12ab/x", "wss://host/x?language=fr", "wss://user@host/x",
                           "wss://[::1/x", "wss://bad_host/x"}) {
    auto endpoint = parse_endpoint_base(base);
    ASSERT_FALSE(endpoint) << base;
    EXPECT_EQ(endpoint.error(), "Runtime error: SPEECH_ENDPOINT must look like wss://host:port/path");
  }
}

}  // namespace
}  // namespace tavik::audio::speech
