#pragma once

#include "app/support/BackEndFixture.h"
#include "data/storage/StagingFolder.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>
#include <string>
#include <vector>

class ViewModelBase;

namespace ZData {
class IDataMeasurement;
class IRepository;
}  // namespace ZData

namespace MeterTestSupport {

// A started engine with its real repository and an idle experiment control,
// and user-entered columns whose typed rows the meters read.
class MeterFixture : public AppTestSupport::BackEndFixture {
protected:
    bool WithDatasheets() const override { return true; }
    void SetUp() override;
    void TearDown() override;

    ZData::IRepository& Repository();
    // A user-entered column named so, its typed rows holding the values.
    ZData::IDataMeasurement* UserColumn(const QString& name, const std::vector<double>& values);
    // The meter's answer to the request text, asked on the engine thread.
    JsonValue Ask(ViewModelBase& meter, const std::string& params);
    // The body of the next push of that name; nothing when none came.
    std::optional<JsonObject> NextPush(const std::string& event, int timeoutMs = 2000);
    // How many pushes of that name arrive within the time.
    int CountPushes(const std::string& event, int timeoutMs = 200);

    // The value of a JSON text; null when it does not parse.
    static JsonValue Json(const std::string& text);
    static std::string JsonText(const JsonValue& value);
    static std::string IdText(const QUuid& id);
    static const JsonValue& Member(const JsonValue& object, const std::string& key);

    TestSupport::StagingFolder m_staging;
};

}  // namespace MeterTestSupport
