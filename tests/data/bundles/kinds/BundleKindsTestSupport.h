#pragma once

#include "data/bundles/base/BundleTestSupport.h"
#include "data/datasets/EditTestSupport.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <vector>

class ZDataInput;

namespace BundleTests {

// A column whose new data sets are empty, editable prediction sets
// (data-group type 12) the test can find by id; refusing makes them
// read-only, so that every append to them fails.
class PredictionColumn final : public InputTests::FakeMeasurement {
public:
    explicit PredictionColumn(int sourceType = ZDataSourceType::SensorMeasurement) : FakeMeasurement(sourceType) {}

    void CreateDataSet(QUuid& dataSetId, const QString& name, int dataGroupNumber,
                       int independentVariableType) override;
    // An empty prediction set made as CreateDataSet makes one.
    QUuid AddPredictionSet();

    bool refusing = false;
    QStringList madeNames;
};

// Gives the column an editable data set of count counting points (value ten
// times the row) and makes it the current one; answers its id.
QUuid AddEditableDataSet(InputTests::FakeMeasurement& column, int count);

// Whether each row of the input carries the excluded attribute; empty when
// the input cannot be read.
std::vector<bool> ExcludedRowsOf(const ZDataInput& input);

}  // namespace BundleTests
