/*
 * Runs the cleanup of old lab files in a temporary tree and checks both the files left behind and
 * the marker written to the settings file. The remove function passed in can be told to fail for
 * one file through a global path. Each run uses a new cleanup object, so that between runs the
 * state lies on disk, apart from that global.
 */
#include "app/bridge/files/OldLabFileCleanup.h"

#include "app/bridge/files/FileManager.h"
#include "app/bridge/files/FilesTestSupport.h"
#include "app/bridge/files/OldOstrelleLabs.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace FilesTestSupport;

// The one old lab file whose removal fails, as a locked file would.
std::string g_lockedOldLab;

// Answers false without touching the file when the path is the locked one. The texts must match
// exactly, so the locked path has to be built with OldLab. An empty g_lockedOldLab matches no lab.
bool RemoveUnlessLocked(const std::string& path)
{
    return path != g_lockedOldLab && FileManager::remove(path);
}

class OldLabFileCleanupTest : public testing::Test {
protected:
    // The global outlives the fixture; left set, it could make a later test's removal fail.
    void TearDown() override { g_lockedOldLab.clear(); }

    // Ends in a slash because file names are appended to it directly.
    std::string Folder() const { return m_tree / "Experiments/Ostrelle/"; }
    std::string OldLab(std::size_t index) const { return Folder() + std::string(kOldOstrelleLabFileNames[index]); }
    std::string SettingsPath() const { return m_tree / ".XBinfo.json"; }

    void PutEveryOldLab() const
    {
        // Returns nothing because ASSERT_TRUE leaves a function with a plain return. A failure
        // ends this helper, not the test that called it.
        for (std::size_t index = 0; index < kOldOstrelleLabFileNames.size(); ++index)
            ASSERT_TRUE(PutFile(OldLab(index), "old lab"));
    }
    bool Run() const
    {
        return OldLabFileCleanup(SettingsFile(SettingsPath()), Folder(), &RemoveUnlessLocked, &FileManager::exists)
            .Run();
    }

    TempTree m_tree;
};

TEST_F(OldLabFileCleanupTest, NoOldFilesEarnsTheMarkerAtOnce)
{
    EXPECT_TRUE(Run());
    EXPECT_EQ(FileText(SettingsPath()), R"({"oldOstrelleRemoved":true})");
}

TEST_F(OldLabFileCleanupTest, AllOldFilesGoAndTheOtherSettingsStay)
{
    PutEveryOldLab();
    // A user's own lab in the same folder: the cleanup goes by the list of names, not by folder or
    // extension.
    ASSERT_TRUE(PutFile(Folder() + "own lab.vrlab", "mine"));
    ASSERT_TRUE(PutFile(SettingsPath(), R"({"zoom":2})"));
    EXPECT_TRUE(Run());
    for (std::size_t index = 0; index < kOldOstrelleLabFileNames.size(); ++index)
        EXPECT_FALSE(IsThere(OldLab(index))) << OldLab(index);
    EXPECT_TRUE(IsThere(Folder() + "own lab.vrlab"));
    // The marker is added to the settings already there, and the keys are written in sorted order.
    EXPECT_EQ(FileText(SettingsPath()), R"({"oldOstrelleRemoved":true,"zoom":2})");
}

TEST_F(OldLabFileCleanupTest, AFileThatStaysKeepsTheMarkerAwayUntilALaterRun)
{
    PutEveryOldLab();
    g_lockedOldLab = OldLab(3);
    EXPECT_FALSE(Run());
    // Index 3 alone is left, so one failure does not stop the removal of the files after it.
    for (std::size_t index = 0; index < kOldOstrelleLabFileNames.size(); ++index)
        EXPECT_EQ(IsThere(OldLab(index)), index == 3) << OldLab(index);
    // No marker is written while a file remains; otherwise the next run would be skipped and the
    // file would stay for good.
    EXPECT_EQ(FileText(SettingsPath()), "<missing>");

    g_lockedOldLab.clear();
    EXPECT_TRUE(Run());
    EXPECT_EQ(FileText(SettingsPath()), R"({"oldOstrelleRemoved":true})");
}

TEST_F(OldLabFileCleanupTest, OnlyTheMarkerTrueSkipsTheRun)
{
    // Values that merely resemble true, such as the text "true" or the number 1, don't count, and
    // neither does a file that is no JSON. Each of them leads to a full run that writes the proper
    // marker.
    for (const char* marker : {R"({"oldOstrelleRemoved":false})", R"({"oldOstrelleRemoved":"true"})",
                               R"({"oldOstrelleRemoved":1})", "not json"}) {
        SCOPED_TRACE(marker);
        PutEveryOldLab();
        ASSERT_TRUE(PutFile(SettingsPath(), marker));
        EXPECT_TRUE(Run());
        EXPECT_FALSE(IsThere(OldLab(0)));
        EXPECT_EQ(FileText(SettingsPath()), R"({"oldOstrelleRemoved":true})");
    }
    // The marker from the last pass of the loop is still in place, so the files put back here must
    // survive a run that nevertheless answers true.
    PutEveryOldLab();
    EXPECT_TRUE(Run());
    EXPECT_TRUE(IsThere(OldLab(0))) << "a set marker removes nothing";
}

TEST_F(OldLabFileCleanupTest, AMarkerThatCannotBeWrittenIsLoggedAndStillCounts)
{
    // The settings file's folder is missing and is not made by the write, which forces the marker
    // to fail.
    const OldLabFileCleanup cleanup(SettingsFile(m_tree / "absent/.XBinfo.json"), Folder(), &RemoveUnlessLocked,
                                    &FileManager::exists);
    TestSupport::LogCapture log;
    // The answer is about the lab files, not the marker. With no marker stored, a later run would
    // simply look for the files again.
    EXPECT_TRUE(cleanup.Run());
    // The folder is missing: the error is named.
    EXPECT_TRUE(log.Contains("FileManager::removeOldOstrelleExperiments write json file error: ENOENT"));
}

TEST(OldLabFileNames, EachIsABlankALessonCodeABlankATitleAndTheExtension)
{
    for (const std::string_view name : kOldOstrelleLabFileNames) {
        // Also keeps the fixed positions 0 to 4 below within the name. The prefix takes 4
        // characters and the extension 6, so at least 2 remain for the title, as in " 2B
        // Acids.vrlab".
        ASSERT_GT(name.size(), 11u) << name;
        EXPECT_EQ(name[0], ' ') << name;
        EXPECT_TRUE(name[1] >= '0' && name[1] <= '9') << name;
        EXPECT_TRUE(name[2] >= 'A' && name[2] <= 'Z') << name;
        EXPECT_EQ(name[3], ' ') << name;
        EXPECT_NE(name[4], ' ') << name;
        EXPECT_TRUE(name.ends_with(".vrlab")) << name;
    }
}

}  // namespace
