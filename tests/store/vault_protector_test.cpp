#include <gtest/gtest.h>

#include "platform/linux/secret/fallback_protector.h"
#include "platform/linux/secret/key_file.h"
#include "platform/store/store_name.h"
#include "support/files.h"
#include "support/temp_directory.h"

namespace tavik::secret {
namespace {

using tavik::testing::TempDirectory;

// The vault's state, shared by every vault object made over it (like one Secret Service).
struct VaultState {
  bool reachable = true;
  std::optional<std::string> stored;
  int stores = 0;
  int lookups = 0;
};

class FakeVault final : public KeyVault {
 public:
  explicit FakeVault(std::shared_ptr<VaultState> state) : state_(std::move(state)) {}
  Result<std::optional<std::string>> lookup() override {
    ++state_->lookups;
    if (!state_->reachable) return make_error("org.freedesktop.secrets was not provided");
    return state_->stored;
  }
  Result<void> store(const std::string& key_text) override {
    if (!state_->reachable) return make_error("org.freedesktop.secrets was not provided");
    ++state_->stores;
    state_->stored = key_text;
    return {};
  }

 private:
  std::shared_ptr<VaultState> state_;
};

class VaultProtectorTest : public ::testing::Test {
 protected:
  std::shared_ptr<store::KeyProtector> make() {
    return make_vault_protector(std::make_unique<FakeVault>(state_), temp_.path(),
                                [this](std::string_view line) { notices_.emplace_back(line); });
  }
  std::filesystem::path key_file() const { return temp_.path() / std::string(store::kKeyFileName); }

  TempDirectory temp_{"tavik-store"};
  std::shared_ptr<VaultState> state_ = std::make_shared<VaultState>();
  std::vector<std::string> notices_;
};

TEST_F(VaultProtectorTest, CreatesTheKeyInTheVaultOnceAndReusesIt) {
  auto first = make()->key();
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->size(), 32u);
  EXPECT_EQ(state_->stores, 1);
  EXPECT_EQ(key_from_text(*state_->stored), *first);

  auto protector = make();
  auto again = protector->key();
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(state_->stores, 1);
  const int lookups = state_->lookups;
  ASSERT_TRUE(protector->key());
  EXPECT_EQ(state_->lookups, lookups);  // kept in memory after the first answer
  EXPECT_FALSE(std::filesystem::exists(key_file()));
  EXPECT_TRUE(notices_.empty());
}

TEST_F(VaultProtectorTest, FallsBackToAPrivateKeyFileAndSaysSoOnce) {
  state_->reachable = false;
  auto protector = make();
  auto key = protector->key();
  ASSERT_TRUE(key) << key.error();
  ASSERT_TRUE(protector->key());
  EXPECT_EQ(tavik::testing::file_mode(key_file()), 0600u);
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_NE(notices_[0].find("Secret Service not reachable"), std::string::npos);
  EXPECT_EQ(notices_[0].find(key_to_text(*key)), std::string::npos);

  auto next_run = make()->key();
  ASSERT_TRUE(next_run);
  EXPECT_EQ(*next_run, *key);
}

TEST_F(VaultProtectorTest, KeyFileMovesIntoTheVaultWhenItAnswersAgain) {
  state_->reachable = false;
  auto old_key = make()->key();
  ASSERT_TRUE(old_key);

  state_->reachable = true;
  auto key = make()->key();
  ASSERT_TRUE(key);
  EXPECT_EQ(*key, *old_key);  // files sealed during the fallback stay readable
  EXPECT_EQ(key_from_text(*state_->stored), *old_key);
  EXPECT_FALSE(std::filesystem::exists(key_file()));
}

TEST_F(VaultProtectorTest, DamagedEntriesAreReplacedWithAWorkingKey) {
  state_->stored = "not base64!";
  auto key = make()->key();
  ASSERT_TRUE(key);
  EXPECT_EQ(key->size(), 32u);
  EXPECT_EQ(key_from_text(*state_->stored), *key);

  state_->reachable = false;
  tavik::testing::write_file(key_file(), "garbage\n");
  auto file_key = make()->key();
  ASSERT_TRUE(file_key);
  EXPECT_EQ(read_key_file(key_file()), *file_key);
  EXPECT_EQ(tavik::testing::file_mode(key_file()), 0600u);
}

}  // namespace
}  // namespace tavik::secret
