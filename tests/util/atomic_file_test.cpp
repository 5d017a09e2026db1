/*
 * Tests the atomic file helpers: reading a whole file or nothing, replacing a file through a
 * temporary one, and creating a file only when it is absent. gtest builds the fixture fresh for
 * each test, so every test works in its own temporary directory. Most tests end by counting that
 * directory's entries, which shows that no temporary file was left behind. `put` writes text with
 * a chosen mode so that tests can check whether a mode was kept or replaced.
 */
#include "util/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/files.h"
#include "support/temp_directory.h"

namespace tavik {
namespace {

class AtomicFileTest : public ::testing::Test {
 protected:
  std::filesystem::path file(const char* name) const { return dir_ / name; }

  // The unnamed ofstream is flushed and closed at the end of its full expression, so chmod runs on
  // the finished file and sets the mode regardless of the umask.
  static void put(const std::filesystem::path& path, const std::string& text, mode_t mode) {
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
  }

  // Only the named entries: no temporary file was left behind.
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_), {}));
  }

  // temp_ must stay declared before dir_, because members are initialized in declaration order and
  // dir_ is read from temp_.path().
  const tavik::testing::TempDirectory temp_{"tavik-atomic"};
  const std::filesystem::path dir_ = temp_.path();
};

TEST_F(AtomicFileTest, ReadsWholeFileOrNothingWhenMissing) {
  const std::string big(200 * 1024, 'x');  // larger than one read
  put(file("big"), big, 0600);
  auto read = read_file_if_exists(file("big"));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(**read, big);

  // A missing file is not an error: the result is ok and holds an empty optional.
  auto missing = read_file_if_exists(file("missing"));
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(missing->has_value());

  // A directory fails at the read with EISDIR, and the message has the form "Failed to read
  // <path>: <strerror text>".
  std::filesystem::create_directory(file("dir"));
  auto unreadable = read_file_if_exists(file("dir"));
  ASSERT_FALSE(unreadable.ok());
  EXPECT_EQ(unreadable.failure().os_error, EISDIR);
  EXPECT_EQ(unreadable.error(), "Failed to read " + file("dir").string() + ": Is a directory");
}

TEST_F(AtomicFileTest, ReplaceWritesContentWithTheGivenOrKeptMode) {
  // A target that does not exist yet is created with the requested mode.
  ASSERT_TRUE(replace_file_atomically(file("new"), "fresh", {.mode = 0600}).ok());
  EXPECT_EQ(testing::read_file(file("new")), "fresh");
  EXPECT_EQ(testing::file_mode(file("new")), 0600u);

  // The short text replaces the longer one completely, with no tail of the old content left after
  // it.
  put(file("old"), "a much longer old content", 0640);
  ASSERT_TRUE(replace_file_atomically(file("old"), "short", {.mode = 0600}).ok());
  EXPECT_EQ(testing::read_file(file("old")), "short");
  EXPECT_EQ(testing::file_mode(file("old")), 0600u);

  put(file("kept"), "old", 0640);
  ASSERT_TRUE(replace_file_atomically(file("kept"), "new", {.mode = 0644, .keep_existing_mode = true}).ok());
  EXPECT_EQ(testing::read_file(file("kept")), "new");
  EXPECT_EQ(testing::file_mode(file("kept")), 0640u);
  ASSERT_TRUE(replace_file_atomically(file("absent"), "new", {.mode = 0644, .keep_existing_mode = true}).ok());
  EXPECT_EQ(testing::file_mode(file("absent")), 0644u);

  // The four entries are new, old, kept and absent; any extra entry would be a leftover temporary
  // file.
  EXPECT_EQ(entries(), 4u);
  EXPECT_TRUE(sync_directory_of(file("new")).ok());
}

TEST_F(AtomicFileTest, TargetThatCannotBeOpenedForWritingIsRefusedWhenAsked) {
  // A directory cannot be opened for writing even by root, unlike a read-only file.
  std::filesystem::create_directory(file("target"));
  // refuse_read_only_target makes the call open the target first, so it fails with "Failed to
  // open" before anything is written.
  const auto refused = replace_file_atomically(file("target"), "x", {.refuse_read_only_target = true});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Failed to open " + file("target").string() + ": Is a directory");
  EXPECT_EQ(refused.failure().os_error, EISDIR);

  // Without the check the failure comes only at the rename.
  const auto failed = replace_file_atomically(file("target"), "x", {});
  ASSERT_FALSE(failed.ok());
  // rfind(..., 0) == 0 is a prefix test, because the OS text after the colon varies with the
  // rename's failure.
  EXPECT_EQ(failed.error().rfind("Failed to replace " + file("target").string() + ": ", 0), 0u) << failed.error();
  EXPECT_TRUE(std::filesystem::is_directory(file("target")));
  // The directory is untouched and is the only entry, so the temporary file was removed after the
  // failed rename.
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, FailedWriteLeavesTargetAndNoTemporaryFile) {
  // The parent directory does not exist, so the temporary file cannot even be created and nothing
  // appears in dir_.
  const auto failed = replace_file_atomically(dir_ / "no-such-dir" / "file", "x", {});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "Failed to create a temporary file in " + (dir_ / "no-such-dir").string() +
                                ": No such file or directory");
  EXPECT_EQ(failed.failure().os_error, ENOENT);
  EXPECT_EQ(entries(), 0u);
}

TEST_F(AtomicFileTest, CreateIfAbsentNeverReplaces) {
  // The boolean result is true only when this call created the file.
  auto created = create_file_if_absent(file("key"), "first", 0600);
  ASSERT_TRUE(created.ok());
  EXPECT_TRUE(*created);
  EXPECT_EQ(testing::file_mode(file("key")), 0600u);

  // A second call returns false and leaves the first content in place.
  auto second = create_file_if_absent(file("key"), "second", 0600);
  ASSERT_TRUE(second.ok());
  EXPECT_FALSE(*second);
  EXPECT_EQ(testing::read_file(file("key")), "first");
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
}  // namespace tavik
