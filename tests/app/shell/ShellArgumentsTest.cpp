/*
 * Runs ParseShellArguments over a table of command lines and compares the mode, the asset folder
 * and the file list, or only the presence of an error.
 */
#include "app/shell/ShellArguments.h"

#include <gtest/gtest.h>

namespace {

TEST(ShellArgumentsTest, ReadsTheModeTheFrontEndAndTheFiles)
{
    struct Case {
        QStringList arguments;
        bool stdio;
        QString assetFolder;
        QStringList files;
        bool refused;
    };
    // A lone dash counts as a file and does not stop the option after it. A --www without a folder
    // and the unknown --window are refused.
    const Case cases[] = {
        {{}, false, {}, {}, false},
        {{"--stdio"}, true, {}, {}, false},
        {{"--www", "/srv/front end", "a.vrlab", "b c.vrlab"}, false, "/srv/front end", {"a.vrlab", "b c.vrlab"}, false},
        {{"-", "--stdio"}, true, {}, {"-"}, false},
        {{"--www"}, false, {}, {}, true},
        {{"--window"}, false, {}, {}, true},
    };
    for (const Case& entry : cases) {
        const ShellArguments parsed = ParseShellArguments(entry.arguments);
        const QString label = entry.arguments.join(QLatin1Char(' '));
        EXPECT_EQ(parsed.error.isEmpty(), !entry.refused) << label.toStdString();
        // For a refused command line only the error counts; the other fields are not compared.
        if (entry.refused)
            continue;
        EXPECT_EQ(parsed.stdio, entry.stdio) << label.toStdString();
        EXPECT_EQ(parsed.assetFolder, entry.assetFolder) << label.toStdString();
        EXPECT_EQ(parsed.files, entry.files) << label.toStdString();
    }
}

}  // namespace
