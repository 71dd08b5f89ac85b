// The axis limits the page keeps for the two sources of each solution run's
// spectrum graph.
#include "app/spectrometry/controller/SpectrometerController.h"

namespace {

using Spectrometry::GraphAxisScales;

// Points at either the first or the second set of limits inside one GraphAxisScales, so that the
// two helpers below serve both. It owns nothing and is valid only while that object stays where it
// is.
struct AxisLimitFields {
    double* xMin;
    double* xMax;
    double* yMin;
    double* yMax;
};

AxisLimitFields FirstAxisLimits(GraphAxisScales& scales)
{
    return {&scales.xMin1, &scales.xMax1, &scales.yMin1, &scales.yMax1};
}

AxisLimitFields SecondAxisLimits(GraphAxisScales& scales)
{
    return {&scales.xMin2, &scales.xMax2, &scales.yMin2, &scales.yMax2};
}

void StoreAxisLimits(const AxisLimitFields& to, double xMin, double xMax, double yMin, double yMax)
{
    *to.xMin = xMin;
    *to.xMax = xMax;
    *to.yMin = yMin;
    *to.yMax = yMax;
}

void ReadAxisLimits(const AxisLimitFields& from, double& xMin, double& xMax, double& yMin, double& yMax)
{
    xMin = *from.xMin;
    xMax = *from.xMax;
    yMin = *from.yMin;
    yMax = *from.yMax;
}

}  // namespace

bool SpectrometerController::SetGraphAxisScales(unsigned solutionRun, const QUuid& source, double xMin, double xMax,
                                                double yMin, double yMax)
{
    int measType = 0;
    int runType = -1;
    // The result is not tested, because a run type that cannot be read leaves runType at its
    // preset -1 and the run is then refused by the comparison with SolutionRun.
    GetRunTypes(solutionRun, measType, runType);
    if (solutionRun == 0 || source.isNull() || runType != Spectrometry::SolutionRun)
        return false;
    const auto found = m_graphAxisScales.find(solutionRun);
    if (found == m_graphAxisScales.end()) {
        GraphAxisScales scales;
        scales.dataSource1 = source;
        StoreAxisLimits(FirstAxisLimits(scales), xMin, xMax, yMin, yMax);
        // The run's first source takes the first place; the second place keeps its defaults until
        // another source comes.
        m_graphAxisScales[solutionRun] = scales;
        return true;
    }
    GraphAxisScales& scales = found->second;
    if (scales.dataSource1 == source) {
        StoreAxisLimits(FirstAxisLimits(scales), xMin, xMax, yMin, yMax);
        return true;
    }
    // A run has room for two sources. After A and then B are stored, new limits for A or B replace
    // the old ones, while a third source C is refused and changes nothing.
    if (!scales.dataSource2.isNull() && scales.dataSource2 != source)
        return false;
    scales.dataSource2 = source;
    StoreAxisLimits(SecondAxisLimits(scales), xMin, xMax, yMin, yMax);
    return true;
}

bool SpectrometerController::GetGraphAxisScales(unsigned solutionRun, const QUuid& source, double& xMin,
                                                double& xMax, double& yMin, double& yMax)
{
    const auto found = m_graphAxisScales.find(solutionRun);
    // A null source must be turned away here: an unused second place has a null source too and
    // would match it. Each false return leaves the four outputs untouched.
    if (found == m_graphAxisScales.end() || source.isNull())
        return false;
    GraphAxisScales& scales = found->second;
    if (scales.dataSource1 == source)
        ReadAxisLimits(FirstAxisLimits(scales), xMin, xMax, yMin, yMax);
    else if (scales.dataSource2 == source)
        ReadAxisLimits(SecondAxisLimits(scales), xMin, xMax, yMin, yMax);
    else
        return false;
    return true;
}

bool SpectrometerController::GetRunGraphAxisScales(unsigned solutionRun, bool first, QUuid& source, double& xMin,
                                                   double& xMax, double& yMin, double& yMax)
{
    const auto found = m_graphAxisScales.find(solutionRun);
    if (found == m_graphAxisScales.end())
        return false;
    // This is a reference into the stored map, so a second source filled in below is kept for
    // later calls and written by the next save.
    GraphAxisScales& scales = found->second;
    int measType = 0;
    int runType = 0;
    if (GetRunTypes(solutionRun, measType, runType) && measType == Spectrometry::AbsorbanceSpectrum &&
        scales.dataSource2.isNull()) {
        // An absorbance spectrum's graph also shows the transmittance, and
        // the other way round.
        const bool showsAbsorbance = scales.dataSource1 == m_absorbanceSpectrumId;
        // The partner shares the first source's x range but gets a fixed y range of its own: -1 to
        // 101 for transmittance, -0.1 to 4.2 for absorbance.
        scales.dataSource2 = showsAbsorbance ? m_transmittanceSpectrumId : m_absorbanceSpectrumId;
        scales.yMin2 = showsAbsorbance ? -1.0 : -0.1;
        scales.yMax2 = showsAbsorbance ? 101.0 : 4.2;
        scales.xMin2 = scales.xMin1;
        scales.xMax2 = scales.xMax1;
    }
    const QUuid& chosen = first ? scales.dataSource1 : scales.dataSource2;
    // Asking for the second graph of a run that has only one source ends here, with the outputs
    // unchanged.
    if (chosen.isNull())
        return false;
    source = chosen;
    ReadAxisLimits(first ? FirstAxisLimits(scales) : SecondAxisLimits(scales), xMin, xMax, yMin, yMax);
    return true;
}
