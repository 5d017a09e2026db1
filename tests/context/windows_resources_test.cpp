/*
 * Compiles the Windows resource script into a .res file with the mingw windres tool, parses it
 * into a map keyed by numeric type and name, and checks the icon group, version information and
 * manifest. SetUp runs the compiler before each test and skips when the tool path is empty or
 * missing, so each test gets a freshly parsed resources_. Small helpers read little-endian
 * integers, walk the .res entry headers, and find values in the version resource by searching for
 * a key's UTF-16 text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Little-endian: bytes {0x34, 0x12} give 0x1234. at() throws std::out_of_range past the end, so a
// truncated blob fails the test instead of reading past the buffer.
std::uint32_t le16(const Bytes& b, std::size_t at) { return b.at(at) | (b.at(at + 1) << 8); }
std::uint32_t le32(const Bytes& b, std::size_t at) { return le16(b, at) | (le16(b, at + 2) << 16); }

struct ResourceId {
  std::uint32_t type;
  std::uint32_t name;
  // Orders by type first, then by name, which gives std::map the strict ordering it needs.
  bool operator<(const ResourceId& o) const { return type != o.type ? type < o.type : name < o.name; }
};

// Entries of a compiled .res file, keyed by numeric type and name.
std::map<ResourceId, Bytes> parse_res(const Bytes& res) {
  std::map<ResourceId, Bytes> out;
  std::size_t at = 0;
  // Each entry starts with two 32-bit sizes, so fewer than 8 remaining bytes ends the walk.
  while (at + 8 <= res.size()) {
    const std::uint32_t data_size = le32(res, at);
    const std::uint32_t header_size = le32(res, at + 4);
    std::size_t p = at + 8;
    auto read_id = [&](std::uint32_t& id) {
      // A 0xFFFF marker means a numeric id follows in the next 16 bits.
      if (le16(res, p) == 0xFFFF) {
        id = le16(res, p + 2);
        p += 4;
      } else {  // a named entry: skip the UTF-16 string
        // Named entries get an all-ones id, so they never match the numeric ids the tests look up.
        id = 0xFFFFFFFF;
        while (le16(res, p) != 0) p += 2;
        p += 2;
      }
    };
    ResourceId id{};
    read_id(id.type);
    read_id(id.name);
    // Data starts header_size bytes after the entry start, whatever offset the id parsing ended
    // at.
    const std::size_t data = at + header_size;
    // Zero-length entries are not stored.
    if (data_size > 0) out[id] = Bytes(res.begin() + static_cast<long>(data), res.begin() + static_cast<long>(data + data_size));
    // Rounds up to the next multiple of 4: data ending at 0x45 means the next entry starts at
    // 0x48.
    at = (data + data_size + 3) & ~std::size_t{3};
  }
  return out;
}

// Widens ASCII to UTF-16LE by putting a zero byte after each character. This holds only for ASCII
// input.
std::string utf16(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// The value after a key in a version resource: the key's UTF-16 text, its terminator,
// padding to 4 bytes, then the value.
std::size_t value_offset(const Bytes& blob, const std::string& key) {
  // The two-byte terminator makes the match whole-key, so "File" would not match inside
  // "FileVersion". The first match in the blob wins.
  const std::string needle = utf16(key) + std::string(2, '\0');
  const std::string hay(blob.begin(), blob.end());
  const auto pos = hay.find(needle);
  if (pos == std::string::npos) return std::string::npos;
  // Example: a match at 0x20 with a 24-byte needle ends at 0x38, which is already aligned; ending
  // at 0x3A would round up to 0x3C.
  return (pos + needle.size() + 3) & ~std::size_t{3};
}

std::string string_value(const Bytes& blob, const std::string& key) {
  std::size_t p = value_offset(blob, key);
  if (p == std::string::npos) return "<missing>";
  std::string out;
  // Walks UTF-16 code units up to the terminator and keeps the low byte of each, which gives the
  // right text only for ASCII values.
  while (p + 1 < blob.size() && le16(blob, p) != 0) {
    out += static_cast<char>(blob[p]);
    p += 2;
  }
  return out;
}

constexpr std::uint32_t kRtIcon = 3, kRtGroupIcon = 14, kRtVersion = 16, kRtManifest = 24;

class WindowsResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tool path and directories come from compile definitions.
    const std::string windres = TAVIK_TEST_WINDRES;
    if (windres.empty() || !fs::exists(windres)) GTEST_SKIP() << "x86_64-w64-mingw32-windres is not installed";
    const fs::path dir = TAVIK_TEST_WINDOWS_RESOURCES;
    const fs::path out = fs::path(::testing::TempDir()) / "tavik_resources.res";
    // Each path is wrapped in single quotes for the shell, so spaces in paths survive.
    const std::string command = "'" + windres + "' -I '" + dir.string() + "' -O res -i '" +
                                (dir / "resources.rc").string() + "' -o '" + out.string() + "'";
    // A nonzero exit fails SetUp, and the command is printed for diagnosis.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    resources_ = parse_res(read_file(out));
  }
  std::map<ResourceId, Bytes> resources_;
};

TEST_F(WindowsResourcesTest, IconGroupHoldsSixPngEntriesInOrder) {
  const auto group = resources_.find({kRtGroupIcon, 32512});
  ASSERT_NE(group, resources_.end()) << "no icon group 32512";
  const Bytes& g = group->second;
  ASSERT_GE(g.size(), 6u);
  EXPECT_EQ(le16(g, 0), 0u);
  EXPECT_EQ(le16(g, 2), 1u);
  ASSERT_EQ(le16(g, 4), 6u);
  // Three 16-bit header fields followed by six 14-byte entries.
  ASSERT_EQ(g.size(), 6u + 6 * 14);

  const int sizes[] = {32, 16, 24, 48, 64, 256};
  static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (int i = 0; i < 6; ++i) {
    const std::size_t e = 6 + 14 * static_cast<std::size_t>(i);
    // The one-byte width field holds 0 for 256, because 256 does not fit in a byte.
    EXPECT_EQ(g[e], sizes[i] == 256 ? 0 : sizes[i]) << "entry " << i;
    EXPECT_EQ(le16(g, e + 6), 32u) << "entry " << i;  // bits per pixel
    // The 16-bit value at offset 12 of each entry is the id of the icon resource that holds the
    // image.
    const auto icon = resources_.find({kRtIcon, le16(g, e + 12)});
    ASSERT_NE(icon, resources_.end()) << "entry " << i;
    const Bytes& png = icon->second;
    EXPECT_EQ(le32(g, e + 8), png.size());
    ASSERT_GE(png.size(), 33u);
    EXPECT_EQ(std::memcmp(png.data(), kPng, 8), 0) << "entry " << i << " is not a PNG";
    // A PNG stores its width big-endian at byte 16, inside the first chunk. That is why at least
    // 33 bytes are required above.
    EXPECT_EQ((png[16] << 24 | png[17] << 16 | png[18] << 8 | png[19]), sizes[i]) << "entry " << i;
    EXPECT_EQ(png[24], 8) << "entry " << i;  // 8-bit
    EXPECT_EQ(png[25], 6) << "entry " << i;  // RGBA
    const std::string name = std::to_string(sizes[i]) + "x" + std::to_string(sizes[i]) + ".png";
    // The embedded image must match the source icon file byte for byte.
    EXPECT_EQ(png, read_file(fs::path(TAVIK_TEST_CONFIG_DIR) / "icons" / name)) << name;
  }
}

TEST_F(WindowsResourcesTest, VersionInformation) {
  const auto version = resources_.find({kRtVersion, 1});
  ASSERT_NE(version, resources_.end());
  const Bytes& v = version->second;
  // The fixed-info block follows the root key's text and padding.
  const std::size_t fixed = value_offset(v, "VS_VERSION_INFO");
  ASSERT_NE(fixed, std::string::npos);
  EXPECT_EQ(le32(v, fixed), 0xFEEF04BDu);
  EXPECT_EQ(le32(v, fixed + 8), 0x00000001u);   // file version 0.1
  EXPECT_EQ(le32(v, fixed + 12), 0x00000000u);  // .0.0
  EXPECT_EQ(le32(v, fixed + 16), 0x00000001u);  // product version 0.1
  EXPECT_EQ(le32(v, fixed + 20), 0x00000000u);
  EXPECT_EQ(le32(v, fixed + 28), 0u);           // no file flags
  EXPECT_EQ(le32(v, fixed + 32), 0x00040004u);  // VOS_NT_WINDOWS32
  EXPECT_EQ(le32(v, fixed + 36), 1u);           // VFT_APP

  EXPECT_NE(value_offset(v, "000004b0"), std::string::npos) << "no string table 0000 04B0";
  EXPECT_EQ(string_value(v, "CompanyName"), "tavik");
  EXPECT_EQ(string_value(v, "FileDescription"), "tavik-desktop");
  EXPECT_EQ(string_value(v, "FileVersion"), "0.1.0");
  EXPECT_EQ(string_value(v, "ProductName"), "tavik-desktop");
  EXPECT_EQ(string_value(v, "ProductVersion"), "0.1.0");
  const std::size_t translation = value_offset(v, "Translation");
  ASSERT_NE(translation, std::string::npos);
  // Translation holds the language and then the code page, matching the string table key checked
  // above.
  EXPECT_EQ(le16(v, translation), 0x0000u);
  EXPECT_EQ(le16(v, translation + 2), 0x04B0u);
}

TEST_F(WindowsResourcesTest, ManifestAsksOnlyForCommonControls6) {
  const auto manifest = resources_.find({kRtManifest, 1});
  ASSERT_NE(manifest, resources_.end());
  const std::string text(manifest->second.begin(), manifest->second.end());
  for (const char* wanted : {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
                             "processorArchitecture=\"*\"", "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\""})
    EXPECT_NE(text.find(wanted), std::string::npos) << wanted;
  // Any of these names anywhere in the manifest text fails the test.
  for (const char* unwanted : {"requestedExecutionLevel", "dpiAware", "dpiAwareness", "compatibility", "trustInfo"})
    EXPECT_EQ(text.find(unwanted), std::string::npos) << unwanted;
  std::size_t dependencies = 0;
  // Counts occurrences by searching again from one byte past each match.
  for (std::size_t p = text.find("<dependency>"); p != std::string::npos; p = text.find("<dependency>", p + 1))
    ++dependencies;
  EXPECT_EQ(dependencies, 1u);
}

}  // namespace
