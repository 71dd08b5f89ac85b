#pragma once

#include "app/displays/table/TableViewModel.h"
#include "app/support/BackEndFixture.h"
#include "data/storage/StagingFolder.h"
#include "experiment/ZExperimentControl.h"

#include <QtCore/QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZData {
class IDataMeasurement;
class IRepository;
}  // namespace ZData

namespace TableTestSupport {

// A controller whose recording start succeeds without hardware, in the run
// state the test chooses (2, recording, unless told).
class TableTestControl final : public ZExperimentControl {
public:
    int startedState = 2;

protected:
    int OnStartRecording(int& state) override;
};

// A started engine with its real repository and experiment control, and one
// table made on the engine thread as the registry makes it.
class TableFixture : public AppTestSupport::BackEndFixture {
protected:
    bool WithDatasheets() const override { return true; }
    void SetUp() override;
    void TearDown() override;

    ZData::IRepository& Repository();
    // The table's answer to the request (the "ViewModelID" is filled in).
    JsonValue Ask(JsonObject params);
    // Whether the request raised the request error the registry logs.
    bool RaisesRequestError(JsonObject params);
    // User-entered number columns whose run 1 (recorded by hand once they
    // exist) holds the values, row by row; NaN leaves a row empty.
    std::vector<ZData::IDataMeasurement*> NumberColumns(const std::vector<std::vector<double>>& columns);
    ZData::IDataMeasurement* NumberColumn(const QString& name, const std::vector<double>& values);
    // Appends a column bound to run 1 of the measurement; its id text.
    std::string AppendColumn(ZData::IDataMeasurement& measurement);
    std::string AppendUnboundColumn();
    // The column ids of the table in column order.
    std::vector<std::string> ColumnIds();

    TestSupport::StagingFolder m_staging;
    TableTestControl* m_control = nullptr;
    QUuid m_id = QUuid::createUuid();
    std::unique_ptr<TableViewModel> m_table;
};

JsonObject Object(const JsonValue& value);
// The compact JSON text, for messages and comparisons that show what differs.
std::string JsonText(const JsonValue& value);
const JsonValue& Member(const JsonValue& object, const std::string& key);

}  // namespace TableTestSupport
