/*
 * Tests the session module: decode_session turns a stored JSON record into a Session,
 * is_session_valid judges it, debug_form prints it with tokens masked, and get_session reads the
 * "userSession" key from the shell's session store. A record is an object keyed by field name or
 * an array of exactly six values. Decoding checks types only; validity needs non-empty id and
 * refresh tokens and a present userId. get_session prints the debug form on standard output when
 * the record decodes, prints a fixed line on standard error when it does not, and stays silent
 * when the key is absent or the store cannot be opened.
 */
#include <gtest/gtest.h>

#include "session/traits.h"
#include "support/fake_shell.h"

namespace tavik::session {
namespace {

// A record with every field and an extra workspaceId key. The token values share a marker text
// that the printing test searches for.
const Json kFullRecord = Json::parse(R"({"accessToken":"acc.jwt.SECRET1","expireAt":1700000000,"idToken":"id.jwt.SECRET2",
  "refreshToken":"refresh-SECRET3","username":"a@b.example","userId":"42","workspaceId":7})");

// decodes is whether decode_session succeeds; valid is only checked for records that decode.
struct DecodeCase {
  const char* name;
  const char* json;
  bool decodes;
  bool valid;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class SessionDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(SessionDecodeTest, DecodesAndJudges) {
  const auto& c = GetParam();
  const auto decoded = decode_session(Json::parse(c.json));
  // On an unexpected failure the decode error is shown beside the case.
  ASSERT_EQ(decoded.ok(), c.decodes) << (decoded.ok() ? "" : decoded.error());
  if (decoded.ok()) {
    EXPECT_EQ(is_session_valid(*decoded), c.valid);
  }
}

// Expiry is not part of validity: expireAt 1 is still valid. expireAt must be an integer literal
// in the signed 64-bit range, so 9223372036854775807 decodes and one more fails, and 1.0 and 1e9
// fail although their values are whole. In the six-value array the id token, refresh token and
// user come third, fourth and fifth. A five- or seven-value array fails. Keys match
// case-sensitively, so "idtoken" leaves idToken absent and the record invalid.
INSTANTIATE_TEST_SUITE_P(
    Records, SessionDecodeTest,
    ::testing::Values(
        DecodeCase{"minimal_valid", R"({"idToken":"i","refreshToken":"r","userId":"u"})", true, true},
        DecodeCase{"expired_still_valid", R"({"idToken":"i","refreshToken":"r","userId":"u","expireAt":1})", true, true},
        DecodeCase{"negative_expiry", R"({"idToken":"i","refreshToken":"r","userId":"u","expireAt":-5})", true, true},
        DecodeCase{"max_expiry", R"({"idToken":"i","refreshToken":"r","userId":"u","expireAt":9223372036854775807})", true, true},
        DecodeCase{"min_expiry", R"({"idToken":"i","refreshToken":"r","userId":"u","expireAt":-9223372036854775808})", true, true},
        DecodeCase{"spaces_count", R"({"idToken":" ","refreshToken":" ","userId":" "})", true, true},
        DecodeCase{"empty_id_token", R"({"idToken":"","refreshToken":"r","userId":"u"})", true, false},
        DecodeCase{"empty_refresh_token", R"({"idToken":"i","refreshToken":"","userId":"u"})", true, false},
        DecodeCase{"null_user", R"({"idToken":"i","refreshToken":"r","userId":null})", true, false},
        DecodeCase{"missing_user", R"({"idToken":"i","refreshToken":"r"})", true, false},
        DecodeCase{"key_case_matters", R"({"idtoken":"i","refreshToken":"r","userId":"u"})", true, false},
        DecodeCase{"empty_object", "{}", true, false},
        DecodeCase{"array_of_six", R"([null, 5, "i", "r", "u", null])", true, true},
        DecodeCase{"array_of_five", R"([null, 5, "i", "r", "u"])", false, false},
        DecodeCase{"array_of_seven", R"([null, 5, "i", "r", "u", null, 1])", false, false},
        DecodeCase{"user_as_number", R"({"idToken":"i","refreshToken":"r","userId":42})", false, false},
        DecodeCase{"expiry_fraction", R"({"idToken":"i","refreshToken":"r","userId":"u","expireAt":1.0})", false, false},
        DecodeCase{"expiry_exponent", R"({"idToken":"i","refreshToken":"r","userId":"u","expireAt":1e9})", false, false},
        DecodeCase{"expiry_too_big", R"({"idToken":"i","refreshToken":"r","userId":"u","expireAt":9223372036854775808})", false, false},
        DecodeCase{"expiry_too_small", R"({"idToken":"i","refreshToken":"r","userId":"u","expireAt":-9223372036854775809})", false, false},
        DecodeCase{"expiry_string", R"({"idToken":"i","refreshToken":"r","userId":"u","expireAt":"1"})", false, false},
        DecodeCase{"null_record", "null", false, false},
        DecodeCase{"string_record", R"("x")", false, false},
        DecodeCase{"bool_token", R"({"idToken":true})", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Tokens print as "***" and absent fields as None. The order of fields is fixed and does not
// follow the record: the record gives username before userId.
TEST(SessionDebugForm, MasksTokensAndShowsAbsentValues) {
  const auto decoded = decode_session(kFullRecord);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(debug_form(*decoded),
            "Session {\n"
            "    accessToken: Some(\"***\"),\n"
            "    expireAt: Some(1700000000),\n"
            "    idToken: Some(\"***\"),\n"
            "    refreshToken: Some(\"***\"),\n"
            "    userId: Some(\"42\"),\n"
            "    username: Some(\"a@b.example\"),\n"
            "}");
  EXPECT_EQ(debug_form(Session{}),
            "Session {\n    accessToken: None,\n    expireAt: None,\n    idToken: None,\n"
            "    refreshToken: None,\n    userId: None,\n    username: None,\n}");
}

class GetSessionTest : public ::testing::Test {
 protected:
  struct Output {
    std::optional<Session> session;
    std::string out, err;
  };
  // Captures both streams around one get_session call, so each test sees exactly what that call
  // printed.
  Output run() {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    Output o;
    o.session = get_session(*shell.handle());
    o.out = ::testing::internal::GetCapturedStdout();
    o.err = ::testing::internal::GetCapturedStderr();
    return o;
  }
  tavik::testing::FakeShell shell;
};

TEST_F(GetSessionTest, FullRecordIsReadAndPrintedWithoutTokens) {
  shell.session_store->set("userSession", kFullRecord);
  const auto o = run();
  ASSERT_TRUE(o.session);
  EXPECT_EQ(o.session->idToken, "id.jwt.SECRET2");
  EXPECT_TRUE(is_session_valid(*o.session));
  // Successful reads print "Session " followed by the debug form.
  EXPECT_TRUE(o.out.starts_with("Session Session {\n    accessToken: Some(\"***\"),")) << o.out;
  EXPECT_TRUE(o.out.ends_with("}\n"));
  // No token text reaches the output.
  EXPECT_EQ(o.out.find("SECRET"), std::string::npos);
  EXPECT_EQ(o.err, "");
}

TEST_F(GetSessionTest, AbsentCases) {
  // No key (after sign-out): nothing printed.
  auto o = run();
  EXPECT_FALSE(o.session);
  EXPECT_EQ(o.out + o.err, "");
  // A store that cannot be opened: nothing printed.
  shell.fail_store = "could not unprotect";
  shell.session_store->set("userSession", kFullRecord);
  o = run();
  EXPECT_FALSE(o.session);
  EXPECT_EQ(o.out + o.err, "");
}

TEST_F(GetSessionTest, UndecodableRecordIsReportedOnStandardError) {
  // A numeric userId makes decoding fail.
  shell.session_store->set("userSession", Json::parse(R"({"idToken":"SECRET","refreshToken":"r","userId":42})"));
  const auto o = run();
  EXPECT_FALSE(o.session);
  EXPECT_EQ(o.out, "");
  // The report is a fixed line that leaves out the record, including its token.
  EXPECT_EQ(o.err, "Failed to parse session!\n");
}

}  // namespace
}  // namespace tavik::session
