/*
 * Tests the packed asset table and its lookups. The perfect-hash builder must give every key a
 * distinct slot, and the embedded store must return each file's exact bytes from a Brotli blob.
 * Damaged records or streams must yield no value rather than wrong bytes. FixtureTable lays
 * records and streams out in slot order, so these tests go through the same lookup path as a
 * generated table: hash the key, pick a displacement, then pick a slot.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "brotli_compress.h"
#include "chd_builder.h"
#include "common/tool_io.h"
#include "context/brotli_decoder.h"
#include "context/embedded_asset_store.h"

namespace tavik::context {
namespace {

// Copies each char of the string into a byte, so expected contents can be compared with the
// store's byte vectors.
std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// A table built the way the generator builds one, over a blob held by the test.
struct FixtureTable {
  // Keys kept in input order; chd.slot_to_key holds indexes into this list and into files.
  std::vector<std::string> keys;
  std::vector<std::uint8_t> blob;
  std::vector<AssetRecord> records;
  tools::ChdTable chd;
  // Left empty, so tables built here carry no script hashes.
  std::vector<std::string_view> hashes;

  // Walks the slots in slot order, so records[i] describes slot i and each stream is appended at
  // the blob's current end. For example, if the first slot's stream is 12 bytes, the second record
  // gets offset 12.
  explicit FixtureTable(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [key, content] : files) keys.push_back(key);
    chd = tools::build_chd(keys);
    for (const std::size_t index : chd.slot_to_key) {
      const auto stream = tools::brotli_compress(bytes_of(files[index].second), 5);
      records.push_back({keys[index], static_cast<std::uint32_t>(blob.size()), static_cast<std::uint32_t>(stream.size())});
      blob.insert(blob.end(), stream.begin(), stream.end());
    }
  }
  // Built from the members on each call, so a test that edits blob or records before calling
  // table() sees its edits.
  AssetTable table() const { return {chd.hashing_key, chd.displacements, records, blob, hashes}; }
};

TEST(ChdBuilderTest, EveryKeyGetsItsOwnSlot) {
  // Covers a single key through a large set; distinct i give distinct products with 7919, so no
  // key repeats.
  for (const std::size_t count : {1u, 2u, 7u, 58u, 3000u}) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < count; ++i) keys.push_back("/assets/chunk-" + std::to_string(i * 7919) + ".js");
    const auto chd = tools::build_chd(keys);
    ASSERT_EQ(chd.slot_to_key.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
      // Repeats the runtime lookup: hash with the table's key, choose a displacement bucket, then
      // a slot among count. Mapping back to i proves that no two keys share a slot.
      const auto h = hash_key(keys[i], chd.hashing_key);
      const auto d = chd.displacements[displacement_slot(h, chd.displacements.size())];
      EXPECT_EQ(chd.slot_to_key[record_slot(h, d, count)], i) << keys[i];
    }
    // Building twice from the same keys must pick the same hashing key, so generated tables are
    // reproducible.
    EXPECT_EQ(tools::build_chd(keys).hashing_key, chd.hashing_key) << "not deterministic";
  }
  EXPECT_TRUE(tools::build_chd({}).slot_to_key.empty());
  // A repeated key cannot get a slot of its own, so the builder throws instead.
  EXPECT_THROW(tools::build_chd({"/a", "/b", "/a"}), tools::ToolError);
}

TEST(EmbeddedAssetStoreTest, LooksUpExactKeysOnly) {
  const std::string big(100000, 'x');  // spans many 4,096-byte rounds
  const FixtureTable fixture({{"/index.html", "<html></html>"}, {"/a.js", "let a;"}, {"/big.txt", big},
                              {"/empty.txt", ""}});
  const EmbeddedAssetStore store(fixture.table());
  EXPECT_EQ(store.get("/index.html"), bytes_of("<html></html>"));
  EXPECT_EQ(store.get("/a.js"), bytes_of("let a;"));
  EXPECT_EQ(store.get("/big.txt"), bytes_of(big));
  // An empty file is present and decodes to no bytes, unlike a missing key, which yields no value.
  EXPECT_EQ(store.get("/empty.txt"), std::vector<std::uint8_t>{});
  // Lookup is exact: a change of case, a missing leading slash, a trailing space, the root and the
  // empty string all miss.
  for (const char* missing : {"/A.js", "a.js", "/a.js ", "/", ""}) EXPECT_FALSE(store.get(missing)) << missing;
  auto keys = store.keys();
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"/a.js", "/big.txt", "/empty.txt", "/index.html"}));
}

TEST(EmbeddedAssetStoreTest, CorruptStreamsFindNothing) {
  FixtureTable fixture({{"/index.html", std::string(5000, 'y') + "end"}, {"/b.css", "b{}"}});
  // Taken from the untouched records, so its offset and size still describe the real stream when
  // the blob is overwritten below.
  const auto& index_record = *std::find_if(fixture.records.begin(), fixture.records.end(),
                                           [](const AssetRecord& r) { return r.key == "/index.html"; });
  // Truncated: the record claims fewer bytes than its stream has.
  auto truncated = fixture.records;
  for (auto& r : truncated)
    if (r.key == "/index.html") r.size -= 2;
  AssetTable table = fixture.table();
  table.records = truncated;
  EXPECT_FALSE(EmbeddedAssetStore(table).get("/index.html"));
  // Only the damaged record fails; the other stream still decodes from the same blob.
  EXPECT_TRUE(EmbeddedAssetStore(table).get("/b.css"));

  // Garbage in place of the stream.
  std::fill_n(fixture.blob.begin() + index_record.offset, index_record.size, 0xFF);
  EXPECT_FALSE(EmbeddedAssetStore(fixture.table()).get("/index.html"));

  // A record pointing outside the blob.
  auto outside = fixture.records;
  // Every record now starts at the blob's end while keeping its nonzero size, so each range
  // reaches past the data.
  for (auto& r : outside) r.offset = static_cast<std::uint32_t>(fixture.blob.size());
  table = fixture.table();
  table.records = outside;
  EXPECT_FALSE(EmbeddedAssetStore(table).get("/b.css"));
}

TEST(BrotliDecoderTest, RejectsTrailingBytesAndEmptyInput) {
  auto stream = tools::brotli_compress(bytes_of("hello"), 5);
  EXPECT_EQ(brotli_decompress(stream), bytes_of("hello"));
  stream.push_back(0);
  // One extra zero byte after a complete stream is rejected, so a record's size has to end exactly
  // where its stream ends.
  EXPECT_FALSE(brotli_decompress(stream));
  EXPECT_FALSE(brotli_decompress({}));
}

TEST(EmbeddedAssetStoreTest, EmptyTableFindsNothing) {
  // A default table has no displacements or records; every query must come back empty rather than
  // index into them.
  const EmbeddedAssetStore store(AssetTable{});
  EXPECT_FALSE(store.get("/index.html"));
  EXPECT_TRUE(store.keys().empty());
  EXPECT_TRUE(store.csp_hashes("/index.html").empty());
}

}  // namespace
}  // namespace tavik::context
