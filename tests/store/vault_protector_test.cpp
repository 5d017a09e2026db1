#include <gtest/gtest.h>

#include "platform/linux/secret/fallback_protector.h"
#include "platform/linux/secret/key_file.h"
#include "platform/store/sealed_envelope.h"
#include "platform/store/store_name.h"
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
  std::shared_ptr<store::KeyProtector> make() {
    return make_vault_protector(std::make_unique<FakeVault>(state_), temp_.path(),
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

}  // namespace
}  // namespace tavik::secret
