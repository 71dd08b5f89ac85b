/*
 * Holds the emission lines of eight elements as constant tables and writes them, scaled so that
 * the strongest line is 1, into a repository column of their own. kReferenceSpectra ties the line
 * tables to keys, symbols and normalisers, and the lookups and the controller's methods read from
 * it. CreateReferenceSpectra makes the column, keeps its id in m_refSpectraSourceId and passes the
 * spectra other than nitrogen to AddReferenceSpectrum, which records the new data sets in
 * m_refSpectraIds. Nitrogen follows through AddNitrogenReferenceSpectrum, which finds the column
 * again by its id, so the column has to exist first.
 */
#include "app/spectrometry/recording/SpectrometryReferenceSpectra.h"

#include "app/spectrometry/controller/SpectrometerController.h"
#include "data/datasets/IDataEdit.h"
#include "data/measurements/base/IConfigurableMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QMap>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <algorithm>
#include <array>

namespace {

using Spectrometry::EmissionLine;
using Spectrometry::ReferenceSpectrum;

// Strongest first. The 500000 of the first line is repeated as the normaliser in
// kReferenceSpectra, so the two have to change together.
constexpr EmissionLine kHydrogenLines[] = {
    {656.279, 500000}, {486.135, 180000},  {434.0472, 90000}, {388.9064, 70000},
    {410.1734, 70000}, {383.5397, 30000}, {397.0075, 30000}, {379.7909, 17000},
};

// The lines at 706.519 and 706.571 nm are separate entries with intensities 200 and 30, not a
// repeat.
constexpr EmissionLine kHeliumLines[] = {
    {388.8648, 500}, {587.5621, 500},  {447.14802, 200}, {706.519, 200}, {501.56783, 100},  {667.8151, 100},
    {257.76, 50},    {402.61914, 50}, {728.1349, 50},    {301.37, 40},   {471.31457, 30}, {706.571, 30},
};

// Neutral argon (Ar I) from the strong-line table of the NIST Handbook of
// Basic Atomic Spectroscopic Data (J. E. Sansonetti and W. C. Martin,
// J. Phys. Chem. Ref. Data 34, 1559 (2005)): its 23 lines from 696.5431 to
// 978.4503 nm of intensity 2000 and above, air wavelengths, on that table's
// intensity scale, strongest first.
constexpr EmissionLine kArgonLines[] = {
    {912.2967, 35000}, {811.5311, 35000}, {965.7786, 25000}, {763.5106, 25000}, {801.4786, 25000},
    {750.3869, 20000}, {794.8176, 20000}, {800.6157, 20000}, {810.3693, 20000}, {842.4648, 20000},
    {751.4652, 15000}, {772.3761, 15000}, {840.8210, 15000}, {852.1442, 15000}, {922.4499, 15000},
    {696.5431, 10000}, {706.7218, 10000}, {738.3980, 10000}, {772.4207, 10000}, {826.4522, 10000},
    {866.7944, 4500},  {978.4503, 4500},  {727.2936, 2000},
};

// Intensities are on this element's own scale: 10000 here and 500 for helium both become 1 once
// divided by their normalisers.
constexpr EmissionLine kXenonLines[] = {
    {823.16336, 10000}, {828.01162, 7000}, {881.94106, 5000}, {992.3198, 3000}, {834.68217, 2000},
    {840.91894, 2000},  {979.9697, 2000},  {895.22509, 1000}, {820.6336, 700},  {473.41518, 600},
    {480.7019, 500},    {491.6507, 500},   {492.3152, 500},   {631.8062, 500},  {711.9598, 500},
    {764.2024, 500},    {796.7342, 500},   {826.652, 500},    {916.2652, 500},
};

// Two lines share the top intensity of 12000, so both come out as 1.
constexpr EmissionLine kMercuryLines[] = {
    {435.8335, 12000}, {404.6565, 12000}, {365.0158, 9000}, {546.075, 6000},  {265.369, 6000},
    {313.1844, 4000},  {312.5674, 4000},  {237.8324, 4000}, {365.4842, 3000}, {313.1555, 3000},
    {296.7283, 3000},  {366.3284, 2000},  {253.4772, 2000}, {265.2039, 1600}, {302.1504, 1200},
    {708.1901, 1000},  {690.746, 1000},   {576.961, 1000},  {407.7837, 1000}, {579.067, 900},
    {709.186, 800},    {289.3601, 800},   {334.1484, 700},  {671.634, 600},   {567.581, 600},
    {366.2887, 500},
};

// 298.4186 nm appears twice, as the list has always held it.
constexpr EmissionLine kSodiumLines[] = {
    {588.9950954, 80000}, {589.5924237, 40000}, {313.5483, 2500}, {314.9283, 2000}, {316.3736, 2000},
    {312.4415, 1700},     {313.7861, 1700},     {318.979, 1700},  {328.5602, 1700}, {330.1349, 1700},
    {321.219, 1600},      {325.7964, 1500},     {330.4957, 1500}, {353.3052, 1500}, {292.0945, 1300},
    {298.4186, 1300},     {298.4186, 1300},     {291.985, 1200},  {295.1235, 1200}, {363.1272, 1200},
};

// In ascending wavelength, unlike the tables above: the strongest line, 692.94672 nm with 100000,
// stands in the middle, so a normaliser can't be taken from the first entry.
constexpr EmissionLine kNeonLines[] = {
    {478.89258, 10000}, {482.7338, 10000},  {488.4917, 10000},  {495.70335, 10000}, {534.10938, 10000},
    {540.05616, 20000}, {585.24878, 20000}, {588.1895, 10000},  {602.99968, 10000}, {607.43376, 10000},
    {614.30627, 10000}, {616.35937, 10000}, {621.72812, 10000}, {626.64952, 10000}, {633.44276, 10000},
    {638.29914, 10000}, {640.2248, 20000},  {650.65277, 15000}, {659.89528, 10000}, {692.94672, 100000},
    {702.405, 34000},   {703.24128, 85000}, {705.91079, 10000}, {717.3938, 77000},  {724.51665, 77000},
    {743.88981, 60000}, {748.88712, 32000}, {753.57739, 28000}, {754.40439, 13000}, {813.64061, 17000},
    {830.03248, 29000}, {837.7607, 76000},  {841.84265, 26000}, {849.53591, 69000}, {859.12583, 41000},
    {863.46472, 35000}, {865.43828, 64000}, {867.94936, 13000}, {868.19216, 15000}, {877.16575, 10000},
    {878.06223, 57000}, {878.37539, 43000}, {885.38669, 27000}, {886.57562, 15000}, {914.8672, 12000},
};

// In ascending wavelength, from 64.4635 to 1358.133 nm. The top intensity of 1000 occurs twice, at
// 64.5179 and 119.955 nm.
constexpr EmissionLine kNitrogenLines[] = {
    {64.4635, 200},   {64.4837, 600},   {64.5179, 1000},  {69.27, 80},      {77.5967, 200},   {91.5613, 50},
    {91.5963, 50},    {91.6019, 60},    {91.6708, 200},   {108.3994, 25},   {108.458, 60},    {108.555, 15},
    {108.571, 100},   {113.4165, 90},   {113.4415, 90},   {119.955, 1000},  {120.0223, 700},  {120.071, 300},
    {124.3179, 250},  {141.194, 90},    {149.2625, 250},  {149.282, 120},   {149.4675, 150},  {174.2729, 200},
    {174.5252, 150},  {395.585, 20},    {399.5, 50},      {404.131, 30},    {424.178, 20},    {444.703, 30},
    {460.148, 30},    {460.716, 20},    {462.139, 20},    {463.054, 40},    {464.308, 30},    {480.329, 20},
    {496.398, 80},    {499.436, 20},    {500.148, 30},    {500.515, 40},    {500.732, 30},    {501.062, 20},
    {504.51, 30},     {566.663, 30},    {567.602, 30},    {567.956, 40},    {568.621, 20},    {571.077, 20},
    {575.25, 150},    {593.178, 30},    {594.165, 30},    {648.205, 40},    {648.27, 90},     {661.056, 40},
    {742.364, 150},   {744.229, 200},   {746.831, 200},   {818.487, 90},    {818.802, 90},    {821.634, 140},
    {822.314, 90},    {824.239, 90},    {843.874, 30},    {856.774, 120},   {859.4, 140},     {862.924, 150},
    {865.589, 120},   {868.028, 150},   {868.34, 150},    {868.615, 120},   {870.325, 120},   {871.17, 140},
    {871.883, 120},   {938.68, 120},    {939.279, 140},   {1011.248, 80},   {1011.464, 90},   {1218.682, 90},
    {1246.962, 200},  {1342.961, 120},  {1358.133, 200},
};

// The third value has to equal the largest intensity in the table beside it, since nothing
// computes or checks it: a smaller one would give relative intensities above 1. Sodium's second
// line gives 40000 / 80000 = 0.5. The entries hold spans into the arrays above, which stay valid
// because those arrays last as long as the program. A ninth element also needs the array size
// raised.
constexpr std::array<ReferenceSpectrum, 8> kReferenceSpectra = {{
    {1, "H", 500000, kHydrogenLines},
    {2, "He", 500, kHeliumLines},
    {3, "Ar", 35000, kArgonLines},
    {4, "Xe", 10000, kXenonLines},
    {6, "Hg", 12000, kMercuryLines},
    {7, "Na", 80000, kSodiumLines},
    {8, "Ne", 100000, kNeonLines},
    {Spectrometry::kNitrogenSpectrumKey, "N", 1000, kNitrogenLines},
}};

// The reference-spectra column of the repository; null when there is none.
ZData::IConfigurableMeasurement* FindReferenceSpectraColumn(const QUuid& euid)
{
    // Looked up afresh on each call, so no column pointer is held between calls.
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr || euid.isNull())
        return nullptr;
    // The cast gives null for an id without a source and for a source of another kind, so callers
    // need a single null test for all these cases.
    return dynamic_cast<ZData::IConfigurableMeasurement*>(repository->GetSourceWithDataSets(euid));
}

// The spectrum as a new data set of the column, its points appended in one
// call, recorded under its key; left out when the column gives no edit
// access.
void AddReferenceSpectrum(ZData::IConfigurableMeasurement& column, const ReferenceSpectrum& spectrum,
                          QMap<int, QUuid>& dataSets)
{
    // Starts null, so that a creation which leaves the id unset is noticed below before edit
    // access is asked for.
    QUuid dataSet;
    column.CreateNamedDataSet(dataSet, QString::fromLatin1(spectrum.symbol), spectrum.key);
    ZData::IDataEdit* edit = dataSet.isNull() ? nullptr : column.GetDataEdit(dataSet);
    if (edit == nullptr)
        return;
    // The two vectors run in parallel: entry i of both belongs to the same line, so they have to
    // be filled in the same step and keep equal lengths.
    QVector<ZDataValue> wavelengths;
    QVector<ZDataValue> intensities;
    wavelengths.reserve(static_cast<int>(spectrum.lines.size()));
    intensities.reserve(static_cast<int>(spectrum.lines.size()));
    for (const EmissionLine& line : spectrum.lines) {
        wavelengths.append(ZDataValue(line.wavelength));
        // A helium line of intensity 200 is stored as 200 / 500 = 0.4; the raw intensity does not
        // reach the data set.
        intensities.append(ZDataValue(spectrum.RelativeIntensity(line)));
    }
    edit->AppendPoints(wavelengths, intensities);
    // Recorded after the points are in, so a key in the map stands for a data set that was filled.
    // Inserting under a key already present replaces the old id, which lets the column be made
    // again with the same map.
    dataSets.insert(spectrum.key, dataSet);
}

}  // namespace

// The span views the constant table itself, so it stays valid for the whole run of the program and
// the caller owns nothing.
std::span<const ReferenceSpectrum> Spectrometry::BuiltInReferenceSpectra()
{
    return kReferenceSpectra;
}

// Searches by key, not by position, because the keys have a gap: mercury has key 6 but stands at
// index 4. The pointer leads into the constant table and must not be deleted.
const ReferenceSpectrum* Spectrometry::FindReferenceSpectrum(int key)
{
    const auto found = std::find_if(kReferenceSpectra.begin(), kReferenceSpectra.end(),
                                    [key](const ReferenceSpectrum& spectrum) { return spectrum.key == key; });
    return found == kReferenceSpectra.end() ? nullptr : &*found;
}

// Creates the column first and fills it afterwards, since the data sets are made through the
// column. Calling it again stores a new column id and replaces the recorded data set ids key by
// key.
void SpectrometerController::CreateReferenceSpectra()
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return;
    // Numbers against wavelengths in one data set per element, not following
    // runs and not saved: every set-up and load makes the column anew.
    m_refSpectraSourceId = repository
                               ->CreateConfigurableMeasurement(
                                   QString::fromLatin1(Spectrometry::kReferenceSpectraColumnName), 0, 4094, 1, 1, 6,
                                   6, false, false, false)
                               .GetEUID();
    // The column is fetched by the id just stored, which gives the interface that
    // AddReferenceSpectrum needs; without it no data sets are made.
    ZData::IConfigurableMeasurement* column = FindReferenceSpectraColumn(m_refSpectraSourceId);
    if (column == nullptr)
        return;
    for (const ReferenceSpectrum& spectrum : kReferenceSpectra) {
        // Left to the call after the loop. Without this skip nitrogen would be added twice, and
        // the second id would replace the first in the map.
        if (spectrum.key == Spectrometry::kNitrogenSpectrumKey)
            continue;
        AddReferenceSpectrum(*column, spectrum, m_refSpectraIds);
    }
    AddNitrogenReferenceSpectrum(m_refSpectraSourceId);
}

// Takes the column's id instead of the column, so it can be called apart from
// CreateReferenceSpectra. The dereferenced lookup relies on kReferenceSpectra holding an entry for
// kNitrogenSpectrumKey; removing that entry would make it dereference null.
void SpectrometerController::AddNitrogenReferenceSpectrum(const QUuid& column)
{
    if (ZData::IConfigurableMeasurement* found = FindReferenceSpectraColumn(column))
        AddReferenceSpectrum(*found, *Spectrometry::FindReferenceSpectrum(Spectrometry::kNitrogenSpectrumKey),
                             m_refSpectraIds);
}
