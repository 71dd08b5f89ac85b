/*
 * Builds a real staging tree with links on disk and checks which names and paths
 * StagingFileResolver accepts for a subfolder. SetUp registers the staging path, creates the
 * subfolders and then places files and links, and the tests work against that tree. Resolve takes
 * a name and gives back an absolute path, or an empty string plus one warning. CheckAbsolutePath
 * takes a full path and gives back a Resolution. LogCapture collects the warnings, so a refusal is
 * checked for its reason as well as its result.
 */
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include "core/files/ApplicationFolders.h"
#include "core/files/StagingFileResolver.h"
#include "support/LogCapture.h"

namespace {

// A staging folder with its subfolders, a folder outside it, and links from
// one to the other.
class StagingFileResolverTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_staging = QDir(m_stagingFolder.path());
        // Neither CreateStagingSubfolders nor Resolve is handed a folder, so the path has to be
        // set before either runs. The files and links below in turn need the data folder to exist.
        SetExperimentStagingPath(m_staging);
        CreateStagingSubfolders();
        const QString outside = m_outsideFolder.path();
        Touch(outside + QStringLiteral("/secret.txt"));
        Touch(Data(QStringLiteral("existing.tmp")));
        ASSERT_TRUE(QFile::link(outside + QStringLiteral("/secret.txt"), Data(QStringLiteral("out.tmp"))));
        // new.txt is not created, so this link dangles. Opening the link for writing would create
        // the file outside the staging folder.
        ASSERT_TRUE(QFile::link(outside + QStringLiteral("/new.txt"), Data(QStringLiteral("dangling.tmp"))));
        // This link stays within data and has to remain usable: being a link is not in itself a
        // ground for refusal.
        ASSERT_TRUE(QFile::link(Data(QStringLiteral("existing.tmp")), Data(QStringLiteral("sibling.tmp"))));
        // Leads to the parent of data, which is still the staging folder but no longer the
        // subfolder asked for.
        ASSERT_TRUE(QFile::link(m_staging.absolutePath(), Data(QStringLiteral("up"))));
        // The videos folder is itself a link out; the sprites folder is gone.
        ASSERT_TRUE(m_staging.rmdir(QStringLiteral("videos")));
        ASSERT_TRUE(QFile::link(outside, m_staging.filePath(QStringLiteral("videos"))));
        ASSERT_TRUE(m_staging.rmdir(QStringLiteral("sprites")));
    }

    // Joins strings only; the file need not exist, which lets tests name files that are still to
    // be written.
    QString Data(const QString& name) const { return m_staging.absoluteFilePath(QStringLiteral("data/") + name); }

    static void Touch(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // gtest builds a new fixture object for each test and QTemporaryDir deletes its folder on
    // destruction, so one test's files do not reach the next.
    QTemporaryDir m_stagingFolder;
    QTemporaryDir m_outsideFolder;
    QDir m_staging;
};

TEST_F(StagingFileResolverTest, PlainNamesInsideTheSubfolderResolve)
{
    struct Case {
        StagingSubfolderKind kind;
        QString name;
        QString path;  // relative to the staging folder
    };
    // A leading "data/" or "data\" is dropped once, so "data/Z_1.tmp" does not become
    // data/data/Z_1.tmp. The bare name "data" has no separator and is an ordinary file name, and
    // "..tmp" merely starts with dots. For sibling.tmp the expected path is that of the link, not
    // of the file it points to.
    const Case cases[] = {
        {StagingSubfolderKind::Data, QStringLiteral("Z_0000abcd_1.tmp"), QStringLiteral("data/Z_0000abcd_1.tmp")},
        {StagingSubfolderKind::Data, QStringLiteral("data/Z_1.tmp"), QStringLiteral("data/Z_1.tmp")},
        {StagingSubfolderKind::Data, QStringLiteral("data\\Z_1.tmp"), QStringLiteral("data/Z_1.tmp")},
        {StagingSubfolderKind::Data, QStringLiteral("existing.tmp"), QStringLiteral("data/existing.tmp")},
        {StagingSubfolderKind::Data, QStringLiteral("sibling.tmp"), QStringLiteral("data/sibling.tmp")},
        {StagingSubfolderKind::Data, QStringLiteral("data"), QStringLiteral("data/data")},
        {StagingSubfolderKind::Data, QStringLiteral("..tmp"), QStringLiteral("data/..tmp")},
        {StagingSubfolderKind::Images, QStringLiteral("snap shot 1.png"), QStringLiteral("images/snap shot 1.png")},
        {StagingSubfolderKind::Images, QString::fromUtf8("Messung \xCE\xA9.jpg"),
         QString::fromUtf8("images/Messung \xCE\xA9.jpg")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StagingFileResolver::Resolve(c.kind, c.name), m_staging.absoluteFilePath(c.path))
            << c.name.toStdString();
}

TEST_F(StagingFileResolverTest, EverythingElseIsRefusedAndLogged)
{
    struct Case {
        StagingSubfolderKind kind;
        QString name;
        // A fragment of the warning that tells this refusal from the others, so a name refused on
        // the wrong ground fails the test.
        const char* reason;
    };
    // The reason depends on what is left after the "data/" prefix: "data/.." leaves ".." and
    // "data/" leaves nothing, both "not a file name", while "data//x.tmp" leaves "/x.tmp", which
    // still holds a separator. The prefix is case-sensitive, so "Data/x.tmp" counts as another
    // folder. An absolute path is refused even when it points at a file inside data. The explicit
    // length 6 keeps the null character and the text behind it in the string.
    const Case cases[] = {
        {StagingSubfolderKind::Data, QString(), "empty"},
        {StagingSubfolderKind::Data, QStringLiteral("/etc/passwd"), "absolute"},
        {StagingSubfolderKind::Data, m_staging.absoluteFilePath(QStringLiteral("data/existing.tmp")), "absolute"},
        {StagingSubfolderKind::Data, QStringLiteral("\\etc\\passwd"), "absolute"},
        {StagingSubfolderKind::Data, QStringLiteral("\\\\server\\share\\x.tmp"), "absolute"},
        {StagingSubfolderKind::Data, QStringLiteral("C:\\Users\\x.tmp"), "drive"},
        {StagingSubfolderKind::Data, QStringLiteral("C:x.tmp"), "drive"},
        {StagingSubfolderKind::Data, QStringLiteral("x.tmp:stream"), "stream"},
        {StagingSubfolderKind::Data, QStringLiteral("."), "not a file name"},
        {StagingSubfolderKind::Data, QStringLiteral(".."), "not a file name"},
        {StagingSubfolderKind::Data, QStringLiteral("../x.tmp"), "another folder"},
        {StagingSubfolderKind::Data, QStringLiteral("..\\..\\x.tmp"), "another folder"},
        {StagingSubfolderKind::Data, QStringLiteral("data/.."), "not a file name"},
        {StagingSubfolderKind::Data, QStringLiteral("data/../images/x.png"), "another folder"},
        {StagingSubfolderKind::Data, QStringLiteral("data/../../x.tmp"), "another folder"},
        {StagingSubfolderKind::Data, QStringLiteral("images/x.png"), "another folder"},
        {StagingSubfolderKind::Data, QStringLiteral("Data/x.tmp"), "another folder"},
        {StagingSubfolderKind::Data, QStringLiteral("data/sub/x.tmp"), "another folder"},
        {StagingSubfolderKind::Data, QStringLiteral("data//x.tmp"), "another folder"},
        {StagingSubfolderKind::Data, QStringLiteral("data/"), "not a file name"},
        {StagingSubfolderKind::Data, QStringLiteral("x.tmp/"), "another folder"},
        {StagingSubfolderKind::Data, QStringLiteral("x\n.tmp"), "control"},
        {StagingSubfolderKind::Data, QString::fromLatin1("x\0.tmp", 6), "control"},
        // Links to a file outside, to a file not yet there, and to the staging folder.
        {StagingSubfolderKind::Data, QStringLiteral("out.tmp"), "leading out"},
        {StagingSubfolderKind::Data, QStringLiteral("data/out.tmp"), "leading out"},
        {StagingSubfolderKind::Data, QStringLiteral("dangling.tmp"), "leading out"},
        {StagingSubfolderKind::Data, QStringLiteral("up"), "leading out"},
        // A subfolder that is a link out, and one that is missing.
        {StagingSubfolderKind::Videos, QStringLiteral("secret.txt"), "missing or is a link"},
        {StagingSubfolderKind::Sprites, QStringLiteral("x.png"), "missing or is a link"},
        {static_cast<StagingSubfolderKind>(5), QStringLiteral("x.tmp"), "no staging subfolder"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the count below covers this one call.
        TestSupport::LogCapture log;
        EXPECT_TRUE(StagingFileResolver::Resolve(c.kind, c.name).isEmpty()) << c.name.toStdString();
        const QStringList warnings = log.Messages(QtWarningMsg);
        // Fatal, because first() on an empty list is undefined.
        ASSERT_EQ(warnings.size(), 1) << c.name.toStdString();
        EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("StagingFileResolver::Resolve: refused ")))
            << warnings.first().toStdString();
        EXPECT_TRUE(warnings.first().contains(QLatin1String(c.reason))) << warnings.first().toStdString();
    }
    // Checking the dangling link must not have created its target.
    EXPECT_FALSE(QFile::exists(m_outsideFolder.path() + QStringLiteral("/new.txt")));
}

TEST_F(StagingFileResolverTest, RefusalNamesTheFileQuotedAndEscaped)
{
    TestSupport::LogCapture log;
    // The name both climbs out and holds a line break. The expected reason is the control
    // character, so that check comes before the one for folders. In the message the break appears
    // as a backslash and an n, which keeps the warning on one line.
    StagingFileResolver::Resolve(StagingSubfolderKind::Data, QStringLiteral("../x\n.tmp"));
    EXPECT_EQ(log.Messages(), QStringList{QStringLiteral("StagingFileResolver::Resolve: refused \"../x\\n.tmp\" for "
                                                         "the staging folder \"data\": the name holds a control "
                                                         "character")});
}

}  // namespace

namespace {

// Unlike Resolve, CheckAbsolutePath refuses the relative "data/new.tmp" and takes the full path of
// a file in data, whether or not that file exists yet.
TEST_F(StagingFileResolverTest, AbsolutePathsMustLieDirectlyInTheSubfolder)
{
    struct Case {
        QString path;
        bool accepted;
    };
    const QString data = m_staging.absoluteFilePath(QStringLiteral("data"));
    // Dot segments are folded before the folder is compared: data/../data/new.tmp ends up in data
    // again and passes, while data/../secret.txt ends up in the staging folder and fails.
    const Case cases[] = {
        {Data(QStringLiteral("existing.tmp")), true},
        {Data(QStringLiteral("new.tmp")), true},
        {data + QStringLiteral("/../data/new.tmp"), true},
        {data + QStringLiteral("/../secret.txt"), false},
        {data + QStringLiteral("/sub/new.tmp"), false},
        {Data(QStringLiteral("out.tmp")), false},
        {m_staging.absoluteFilePath(QStringLiteral("images/x.png")), false},
        {QStringLiteral("data/new.tmp"), false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const StagingFileResolver::Resolution resolution =
            StagingFileResolver::CheckAbsolutePath(StagingSubfolderKind::Data, c.path);
        EXPECT_EQ(resolution.IsAccepted(), c.accepted);
        if (c.accepted) {
            // Both sides are cleaned because the test leaves open whether the accepted path comes
            // back folded or as it was given.
            EXPECT_EQ(QDir::cleanPath(resolution.path), QDir::cleanPath(c.path));
        }
    }
    // The videos folder is a link out: nothing in it is accepted.
    EXPECT_FALSE(StagingFileResolver::CheckAbsolutePath(StagingSubfolderKind::Videos,
                                                        m_staging.absoluteFilePath(QStringLiteral("videos/x.mp4")))
                     .IsAccepted());
}

}  // namespace
