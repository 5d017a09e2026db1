#include <gtest/gtest.h>

#include <thread>

#include "platform/linux/secret/fallback_protector.h"
#include "platform/linux/secret/key_file.h"
#include "platform/store/sealed_envelope.h"
#include "platform/store/store_name.h"
#include "support/eventually.h"
#include "support/fake_vault.h"
#include "support/files.h"
#include "support/temp_directory.h"

namespace tavik::secret {
namespace {

using tavik::testing::FakeVault;
using tavik::testing::TempDirectory;
using tavik::testing::VaultState;

class VaultProtectorTest : public ::testing::Test {
 protected:
  std::shared_ptr<store::KeyProtector> make(std::stop_token quitting = {}) {
    return make_vault_protector(std::make_unique<FakeVault>(state_, std::move(quitting)), temp_.path(),
                                [this](std::string_view line) { notices_.emplace_back(line); });
  }
  // The key a new run seals with.
  std::string sealing_key() {
    auto ring = make()->keys();
    EXPECT_TRUE(ring) << ring.error();
    return ring ? ring->sealing_key() : std::string();
  }
  std::filesystem::path key_file() const { return temp_.path() / std::string(store::kKeyFileName); }

  TempDirectory temp_{"tavik-store"};
  std::shared_ptr<VaultState> state_ = std::make_shared<VaultState>();
  std::vector<std::string> notices_;
};

TEST_F(VaultProtectorTest, CreatesTheKeyInTheVaultOnceAndReusesIt) {
  const std::string first = sealing_key();
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(state_->stores, 1);
  EXPECT_EQ(key_from_text(*state_->stored), first);

  auto protector = make();
  auto again = protector->keys();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->keys(), std::vector<std::string>{first});
  EXPECT_TRUE(again->complete());
  EXPECT_EQ(state_->stores, 1);
  const int lookups = state_->lookups;
  ASSERT_TRUE(protector->keys());
  EXPECT_EQ(state_->lookups, lookups);  // kept in memory after the first answer
  EXPECT_FALSE(std::filesystem::exists(key_file()));
  EXPECT_TRUE(notices_.empty());
}

TEST_F(VaultProtectorTest, FallsBackToAPrivateKeyFileAndSaysSoOnce) {
  state_->reachable = false;
  auto protector = make();
  auto ring = protector->keys();
  ASSERT_TRUE(ring) << ring.error();
  ASSERT_TRUE(protector->keys());
  // The vault may hold the key of files sealed before: the ring says one may be missing.
  EXPECT_FALSE(ring->complete());
  EXPECT_EQ(tavik::testing::file_mode(key_file()), 0600u);
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_NE(notices_[0].find("Secret Service not reachable"), std::string::npos);
  EXPECT_EQ(notices_[0].find(key_to_text(ring->sealing_key())), std::string::npos);

  EXPECT_EQ(sealing_key(), ring->sealing_key());
}

TEST_F(VaultProtectorTest, KeyFileMovesIntoTheVaultWhenItAnswersAgain) {
  state_->reachable = false;
  const std::string old_key = sealing_key();

  state_->reachable = true;
  auto ring = make()->keys();
  ASSERT_TRUE(ring);
  EXPECT_EQ(ring->keys(), std::vector<std::string>{old_key});  // files sealed during the fallback stay readable
  EXPECT_EQ(key_from_text(*state_->stored), old_key);
  EXPECT_FALSE(std::filesystem::exists(key_file()));
}

// The vault already holds a key of its own: the key file's key stays beside it, to open
// what it sealed, and goes only when the store says nothing sealed with it is left.
TEST_F(VaultProtectorTest, AKeyFileBesideTheVaultsKeyIsKeptUntilRetired) {
  const std::string vault_key = sealing_key();
  state_->reachable = false;
  const std::string file_key = sealing_key();
  ASSERT_NE(file_key, vault_key);

  state_->reachable = true;
  auto protector = make();
  auto ring = protector->keys();
  ASSERT_TRUE(ring);
  EXPECT_EQ(ring->keys(), (std::vector<std::string>{vault_key, file_key}));
  EXPECT_TRUE(ring->complete());

  protector->retire(store::key_id(vault_key));  // the sealing key is never let go
  protector->retire(store::key_id("another key that is 32 bytes..."));
  EXPECT_TRUE(std::filesystem::exists(key_file()));
  EXPECT_EQ(protector->keys()->keys().size(), 2u);

  protector->retire(store::key_id(file_key));
  EXPECT_FALSE(std::filesystem::exists(key_file()));
  EXPECT_EQ(protector->keys()->keys(), std::vector<std::string>{vault_key});
  EXPECT_EQ(key_from_text(*state_->stored), vault_key);
}

TEST_F(VaultProtectorTest, DamagedEntriesAreReplacedWithAWorkingKey) {
  state_->stored = "not base64!";
  const std::string key = sealing_key();
  EXPECT_EQ(key.size(), 32u);
  EXPECT_EQ(key_from_text(*state_->stored), key);

  state_->reachable = false;
  tavik::testing::write_file(key_file(), "garbage\n");
  const std::string file_key = sealing_key();
  EXPECT_EQ(read_key_file(key_file()).value(), file_key);
  EXPECT_EQ(tavik::testing::file_mode(key_file()), 0600u);
}

// A key file that exists but cannot be read (here: a folder in its place, which even
// root cannot read as a file) is never a reason to make a new key.
TEST_F(VaultProtectorTest, AKeyFileThatCannotBeReadIsAnErrorNeverReplaced) {
  std::filesystem::create_directories(key_file());
  auto read = read_key_file(key_file());
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error_code(), ErrorCode::Unreadable);
  EXPECT_FALSE(load_or_create_key_file(key_file()));

  state_->reachable = false;
  auto without_vault = make()->keys();
  EXPECT_FALSE(without_vault);
  EXPECT_TRUE(std::filesystem::is_directory(key_file()));

  // The vault's key still seals; the ring says the file's key may be missing, so files
  // no key opens are kept rather than replaced.
  state_->reachable = true;
  notices_.clear();
  auto with_vault = make()->keys();
  ASSERT_TRUE(with_vault) << with_vault.error();
  EXPECT_EQ(with_vault->keys().size(), 1u);
  EXPECT_FALSE(with_vault->complete());
  EXPECT_TRUE(std::filesystem::is_directory(key_file()));
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_NE(notices_[0].find("Failed to read the key file"), std::string::npos) << notices_[0];
}

// Quitting while the vault holds a call (an unlock prompt left open) gives the call up:
// the keys are not known then, which is neither "no key" nor "no vault", so no key is
// made, stored or written and the key file stays as it was, wherever the call was held.
TEST_F(VaultProtectorTest, QuittingWhileTheVaultHoldsACallChangesNothing) {
  struct Case {
    const char* what;
    std::optional<std::string> in_vault;     // base64 text the vault holds
    bool key_file_from_earlier;              // a key file from a run without the vault
    int held_call;                           // 1: the lookup; 2: the store; 3: the look-up after it
  };
  const std::string earlier_file_key = generate_key().value();
  const std::string vault_key_text = key_to_text(generate_key().value());
  for (const Case& row : {Case{"first run, held lookup", std::nullopt, false, 1},
                          Case{"returning user, held lookup", vault_key_text, true, 1},
                          Case{"new key, held store", std::nullopt, false, 2},
                          Case{"key file moving into the vault, held store", std::nullopt, true, 2},
                          Case{"new key, held look-up after the store", std::nullopt, false, 3},
                          Case{"key file moving into the vault, held look-up after it", std::nullopt, true, 3}}) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove(key_file());
    if (row.key_file_from_earlier) tavik::testing::write_file(key_file(), key_to_text(earlier_file_key) + "\n");
    const std::string file_before = row.key_file_from_earlier ? tavik::testing::read_file(key_file()) : "";
    state_ = std::make_shared<VaultState>();
    state_->stored = row.in_vault;
    state_->holds_from_call = row.held_call;
    notices_.clear();

    std::stop_source quitting;
    auto protector = make(quitting.get_token());
    std::optional<Result<store::KeyRing>> answer;
    std::thread asking([&] { answer.emplace(protector->keys()); });
    ASSERT_TRUE(tavik::testing::eventually([&] { return state_->held.load() == 1; }));
    quitting.request_stop();
    asking.join();

    ASSERT_TRUE(answer.has_value());
    ASSERT_FALSE(*answer);
    EXPECT_EQ(answer->error_code(), ErrorCode::Cancelled);
    EXPECT_EQ(state_->held.load(), 0);
    // Asked again, it answers the same at once, and still keeps nothing.
    auto again = protector->keys();
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error_code(), ErrorCode::Cancelled);

    if (row.key_file_from_earlier) {
      EXPECT_EQ(tavik::testing::read_file(key_file()), file_before);
    } else {
      EXPECT_FALSE(std::filesystem::exists(key_file()));
    }
    if (row.held_call < 3) {
      EXPECT_EQ(state_->stored, row.in_vault);
    }
    EXPECT_TRUE(notices_.empty()) << notices_.front();
  }
}

}  // namespace
}  // namespace tavik::secret
