/*
 * Checks that a dialog comes back with an empty path, meaning cancelled, unless scripted dialogs
 * are installed, and that those answer from a queue and record the requests.
 */
#include "platform/dialogs/ScriptedFileDialogs.h"

#include <gtest/gtest.h>

namespace {

using Platform::FileDialogRequest;

TEST(FileDialogs, AHeadlessRunCancelsEveryDialog)
{
    FileDialogRequest request;
    request.title = "Open";
    EXPECT_EQ(Platform::CurrentFileDialogs().Show(request), "");
}

TEST(FileDialogs, ScriptedDialogsAnswerInTurnRecordEachAndThenCancel)
{
    Platform::ScriptedFileDialogs dialogs;
    {
        Platform::ScopedFileDialogs installed(dialogs);
        dialogs.QueueAnswer("/a.vrlab");
        dialogs.QueueAnswer("/b.csv");
        FileDialogRequest save;
        save.kind = FileDialogRequest::Kind::Save;
        save.defaultName = "run";
        FileDialogRequest open;
        open.title = "Open";
        EXPECT_EQ(Platform::CurrentFileDialogs().Show(save), "/a.vrlab");
        EXPECT_EQ(Platform::CurrentFileDialogs().Show(open), "/b.csv");
        // Both queued answers are used up, so this one is cancelled, but it is still recorded.
        EXPECT_EQ(Platform::CurrentFileDialogs().Show(open), "");
        EXPECT_EQ(dialogs.Shown(), (std::vector<FileDialogRequest>{save, open, open}));
    }
    // The scope has ended though the scripted object lives on: the request goes elsewhere and the
    // record stays at three.
    EXPECT_EQ(Platform::CurrentFileDialogs().Show(FileDialogRequest()), "");
    EXPECT_EQ(dialogs.Shown().size(), 3u) << "uninstalled dialogs are not asked";
}

}  // namespace
