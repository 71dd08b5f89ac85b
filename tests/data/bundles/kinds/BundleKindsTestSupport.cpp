/*
 * Builds the data sets and reads the row flags that the bundle tests need. Each new data set is
 * handed to its column, and callers keep only the id, through which they find the set again.
 */
#include "data/bundles/kinds/BundleKindsTestSupport.h"

#include "data/inputs/ZDataInput.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QVector>

#include <memory>

namespace BundleTests {

void PredictionColumn::CreateDataSet(QUuid& dataSetId, const QString& name, int dataGroupNumber,
                                     int independentVariableType)
{
    // A null id is replaced and goes back through the reference; an id the caller supplies is
    // kept.
    if (dataSetId.isNull())
        dataSetId = QUuid::createUuid();
    auto dataSet = std::make_unique<ZDataSet>(dataSetId, dataGroupNumber, 12, refusing, independentVariableType,
                                              TestSupport::NumberCache({}, 0), TestSupport::NumberCache({}, 0),
                                              nullptr);
    dataSet->SetName(name.arg(dataGroupNumber));
    // The name is noted before the move below, after which dataSet is null. For group 1,
    // "Prediction %1" becomes "Prediction 1".
    madeNames.append(dataSet->GetName());
    AdoptDataSet(std::move(dataSet));
}

QUuid PredictionColumn::AddPredictionSet()
{
    QUuid id;
    CreateDataSet(id, QStringLiteral("Prediction %1"), 1, 2);
    return id;
}

QUuid AddEditableDataSet(InputTests::FakeMeasurement& column, int count)
{
    column.currentDataSet = column.AdoptDataSet(TestSupport::MakeEditDataSet(TestSupport::CountingSegments({count})));
    return column.currentDataSet;
}

std::vector<bool> ExcludedRowsOf(const ZDataInput& input)
{
    unsigned count = input.GetSampleCount();
    QVector<ZDataValue> values;
    std::vector<bool> excluded;
    // No rows and a failed read both give an empty vector, so a caller expecting rows should check
    // the size first.
    if (count == 0 || input.GetDependentValues(0, count, values) != ZDataResultCode::NoError)
        return excluded;
    for (const ZDataValue& value : values)
        excluded.push_back((value.GetAttributes() & ZDataValue::Excluded) != 0);
    return excluded;
}

}  // namespace BundleTests
