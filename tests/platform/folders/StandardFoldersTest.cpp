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

}  // namespace
