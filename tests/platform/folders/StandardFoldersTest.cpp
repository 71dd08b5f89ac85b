/*
 * Checks that the common and documents folders follow the home directory that each test redirects
 * to a temporary one.
 */
#include <QtCore/QDir>

#include <gtest/gtest.h>

#include "platform/folders/StandardFolders.h"
#include "support/TempHome.h"

namespace {

TEST(StandardFolders, HomeVariableRedirectsTheCommonFolder)
{
    TestSupport::TempHome home;
    EXPECT_EQ(Platform::CommonAppDataFolder(), home.Path());
}

TEST(StandardFolders, HomeVariableRedirectsTheDocumentsFolderWithoutMakingIt)
{
    TestSupport::TempHome home;
    EXPECT_EQ(Platform::DocumentsFolder(), home.Path() + QStringLiteral("/Documents"));
    // Asking for the path only names the folder.
    EXPECT_FALSE(QDir(Platform::DocumentsFolder()).exists());
}

}  // namespace
