// URL paths of the asset scheme, over an asset folder that holds a link out:
// whatever the bytes, a path that is let through names a regular file whose
// canonical path lies under the root.
#include "app/shell/AssetPath.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "support/TempHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cstdlib>

namespace {

void WriteAssetFuzzFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write("x");
}

// <home>/assets/www with index.html, js/app.js and out.txt, a link to
// <home>/assets/secret.txt.
QString AssetFuzzRoot()
{
    static const QString root = [] {
        const QString base = QFileInfo(TestSupport::TempHome::Current()).canonicalFilePath() + QStringLiteral("/assets");
        const QString www = base + QStringLiteral("/www");
        QDir().mkpath(www + QStringLiteral("/js"));
        WriteAssetFuzzFile(www + QStringLiteral("/index.html"));
        WriteAssetFuzzFile(www + QStringLiteral("/js/app.js"));
        WriteAssetFuzzFile(base + QStringLiteral("/secret.txt"));
        QFile::link(base + QStringLiteral("/secret.txt"), www + QStringLiteral("/out.txt"));
        return www;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    FuzzSupport::EnsureEnvironment();
    const QString root = AssetFuzzRoot();
    const QByteArray path(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const AssetLookup lookup = LookUpAsset(root, path);
    if (lookup.outcome != AssetLookup::Outcome::Found) {
        if (!lookup.filePath.isEmpty())
            std::abort();
        return 0;
    }
    const QFileInfo file(lookup.filePath);
    if (!file.isFile() || file.canonicalFilePath() != lookup.filePath ||
        !lookup.filePath.startsWith(root + QLatin1Char('/')))
        std::abort();
    return 0;
}
