// Cost of reading firmware files, which every device update pays before its
// first write: FirmwareImage::Load of a generated S3 file (8 MB) and HEX file
// (704 KB) against a yardstick that reads the same file, only splits its
// lines and decodes their hex pairs.
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstring>

#include <benchmark/benchmark.h>

#include "core/firmware/FirmwareImage.h"
#include "support/ImageRecords.h"

namespace {

constexpr int kFileBytesS3 = 8 << 20;
constexpr int kFileBytesHex = 704 << 10;

std::vector<std::uint8_t> LineData(std::uint32_t address, int count)
{
    std::vector<std::uint8_t> data(count);
    for (int i = 0; i < count; ++i)
        data[i] = static_cast<std::uint8_t>(address * 31 + i * 7);
    return data;
}

// S3 records of 32 bytes from address 0 until the file holds its size.
QByteArray MakeS3File(std::uint32_t& imageBytes)
{
    QByteArray file;
    std::uint32_t address = 0;
    while (file.size() < kFileBytesS3) {
        file += ImageRecords::SRecord(3, address, LineData(address, 32)) + '\n';
        address += 32;
    }
    imageBytes = address;
    return file;
}

// HEX records of 16 bytes, with an extended linear address at every 64 KB.
QByteArray MakeHexFile(std::uint32_t& imageBytes)
{
    QByteArray file;
    std::uint32_t address = 0;
    while (file.size() < kFileBytesHex) {
        if ((address & 0xFFFF) == 0)
            file += ImageRecords::HexRecord(0, 4, {static_cast<std::uint8_t>(address >> 24),
                                                   static_cast<std::uint8_t>(address >> 16)}) + '\n';
        file += ImageRecords::HexRecord(static_cast<std::uint16_t>(address), 0, LineData(address, 16)) + '\n';
        address += 16;
    }
    file += ":00000001FF\n";
    imageBytes = address;
    return file;
}

struct GeneratedFile {
    QString path;
    std::uint32_t imageBytes = 0;
};

const QTemporaryDir& Folder()
{
    static const QTemporaryDir folder;
    return folder;
}

GeneratedFile Write(const char* name, QByteArray (*make)(std::uint32_t&))
{
    GeneratedFile generated;
    generated.path = Folder().path() + QLatin1Char('/') + QLatin1String(name);
    QFile file(generated.path);
    if (file.open(QIODevice::WriteOnly))
        file.write(make(generated.imageBytes));
    return generated;
}

const GeneratedFile& S3File()
{
    static const GeneratedFile file = Write("image.srec", MakeS3File);
    return file;
}

const GeneratedFile& HexFile()
{
    static const GeneratedFile file = Write("image.hex", MakeHexFile);
    return file;
}

// Reads the file, splits it at line ends and decodes every line's hex pairs
// after its first `skip` characters: the least any reader of it must do.
void Yardstick(benchmark::State& state, const GeneratedFile& generated, int skip)
{
    quint8 decoded[300];
    for (auto _ : state) {
        QFile file(generated.path);
        file.open(QIODevice::ReadOnly);
        const QByteArray content = file.readAll();
        const char* text = content.constData();
        const char* end = text + content.size();
        unsigned sum = 0;
        while (text < end) {
            const char* lineEnd = static_cast<const char*>(std::memchr(text, '\n', end - text));
            if (!lineEnd)
                lineEnd = end;
            const int pairs = static_cast<int>(lineEnd - text - skip) / 2;
            if (pairs > 0 && pairs <= 300 && DecodeHexBytes(text + skip, decoded, pairs))
                sum += decoded[pairs - 1];
            text = lineEnd + 1;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * QFile(generated.path).size());
}

void Load(benchmark::State& state, const GeneratedFile& generated)
{
    for (auto _ : state) {
        FirmwareImage image;
        if (!image.Load(generated.path, 0, generated.imageBytes, 0xFF))
            state.SkipWithError("the generated file did not load");
        benchmark::DoNotOptimize(image.bytes.constData());
    }
    state.SetBytesProcessed(state.iterations() * QFile(generated.path).size());
}

void BM_YardstickS3(benchmark::State& state)
{
    Yardstick(state, S3File(), 2);
}
void BM_LoadS3(benchmark::State& state)
{
    Load(state, S3File());
}
void BM_YardstickHex(benchmark::State& state)
{
    Yardstick(state, HexFile(), 1);
}
void BM_LoadHex(benchmark::State& state)
{
    Load(state, HexFile());
}

}  // namespace

BENCHMARK(BM_YardstickS3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadS3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YardstickHex)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadHex)->Unit(benchmark::kMicrosecond);
