/*
 * Checks name lookups over lists of records, through a map that shares ownership of its list and
 * through a bare index that is handed the list on each call. The index keeps positions, so it must
 * be given the same list, in the same order, that it was built from. In both, a later record
 * replaces an earlier one of the same name, and lookups give the list's own record, not a copy.
 */
#include "formats/vfile_map.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "formats/record_index.h"

namespace rovane::formats {

namespace {

using formats::RecordIndex;
using formats::VFile;
using formats::VFileMap;

// The tests use the length as a tag that tells records of the same name apart.
VFile Record(std::string name, int64_t len) {
    VFile file;
    file.name = std::move(name);
    file.len = len;
    return file;
}

TEST(VFileMapTest, LookupsGiveTheSharedListsRecordsAndTheLaterDuplicateWins) {
    auto list = std::make_shared<const std::vector<VFile>>(std::vector<VFile>{
        Record("a", 1), Record("b", 2), Record("a", 3), Record("a-long-name-beyond-the-short-buffer", 4)});
    VFileMap map(list);
    // Four records but three names, as "a" appears twice.
    EXPECT_EQ(map.size(), 3u);
    EXPECT_FALSE(map.empty());
    EXPECT_EQ(map.at("a").len, 3);
    // Comparing addresses proves that the map refers to the third record itself.
    EXPECT_EQ(&map.at("a"), &(*list)[2]);
    EXPECT_EQ(map.at("a-long-name-beyond-the-short-buffer").len, 4);
    EXPECT_TRUE(map.contains("b"));
    EXPECT_FALSE(map.contains("c"));
    EXPECT_EQ(map.find("c"), nullptr);
    EXPECT_THROW(map.at("c"), std::out_of_range);
    EXPECT_EQ(&map.list(), list.get());
    // A copy of the map shares the list; clearing one leaves the other.
    VFileMap copy = map;
    // Clearing lets go of this map's share only; the copy keeps the list and its lookups alive.
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_TRUE(map.list().empty());
    EXPECT_EQ(copy.at("b").len, 2);
    EXPECT_TRUE(VFileMap().empty());
}

TEST(RecordIndexTest, ManyRecordsAddedOneByOneAreFoundAfterTheListMoved) {
    std::vector<VFile> records;
    RecordIndex index;
    const int count = 5000;
    for (int i = 0; i < count; ++i) {
        // Growing the list moves its records; the index keeps positions.
        records.push_back(Record("assets_hotupdateresources_ui_" + std::to_string(i) + ".bundle", i));
        // The record must be in the list before its position is added, since the index reads the
        // name from there.
        index.Add(records, records.size() - 1);
    }
    // A later record with a name already indexed replaces the earlier one.
    records.push_back(Record("assets_hotupdateresources_ui_17.bundle", -17));
    index.Add(records, records.size() - 1);
    // The list now holds 5001 records, but the replaced name is counted once.
    EXPECT_EQ(index.size(), size_t(count));
    for (int i = 0; i < count; ++i) {
        const VFile* found =
            index.Find(records, "assets_hotupdateresources_ui_" + std::to_string(i) + ".bundle");
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(found->len, i == 17 ? -17 : i);
    }
    // One name is just past the last number; another is the beginning of indexed names, which must
    // not match as a prefix.
    for (std::string_view absent :
         {"", "assets_hotupdateresources_ui_5000.bundle", "assets_hotupdateresources_ui_1"})
        EXPECT_EQ(index.Find(records, absent), nullptr) << absent;
    index.clear();
    EXPECT_TRUE(index.empty());
    EXPECT_EQ(index.Find(records, "assets_hotupdateresources_ui_1.bundle"), nullptr);
    EXPECT_EQ(RecordIndex().Find(records, "x"), nullptr);
}

TEST(RecordIndexTest, RecordsOfOtherListsAreFoundInPlace) {
    const std::vector<VFile> first{Record("a", 1), Record("b", 2)};
    const std::vector<VFile> second{Record("a", 3), Record("c", 4)};
    // Here the list holds pointers, so records of separate vectors can share one index without
    // being copied.
    std::vector<const VFile*> records{&first[0], &first[1], &second[0]};
    RecordIndex index;
    index.Rebuild(records);
    records.push_back(&second[1]);
    // Position 3 is the pointer just pushed. The four records then give three names.
    index.Add(records, 3);
    EXPECT_EQ(index.size(), 3u);
    // The later "a" wins, and lookups give the records where they lie.
    EXPECT_EQ(index.Find(records, "a"), &second[0]);
    EXPECT_EQ(index.Find(records, "b"), &first[1]);
    EXPECT_EQ(index.Find(records, "c"), &second[1]);
    EXPECT_EQ(index.Find(records, "d"), nullptr);
}

TEST(RecordIndexTest, AddedRecordsAreFoundAndARebuildFollowsAMovedList) {
    std::vector<VFile> records;
    // Room for two means the first two pushes do not move the list; the loop below is what
    // outgrows it.
    records.reserve(2);
    RecordIndex index;
    records.push_back(Record("first-record-with-a-long-name", 1));
    index.Add(records, 0);
    records.push_back(Record("x", 2));
    index.Add(records, 1);
    EXPECT_EQ(index.Find(records, "x")->len, 2);
    // Growing the list moves its records: the index is made again.
    for (int i = 0; i < 100; ++i)
        records.push_back(Record(std::string("r").append(std::to_string(i)), 10 + i));
    index.Rebuild(records);
    EXPECT_EQ(index.size(), 102u);
    EXPECT_EQ(index.Find(records, "first-record-with-a-long-name")->len, 1);
    // The loop gives record i the length 10 + i, so "r99" has 109.
    EXPECT_EQ(index.Find(records, "r99")->len, 109);
    EXPECT_EQ(index.Find(records, "nothing"), nullptr);
}

}  // namespace

}  // namespace rovane::formats
