// Runs of the program that share one data folder while the Secret Service comes and goes:
// each run is a fresh protector and registry over the same folder and the same vault.
// Whatever a run saved must read back later, the newest record first; a file that no key at
// hand opens is never overwritten, but kept aside while the store goes on.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>

#include "platform/linux/secret/fallback_protector.h"
#include "platform/store/sealed_envelope.h"
#include "platform/store/store_name.h"
#include "support/eventually.h"
#include "support/fake_vault.h"
#include "support/files.h"
#include "support/temp_directory.h"

namespace tavik::secret {
namespace {

using tavik::testing::FakeVault;
using tavik::testing::read_file;
using tavik::testing::TempDirectory;
using tavik::testing::VaultState;

class SealedStoreRunsTest : public ::testing::Test {
 protected:
  // One run of the program: its own protector and registry, the vault as it is now.
  struct Run {
    std::vector<std::string> notices;
    std::unique_ptr<store::StoreRegistry> registry;
  };

  std::unique_ptr<Run> start_run(bool vault_answers, std::stop_token quitting = {}) {
    state_->reachable = vault_answers;
    auto run = std::make_unique<Run>();
    auto* notices = &run->notices;
    auto told = [notices](std::string_view line) { notices->emplace_back(line); };
    run->registry = std::make_unique<store::StoreRegistry>(
        dir_, make_vault_protector(std::make_unique<FakeVault>(state_, std::move(quitting)), dir_, told), told);
    return run;
  }

  std::shared_ptr<platform::KeyValueStore> open(Run& run, const std::string& name) {
    auto store = run.registry->open(name);
    EXPECT_TRUE(store) << store.error();
    return store ? *store : nullptr;
  }

  // A whole run that sets one value and saves it while the keyring answers.
  void save_in_a_run_with_the_keyring(const std::string& name, const std::string& key, const Json& value) {
    auto run = start_run(true);
    auto store = open(*run, name);
    store->set(key, value);
    auto saved = store->save();
    ASSERT_TRUE(saved) << saved.error();
  }

  std::filesystem::path file(const std::string& name) const { return dir_ / name; }
  std::filesystem::path key_file() const { return file(std::string(store::kKeyFileName)); }

  // Every file of the data folder, by name, with its content.
  std::map<std::string, std::string> folder() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      files.emplace(entry.path().filename(), read_file(entry.path()));
    return files;
  }

  static bool mentions(const std::vector<std::string>& lines, std::string_view text) {
    for (const auto& line : lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> kept_copies(const std::string& name) const {
    std::vector<std::string> kept;
    for (const auto& [file_name, content] : folder())
      if (file_name.starts_with(name + std::string(store::kUnreadableMark))) kept.push_back(content);
    return kept;
  }

  TempDirectory temp_{"tavik-store"};
  std::filesystem::path dir_ = temp_.path() / "com.tavik.desktop";
  std::shared_ptr<VaultState> state_ = std::make_shared<VaultState>();
};

// The keyring answers, then times out for one run, then answers again.
TEST_F(SealedStoreRunsTest, AKeyringThatIsAwayForOneRunLosesNothing) {
  save_in_a_run_with_the_keyring(".session", "k", "v1");
  const std::string sealed_in_run_1 = read_file(file(".session"));

  {
    auto run = start_run(false);
    auto session = open(*run, ".session");
    EXPECT_FALSE(session->has("k"));  // its key is in the keyring, out of reach
    EXPECT_TRUE(mentions(run->notices, "Store .session cannot be read")) << ::testing::PrintToString(run->notices);
    session->set("k", "v2");
    auto saved = session->save();
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(kept_copies(".session"), std::vector<std::string>{sealed_in_run_1});
    // A store of its own, new in this run, is sealed with the key file's key.
    auto notes = open(*run, "notes");
    notes->set("n", 2);
    ASSERT_TRUE(notes->save());
    for (const auto& line : run->notices) EXPECT_EQ(line.find("v1"), std::string::npos) << line;
  }
  ASSERT_TRUE(std::filesystem::exists(key_file()));

  {
    auto run = start_run(true);
    auto session = open(*run, ".session");
    EXPECT_EQ(session->get("k"), Json("v2"));  // the newest record, sealed with the key file's key
    EXPECT_EQ(open(*run, "notes")->get("n"), Json(2));
    EXPECT_TRUE(run->notices.empty()) << ::testing::PrintToString(run->notices);

    // Saving .session replaces the copy of run 1's record; "notes" is still sealed with
    // the key file's key, so the file stays.
    session->set("k", "v3");
    ASSERT_TRUE(session->save());
    EXPECT_TRUE(kept_copies(".session").empty());
    EXPECT_TRUE(std::filesystem::exists(key_file()));
    // Once "notes" is sealed again, nothing needs the key file's key any more.
    ASSERT_TRUE(open(*run, "notes")->save());
    EXPECT_FALSE(std::filesystem::exists(key_file()));
  }

  auto run = start_run(true);
  EXPECT_EQ(open(*run, ".session")->get("k"), Json("v3"));
  EXPECT_EQ(open(*run, "notes")->get("n"), Json(2));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".session", "notes"}));
}

// A desktop whose keyring runs in some sessions only: every run reads what the run before
// saved, and the copies kept aside do not pile up.
TEST_F(SealedStoreRunsTest, SwitchingBetweenKeyringAndNoKeyringReadsTheNewestAndKeepsFewCopies) {
  save_in_a_run_with_the_keyring(".session", "k", 0);
  for (int switch_number = 1; switch_number <= 8; ++switch_number) {
    const bool keyring = switch_number % 2 == 0;
    auto run = start_run(keyring);
    auto session = open(*run, ".session");
    // Without the keyring, the record its key sealed is out of reach, and kept aside.
    if (keyring) {
      EXPECT_EQ(session->get("k"), Json(switch_number - 1)) << "switch " << switch_number;
    }
    session->set("k", switch_number);
    auto saved = session->save();
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(kept_copies(".session").size(), keyring ? 0u : 1u) << "switch " << switch_number;
  }
}

// With the keyring answering, a file that no key the program holds opens is not waited
// for: it is kept aside under a name that says why, and the store starts afresh.
TEST_F(SealedStoreRunsTest, AFileNoKeyOpensIsKeptAsideWhenEveryKeeperAnswered) {
  save_in_a_run_with_the_keyring(".session", "k", "v1");
  const std::string sealed_before = read_file(file(".session"));
  state_->stored.reset();  // the keyring lost its entry: a new key is made

  auto run = start_run(true);
  auto session = open(*run, ".session");
  EXPECT_FALSE(session->has("k"));
  session->set("k", "v2");
  ASSERT_TRUE(session->save());
  EXPECT_EQ(session->get("k"), Json("v2"));

  std::optional<std::filesystem::path> kept;
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    if (entry.path().filename().string().starts_with(".session.unreadable-")) kept = entry.path();
  ASSERT_TRUE(kept) << "the unreadable file was not kept";
  EXPECT_EQ(read_file(*kept), sealed_before);
  EXPECT_TRUE(mentions(run->notices, "the file is kept as " + kept->string()))
      << ::testing::PrintToString(run->notices);
}

// The program quits while the keyring holds its calls (an unlock prompt left open): the
// store calls waiting on it fail at once, as given up, and the run leaves the folder and
// the keyring as they were, with no key file made and no file kept aside.
TEST_F(SealedStoreRunsTest, ARunQuitWhileTheKeyringWaitsLeavesEverythingAsItWas) {
  save_in_a_run_with_the_keyring(".session", "k", "v1");
  const auto before = folder();
  const auto vault_before = state_->stored;

  std::stop_source quitting;
  state_->holds_from_call = state_->calls + 1;
  auto run = start_run(true, quitting.get_token());
  // "notes" opens without a key (there is no file yet); its save asks for one.
  auto notes = open(*run, "notes");
  notes->set("n", 1);
  std::optional<Result<std::shared_ptr<platform::KeyValueStore>>> opened;
  std::optional<Result<void>> saved;
  std::thread opening([&] { opened.emplace(run->registry->open(".session")); });
  std::thread saving([&] { saved.emplace(notes->save()); });
  ASSERT_TRUE(tavik::testing::eventually([&] { return state_->held.load() == 1; }));
  quitting.request_stop();
  opening.join();
  saving.join();

  ASSERT_FALSE(*opened);
  EXPECT_EQ(opened->error_code(), ErrorCode::Cancelled);
  ASSERT_FALSE(*saved);
  EXPECT_EQ(saved->error_code(), ErrorCode::Cancelled);
  EXPECT_EQ(folder(), before);
  EXPECT_EQ(state_->stored, vault_before);
  EXPECT_TRUE(run->notices.empty()) << ::testing::PrintToString(run->notices);

  state_->holds_from_call.reset();
  auto next = start_run(true);
  EXPECT_EQ(open(*next, ".session")->get("k"), Json("v1"));
}

}  // namespace
}  // namespace tavik::secret
