/*
 * Checks the folder settings kept behind free functions: the path and name setters store values
 * that the getters return, and the staging functions build on the staging path set last. This
 * state is shared by the tests in one process, so a test that needs a staging path sets its own
 * first. Temporary folders hold whatever is created on disk.
 */
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include "core/files/ApplicationFolders.h"
#include "support/LogCapture.h"

namespace {

TEST(ApplicationFolders, SettersLogTheirValuesAndGettersGiveThemBack)
{
    QTemporaryDir folder;
    const QString path = folder.path();
    TestSupport::LogCapture log;
    SetCommonAppPath(QDir(path));
    SetCommonResourcePath(QStringLiteral("/opt/kelvane/Assets/BundleResources"));
    SetResourcePath(QDir(path + QStringLiteral("/res")));
    // The trailing slash given here must not show in the logged value.
    SetExperimentStagingPath(QDir(path + QStringLiteral("/workbook/EPUB/config/")));
    SetAppName(QStringLiteral("Kelvane"));

    const QStringList expected = {
        QStringLiteral("Common App Path  \"") + path + QLatin1Char('"'),
        QStringLiteral("Common Resource Path \"/opt/kelvane/Assets/BundleResources\""),
        QStringLiteral("Resource Path \"") + path + QStringLiteral("/res\""),
        QStringLiteral("Experiment Staging Path \"") + path + QStringLiteral("/workbook/EPUB/config\""),
    };
    EXPECT_EQ(log.Messages(QtDebugMsg), expected);
    EXPECT_EQ(GetCommonAppPath().absolutePath(), path);
    EXPECT_EQ(GetCommonResourcePath(), QStringLiteral("/opt/kelvane/Assets/BundleResources"));
    EXPECT_EQ(GetAppName(), QStringLiteral("Kelvane"));
}

// Holds while nothing earlier in the process has changed the flag, so the test ends by putting it
// back to true.
TEST(ApplicationFolders, RemoveStorageFilesStartsTrue)
{
    EXPECT_TRUE(GetRemoveStorageFilesOnClose());
    SetRemoveStorageFilesOnClose(false);
    EXPECT_FALSE(GetRemoveStorageFilesOnClose());
    SetRemoveStorageFilesOnClose(true);
    EXPECT_TRUE(GetRemoveStorageFilesOnClose());
}

TEST(ApplicationFolders, StagingSubfoldersByKind)
{
    QTemporaryDir staging;
    SetExperimentStagingPath(QDir(staging.path()));
    const QString separator = QDir::separator();
    struct Case {
        int kind;
        const char* name;
    };
    // Kinds 1 to 4 have names; 0, 5 and -1 lie outside that range and give an empty one. For 2 the
    // file path is "data", the separator and "Z_1.tmp"; for 5 it begins with the separator.
    const Case cases[] = {{1, "images"}, {2, "data"}, {3, "videos"}, {4, "sprites"}, {0, ""}, {5, ""}, {-1, ""}};
    for (const Case& c : cases) {
        const auto kind = static_cast<StagingSubfolderKind>(c.kind);
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(GetStagingSubfolderName(kind), name) << c.kind;
        EXPECT_EQ(BuildStagingFilePath(kind, QStringLiteral("Z_1.tmp")), name + separator + QStringLiteral("Z_1.tmp"))
            << c.kind;
        // A kind without a name leaves the staging folder itself.
        EXPECT_EQ(GetExperimentStagingSubfolder(kind).absolutePath(),
                  QDir(staging.path() + separator + name).absolutePath())
            << c.kind;
    }
}

TEST(ApplicationFolders, CreateStagingSubfoldersMakesTheFourAndKeepsExistingOnes)
{
    QTemporaryDir staging;
    const QDir folder(staging.path());
    folder.mkdir(QStringLiteral("data"));
    // A file in a folder that already exists shows whether CreateStagingSubfolders keeps the
    // folder or makes it anew.
    QFile kept(folder.filePath(QStringLiteral("data/kept.tmp")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();

    SetExperimentStagingPath(folder);
    CreateStagingSubfolders();
    // In name order, to match the sorting asked of entryList.
    const QStringList expected = {QStringLiteral("data"), QStringLiteral("images"), QStringLiteral("sprites"),
                                  QStringLiteral("videos")};
    EXPECT_EQ(folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), expected);
    EXPECT_TRUE(kept.exists());
}

}  // namespace
