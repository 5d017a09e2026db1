/*
 * Checks how the per-application data folder is chosen from the environment and then created with
 * owner-only permissions. env_of builds a lookup over a fixed map, so no real environment is read.
 * The PrivateAppDataDir fixture points XDG_DATA_HOME at a temporary folder and passes a callback
 * that receives any warning lines.
 */
#include "platform/linux/shell/data_dirs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/temp_directory.h"

namespace tavik::shell {
namespace {

// Unset names give nullptr, as getenv does.
EnvLookup env_of(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const char* name) -> const char* {
    const auto it = values.find(name);
    return it == values.end() ? nullptr : it->second.c_str();
  };
}

TEST(AppDataDir, PrefersAnAbsoluteXdgDataHomeThenHome) {
  EXPECT_EQ(app_data_dir_for("com.tavik.desktop", env_of({{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/h"}}))
                .value(),
            "/x/data/com.tavik.desktop");
  // A relative XDG_DATA_HOME is ignored and HOME/.local/share is used instead.
  EXPECT_EQ(app_data_dir_for("com.tavik.desktop", env_of({{"XDG_DATA_HOME", "rel"}, {"HOME", "/h"}}))
                .value(),
            "/h/.local/share/com.tavik.desktop");
  EXPECT_FALSE(app_data_dir_for("com.tavik.desktop", env_of({})).ok());
  // An empty environment is an error, and so is an identifier that would climb out of the data
  // home.
  EXPECT_FALSE(app_data_dir_for("../x", env_of({{"HOME", "/h"}})).ok());
}

class PrivateAppDataDir : public ::testing::Test {
 protected:
  std::filesystem::path make(const std::function<void(std::string_view)>& told) {
    auto dir = private_app_data_dir("com.tavik.desktop", env_of({{"XDG_DATA_HOME", home_.string()}}), told);
    EXPECT_TRUE(dir) << dir.error();
    return dir ? *dir : std::filesystem::path();
  }

  tavik::testing::TempDirectory temp_{"tavik-data-dir"};
  std::filesystem::path home_ = temp_.path() / "share";
};

TEST_F(PrivateAppDataDir, IsCreatedPrivateWhateverTheUmask) {
  // Under umask 022 a folder created with default rights would be 0755; it must still come out
  // 0700. The old umask is restored afterwards so later tests are unaffected.
  const mode_t before = ::umask(022);
  std::vector<std::string> told;
  const auto dir = make([&](std::string_view line) { told.emplace_back(line); });
  ::umask(before);
  EXPECT_EQ(dir, home_ / "com.tavik.desktop");
  EXPECT_EQ(tavik::testing::file_mode(dir), 0700u);
  EXPECT_TRUE(told.empty());
}

TEST_F(PrivateAppDataDir, AFolderOpenToOthersIsTightenedAndSaidSoOnce) {
  const auto dir = home_ / "com.tavik.desktop";
  std::filesystem::create_directories(dir);
  std::filesystem::permissions(dir, std::filesystem::perms(0755));
  std::vector<std::string> told;
  const auto tell = [&](std::string_view line) { told.emplace_back(line); };
  make(tell);
  EXPECT_EQ(tavik::testing::file_mode(dir), 0700u);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find(dir.string() + " was open to other users"), std::string::npos) << told[0];
  // The second call finds the folder already at 0700 and reports nothing more.
  make(tell);
  EXPECT_EQ(told.size(), 1u);
}

// A folder that cannot be made still has its path answered; its users word the failure.
TEST_F(PrivateAppDataDir, APathThatCannotBeAFolderIsStillAnswered) {
  // A regular file at the data-home path makes creating any folder beneath it impossible.
  tavik::testing::write_file(home_, "a file where the data home should be");
  EXPECT_EQ(make({}), home_ / "com.tavik.desktop");
  EXPECT_FALSE(std::filesystem::exists(home_ / "com.tavik.desktop"));
}

}  // namespace
}  // namespace tavik::shell
