/*
 * Gives the meter tests a running back end with a staging folder, a real repository and an
 * experiment control, and the helpers to feed and question a meter. A test fills a column through
 * UserColumn, sends request text through Ask and collects what the meter pushes to the page
 * through NextPush and CountPushes. Repository and meter are touched on the engine thread by way
 * of OnEngine, while the waiting for pushes happens on the calling thread. The JSON helpers turn
 * texts and answers into values that can be compared.
 */
#include "app/displays/meters/MeterFixture.h"

#include "app/viewmodels/ViewModelBase.h"
#include "core/files/ApplicationFolders.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "experiment/ZExperimentControl.h"

#include <QtCore/QDir>

namespace MeterTestSupport {

void MeterFixture::SetUp()
{
    BackEndFixture::SetUp();
    SetExperimentStagingPath(QDir(m_staging.Path()));
    CreateStagingSubfolders();
    OnEngine([] {
        ASSERT_NE(ZData::IRepository::Instance(), nullptr);
        // An experiment control that is already there is kept; a new one is installed first and
        // initialized through the installed instance.
        if (ZExperimentControl::ExistingInstance() == nullptr) {
            ZExperimentControl::InstallInstance(std::make_unique<ZExperimentControl>());
            ZExperimentControl::ExistingInstance()->Initialize();
        }
    });
}

void MeterFixture::TearDown()
{
    OnEngine([] { ZExperimentControl::DeleteInstance(); });
    BackEndFixture::TearDown();
}

ZData::IRepository& MeterFixture::Repository()
{
    return *ZData::IRepository::Instance();
}

ZData::IDataMeasurement* MeterFixture::UserColumn(const QString& name, const std::vector<double>& values)
{
    ZData::IDataMeasurement* measurement = nullptr;
    OnEngine([&] {
        const ZDataToken token = Repository().CreateUserEnteredMeasurementWithNewId(name, 1, true);
        measurement = dynamic_cast<ZData::IDataMeasurement*>(Repository().GetDataSource(token.GetEUID()));
        if (measurement == nullptr)
            return;
        // A column without a data set in group 2 gets one from a manual run that is started and
        // stopped at once. The new set is then looked up in group 2 and, failing that, in group 1.
        ZData::IDataInfo* run = measurement->GetDataSet(measurement->GetDataSetIDForDataGroup(2));
        if (run == nullptr) {
            ZData::IRepositoryRunControl* runs = Repository().GetRunControl();
            runs->StartManualSampling(1, 1, QStringLiteral("Run 1"), 2);
            runs->StopManualSampling();
            run = measurement->FindDataSetByGroup(2, 1);
            if (run == nullptr)
                run = measurement->FindDataSetByGroup(1, 1);
        }
        auto* dataSet = dynamic_cast<ZDataSet*>(run);
        // A failed assertion leaves only this lambda, so the caller still gets the column, just
        // without rows.
        ASSERT_NE(dataSet, nullptr);
        // The sample count before each append serves as x, so the values {0.25, 0.35} in an empty
        // set become the rows (0, 0.25) and (1, 0.35).
        for (double value : values)
            dataSet->AppendPoint(ZDataValue(static_cast<double>(dataSet->GetSampleCount())), ZDataValue(value));
    });
    return measurement;
}

JsonValue MeterFixture::Ask(ViewModelBase& meter, const std::string& params)
{
    JsonValue result;
    OnEngine([&] {
        JSONRPCResponse reply;
        reply.result = true;
        meter.HandleRequest(Json(params).AsObject(), reply);
        result = reply.result;
    });
    return result;
}

std::optional<JsonObject> MeterFixture::NextPush(const std::string& event, int timeoutMs)
{
    const std::optional<AppTestSupport::DecodedEvent> pushed = m_page->WaitEvent(event, timeoutMs);
    if (!pushed)
        return std::nullopt;
    return pushed->body;
}

int MeterFixture::CountPushes(const std::string& event, int timeoutMs)
{
    int pushes = 0;
    // The timeout starts afresh after each push, and the pushes counted are used up. Tests also
    // call this to clear old pushes before the step they measure.
    while (m_page->WaitEvent(event, timeoutMs).has_value())
        ++pushes;
    return pushes;
}

JsonValue MeterFixture::Json(const std::string& text)
{
    JsonValue value;
    return ReadJson(text, value) == JsonReadError::None ? value : JsonValue();
}

std::string MeterFixture::JsonText(const JsonValue& value)
{
    std::string text;
    WriteJson(value, text);
    return text;
}

std::string MeterFixture::IdText(const QUuid& id)
{
    return id.toString(QUuid::WithBraces).toStdString();
}

const JsonValue& MeterFixture::Member(const JsonValue& object, const std::string& key)
{
    // Static, because the function returns a reference to it. A reference to a found member, by
    // contrast, lives only as long as the object passed in.
    static const JsonValue missing;
    if (!object.IsObject())
        return missing;
    const auto found = object.AsObject().find(key);
    return found == object.AsObject().end() ? missing : found->second;
}

}  // namespace MeterTestSupport
