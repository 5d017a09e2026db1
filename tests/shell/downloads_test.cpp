/*
 * Checks the pieces that save a page-started download: which blob addresses count as the page's
 * own, how a suggested name becomes a single file name within length and character limits, which
 * folder is used, and how a free path is reserved without overwriting an existing file.
 */
#include "platform/linux/shell/downloads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/temp_directory.h"

namespace tavik::shell {
namespace {

namespace fs = std::filesystem;

TEST(PageDownloads, OnlyBlobsOfOurOrigin) {
  EXPECT_TRUE(is_page_download_address("blob:tavik://localhost/5b1c-77"));
  // A data: address names no origin: any frame, sandboxed or not, can make one.
  for (const char* uri : {"data:text/plain,hi", "data:application/octet-stream,X", "blob:null/5b1c",
                          "blob:https://example.test/5b1c", "blob:tavik://localhost:80/x",
                          "blob:tavik://evil/x", "tavik://localhost/file.txt",
                          "https://example.test/file.txt", "file:///etc/passwd", ""})
    EXPECT_FALSE(is_page_download_address(uri)) << uri;
}

TEST(PageDownloads, NamesStayInsideTheFolder) {
  // Path separators become underscores, leading dots and control bytes are dropped, and a name
  // left empty, blank or just ".." becomes download.
  const std::map<std::string, std::string> cases{
      {"generated_code_7.txt", "generated_code_7.txt"},
      {"../../.bashrc", "_.._.bashrc"},
      {"/etc/passwd", "_etc_passwd"},
      {"a\\b.txt", "a_b.txt"},
      {"..", "download"},
      {".hidden", "hidden"},
      {"  ", "download"},
      {"", "download"},
      {std::string("tab\tand\nnl\x7f.txt"), "tabandnl.txt"},
      {"ünïcode ✓.txt", "ünïcode ✓.txt"},
      // Nothing is left once a long run of stray continuation bytes is cut at a character.
      {"\x01\x7f\x7f" + std::string(250, '\xB0'), "download"},
  };
  for (const auto& [suggested, expected] : cases)
    EXPECT_EQ(safe_download_name(suggested), expected) << suggested;

  // 304 characters are cut to 200 while keeping the .txt ending, so the bytes removed come out of
  // the stem.
  const auto long_name = safe_download_name(std::string(300, 'x') + ".txt");
  EXPECT_EQ(long_name.size(), 200u);
  EXPECT_TRUE(long_name.ends_with("x.txt"));
  // A cut never splits a character.
  const auto cut = safe_download_name(std::string(1, 'a') + [] {
    std::string s;
    for (int i = 0; i < 150; ++i) s += "é";
    return s;
  }());
  EXPECT_LE(cut.size(), 200u);
  EXPECT_NE(static_cast<unsigned char>(cut.back()) & 0xC0, 0xC0);
}

TEST(PageDownloads, FolderFromTheEnvironmentTheDesktopOrHome) {
  auto env = [](std::map<std::string, std::string> values) {
    return [values = std::move(values)](const char* name) -> const char* {
      const auto it = values.find(name);
      return it == values.end() ? nullptr : it->second.c_str();
    };
  };
  // An absolute XDG_DOWNLOAD_DIR wins. A relative one falls back to the second argument, and
  // without that HOME/Downloads is used; with nothing set the call is an error.
  EXPECT_EQ(download_dir_for(env({{"XDG_DOWNLOAD_DIR", "/d"}, {"HOME", "/h"}}), "/c").value(), "/d");
  EXPECT_EQ(download_dir_for(env({{"XDG_DOWNLOAD_DIR", "rel"}, {"HOME", "/h"}}), "/c").value(), "/c");
  EXPECT_EQ(download_dir_for(env({{"HOME", "/h"}}), nullptr).value(), "/h/Downloads");
  EXPECT_FALSE(download_dir_for(env({}), nullptr).ok());
}

TEST(PageDownloads, NeverReusesAnExistingFile) {
  const tavik::testing::TempDirectory dir("tavik-downloads");
  // The folder does not exist yet, so reserving a path must create it.
  const auto folder = dir.path() / "new" / "folder";  // created on demand

  const auto first = reserve_download_path(folder, "code.txt");
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(first.value(), folder / "code.txt");
  std::ofstream(first.value()) << "keep me";

  const auto second = reserve_download_path(folder, "code.txt");
  const auto third = reserve_download_path(folder, "code.txt");
  // A trailing slash leaves no extension: the name becomes code.txt_, which is free and so used as
  // is.
  const auto no_ext = reserve_download_path(folder, "code.txt/");
  ASSERT_TRUE(second.ok() && third.ok() && no_ext.ok());
  EXPECT_EQ(second.value(), folder / "code (1).txt");
  EXPECT_EQ(third.value(), folder / "code (2).txt");
  EXPECT_EQ(no_ext.value(), folder / "code.txt_");
  // The first file's content is unchanged, so reserving later paths neither opened nor truncated
  // it.
  std::ifstream kept(first.value());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");

  // A climbing name is flattened, so the reserved file still sits directly in the folder.
  const auto escape = reserve_download_path(folder, "../escape.txt");
  ASSERT_TRUE(escape.ok());
  EXPECT_EQ(escape.value().parent_path(), folder);
}

}  // namespace
}  // namespace tavik::shell
