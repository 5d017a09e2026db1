/*
 * Runs StoreRegistry against a real temporary directory and a FixedKeyProtector. Most tests open
 * stores through the fixture's registry, change them in memory and save, then check the raw bytes
 * on disk or reopen the file through a fresh registry, as a new process would. Some tests swap in
 * protectors that rotate, lose, fail or give up their keys to check which files are read, kept
 * aside, resealed or left alone. The rest cover folder permissions, concurrent saves, non-plain
 * files and which store names are accepted.
 */
#include "platform/store/store_registry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "envelope_fixtures.h"
#include "platform/store/sealed_envelope.h"
#include "support/case_name.h"
#include "support/files.h"
#include "support/fixed_key_protector.h"
#include "support/temp_directory.h"

namespace tavik::store {
namespace {

using tavik::testing::FixedKeyProtector;
using tavik::testing::identifier_text;
using tavik::testing::TempDirectory;

// The token strings are distinctive so that tests can search raw file bytes and notices for them
// and prove none was written in the clear.
const Json kSession = Json::parse(R"({
  "accessToken": "access-token-text", "expireAt": 1781000000, "idToken": "secret-token-text",
  "refreshToken": "refresh-token-text", "username": "a@b.c", "userId": "42", "workspaceId": 7})");

class StoreRegistryTest : public ::testing::Test {
 protected:
  // unseal_file and the rotation test open files with 32 bytes of 'k', so files sealed through
  // this default protector are expected to open with that key.
  std::shared_ptr<FixedKeyProtector> protector_ = std::make_shared<FixedKeyProtector>();
  TempDirectory temp_{"tavik-store"};
  // Two levels below the temporary root, so the first test can check that the registry creates
  // both the data folder and its parent with mode 0700.
  std::filesystem::path dir_ = temp_.path() / "share" / "com.tavik.desktop";
  // Members initialize in declaration order, so the registry must stay declared after the
  // protector and the directory it is built from.
  StoreRegistry registry_{dir_, protector_};

  std::filesystem::path file(const std::string& name) const { return dir_ / name; }

  // On failure this records a non-fatal expectation and returns null, so the test carries on and
  // reports the error text.
  std::shared_ptr<platform::KeyValueStore> open(const std::string& name) {
    auto store = registry_.open(name);
    EXPECT_TRUE(store) << store.error();
    return store ? *store : nullptr;
  }

  // What a fresh process would read from disk.
  Json read_back(const std::string& name) {
    // A separate registry has its own cache, unlike registry_, which hands back the same store for
    // the same name, so the content has to come from the file.
    StoreRegistry fresh(dir_, protector_);
    auto store = fresh.open(name);
    EXPECT_TRUE(store) << store.error();
    return store ? (*store)->entries() : Json();
  }

  // The files that keep an unreadable `name` aside.
  std::vector<std::filesystem::path> kept_aside(const std::string& name) const {
    // Matches `<name>.unreadable-` followed by any suffix, the pattern the registry uses when it
    // moves an unreadable file aside.
    std::vector<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      if (entry.path().filename().string().starts_with(name + ".unreadable-")) kept.push_back(entry.path());
    return kept;
  }

  // The file's content, unsealed with the test key; discarded when it does not open.
  Json unseal_file(const std::string& name) {
    const std::string bytes = tavik::testing::read_file(file(name));
    // Both failures give a discarded value: a failed unseal here, and a parse error on the next
    // line because exceptions are turned off there. Callers check is_discarded().
    auto plain = unseal(std::string(32, 'k'), bytes, name);
    if (!plain) return Json(Json::value_t::discarded);
    return Json::parse(*plain, nullptr, false);
  }
};

TEST_F(StoreRegistryTest, MissingFileOpensEmptyInAPrivateDirectory) {
  auto store = open(".session");
  ASSERT_TRUE(store);
  EXPECT_EQ(store->length(), 0u);
  EXPECT_FALSE(store->get("userSession"));
  EXPECT_EQ(tavik::testing::file_mode(dir_), 0700u);
  EXPECT_EQ(tavik::testing::file_mode(dir_.parent_path()), 0700u);
  // Opening creates the folders but not the store file.
  EXPECT_FALSE(std::filesystem::exists(file(".session")));  // nothing written until a save
}

TEST_F(StoreRegistryTest, SameNameGivesTheSameStore) {
  auto first = open(".session");
  auto second = open(".session");
  ASSERT_TRUE(first && second);
  // The registry caches stores by name, so both handles point to one object and a change through
  // one is seen through the other.
  EXPECT_EQ(first.get(), second.get());
  first->set("k", 1);
  EXPECT_EQ(second->get("k"), Json(1));
  EXPECT_NE(open("other").get(), first.get());
}

TEST_F(StoreRegistryTest, SaveSealsTheFileAndHidesTokens) {
  auto store = open(".session");
  store->set("userSession", kSession);
  ASSERT_TRUE(store->save());

  const std::string bytes = tavik::testing::read_file(file(".session"));
  EXPECT_TRUE(is_sealed(bytes));
  // The key name "userSession" is also checked, so the keys are sealed along with the values.
  for (const char* secret : {"secret-token-text", "refresh-token-text", "access-token-text", "userSession"})
    EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
  EXPECT_EQ(tavik::testing::file_mode(file(".session")), 0600u);
  EXPECT_EQ(read_back(".session"), Json({{"userSession", kSession}}));
}

TEST_F(StoreRegistryTest, ClearLegacyFileLoadsAndIsSealedAtTheNextSave) {
  std::filesystem::create_directories(dir_);
  tavik::testing::write_file(file(".session"), Json({{"userSession", kSession}}).dump(2));

  auto store = open(".session");
  EXPECT_EQ(store->get("userSession"), kSession);
  // Loading alone leaves the file as it was.
  EXPECT_FALSE(is_sealed(tavik::testing::read_file(file(".session"))));

  store->set("extra", true);
  ASSERT_TRUE(store->save());
  const std::string bytes = tavik::testing::read_file(file(".session"));
  EXPECT_TRUE(is_sealed(bytes));
  EXPECT_EQ(bytes.find("secret-token-text"), std::string::npos);
  EXPECT_EQ(read_back(".session"), Json({{"userSession", kSession}, {"extra", true}}));
}

// A damaged file reads as an empty store and stays as it is; the next save keeps it aside
// under a name that says why, and says so, before the new content takes its place.
TEST_F(StoreRegistryTest, TamperedFileReadsEmptyAndIsKeptAsideAtTheNextSave) {
  {
    auto store = open(".session");
    store->set("userSession", kSession);
    ASSERT_TRUE(store->save());
  }
  const std::string good = tavik::testing::read_file(file(".session"));
  // One flipped byte in each part of the envelope: magic, version, key id, nonce, tag, ciphertext.
  std::string bad;
  // Each offset gets a one-bit change (XOR 0x01). The key id starts at offset 8, as the substr in
  // the rotation test shows, so offset 10 lies inside it, and size()-1 is the last ciphertext
  // byte.
  for (std::size_t at : {std::size_t{0}, std::size_t{7}, std::size_t{10}, std::size_t{20}, std::size_t{35},
                         good.size() - 1}) {
    bad = good;
    bad[at] = static_cast<char>(bad[at] ^ 0x01);
    tavik::testing::write_file(file(".session"), bad);

    // Every variant must read as empty through a fresh registry, and the next line checks that
    // reading alone leaves the damaged bytes on disk.
    EXPECT_EQ(read_back(".session"), Json::object()) << "byte " << at;
    EXPECT_EQ(tavik::testing::read_file(file(".session")), bad) << "byte " << at;
  }

  std::vector<std::string> notices;
  // The third argument collects notices. The save below should produce two of them, one saying the
  // store cannot be read and one naming the aside path.
  StoreRegistry fresh(dir_, protector_, [&](std::string_view line) { notices.emplace_back(line); });
  auto store = fresh.open(".session");
  ASSERT_TRUE(store);
  (*store)->set("after", 1);
  ASSERT_TRUE((*store)->save());
  EXPECT_EQ(unseal_file(".session"), Json({{"after", 1}}));
  const auto kept = kept_aside(".session");
  ASSERT_EQ(kept.size(), 1u);
  // The aside copy holds the last tampered variant, the one on disk when this registry opened.
  EXPECT_EQ(tavik::testing::read_file(kept[0]), bad);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_NE(notices[0].find("Store .session cannot be read"), std::string::npos) << notices[0];
  EXPECT_NE(notices[1].find("kept as " + kept[0].string()), std::string::npos) << notices[1];

  // Only what could not be read is kept: the next save replaces the file as usual.
  ASSERT_TRUE((*store)->save());
  // The second save makes no second copy, because the file it replaces is now readable.
  EXPECT_EQ(kept_aside(".session").size(), 1u);
}

// A file written before envelopes named their key opens with the older key that sealed
// it; that key is retired only once its last file is sealed with the current key.
TEST_F(StoreRegistryTest, AnOlderKeyOpensItsFilesAndIsRetiredOnceNoneIsLeft) {
  // Seals with 32 bytes of 'n' and also knows the 'k' key that sealed the first-version fixture.
  auto rotated = std::make_shared<FixedKeyProtector>('n');
  rotated->add_older('k');
  std::filesystem::create_directories(dir_);
  tavik::testing::write_file(file(".session"), fixtures::from_hex(fixtures::kFirstVersionSession));
  StoreRegistry registry(dir_, rotated, [](std::string_view) {});
  auto session = registry.open(".session");
  ASSERT_TRUE(session);
  EXPECT_EQ((*session)->get("userSession"), Json({{"userId", "42"}}));

  auto other = registry.open("other");
  ASSERT_TRUE(other);
  ASSERT_TRUE((*other)->save());
  // Saving "other" with 'n' retires nothing, because .session on disk still depends on 'k'.
  EXPECT_TRUE(rotated->retired.empty());  // .session is still sealed with the older key

  ASSERT_TRUE((*session)->save());
  // Resealing .session removes the last file sealed with 'k', so exactly that key id is retired.
  EXPECT_EQ(rotated->retired, std::vector<std::string>{key_id(std::string(32, 'k'))});
  const std::string resealed = tavik::testing::read_file(file(".session"));
  // The key id field starts at byte 8 and is kKeyIdSize long, so this checks that the new envelope
  // names the 'n' key.
  EXPECT_EQ(resealed.substr(8, kKeyIdSize), key_id(std::string(32, 'n')));
  EXPECT_EQ(Json::parse(unseal(std::string(32, 'n'), resealed, ".session").value()),
            Json({{"userSession", {{"userId", "42"}}}}));
}

// While the keyring is away, a file that only its key opens must not hold the user at
// sign-in: the save keeps the file aside and goes through. When the keyring is back, the
// newest record reads, and its next save replaces the copy.
TEST_F(StoreRegistryTest, AFileWhoseKeyIsAwayIsKeptAsideAndTheSaveGoesThrough) {
  {
    auto store = open(".session");
    store->set("userSession", kSession);
    ASSERT_TRUE(store->save());
  }
  const std::string before = tavik::testing::read_file(file(".session"));
  // Seals with 'o' but reports its key ring as missing a key, with the given reason, as it would
  // while the keyring is unreachable.
  auto keyring_away = std::make_shared<FixedKeyProtector>('o');
  keyring_away->missing("the Secret Service did not answer");
  std::vector<std::string> notices;
  {
    StoreRegistry run(dir_, keyring_away, [&](std::string_view line) { notices.emplace_back(line); });
    auto store = run.open(".session");
    ASSERT_TRUE(store);
    // The file was sealed with 'k', so 'o' cannot open it. It reads empty, and a single notice
    // carries the protector's reason.
    EXPECT_EQ((*store)->length(), 0u);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("the Secret Service did not answer"), std::string::npos) << notices[0];

    (*store)->set("userSession", "while away");
    ASSERT_TRUE((*store)->save());
    // The second save finds a file it can read and replaces it, so only one aside copy exists.
    ASSERT_TRUE((*store)->save());  // nothing more is kept
    const auto kept = kept_aside(".session");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(tavik::testing::read_file(kept[0]), before);
  }
  for (const auto& line : notices)
    for (const char* secret : {"secret-token-text", "kkkkkkkk", "oooooooo"})
      EXPECT_EQ(line.find(secret), std::string::npos) << line;

  auto keyring_back = std::make_shared<FixedKeyProtector>('k');
  // 'k' seals again, and 'o' is kept as an older key so the record written while the keyring was
  // away can still be read.
  keyring_back->add_older('o');
  StoreRegistry run(dir_, keyring_back, [](std::string_view) {});
  auto store = run.open(".session");
  ASSERT_TRUE(store);
  EXPECT_EQ((*store)->get("userSession"), Json("while away"));
  ASSERT_TRUE((*store)->save());
  // After this save the aside copy is gone, and 'o' is retired because no file is sealed with it
  // any more.
  EXPECT_TRUE(kept_aside(".session").empty());
  EXPECT_EQ(unseal_file(".session"), Json({{"userSession", "while away"}}));
  EXPECT_EQ(keyring_back->retired, std::vector<std::string>{key_id(std::string(32, 'o'))});
}

TEST_F(StoreRegistryTest, UnparsableClearFileReadsEmpty) {
  std::filesystem::create_directories(dir_);
  // 100,000 nested brackets check that very deep nesting reads as empty rather than taking the
  // process down.
  const std::string nested = R"({"userSession":)" + std::string(100'000, '[') + std::string(100'000, ']') + "}";
  // The cases are text that is not JSON, JSON that is not an object (an array or a string), and a
  // truncated object. Each must read as an empty store.
  for (const std::string& text : {std::string("not json"), std::string("[1,2]"), std::string("\"text\""),
                                  std::string("{\"a\":"), nested}) {
    tavik::testing::write_file(file("junk"), text);
    // Only the first 40 characters are printed, so a failure on the nested case stays readable.
    EXPECT_EQ(read_back("junk"), Json::object()) << text.substr(0, 40);
  }
}

TEST_F(StoreRegistryTest, FileSealedWithAnotherKeyReadsEmpty) {
  auto store = open(".session");
  store->set("userSession", kSession);
  ASSERT_TRUE(store->save());
  // A different key, as another user would have. The file does not open and the store reads empty.
  StoreRegistry other_user(dir_, std::make_shared<FixedKeyProtector>('o'));
  auto theirs = other_user.open(".session");
  ASSERT_TRUE(theirs);
  EXPECT_EQ((*theirs)->length(), 0u);
}

TEST_F(StoreRegistryTest, SaveWithoutAKeyFailsAndNeverWritesInTheClear) {
  auto store = open(".session");
  store->set("userSession", kSession);
  ASSERT_TRUE(store->save());
  const std::string before = tavik::testing::read_file(file(".session"));

  // From here on the protector returns an error instead of a key.
  protector_->fail(true);
  store->set("userSession", "changed");
  auto saved = store->save();
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().find("Failed to save store .session"), std::string::npos) << saved.error();
  // A failed save leaves the sealed file byte for byte as it was.
  EXPECT_EQ(tavik::testing::read_file(file(".session")), before);
  // Only .session may remain, so a failed save leaves no temporary file and no clear copy.
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename(), ".session") << "left behind: " << entry.path();
}

// Keys given up by quitting say nothing about the file: opening fails (and is not
// remembered), and a reload or a save changes nothing, in memory or on disk.
TEST_F(StoreRegistryTest, KeysGivenUpByQuittingChangeNothing) {
  auto mine = open(".session");
  mine->set("userSession", kSession);
  ASSERT_TRUE(mine->save());
  const std::string before = tavik::testing::read_file(file(".session"));

  // While this is on, asking for keys ends as Cancelled.
  protector_->give_up(true);
  std::vector<std::string> notices;
  StoreRegistry run(dir_, protector_, [&](std::string_view line) { notices.emplace_back(line); });
  auto opened = run.open(".session");
  // Cancelled is reported as its own error code, distinct from a missing key, and it must not turn
  // the file into an empty store.
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error_code(), ErrorCode::Cancelled);

  mine->set("userSession", "changed");
  auto reloaded = mine->reload();
  ASSERT_FALSE(reloaded);
  EXPECT_EQ(reloaded.error_code(), ErrorCode::Cancelled);
  // A failed reload keeps the unsaved in-memory change instead of clearing it.
  EXPECT_EQ(mine->get("userSession"), Json("changed"));
  auto saved = mine->save();
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error_code(), ErrorCode::Cancelled);
  EXPECT_EQ(tavik::testing::read_file(file(".session")), before);
  // No aside copy is made either, because a cancelled lookup says nothing about whether the file
  // is readable.
  EXPECT_TRUE(kept_aside(".session").empty());
  EXPECT_TRUE(notices.empty()) << notices.front();

  protector_->give_up(false);
  // The same registry opens the store once keys are available, so the earlier cancelled open was
  // not cached.
  auto later = run.open(".session");
  ASSERT_TRUE(later) << later.error();
  EXPECT_EQ((*later)->get("userSession"), kSession);
}

TEST_F(StoreRegistryTest, ReloadTakesWhatAnotherWriterSaved) {
  auto mine = open("shared");
  mine->set("a", 1);
  StoreRegistry other(dir_, protector_);
  auto theirs = other.open("shared");
  ASSERT_TRUE(theirs);
  (*theirs)->set("b", 2);
  ASSERT_TRUE((*theirs)->save());

  ASSERT_TRUE(mine->reload());
  // Reload replaces the memory contents entirely: the unsaved "a" is gone and only the other
  // writer's "b" remains.
  EXPECT_EQ(mine->entries(), Json({{"b", 2}}));
}

TEST_F(StoreRegistryTest, InMemoryOperations) {
  auto store = open("s");
  store->set("a", 1);
  store->set("b", Json::array({1, 2}));
  store->set("a", "again");  // replaces in place, keeps the order
  // Keys keep their first insertion order even after "a" is overwritten.
  EXPECT_EQ(store->keys(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(store->values(), (std::vector<Json>{"again", Json::array({1, 2})}));
  EXPECT_TRUE(store->has("b"));
  EXPECT_TRUE(store->remove("b"));
  // remove reports whether the key was present, so a second removal returns false.
  EXPECT_FALSE(store->remove("b"));
  EXPECT_EQ(store->length(), 1u);
  store->reset();
  EXPECT_EQ(store->entries(), Json::object());
}

// Six writers each save 15 times (90 saves) on one shared store while a reader keeps unsealing the
// file. A partly written file would show up as a discarded read.
TEST_F(StoreRegistryTest, ConcurrentSavesAlwaysLeaveAWholeSealedFile) {
  auto store = open(".session");
  store->set("seed", 0);
  ASSERT_TRUE(store->save());

  constexpr int kWriters = 6;
  constexpr int kRounds = 15;
  std::atomic<bool> done{false};
  std::atomic<int> bad_reads{0};
  std::atomic<int> failed_saves{0};
  std::thread reader([&] {
    while (!done) {
      // Any read that fails to unseal or parse counts as bad, including one that catches the file
      // half replaced.
      if (unseal_file(".session").is_discarded()) ++bad_reads;
    }
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      for (int r = 0; r < kRounds; ++r) {
        store->set("writer" + std::to_string(w), r);
        if (!store->save()) ++failed_saves;
      }
    });
  }
  for (auto& t : writers) t.join();
  done = true;
  reader.join();

  EXPECT_EQ(bad_reads, 0);
  EXPECT_EQ(failed_saves, 0);
  const Json final_content = unseal_file(".session");
  ASSERT_FALSE(final_content.is_discarded());
  // The last save ran after every writer's last change.
  for (int w = 0; w < kWriters; ++w) EXPECT_EQ(final_content["writer" + std::to_string(w)], kRounds - 1);
  // Only .session may remain once all saves are done, so no temporary file is left in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename(), ".session") << "left behind: " << entry.path();
}

// Only a plain file is a store file: a folder, a link or a pipe (whose read would never end)
// under a store's name is refused and left as it is.
TEST_F(StoreRegistryTest, SomethingOtherThanAPlainFileDoesNotOpen) {
  std::filesystem::create_directories(dir_ / "folder");
  // The link target is outside the data folder, so following the link would read a file that is
  // not a store.
  tavik::testing::write_file(temp_.path() / "elsewhere", "{}");
  std::filesystem::create_symlink(temp_.path() / "elsewhere", file("link"));
  // A FIFO blocks readers until a writer appears, so it shows that the type is checked before
  // anything is read.
  ASSERT_EQ(::mkfifo(file("pipe").c_str(), 0600), 0);
  for (const char* name : {"folder", "link", "pipe"}) {
    auto store = registry_.open(name);
    ASSERT_FALSE(store) << name;
    EXPECT_NE(store.error().find("is not a plain file"), std::string::npos) << store.error();
  }
  // The refused link is left in place, not removed or replaced.
  EXPECT_TRUE(std::filesystem::is_symlink(file("link")));
}

TEST_F(StoreRegistryTest, ADataFolderOpenToOthersIsMadePrivateAndSaidSo) {
  std::filesystem::create_directories(dir_);
  // 0755 gives other users read and traverse access. Opening must tighten it to 0700 and say so
  // once.
  std::filesystem::permissions(dir_, std::filesystem::perms(0755));
  std::vector<std::string> notices;
  StoreRegistry registry(dir_, protector_, [&](std::string_view line) { notices.emplace_back(line); });
  ASSERT_TRUE(registry.open(".session"));
  EXPECT_EQ(tavik::testing::file_mode(dir_), 0700u);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find(dir_.string() + " was open to other users"), std::string::npos) << notices[0];
}

struct NameCase {
  const char* name;
  bool valid;
};

// Lets gtest print a parameter by its name instead of raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

// Inherits the registry fixture, so each name is opened through a real registry_ on a temporary
// folder.
class StoreNameTest : public StoreRegistryTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(StoreNameTest, OnlyPlainFileNamesOpen) {
  const auto& c = GetParam();
  auto store = registry_.open(c.name);
  EXPECT_EQ(store.ok(), c.valid) << "name: " << c.name;
  if (!c.valid) {
    EXPECT_NE(store.error().find("Invalid store name"), std::string::npos) << store.error();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, StoreNameTest,
    ::testing::Values(NameCase{".session", true}, NameCase{"notes.json", true}, NameCase{"a..b", true},
                      NameCase{"", false}, NameCase{".", false}, NameCase{"..", false},
                      NameCase{"../escape", false}, NameCase{"a/b", false}, NameCase{"/etc/passwd", false},
                      NameCase{"a\\b", false}, NameCase{"line\nbreak", false},
                      // the program's own files and folders in the data folder
                      NameCase{".store-key", false}, NameCase{"settings.json", false}, NameCase{"webview", false},
                      NameCase{".session.tmp-Ab12Cd", false}, NameCase{".session.unreadable-20260101T000000Z", false}),
    [](const auto& info) { return std::to_string(info.index) + "_" + identifier_text(info.param.name); });

}  // namespace
}  // namespace tavik::store
