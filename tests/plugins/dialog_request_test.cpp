/*
 * Tests parse_dialog_request, answer_kind and script_dialog_fits without a display. They cover
 * each command's default title, kind and button labels, the exact error text for each kind of bad
 * argument, and the byte limits on message, title and labels, which the page's own dialogs share.
 */
#include "platform/linux/plugins/dialog_request.h"

#include <gtest/gtest.h>

namespace tavik::plugins {
namespace {

// Only args is set; every other field of the request keeps its default.
platform::CommandRequest request_with(std::variant<Json, platform::Bytes> args) {
  platform::CommandRequest request;
  request.args = std::move(args);
  return request;
}

TEST(DialogRequest, ButtonsAndDefaultsPerCommand) {
  const Json logout = {{"message", "Are you sure you want logout?"}, {"title", "Logout"}, {"kind", "warning"},
                       {"okLabel", "Logout"}};
  // The third argument is the default title, used when args has none, as the confirm case shows
  // with "Tavik".
  auto ask = parse_dialog_request("ask", request_with(logout), "Tavik");
  ASSERT_TRUE(ask) << ask.error();
  EXPECT_EQ(ask->message, "Are you sure you want logout?");
  EXPECT_EQ(ask->title, "Logout");
  EXPECT_EQ(ask->kind, DialogKind::Warning);
  EXPECT_EQ(ask->ok_label, "Logout");
  EXPECT_EQ(ask->cancel_label, "No");  // the other button keeps the dialog's own label
  EXPECT_EQ(answer_kind("ask"), DialogAnswer::Boolean);

  auto confirm = parse_dialog_request("confirm", request_with(Json{{"message", "Go?"}}), "Tavik");
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->title, "Tavik");
  EXPECT_EQ(confirm->kind, DialogKind::Info);
  EXPECT_EQ(confirm->ok_label, "Ok");
  EXPECT_EQ(confirm->cancel_label, "Cancel");

  // An empty default title is accepted.
  auto message = parse_dialog_request("message", request_with(Json{{"message", "Done"}, {"kind", "error"}}), "");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->kind, DialogKind::Error);
  EXPECT_EQ(message->ok_label, "Ok");
  // A message request has no cancel label at all, not just an empty one.
  EXPECT_FALSE(message->cancel_label);
  EXPECT_EQ(answer_kind("message"), DialogAnswer::Null);
}

TEST(DialogRequest, ArgumentErrors) {
  // Each error names the argument and the command, then the reason; raw bytes are refused before
  // any key is looked up.
  const std::pair<std::variant<Json, platform::Bytes>, std::string> cases[] = {
      {Json::object(), "invalid args `message` for command `ask`: command ask missing required key message"},
      {Json{{"message", 1}}, "invalid args `message` for command `ask`: invalid type: integer `1`, expected a string"},
      {Json{{"message", "m"}, {"kind", "question"}},
       "invalid args `kind` for command `ask`: unknown dialog kind \"question\", expected info, warning or error"},
      {Json{{"message", "m"}, {"okLabel", false}},
       "invalid args `okLabel` for command `ask`: invalid type: boolean `false`, expected a string"},
      {platform::Bytes{0}, "invalid args for command `ask`: expected a JSON object of arguments, found raw bytes"},
      // Texts the window would take seconds to lay out.
      {Json{{"message", std::string(2049, 'm')}}, "invalid args `message` for command `ask`: longer than 2048 bytes"},
      {Json{{"message", "m"}, {"title", std::string(257, 't')}},
       "invalid args `title` for command `ask`: longer than 256 bytes"},
      {Json{{"message", "m"}, {"cancelLabel", std::string(257, 'c')}},
       "invalid args `cancelLabel` for command `ask`: longer than 256 bytes"},
  };
  for (const auto& [args, error] : cases) {
    auto spec = parse_dialog_request("ask", request_with(args), "");
    ASSERT_FALSE(spec);
    EXPECT_EQ(spec.error(), error);
  }
  // Exactly at the limits, 2048 bytes of message and 256 of title, the request still parses.
  const Json longest = {{"message", std::string(2048, 'm')}, {"title", std::string(256, 't')}};
  EXPECT_TRUE(parse_dialog_request("ask", request_with(longest), ""));
}

// The page's own alert(), confirm() and prompt() stop where a dialog request does.
TEST(DialogRequest, PageDialogsStopAtTheSameLimit) {
  // Built from kMaxMessageBytes so the page-dialog limit is checked against the same number the
  // request limit uses; too long a message or default text fails on its own.
  const std::string longest(kMaxMessageBytes, 'm');
  EXPECT_TRUE(script_dialog_fits(longest, longest));
  EXPECT_FALSE(script_dialog_fits(longest + "m", ""));
  EXPECT_FALSE(script_dialog_fits("Name?", longest + "m"));
  EXPECT_FALSE(parse_dialog_request("ask", request_with(Json{{"message", longest + "m"}}), ""));
}

}  // namespace
}  // namespace tavik::plugins
