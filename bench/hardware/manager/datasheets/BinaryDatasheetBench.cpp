// A smart sensor's datasheet, 4 KiB with 32 measurements, decoded alone and
// imported as a Sensor element, against the DOM parser reading the text of
// the element the import yields. Reading the sensor's own bytes should cost
// at most twice what reading its datasheet as XML would.
#include <QtCore/QTextStream>
#include <QtXml/QDomDocument>

#include <benchmark/benchmark.h>

#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/manager/datasheets/BinaryDatasheet.h"
#include "hardware/manager/datasheets/BinaryDatasheetEncoder.h"

namespace {

using namespace DatasheetEncoding;

QByteArray BenchSmartSensorBytes()
{
    EncodedDatasheet d;
    d.maxDatasheet = 8192;
    d.name = "Bench Multi-Channel Sonde";
    d.measurements.clear();
    for (int i = 0; i < 32; ++i) {
        EncodedMeasurement m;
        m.id = 32 - i;
        m.name = "Dissolved Oxygen Concentration, Channel " + QByteArray::number(i) + " (temperature compensated, 2)";
        m.units = i % 3 ? QByteArray("mg/L") : QByteArray("\xB0" "C");
        m.macro = i % 2 ? ConversionMacro(1, 15, {1.25, -3.5, 0.001, 42}) : UserCalMacro(1, 0x05);
        m.flags = i % 4 ? 0x0D : 0x02;
        d.measurements.push_back(m);
    }
    d.extension = SupportedCommandsBlock({{4, 2}, {9, 16}, {12, 8}});
    return Encode(d);
}

QString ImportedElementText(const QByteArray& bytes)
{
    static const ZDatasheetDatabase database;
    QDomDocument document;
    QDomElement sensor = document.createElement(QStringLiteral("Sensor"));
    document.appendChild(sensor);
    database.ImportRawDatasheet(QString(), bytes, sensor);
    return document.toString(-1);
}

void BM_BinaryDatasheetDecode(benchmark::State& state)
{
    const QByteArray bytes = BenchSmartSensorBytes();
    for (auto _ : state) {
        BinaryDatasheet datasheet;
        benchmark::DoNotOptimize(datasheet.Decode(bytes));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["bytes"] = bytes.size();
}
BENCHMARK(BM_BinaryDatasheetDecode);

void BM_ImportRawDatasheet(benchmark::State& state)
{
    static const ZDatasheetDatabase database;
    const QByteArray bytes = BenchSmartSensorBytes();
    for (auto _ : state) {
        QDomDocument document;
        QDomElement sensor = document.createElement(QStringLiteral("Sensor"));
        document.appendChild(sensor);
        benchmark::DoNotOptimize(database.ImportRawDatasheet(QString(), bytes, sensor));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ImportRawDatasheet);

// The yardstick: the same Sensor element read as XML text.
void BM_ImportedElementSetContent(benchmark::State& state)
{
    const QString text = ImportedElementText(BenchSmartSensorBytes());
    for (auto _ : state) {
        QDomDocument document;
        benchmark::DoNotOptimize(document.setContent(text));
    }
    state.counters["chars"] = text.size();
}
BENCHMARK(BM_ImportedElementSetContent);

}  // namespace
