// The declination a wireless interface asks for once per connection: the
// query as written out (coefficient file read, model memory, synthesis) and
// the query the program runs, which keeps the parsed model until the file
// changes, beside the synthesis alone on a model read once.

#include "hardware/bluetooth/geomagnetic/MagneticDeclination.h"
#include "hardware/bluetooth/geomagnetic/MagneticModel.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <vector>

namespace MagneticDeclinationBenchmarks {

namespace {

QString ShippedCoefficientFile()
{
    // bench/hardware/geomagnetic -> share/kelvane
    return QFileInfo(QStringLiteral(__FILE__)).dir().absoluteFilePath(QStringLiteral("../../../share/kelvane/WMM.COF"));
}

const QDate QueryDate(2026, 6, 1);

void BM_DeclinationQueryReadingTheFile(benchmark::State& state)
{
    const QString file = ShippedCoefficientFile();
    for (auto _ : state) {
        MagneticDeclination declination(file);
        benchmark::DoNotOptimize(declination.Compute(51.5, -0.1, 0.05, QueryDate));
    }
}
BENCHMARK(BM_DeclinationQueryReadingTheFile);

void BM_DeclinationQuery(benchmark::State& state)
{
    MagneticDeclination declination(ShippedCoefficientFile());
    if (declination.Compute(51.5, -0.1, 0.05, QueryDate).outcome != MagneticDeclination::Outcome::Computed) {
        state.SkipWithError("no model");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(declination.Compute(51.5, -0.1, 0.05, QueryDate));
}
BENCHMARK(BM_DeclinationQuery);

void BM_ComputeFieldAlone(benchmark::State& state)
{
    std::vector<std::unique_ptr<MagModel>> models;
    if (MAG_ReadCoefficientFile(ShippedCoefficientFile().toStdString(), models, 1) != 1) {
        state.SkipWithError("no model");
        return;
    }
    MagEllipsoid ellipsoid;
    MagGeoid geoid;
    MAG_InitDefaults(ellipsoid, geoid);
    MagGeodetic geodetic;
    geodetic.latitude = 51.5;
    geodetic.longitude = -0.1;
    geodetic.heightAboveEllipsoid = 0.05;
    MagSpherical spherical;
    MAG_ToSphericalCoords(ellipsoid, geodetic, spherical);
    MagSynthesisSpace space;
    MagElements elements;
    for (auto _ : state) {
        MAG_ComputeField(ellipsoid, spherical, geodetic, *models[0], space, elements);
        benchmark::DoNotOptimize(elements.declination);
    }
}
BENCHMARK(BM_ComputeFieldAlone);

} // namespace

} // namespace MagneticDeclinationBenchmarks
