#pragma once

#include "core/events/ZEvent.h"
#include "data/calculated/ICommonCalculationSource.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/values/ZDataToken.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace ZData {

// The face of a calculated measurement column: a measurement whose data
// sets a formula fills, with the operations that the calculator, the
// repository and other calculated columns call on it.
class ICalculationMeasurement : public IDataMeasurement, public ICommonCalculationSource {
public:
    // Appends the tokens of the columns the formula reads: each input's
    // token (of its named data set, when the formula names one), for every
    // input when all is set, else for sensor columns only; through other
    // calculated columns to their inputs when throughCalculations is set.
    // Never a null EUID, never the same {EUID, data set, unit} twice.
    virtual void CollectSourceTokens(bool throughCalculations, bool all, QList<ZDataToken>& tokens) = 0;
    // Computes every data set again; rebuilds when none is computed yet.
    virtual void Recalculate(bool flag) = 0;
    // Stops every data set's worker, then those of hidden calculated inputs.
    virtual void StopCalculations() = 0;
    // Tears the calculation down and builds it again from the formula;
    // flag is handed on to the data-set planning.
    virtual void Rebuild(bool flag) = 0;
    // Nesting brackets that hold back the data-set management.
    virtual void BeginUpdate() = 0;
    // The nesting count after this end; may go below zero.
    virtual int EndUpdate() = 0;
    // Ends every data-set calculation: workers stopped, bundles handed back
    // to the repository. Called at shut-down before the repository deletes
    // all bundles, so no column keeps or reads a deleted bundle.
    virtual void ReleaseCalculations() = 0;
    // Appends the diagnostic description of the first data set's bundle,
    // all inputs, to text; nothing while no data set has a bundle.
    virtual void DumpFirstBundle(QString& text) = 0;

    // Raised, with this face as sender, when a formula is attached.
    ZEvent<ICalculationMeasurement&, ZNullTypelist> ExpressionAttached;

protected:
    ICalculationMeasurement() = default;
};

}  // namespace ZData
