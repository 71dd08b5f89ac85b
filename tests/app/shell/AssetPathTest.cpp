// The asset folder's lookup over a folder of files, a subfolder and links in
// and out.
#include "app/shell/AssetPath.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Lays out a root folder named www with a file beside it that must stay out of reach. One link in
// the root leads to that outside file and another to a file within the root, so a lookup has to
// judge a link by its target.
class AssetPathTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The temporary folder may itself lie behind a link. Found paths come back with links
        // resolved, so the expected ones must start from the resolved folder to compare equal.
        const QString base = QFileInfo(m_folder.path()).canonicalFilePath();
        m_root = base + QStringLiteral("/www");
        ASSERT_TRUE(QDir().mkpath(m_root + QStringLiteral("/js")));
        Write(m_root + QStringLiteral("/index.html"));
        Write(m_root + QStringLiteral("/js/app.js"));
        Write(m_root + QStringLiteral("/with space.css"));
        Write(base + QStringLiteral("/secret.txt"));
        ASSERT_TRUE(QFile::link(base + QStringLiteral("/secret.txt"), m_root + QStringLiteral("/out.txt")));
        ASSERT_TRUE(QFile::link(m_root + QStringLiteral("/js/app.js"), m_root + QStringLiteral("/in.js")));
    }

    // One byte is enough, since the lookups are judged by path only. A failed ASSERT here leaves
    // this helper but not SetUp.
    static void Write(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    QTemporaryDir m_folder;
    QString m_root;
};

TEST_F(AssetPathTest, FindsFilesUnderTheRootAndRefusesEveryWayOut)
{
    using Outcome = AssetLookup::Outcome;
    struct Case {
        const char* encodedPath;
        Outcome outcome;
        const char* relativeFile;
    };
    // A path that stays within the root but names no file is Missing, and so is a folder. Dot
    // segments, empty segments and a missing leading slash are Refused. Percent codes count as
    // what they decode to: "/js/%2E%2E%2F..%2Fsecret.txt" becomes "/js/../../secret.txt". An
    // encoded backslash, a zero byte and invalid UTF-8 are refused too.
    const Case cases[] = {
        {"/index.html", Outcome::Found, "index.html"},
        {"/js/app.js", Outcome::Found, "js/app.js"},
        {"/with%20space.css", Outcome::Found, "with space.css"},
        {"/in.js", Outcome::Found, "js/app.js"},
        {"/missing.html", Outcome::Missing, nullptr},
        {"/js", Outcome::Missing, nullptr},
        {"/out.txt", Outcome::Refused, nullptr},
        {"/../secret.txt", Outcome::Refused, nullptr},
        {"/%2e%2e/secret.txt", Outcome::Refused, nullptr},
        {"/js/%2E%2E%2F..%2Fsecret.txt", Outcome::Refused, nullptr},
        {"/./index.html", Outcome::Refused, nullptr},
        {"//etc/hostname", Outcome::Refused, nullptr},
        {"/js//app.js", Outcome::Refused, nullptr},
        {"/", Outcome::Refused, nullptr},
        {"", Outcome::Refused, nullptr},
        {"index.html", Outcome::Refused, nullptr},
        {"/js%5Capp.js", Outcome::Refused, nullptr},
        {"/index.html%00.png", Outcome::Refused, nullptr},
        {"/%FF.html", Outcome::Refused, nullptr},
    };
    for (const Case& entry : cases) {
        const AssetLookup lookup = LookUpAsset(m_root, QByteArray(entry.encodedPath));
        EXPECT_EQ(lookup.outcome, entry.outcome) << entry.encodedPath;
        // Any outcome but Found must leave the file path empty.
        const QString expected =
            entry.relativeFile ? m_root + QLatin1Char('/') + QLatin1String(entry.relativeFile) : QString();
        EXPECT_EQ(lookup.filePath, expected) << entry.encodedPath;
    }
}

TEST(AssetMimeTypeTest, FollowsTheExtension)
{
    // The case of the extension does not matter, an unlisted one falls back to plain bytes, and a
    // name without a dot has no extension even if it reads "html".
    const std::pair<const char*, const char*> cases[] = {
        {"a.html", "text/html"},        {"a.js", "text/javascript"},   {"a.mjs", "text/javascript"},
        {"a.css", "text/css"},          {"a.json", "application/json"}, {"a.svg", "image/svg+xml"},
        {"a.PNG", "image/png"},         {"a.jpg", "image/jpeg"},       {"a.ico", "image/x-icon"},
        {"a.woff2", "font/woff2"},      {"a.wasm", "application/wasm"}, {"a.txt", "application/octet-stream"},
        {"html", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases)
        EXPECT_EQ(AssetMimeType(QString::fromLatin1(path)), QByteArray(type)) << path;
}

}  // namespace
