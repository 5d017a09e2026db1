/*
 * Drives the store plugin through the shared test shell: load or get_store gives a numeric
 * resource id, and the other commands take that rid to read, change, save or reload one named
 * store kept as a file in the shell's data directory. The fixture's call and ok helpers send one
 * request each; ok also marks the test failed on an error answer. The tests cover a full session
 * round trip, defaults, auto-save, argument errors, the names kept for the program's own files,
 * and a save that fails because the key protector refuses.
 */
#include "platform/linux/plugins/store_plugin.h"

#include <gtest/gtest.h>

#include "plugin_shell.h"
#include "support/files.h"

namespace tavik::plugins {
namespace {

using testing::PluginShell;

class StorePluginTest : public ::testing::Test {
 protected:
  Result<Json> call(std::string_view command, std::variant<Json, platform::Bytes> args) {
    return testing::call(*plugin_, shell_, command, std::move(args));
  }
  // On an error answer the test is marked failed and null is returned, so later checks fail on the
  // value instead of reading an empty result.
  Json ok(std::string_view command, Json args) {
    auto answer = call(command, std::move(args));
    EXPECT_TRUE(answer) << command << ": " << answer.error();
    return answer ? *answer : Json();
  }

  PluginShell shell_;
  std::unique_ptr<platform::Plugin> plugin_ = make_store_plugin_instance();
};

TEST_F(StorePluginTest, SessionRoundTripThroughTheCommands) {
  // The rid is the handle that later commands use; loading the same path again returns the same
  // rid, and get_store finds only paths already loaded.
  const Json rid = ok("load", {{"path", ".session"}});
  ASSERT_TRUE(rid.is_number_unsigned());
  EXPECT_EQ(ok("load", {{"path", ".session"}}), rid);  // the same store
  EXPECT_EQ(ok("get_store", {{"path", ".session"}}), rid);
  EXPECT_EQ(ok("get_store", {{"path", "other"}}), Json(nullptr));

  const Json session = {{"idToken", "secret-token-text"}, {"userId", "42"}};
  // get answers [value, found], which tells a missing key ([null, false]) apart from a key stored
  // as null ([null, true]).
  EXPECT_EQ(ok("get", {{"rid", rid}, {"key", "userSession"}}), Json::array({nullptr, false}));
  EXPECT_EQ(ok("set", {{"rid", rid}, {"key", "userSession"}, {"value", session}}), Json(nullptr));
  EXPECT_EQ(ok("set", {{"rid", rid}, {"key", "nothing"}, {"value", nullptr}}), Json(nullptr));
  EXPECT_EQ(ok("get", {{"rid", rid}, {"key", "userSession"}}), Json::array({session, true}));
  EXPECT_EQ(ok("get", {{"rid", rid}, {"key", "nothing"}}), Json::array({nullptr, true}));
  EXPECT_EQ(ok("has", {{"rid", rid}, {"key", "userSession"}}), Json(true));
  // keys, values and entries come back in insertion order, and the null-valued key counts toward
  // length.
  EXPECT_EQ(ok("keys", {{"rid", rid}}), Json::array({"userSession", "nothing"}));
  EXPECT_EQ(ok("values", {{"rid", rid}}), Json::array({session, nullptr}));
  EXPECT_EQ(ok("entries", {{"rid", rid}}), Json::array({Json::array({"userSession", session}),
                                                         Json::array({"nothing", nullptr})}));
  EXPECT_EQ(ok("length", {{"rid", rid}}), Json(2));
  // delete answers whether the key was there, so a second delete of the same key gives false.
  EXPECT_EQ(ok("delete", {{"rid", rid}, {"key", "nothing"}}), Json(true));
  EXPECT_EQ(ok("delete", {{"rid", rid}, {"key", "nothing"}}), Json(false));
  EXPECT_EQ(ok("save", {{"rid", rid}}), Json(nullptr));

  // After save the file exists under the store's name, and the native store() call returns the
  // same contents.
  const auto file = shell_.dir() / ".session";
  ASSERT_TRUE(std::filesystem::exists(file));
  auto shared = shell_.handle()->store(".session");
  ASSERT_TRUE(shared);
  EXPECT_EQ((*shared)->get("userSession"), session);  // the native side sees the same store

  // clear empties the store in memory only; reload reads the file saved earlier, so the session
  // value comes back.
  ok("clear", {{"rid", rid}});
  EXPECT_EQ(ok("length", {{"rid", rid}}), Json(0));
  EXPECT_EQ(ok("reload", {{"rid", rid}}), Json(nullptr));
  EXPECT_EQ(ok("get", {{"rid", rid}, {"key", "userSession"}}), Json::array({session, true}));
}

TEST_F(StorePluginTest, DefaultsFillMissingKeysAndComeBackOnReset) {
  // Defaults fill keys the file lacks; reset throws away later changes and extra keys and leaves
  // exactly the defaults, in their given order.
  const Json rid = ok("load", {{"path", "prefs"}, {"options", {{"defaults", {{"theme", "dark"}, {"size", 3}}}}}});
  EXPECT_EQ(ok("get", {{"rid", rid}, {"key", "theme"}}), Json::array({"dark", true}));
  ok("set", {{"rid", rid}, {"key", "theme"}, {"value", "light"}});
  ok("set", {{"rid", rid}, {"key", "extra"}, {"value", 1}});
  ok("reset", {{"rid", rid}});
  EXPECT_EQ(ok("entries", {{"rid", rid}}), Json::array({Json::array({"theme", "dark"}), Json::array({"size", 3})}));
}

TEST_F(StorePluginTest, AutoSaveWritesEachChange) {
  // With autoSave set, the set alone leaves a non-empty file; no save command is sent.
  const Json rid = ok("load", {{"path", "auto"}, {"options", {{"autoSave", 100}}}});
  ok("set", {{"rid", rid}, {"key", "a"}, {"value", 1}});
  const auto bytes = std::filesystem::file_size(shell_.dir() / "auto");
  EXPECT_GT(bytes, 0u);
}

TEST_F(StorePluginTest, ArgumentErrors) {
  // A real rid, so the set, get and has cases fail on the named argument and not on the rid.
  const Json rid = ok("load", {{"path", ".session"}});
  struct Case {
    const char* command;
    std::variant<Json, platform::Bytes> args;
    std::string error;
  };
  // Store names must be plain, non-empty file names: any slash, ".." or the empty string is
  // refused with the exact text below.
  const Case cases[] = {
      {"load", Json::object(), "invalid args `path` for command `load`: command load missing required key path"},
      {"load", Json{{"path", 7}}, "invalid args `path` for command `load`: invalid type: integer `7`, expected a string"},
      {"load", Json{{"path", "../.session"}},
       "invalid args `path` for command `load`: Invalid store name \"../.session\": it must be a plain file name, not a path"},
      {"load", Json{{"path", "/tmp/x"}},
       "invalid args `path` for command `load`: Invalid store name \"/tmp/x\": it must be a plain file name, not a path"},
      {"load", Json{{"path", ".."}}, "invalid args `path` for command `load`: Invalid store name \"..\": it must be a plain file name"},
      {"load", Json{{"path", ""}}, "invalid args `path` for command `load`: Invalid store name: the name is empty"},
      {"load", Json{{"path", "x"}, {"options", "fast"}},
       "invalid args `options` for command `load`: invalid type: string \"fast\", expected a map"},
      {"get_store", Json{{"path", "a/b"}},
       "invalid args `path` for command `get_store`: Invalid store name \"a/b\": it must be a plain file name, not a path"},
      {"set", Json{{"rid", rid}, {"key", "k"}}, "invalid args `value` for command `set`: command set missing required key value"},
      {"set", Json{{"rid", rid}, {"value", 1}}, "invalid args `key` for command `set`: command set missing required key key"},
      {"get", Json{{"rid", "1"}, {"key", "k"}}, "invalid args `rid` for command `get`: invalid type: string \"1\", expected a non-negative integer"},
      {"get", Json{{"rid", -1}, {"key", "k"}}, "invalid args `rid` for command `get`: invalid type: integer `-1`, expected a non-negative integer"},
      {"has", Json{{"rid", rid}, {"key", Json::array()}}, "invalid args `key` for command `has`: invalid type: a sequence, expected a string"},
      {"keys", Json::object(), "invalid args `rid` for command `keys`: command keys missing required key rid"},
      {"save", Json{{"rid", 999}}, "No store is open with resource id 999"},
      {"length", Json::array({1}), "invalid args for command `length`: expected a JSON object of arguments, found a sequence"},
      {"set", platform::Bytes{1, 2, 3}, "invalid args for command `set`: expected a JSON object of arguments, found raw bytes"},
      {"drop", Json{{"rid", rid}}, "Command plugin:store|drop not found"},
  };
  for (const auto& c : cases) {
    auto answer = call(c.command, c.args);
    // On an unexpected success the answer is printed with the command.
    ASSERT_FALSE(answer) << c.command << " answered " << answer->dump();
    EXPECT_EQ(answer.error(), c.error) << c.command;
  }
  // Confirms that the ../.session case wrote nothing beside the data directory.
  EXPECT_FALSE(std::filesystem::exists(shell_.dir() / ".." / ".session"));
}

// The data folder's other files are the program's own: the store never takes their name,
// so a load and a save cannot replace the settings with a sealed file.
TEST_F(StorePluginTest, TheProgramsOwnFilesAreNoStores) {
  // Stands for the program's settings file; its bytes must be unchanged after the refused loads.
  const std::string settings = R"({"opacity": 0.5, "contentProtected": true, "blackholeStepsShows": false})";
  tavik::testing::write_file(shell_.dir() / "settings.json", settings);
  for (const char* name : {"settings.json", ".store-key"}) {
    auto answer = call("load", Json{{"path", name}});
    ASSERT_FALSE(answer) << name;
    EXPECT_EQ(answer.error(), "invalid args `path` for command `load`: Invalid store name \"" + std::string(name) +
                                  "\": the program keeps its own file there");
  }
  EXPECT_EQ(tavik::testing::read_file(shell_.dir() / "settings.json"), settings);
}

// A save that cannot be done (no key to seal with) is an error answer to the page, and
// nothing is written in the clear.
TEST_F(StorePluginTest, AFailedSaveIsAnErrorAnswer) {
  const Json rid = ok("load", {{"path", ".session"}});
  ok("set", {{"rid", rid}, {"key", "userSession"}, {"value", "x"}});
  // Makes the protector fail, so the store cannot be sealed when saving.
  shell_.protector->fail(true);
  auto saved = call("save", Json{{"rid", rid}});
  ASSERT_FALSE(saved);
  // Only this part of the message is checked.
  EXPECT_NE(saved.error().find("Failed to save store .session"), std::string::npos) << saved.error();
  // No earlier save happened, so any file here could only have come from the failed save.
  EXPECT_FALSE(std::filesystem::exists(shell_.dir() / ".session"));
}

}  // namespace
}  // namespace tavik::plugins
