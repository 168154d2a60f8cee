#include <functional>

#include <gtest/gtest.h>

#include "ProjectIdentity.h"
#include "VelmoCopyDataMod.h"

namespace {

TEST(ProjectIdentity, SameOnlyWhenFileOptionsAndSpecsAgree) {
    TVelmoProject a("Title A");
    TVelmoProject b("Title A");
    EXPECT_FALSE(IsSameProject(&a, nullptr));
    EXPECT_FALSE(IsSameProject(nullptr, nullptr));

    // Two new projects are told apart by their titles only.
    b.FProjectTitle = "Title B";
    a.FProjectTitle = "Title A";
    EXPECT_FALSE(IsSameProject(&a, &b));
    b.FProjectTitle = "Title A";
    EXPECT_TRUE(IsSameProject(&a, &b));
    // Once one has a title of its own, titles no longer count.
    b.FProjectTitle = "Other";
    b.FProjectUntitled = false;
    EXPECT_TRUE(IsSameProject(&a, &b));

    const std::function<void(TVelmoProject&)> differences[] = {
        [](TVelmoProject& p) { p.FFileName = "/x.dnxcopy"; },
        [](TVelmoProject& p) { p.FProjectNotes = "note"; },
        [](TVelmoProject& p) { p.FTargetPlayer = "Other"; },
        [](TVelmoProject& p) { p.FOnlyExts = "mp3"; },
        [](TVelmoProject& p) { p.FVoiceName = "voice"; },
        [](TVelmoProject& p) { p.FEjectAfterCopy = !p.FEjectAfterCopy; },
        [](TVelmoProject& p) { p.FWriteManifest = !p.FWriteManifest; },
        [](TVelmoProject& p) { p.FVerifyFileHash = 2; },
        [](TVelmoProject& p) { p.AddFileSpec("/music", "", ""); },
    };
    for (size_t i = 0; i < std::size(differences); ++i) {
        TVelmoProject c("Title A");
        differences[i](c);
        EXPECT_FALSE(IsSameProject(&a, &c)) << "difference " << i;
    }

    // Neither the structure, the drive filters nor the hash method take part.
    TVelmoProject d("Title A");
    d.FTargetStruct = 3;
    d.FUSBModels = "x";
    d.FHashMethod = 2;
    d.FLastSourceDir = "/elsewhere";
    EXPECT_TRUE(IsSameProject(&a, &d));

    a.AddFileSpec("/music/a", "A", "");
    d.AddFileSpec("/music/a", "B", "");
    EXPECT_FALSE(IsSameProject(&a, &d));
}

} // namespace
