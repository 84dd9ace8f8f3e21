// Which patch a device fetches: one whose base is what it holds for the
// record now, in a loose file or in its data file; none when it holds
// another content or the side file lists nothing for the record's target.
#include "launcher/patch_choice.h"

#include <gtest/gtest.h>

#include <string>

#include "base/files.h"
#include "tests/support/test_bytes.h"

namespace rovane::launcher {

namespace {

using formats::DeltaIndex;
using formats::VFile;
using launcher::PatchChoice;
using launcher::VDisk;
using rovane::test_support::HashText;
using rovane::test_support::PatternBytes;

TEST(PatchChoiceTest, ThePatchWhoseBaseTheDeviceHoldsInALooseFileOrItsDataFile) {
    const std::string v1 = PatternBytes(5000, 1), v2 = PatternBytes(6000, 2), v3 = PatternBytes(7000, 3);
    const VFile record{HashText(v3), 0, int64_t(v3.size()), "a.bundle", -1};
    DeltaIndex index;
    index.version = 3;
    index.records.push_back({"a.bundle", record.len, record.hash, {}});
    for (const std::string* base : {&v1, &v2})
        index.records.back().patches.push_back({int64_t(base->size()), HashText(*base),
                                                DeltaIndex::FORM_BYTES, 10, "00000000", std::string(64, '0'),
                                                "ver.d/patches/" + HashText(*base)});
    DeltaIndex otherTarget = index;
    otherTarget.records.back().crc = HashText("another build");

    struct Case {
        const char* what;
        std::string loose;   // the loose file's content ("": none)
        std::string packed;  // the data file's content of the record ("": none)
        const DeltaIndex* index;
        std::string expectedBase;  // "": no patch
        bool fromDataFile;
    };
    const Case cases[] = {
        {"a device on version 1 with the record in its data file", "", v1, &index, v1, true},
        {"a device on version 2 with a loose file", v2, "", &index, v2, false},
        {"the loose file wins over the data file", v2, v1, &index, v2, false},
        {"a base that no patch lists", PatternBytes(5000, 9), "", &index, "", false},
        {"a loose file of another content shadows a listed one", PatternBytes(6000, 9), v1, &index, "",
         false},
        {"nothing held", "", "", &index, "", false},
        {"a side file for another build of the record", v1, "", &otherTarget, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        base::TemporaryFolder save{"patch-choice"};
        VDisk disk;
        if (!c.packed.empty()) {
            base::WriteFileAtomic(save / "a.bundle", c.packed);
            disk.name = save / "res";
            disk.AddFile("a.bundle", int64_t(c.packed.size()), HashText(c.packed));
            disk.Save();
            base::RemoveAll(save / "a.bundle");
            VDisk loaded;
            ASSERT_TRUE(loaded.Load(save / "res"));
            disk = std::move(loaded);
        }
        if (!c.loose.empty()) base::WriteFileAtomic(save / "a.bundle", c.loose);
        auto choice = PatchChoice::For(*c.index, record, disk, save.Path());
        if (c.expectedBase.empty()) {
            EXPECT_FALSE(choice);
            continue;
        }
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->patch.baseCrc, HashText(c.expectedBase));
        EXPECT_EQ(choice->base.length, int64_t(c.expectedBase.size()));
        EXPECT_EQ(choice->base.path, c.fromDataFile ? save / "res" : save / "a.bundle");
        // The base named is exactly the bytes the patch was made from.
        auto bytes = base::ReadFile(choice->base.path);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes->substr(size_t(choice->base.offset), size_t(choice->base.length)), c.expectedBase);
    }
}

}  // namespace

}  // namespace rovane::launcher
