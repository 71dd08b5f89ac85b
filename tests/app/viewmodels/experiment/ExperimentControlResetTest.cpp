// The experiment-control view model across workbook changes: it is made once
// and outlives every new and opened workbook, so the repository's notices
// must keep reaching it after each reset.
#include "app/viewmodels/experiment/ExperimentViewModelFixture.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/engine/handler/UserEnteredColumns.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"

#include <QtCore/QTemporaryDir>

namespace {

class ExperimentControlResetTest : public ExperimentTestSupport::ExperimentViewModelFixture {
protected:
    JsonValue AskApplication(const std::string& method, const std::string& params)
    {
        return Ask("ApplicationService", method, params);
    }
    std::string SavedWorkbookParams() const
    {
        return "{\"sourceFilePath\":\"" + m_outside.filePath(QStringLiteral("saved.vrlab")).toStdString() + "\"}";
    }
    // A new workbook as the page asks for it; answered at once, the reset
    // follows on the engine thread.
    void NewWorkbook()
    {
        ASSERT_EQ(AskApplication("resetSubsystems", "{}"), JsonValue(true));
        ASSERT_TRUE(m_page->WaitEvent("SubsytemReset").has_value());
    }
    void OpenWorkbook() { ASSERT_EQ(AskApplication("open", SavedWorkbookParams()), JsonValue(true)); }

    // Makes an entered column of the current workbook, deletes it as the
    // user does and answers the "MeasurementDeleted" bodies that followed.
    std::vector<std::string> DeleteAnEnteredColumn(std::string& euid)
    {
        ZData::IDataSource* entered = nullptr;
        OnEngine([&] {
            entered = CreateUserEnteredMeasurementWithFirstSet(QStringLiteral("Notes"), QString(), true, false,
                                                               false, QString(), QUuid());
        });
        EXPECT_NE(entered, nullptr);
        if (entered == nullptr)
            return {};
        euid = HandlerParams::EuidText(entered->GetEUID());
        const std::size_t from = ScriptCount();
        bool deleted = false;
        OnEngine([&] { deleted = ZData::IRepository::Instance()->DeleteDataSource(entered->GetEUID(), true); });
        EXPECT_TRUE(deleted);
        Flush();
        return Bodies("MeasurementDeleted", from);
    }

    QTemporaryDir m_outside;
};

TEST_F(ExperimentControlResetTest, EveryNewOrOpenedWorkbookStillHearsItsColumnsDeleted)
{
    ASSERT_EQ(AskApplication("createStagingArea", R"({"clearExistingStaging":true})"), JsonValue(true));
    ASSERT_EQ(AskApplication("save", SavedWorkbookParams()), JsonValue(true));
    enum class Step { New, Open };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"two new workbooks", {Step::New, Step::New}},
        {"two opens", {Step::Open, Step::Open}},
        {"a new workbook, then an open", {Step::New, Step::Open}},
        {"an open, then a new workbook", {Step::Open, Step::New}},
    };
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            if (c.steps[i] == Step::New)
                NewWorkbook();
            else
                OpenWorkbook();
            std::string euid;
            const std::vector<std::string> deleted = DeleteAnEnteredColumn(euid);
            ASSERT_EQ(deleted.size(), 1u) << c.name << ", after step " << i + 1;
            EXPECT_NE(deleted[0].find(euid), std::string::npos) << c.name << ": " << deleted[0];
        }
    }
}

}  // namespace
