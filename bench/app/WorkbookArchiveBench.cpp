// Saving a workbook's staging tree as the 10-minute session soak leaves it
// (main.xml and ten data caches of 7.2 MB, 18 entries with the folders)
// beside the zip program at levels 1 and 6 over the same tree. Each
// iteration runs all three in turn, so a busy machine slows them alike; the
// counters are seconds per run and the archives' sizes in MB.
#include <benchmark/benchmark.h>

#include "platform/zip/ZipFolderArchiver.h"
#include "support/BenchQuick.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kCaches = 10;
const std::size_t kCacheValues = BenchData::Sized(900 * 1000);  // 7.2 MB of doubles

// Five time columns (a 1.5 kHz clock) and five sensor columns (a slow wave
// with noise, in the steps of a 12-bit converter), as the soak records them.
QByteArray CacheBytes(int index)
{
    std::vector<double> values(kCacheValues);
    std::mt19937 noise(static_cast<unsigned>(index));
    std::normal_distribution<double> jitter(0.0, 2.0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (index % 2 == 0) {
            values[i] = static_cast<double>(i) / 1500.0;
        } else {
            const double wave = 2048.0 + 900.0 * std::sin(static_cast<double>(i) / (300.0 + 40.0 * index));
            values[i] = std::round(wave + jitter(noise)) * (5.0 / 4096.0);
        }
    }
    return QByteArray(reinterpret_cast<const char*>(values.data()), static_cast<int>(values.size() * sizeof(double)));
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The soak's staging tree below root: EPUB/{images,config/{data,images,
// videos,sprites}} with main.xml and the caches.
bool BuildSoakTree(const QString& root)
{
    const QString config = root + QStringLiteral("/EPUB/config/");
    for (const char* folder : {"images", "videos", "sprites"})
        QDir().mkpath(config + QLatin1String(folder));
    QDir().mkpath(root + QStringLiteral("/EPUB/images"));
    QByteArray document("<QuarvoSuiteApplication>");
    for (int i = 0; i < 400; ++i)
        document += "<DataSet FileName=\"data/Z_" + QByteArray::number(i % kCaches) + ".tmp\" Count=\"" +
                    QByteArray::number(static_cast<qulonglong>(kCacheValues)) + "\"/>";
    document += "</QuarvoSuiteApplication>";
    if (!WriteFile(config + QStringLiteral("main.xml"), document))
        return false;
    for (int i = 0; i < kCaches; ++i) {
        if (!WriteFile(config + QStringLiteral("data/Z_%1.tmp").arg(i), CacheBytes(i)))
            return false;
    }
    return true;
}

// Seconds the zip program takes to pack the tree's EPUB folder at a level.
double ZipSeconds(const QString& program, const QString& root, const QString& target, int level)
{
    QFile::remove(target);
    QProcess zip;
    zip.setWorkingDirectory(root);
    QElapsedTimer timer;
    timer.start();
    zip.start(program, {QStringLiteral("-%1").arg(level), QStringLiteral("-q"), QStringLiteral("-r"), target,
                        QStringLiteral("EPUB")});
    if (!zip.waitForFinished(-1) || zip.exitCode() != 0)
        return -1.0;
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

double MegaBytes(const QString& path)
{
    return static_cast<double>(QFileInfo(path).size()) / 1e6;
}

void WorkbookSaveBesideZip(benchmark::State& state)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("zip"));
    QTemporaryDir folder;
    const QString root = folder.filePath(QStringLiteral("workbook"));
    if (program.isEmpty() || !BuildSoakTree(root)) {
        state.SkipWithError("no zip program, or the tree cannot be written");
        return;
    }
    const QString saved = folder.filePath(QStringLiteral("saved.vrlab"));
    const QString fast = folder.filePath(QStringLiteral("zip1.zip"));
    const QString usual = folder.filePath(QStringLiteral("zip6.zip"));
    double save = 0.0;
    double zip1 = 0.0;
    double zip6 = 0.0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QString error;
        if (!Platform::ZipFolderArchiver::Write(root, saved, error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        save += static_cast<double>(timer.nsecsElapsed()) / 1e9;
        const double one = ZipSeconds(program, root, fast, 1);
        const double six = ZipSeconds(program, root, usual, 6);
        if (one < 0 || six < 0) {
            state.SkipWithError("the zip program failed");
            return;
        }
        zip1 += one;
        zip6 += six;
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["save_s"] = save / runs;
    state.counters["zip1_s"] = zip1 / runs;
    state.counters["zip6_s"] = zip6 / runs;
    state.counters["save_per_zip1"] = save / zip1;
    state.counters["save_MB"] = MegaBytes(saved);
    state.counters["zip1_MB"] = MegaBytes(fast);
    state.counters["zip6_MB"] = MegaBytes(usual);
    state.counters["size_per_zip6"] = MegaBytes(saved) / MegaBytes(usual);
}

BENCHMARK(WorkbookSaveBesideZip)->Unit(benchmark::kMillisecond)->Iterations(BenchData::QuickPass() ? 1 : 5);

}  // namespace
