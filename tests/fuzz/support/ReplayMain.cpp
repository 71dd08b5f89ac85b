// Replays a fuzz target over the files of its corpus, so that ctest checks
// every saved input on each run without libFuzzer:
//   kelvane_fuzz_replay <Name> <file or folder>...
// Folders are read one level deep, in name order. The same binary serves
// AFL++ when given the one file it writes.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

#include <cstdio>

#include "fuzz/support/FuzzEnvironment.h"
#include "fuzz/support/FuzzTargets.h"

namespace {

QStringList InputFiles(const QStringList& arguments)
{
    QStringList files;
    for (const QString& argument : arguments) {
        const QFileInfo info(argument);
        if (!info.isDir()) {
            files << argument;
            continue;
        }
        const QDir folder(argument);
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
            files << folder.filePath(name);
    }
    return files;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <target> <file or folder>...\n", argv[0]);
        return 2;
    }
    const FuzzSupport::FuzzTarget* target = FuzzSupport::FindFuzzTarget(argv[1]);
    if (target == nullptr) {
        FuzzSupport::ReportUnknownTarget(argv[1]);
        return 2;
    }
    FuzzSupport::EnsureEnvironment();
    QStringList arguments;
    for (int i = 2; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QStringList files = InputFiles(arguments);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no inputs given\n");
        return 2;
    }
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 2;
        }
        const QByteArray bytes = file.readAll();
        target->run(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                    static_cast<std::size_t>(bytes.size()));
    }
    std::printf("replayed %lld inputs\n", static_cast<long long>(files.size()));
    return 0;
}
