// The datasheet database's id lookups against a plain hash from id to element
// over the same document: 3,000 sensors of 4 measurements and 30 groups. The
// lookups run for every name a view shows, so they should cost at most twice
// the hash.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVector>

#include <benchmark/benchmark.h>

#include "core/files/ApplicationFolders.h"
#include "core/text/ZLocaleSettings.h"
#include "hardware/manager/DatasheetStrings.h"
#include "hardware/manager/ZDatasheetDatabase.h"

namespace {

// Sensor ids run from 1000 to 3999. The groups' ids must stay inside that span: group 30, the
// last, starts at 1000 + 30 * 90 = 3700 and ends at 3760.
constexpr int BenchSensorCount = 3000;
constexpr int BenchMeasurementsPerSensor = 4;
constexpr int BenchGroupCount = 30;
constexpr int BenchFirstSensorId = 1000;

// Builds the document from the constants alone, with nothing random, so every call returns the
// same bytes. The constructor of DatasheetBenchWorld relies on this when it calls it twice, once
// for the database's file and once for the hash's document.
QByteArray GeneratedDatasheets()
{
    QString xml = QStringLiteral("<Datasheets><Sensors>");
    for (int s = 0; s < BenchSensorCount; ++s) {
        const int id = BenchFirstSensorId + s;
        xml += QStringLiteral("<Sensor ID=\"%1\" Tag=\"Sensor%1\" IconID=\"%2\" NumInputs=\"1\">").arg(id).arg(s % 50);
        // The name tag puts the sensor id first, then the measurement's number, as in
        // Measure1000_1. GeneratedStrings must spell its keys the same way, or the name lookups
        // would find no text.
        for (int m = 1; m <= BenchMeasurementsPerSensor; ++m)
            xml += QStringLiteral("<Measurement ID=\"%1\" NameTag=\"Measure%2_%1\" UnitType=\"u%1\"/>").arg(m).arg(id);
        xml += QStringLiteral("</Sensor>");
    }
    xml += QStringLiteral("</Sensors><SensorGroups>");
    for (int g = 1; g <= BenchGroupCount; ++g) {
        // Groups start 90 ids apart and span 61, so no two overlap. Group 1 reads
        // "1090-1130,1135,1140-1150", which mixes ranges with a single id and leaves gaps between
        // them.
        const int low = BenchFirstSensorId + g * 90;
        xml += QStringLiteral("<Group ID=\"%1\" SensorIDs=\"%2-%3,%4,%5-%6\"/>")
                   .arg(g)
                   .arg(low)
                   .arg(low + 40)
                   .arg(low + 45)
                   .arg(low + 50)
                   .arg(low + 60);
    }
    xml += QStringLiteral("</SensorGroups></Datasheets>");
    return xml.toUtf8();
}

// One line for each tag in GeneratedDatasheets, in two sections: 3,000 sensor names and 12,000
// measurement names. The numbers in the keys must follow the same constants as the document.
QByteArray GeneratedStrings()
{
    QString text = QStringLiteral("[SensorStrings]\n");
    for (int s = 0; s < BenchSensorCount; ++s)
        text += QStringLiteral("Sensor%1=Sensor number %1\n").arg(BenchFirstSensorId + s);
    text += QStringLiteral("[MeasurementStrings]\n");
    for (int s = 0; s < BenchSensorCount; ++s) {
        for (int m = 1; m <= BenchMeasurementsPerSensor; ++m)
            text += QStringLiteral("Measure%1_%2=Measurement %2 of %1\n").arg(BenchFirstSensorId + s).arg(m);
    }
    return text.toUtf8();
}

// The file closes when the function returns, so its bytes are flushed before the database is
// loaded.
void WriteBenchFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The loaded database, the same document indexed by a hash, and the ids asked
// for in a scattered order.
struct DatasheetBenchWorld {
    // Declared first and so destroyed last; its destructor removes the generated files from disk.
    QTemporaryDir folder;
    ZDatasheetDatabase database;
    QDomDocument document;
    // The elements are handles onto the nodes of the document above, not copies of their subtrees.
    QHash<int, QDomElement> sensorsById;
    QHash<int, QVector<QPair<int, int>>> groupRanges;
    DatasheetStrings strings;
    QVector<int> ids;
    QVector<int> groups;

    // The order matters: both files are written before the resource path points at the folder and
    // the database loads. The strings file carries the current language's abbreviation in its
    // name, so the language must not change in between.
    DatasheetBenchWorld()
    {
        QDir(folder.path()).mkpath(QStringLiteral("Sensors"));
        const QString sensors = folder.path() + QStringLiteral("/Sensors/");
        WriteBenchFile(sensors + QStringLiteral("datasheets.xml"), GeneratedDatasheets());
        WriteBenchFile(sensors + QStringLiteral("DatasheetStrings_") +
                           ZLocaleSettings::Instance().GetLanguageAbbreviation() + QStringLiteral(".txt"),
                       GeneratedStrings());
        SetCommonResourcePath(folder.path());
        database.Load();
        document.setContent(GeneratedDatasheets());
        for (QDomElement s = document.documentElement().firstChildElement(QStringLiteral("Sensors")).firstChildElement();
             !s.isNull(); s = s.nextSiblingElement())
            sensorsById.insert(s.attribute(QStringLiteral("ID")).toInt(), s);
        // The same ranges as in the generated SensorIDs text, already parsed: a single id becomes
        // a range with equal ends, such as {1135, 1135}. A change to the offsets there must be
        // repeated here, or the two group benchmarks would answer different questions.
        for (int g = 1; g <= BenchGroupCount; ++g) {
            const int low = BenchFirstSensorId + g * 90;
            groupRanges.insert(g, {{low, low + 40}, {low + 45, low + 45}, {low + 50, low + 60}});
        }
        strings.Read(GeneratedStrings());
        // The fixed seed gives the same ids in each run, and both sides of a comparison walk the
        // same sequence.
        QRandomGenerator random(51);
        // The count is a power of two so that the benchmarks can wrap their index with & 4095
        // instead of a division. Ids and groups are drawn independently, and a group holds 41 + 1
        // + 11 = 53 of the 3,000 sensors, so most pairs in the group benchmarks are misses.
        for (int i = 0; i < 4096; ++i) {
            ids.append(BenchFirstSensorId + static_cast<int>(random.bounded(BenchSensorCount)));
            groups.append(1 + static_cast<int>(random.bounded(BenchGroupCount)));
        }
    }

    // Built on the first call and shared by all the benchmarks here. Each calls it ahead of its
    // timed loop, so generating, writing and parsing the document is not measured.
    static DatasheetBenchWorld& Get()
    {
        static DatasheetBenchWorld world;
        return world;
    }
};

void BM_DatasheetGetSensorElement(benchmark::State& state)
{
    auto& world = DatasheetBenchWorld::Get();
    int i = 0;
    for (auto _ : state) {
        // A fresh element per lookup, so its construction and release count on this side as they
        // do in the hash's loop.
        QDomElement element;
        benchmark::DoNotOptimize(world.database.GetSensorElement(world.ids[i++ & 4095], element));
    }
}
BENCHMARK(BM_DatasheetGetSensorElement);

void BM_HashSensorElement(benchmark::State& state)
{
    auto& world = DatasheetBenchWorld::Get();
    int i = 0;
    for (auto _ : state) {
        QDomElement element = world.sensorsById.value(world.ids[i++ & 4095]);
        benchmark::DoNotOptimize(element);
    }
}
BENCHMARK(BM_HashSensorElement);

void BM_DatasheetGetSensorName(benchmark::State& state)
{
    auto& world = DatasheetBenchWorld::Get();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(world.database.Resources().GetSensorName(world.ids[i++ & 4095]));
}
BENCHMARK(BM_DatasheetGetSensorName);

// Two hash lookups with an attribute read between them: id to element, then its Tag to the name.
void BM_HashSensorName(benchmark::State& state)
{
    auto& world = DatasheetBenchWorld::Get();
    int i = 0;
    for (auto _ : state) {
        const QString tag = world.sensorsById.value(world.ids[i++ & 4095]).attribute(QStringLiteral("Tag"));
        benchmark::DoNotOptimize(world.strings.sensors.value(tag));
    }
}
BENCHMARK(BM_HashSensorName);

void BM_DatasheetGetMeasurementName(benchmark::State& state)
{
    auto& world = DatasheetBenchWorld::Get();
    int i = 0;
    for (auto _ : state) {
        const int id = world.ids[i++ & 4095];
        // id & 3 is 0 to 3, so the measurement number is 1 to 4 and exists for each sensor: id
        // 1001 asks for measurement 2. This holds only while BenchMeasurementsPerSensor is at
        // least 4.
        benchmark::DoNotOptimize(world.database.Resources().GetMeasurementName(id, 1 + (id & 3)));
    }
}
BENCHMARK(BM_DatasheetGetMeasurementName);

void BM_HashMeasurementName(benchmark::State& state)
{
    auto& world = DatasheetBenchWorld::Get();
    int i = 0;
    for (auto _ : state) {
        const int id = world.ids[i++ & 4095];
        // The number is turned into text once and compared as text, so no child's ID attribute has
        // to be parsed.
        const QString wanted = QString::number(1 + (id & 3));
        QString tag;
        const QDomElement sensor = world.sensorsById.value(id);
        // A linear walk over the sensor's measurements, at most four steps here, that stops at the
        // match.
        for (QDomElement m = sensor.firstChildElement(QStringLiteral("Measurement")); !m.isNull();
             m = m.nextSiblingElement(QStringLiteral("Measurement"))) {
            if (m.attribute(QStringLiteral("ID")) == wanted) {
                tag = m.attribute(QStringLiteral("NameTag"));
                break;
            }
        }
        benchmark::DoNotOptimize(world.strings.measurements.value(tag));
    }
}
BENCHMARK(BM_HashMeasurementName);

void BM_DatasheetIsSensorInGroup(benchmark::State& state)
{
    auto& world = DatasheetBenchWorld::Get();
    int i = 0;
    for (auto _ : state) {
        const int n = i++ & 4095;
        benchmark::DoNotOptimize(world.database.IsSensorInGroup(world.ids[n], world.groups[n]));
    }
}
BENCHMARK(BM_DatasheetIsSensorInGroup);

void BM_HashSensorInGroup(benchmark::State& state)
{
    auto& world = DatasheetBenchWorld::Get();
    int i = 0;
    for (auto _ : state) {
        const int n = i++ & 4095;
        const int id = world.ids[n];
        bool member = false;
        // The loop visits all three ranges even after a match. For group 1, id 1132 falls in the
        // gap between 1130 and 1135 and is no member, while 1135 is.
        for (const auto& range : world.groupRanges.value(world.groups[n]))
            member = member || (range.first <= id && id <= range.second);
        benchmark::DoNotOptimize(member);
    }
}
BENCHMARK(BM_HashSensorInGroup);

}  // namespace
