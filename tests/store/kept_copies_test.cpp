// Copies of a store file kept aside because they could not be read: which go once a newer
// record is on disk, and which keys they hold on to.
#include "platform/store/kept_copies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "platform/store/key_retirement.h"
#include "platform/store/sealed_envelope.h"
#include "support/files.h"
#include "support/fixed_key_protector.h"
#include "support/temp_directory.h"

namespace tavik::store {
namespace {

using tavik::testing::FixedKeyProtector;

std::string key(char fill) { return std::string(32, fill); }

class KeptCopiesTest : public ::testing::Test {
 protected:
  // Plants `name` holding `bytes`, last written `age` ago.
  std::filesystem::path plant(const std::string& name, const std::string& bytes, std::chrono::minutes age) {
    const auto path = temp_.path() / name;
    tavik::testing::write_file(path, bytes);
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
    return path;
  }
  static std::string sealed(char fill, const std::string& as = ".session") {
    return seal(key(fill), R"({"userSession":{"userId":"42"}})", as).value();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(temp_.path()))
      found.push_back(entry.path().filename());
    std::sort(found.begin(), found.end());
    return found;
  }

  tavik::testing::TempDirectory temp_{"tavik-kept"};
};

TEST(SealedName, AKeptCopyWasSealedAsItsStore) {
  EXPECT_EQ(sealed_name(".session.unreadable-20260101T000000Z-2"), ".session");
  EXPECT_EQ(sealed_name(".session"), ".session");
  EXPECT_EQ(sealed_name("notes"), "notes");
}

// A copy the ring reads is an older record that the new one replaces; of the copies no key
// at hand reads, the three newest stay. Other stores' copies and other files are left alone.
TEST_F(KeptCopiesTest, ReadableCopiesGoAndOnlyTheNewestUnreadableOnesStay) {
  plant(".session", sealed('k'), std::chrono::minutes(0));
  plant(".session.unreadable-a", sealed('k'), std::chrono::minutes(1));  // reads: replaced
  plant(".session.unreadable-b", sealed('z'), std::chrono::minutes(2));
  plant(".session.unreadable-c", "damaged", std::chrono::minutes(3));
  plant(".session.unreadable-d", sealed('k', "other"), std::chrono::minutes(4));  // sealed as another store
  plant(".session.unreadable-e", sealed('z'), std::chrono::minutes(5));
  plant(".session.unreadable-f", sealed('z'), std::chrono::minutes(6));
  plant("notes.unreadable-a", sealed('z', "notes"), std::chrono::minutes(9));
  std::filesystem::create_symlink(temp_.path() / ".session", temp_.path() / ".session.unreadable-link");

  const KeyRing ring(key('k'));
  const auto removed = remove_replaced_copies(temp_.path(), ".session", ring);
  EXPECT_EQ(removed.size(), 3u);
  EXPECT_EQ(names(), (std::vector<std::string>{".session", ".session.unreadable-b", ".session.unreadable-c",
                                               ".session.unreadable-d", ".session.unreadable-link",
                                               "notes.unreadable-a"}));

  // Nothing more goes while no more is kept.
  EXPECT_TRUE(remove_replaced_copies(temp_.path(), ".session", ring).empty());
}

// Saving another store retires no key that a kept copy of .session still needs.
TEST_F(KeptCopiesTest, AKeptCopyKeepsTheOlderKeyThatSealedIt) {
  plant(".session", sealed('n'), std::chrono::minutes(0));
  plant(".session.unreadable-a", sealed('k'), std::chrono::minutes(1));
  plant("notes", sealed('n', "notes"), std::chrono::minutes(0));
  FixedKeyProtector protector('n');
  protector.add_older('k');
  auto ring = protector.keys();
  ASSERT_TRUE(ring);

  retire_unused_keys(temp_.path(), *ring, protector);
  EXPECT_TRUE(protector.retired.empty());

  // Once the copy is gone, nothing holds the older key.
  ASSERT_EQ(remove_replaced_copies(temp_.path(), ".session", *ring).size(), 1u);
  retire_unused_keys(temp_.path(), *ring, protector);
  EXPECT_EQ(protector.retired, std::vector<std::string>{key_id(key('k'))});
}

}  // namespace
}  // namespace tavik::store
