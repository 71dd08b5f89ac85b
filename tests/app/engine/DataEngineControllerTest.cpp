/*
 * Drives the data engine controller over fake libraries and checks what it starts, tells the page
 * and shuts down. The controller does its work on its own engine thread, so the tests hand jobs to
 * that thread through OnEngine and read the results once it returns. The fake libraries write
 * their calls into a shared record, and what the controller sends out is picked up from the
 * fixture's page by event name. The first test builds a controller by hand without datasheets; the
 * others use a fixture whose engine is already running.
 */
#include "app/engine/DataEngineController.h"

#include "app/support/BackEndFixture.h"
#include "app/support/FakeEngineLibraries.h"
#include "app/viewmodels/ViewModelHandler.h"
#include "app/viewmodels/RecordingViewModel.h"
#include "core/files/ApplicationFolders.h"
#include "core/text/ZLocaleSettings.h"
#include "core/threads/WinThreadWithMessageQueue.h"
#include "data/analysis/ZQuickCalcAdapter.h"
#include "data/calculator/manager/ZCalcManager.h"
#include "data/repository/ZDataRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/QuarvoSuiteNameFactory.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "platform/folders/StandardFolders.h"
#include "support/LogCapture.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

namespace {

using AppTestSupport::FakeEngineLibraries;

// Thread and engine are separate states here: Initialize brings up the thread, but without
// datasheets.xml the engine stays unstarted and no library call is recorded.
TEST(DataEngineControllerStart, WithoutDatasheetsItLogsAndStartsNothing)
{
    // The directory is left empty, so the datasheet lookup under it has nothing to find.
    QTemporaryDir installation;
    Platform::SetInstallationFolder(installation.path());
    auto record = std::make_shared<FakeEngineLibraries::Record>();
    TestSupport::LogCapture log;
    DataEngineController controller(std::make_unique<FakeEngineLibraries>(record));
    controller.Initialize(QStringLiteral("xx-YY"));
    ASSERT_NE(DataEngineController::GetDataEngineThread(), nullptr);
    // Work is accepted although the engine never started, since posting depends on the thread
    // alone.
    EXPECT_TRUE(DataEngineController::PostWorkOnDataEngineThread([] {}));
    EXPECT_FALSE(controller.IsEngineStarted());
    EXPECT_TRUE(record->Calls().isEmpty());
    EXPECT_EQ(log.Count("DataEngineController:: datasheets.xml not found"), 1);
    EXPECT_EQ(log.Count(QStringLiteral("QuarvoLibShim::DataSheetsFilePresent: path = %1/Assets/BundleResources/Sensors/")
                            .arg(installation.path())),
              1);
    EXPECT_EQ(GetAppName(), QStringLiteral("Kelvane"));
    // An unknown language code takes the English resources.
    EXPECT_EQ(ZLocaleSettings::Instance().GetLanguageAbbreviation(), QStringLiteral("enu"));
    // After the stop, the static functions must report that there is no thread: the getter gives
    // null and a post returns false instead of queueing work that nobody would run.
    controller.StopDataEngineThread();
    EXPECT_EQ(DataEngineController::GetDataEngineThread(), nullptr);
    EXPECT_FALSE(DataEngineController::PostWorkOnDataEngineThread([] {}));
    // The installation folder is a process-wide setting, while the temporary directory is removed
    // at the end of this test, so the path must not stay behind for later tests.
    Platform::SetInstallationFolder(QString());
}

class DataEngineControllerTest : public AppTestSupport::BackEndFixture {
protected:
    bool WithDatasheets() const override { return true; }
    std::unique_ptr<IDataEngineLibraries> MakeLibraries() override
    {
        return std::make_unique<FakeEngineLibraries>(m_record);
    }
    void SetUp() override
    {
        BackEndFixture::SetUp();
        // An empty job serves as a barrier: when it has run, the start queued before it has run
        // too, and IsEngineStarted can be checked.
        OnEngine([] {});
        ASSERT_TRUE(m_controller->IsEngineStarted());
        // Drops the calls made by the start itself, so that a test can compare the whole list with
        // just what it caused.
        m_record->calls.clear();
    }

    // Creates the column on the engine thread and finds it again by the EUID in its token. The
    // captures by reference work because OnEngine returns only after the job has run. The caller
    // gets a plain pointer and must not delete it.
    ZData::IDataSource* NewUserColumn(const QString& name)
    {
        ZData::IDataSource* column = nullptr;
        OnEngine([&] {
            ZDataRepository* repository = ZDataRepository::Instance();
            const ZDataToken token = repository->CreateUserEnteredMeasurementWithNewId(name, 1, false);
            column = repository->GetDataSource(token.GetEUID());
        });
        return column;
    }

    // Initialized with the fixture, so it exists before SetUp asks for the libraries. Sharing it
    // with the fake keeps the calls readable after the controller has let the fake go, which the
    // shutdown test needs.
    std::shared_ptr<FakeEngineLibraries::Record> m_record = std::make_shared<FakeEngineLibraries::Record>();
};

TEST_F(DataEngineControllerTest, StartsTheLibrariesOnceOnTheEngineThread)
{
    OnEngine([this] {
        EXPECT_NE(ZDataRepository::Instance(), nullptr);
        EXPECT_NE(ZCalcManager::Instance(), nullptr);
        EXPECT_NE(dynamic_cast<QuarvoSuiteNameFactory*>(Namespaces::ZNamespaceFactory::Instance()), nullptr);
        EXPECT_EQ(m_record->hardware->restores, 1);
        EXPECT_EQ(ZQuickCalcAdapter::DecorateName(4, QStringLiteral("x"), false), QStringLiteral("$1/x$"));
        EXPECT_EQ(ZQuickCalcAdapter::DecorateName(7, QStringLiteral("x"), false), QStringLiteral("$ln(x)$"));
        // A second start on a running engine must do nothing, so the restore count stays at 1.
        m_controller->StartDataEngine();
        EXPECT_EQ(m_record->hardware->restores, 1);
    });
    EXPECT_TRUE(m_record->Calls().isEmpty());
}

TEST_F(DataEngineControllerTest, SupportedTypesSelectTheDatasheetGroups)
{
    struct Case {
        int value;
        int sensorGroup;
        int interfaceGroup;
    };
    // Values 1 to 4 each pick their own pair of groups, for example 3 gives sensor group 32 and
    // interface group 4. Values outside that range, including 0 and negative ones, fall back to
    // 666 for both.
    for (const Case& c : {Case{1, 666, 100}, Case{2, 31, 3}, Case{3, 32, 4}, Case{4, 33, 5}, Case{5, 666, 666},
                          Case{0, 666, 666}, Case{-1, 666, 666}}) {
        // The result is true for unknown values such as -1 as well, so it does not tell whether
        // the value selected a known pair.
        ASSERT_TRUE(DataEngineController::SetSupportedSensorInterfaceTypes(c.value));
        OnEngine([] {});
        EXPECT_EQ(m_controller->GetSensorGroupId(), c.sensorGroup) << c.value;
        EXPECT_EQ(m_controller->GetInterfaceGroupId(), c.interfaceGroup) << c.value;
    }
}

TEST_F(DataEngineControllerTest, AnswersTheHardwareSupportQueriesFromTheDatasheetGroups)
{
    DataEngineController::SetSupportedSensorInterfaceTypes(2);
    OnEngine([this] {
        Drosk::InterfaceSupportQueryEventArgs interfaceQuery(5);
        Drosk::SensorSupportQueryEventArgs sensorQuery(1000);
        // Both answers begin as true. A false afterwards can therefore come only from a handler
        // that wrote it.
        ASSERT_TRUE(interfaceQuery.supported && sensorQuery.supported);
        m_record->hardware->InterfaceSupportQuery.Raise(*m_record->hardware, interfaceQuery);
        m_record->hardware->SensorSupportQuery.Raise(*m_record->hardware, sensorQuery);
        // Type 2 selects interface group 3 and sensor group 31, so the handlers must give the same
        // answers as the database does for those groups.
        EXPECT_EQ(interfaceQuery.supported, ZDatasheetDatabase::Instance().IsInterfaceInGroup(5, 3));
        EXPECT_EQ(sensorQuery.supported, ZDatasheetDatabase::Instance().IsSensorInGroup(1000, 31));
        EXPECT_FALSE(interfaceQuery.supported);
    });
}

TEST_F(DataEngineControllerTest, LongNameAndUnitChangesOfWatchedColumnsReachThePage)
{
    ZData::IDataSource* column = NewUserColumn(QStringLiteral("Pressure"));
    ASSERT_NE(column, nullptr);
    const std::string id = column->GetEUID().toString(QUuid::WithBraces).toStdString();
    OnEngine([column] {
        column->SetShortName(QStringLiteral("P"));
        // The quotes in the name check that it survives the trip through the page's JSON
        // unchanged.
        column->SetLongName(QStringLiteral("Gas \"pressure\""));
    });
    const auto renamed = m_page->WaitEvent("SourceNameChanged");
    ASSERT_TRUE(renamed.has_value());
    EXPECT_EQ(renamed->sender, "{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(renamed->body.at("sourceEUID").AsString(), id);
    EXPECT_EQ(renamed->body.at("sourceName").AsString(), "Gas \"pressure\"");
    EXPECT_EQ(renamed->body.at("sourceQualifiedName").AsString(), "Gas \"pressure\"");
    // The short name raised nothing.
    EXPECT_FALSE(m_page->WaitEvent("SourceNameChanged", 50).has_value());

    OnEngine([column] {
        ZData::ZUnitChangedEventArgs custom(7, 0x8000, 0);
        column->DefaultUnitChanged.Raise(*column, custom);
        // The arguments are the old unit id and then the new one: 0x8000 to 256 reaches the page
        // as oldUnitId 32768 and newUnitId 256.
        ZData::ZUnitChangedEventArgs other(0x8000, 256, 0);
        column->BaseUnitChanged.Raise(*column, other);
    });
    OnEngine([column] { column->ChannelNameChanged.Raise(*column); });
    const auto shown = m_page->WaitEvent("SourceNameChanged");
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->body.at("sourceName").AsString(), "Gas \"pressure\"");
    // A raised ChannelNameChanged sends the same event as a new long name, but without the
    // qualified name, so a receiver cannot count on that key.
    EXPECT_EQ(shown->body.count("sourceQualifiedName"), 0u);

    const auto custom = m_page->WaitEvent("UnitNameChanged");
    ASSERT_TRUE(custom.has_value());
    EXPECT_EQ(custom->body.at("sourceEUID").AsString(), id);
    const auto other = m_page->WaitEvent("DefaultUnitChanged");
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(other->body.at("measurementEUID").AsString(), id);
    EXPECT_EQ(other->body.at("newUnitId").AsNumber(), 256.0);
    EXPECT_EQ(other->body.at("oldUnitId").AsNumber(), 32768.0);
}

TEST_F(DataEngineControllerTest, DeletionsAreReportedAndRememberedUntilTheReset)
{
    using namespace ViewModelTestSupport;
    const auto log = std::make_shared<NoticeLog>();
    QUuid viewModelId = QUuid::createUuid();
    OnEngine([&] {
        ViewModelHandler* registry = ViewModelHandler::Instance();
        RegisterRecordingFactories(*registry, log);
        ASSERT_NE(registry->CreateViewModel(kPersistentControlType, viewModelId), nullptr);
        QUuid otherId = QUuid::createUuid();
        // The second view model is of a type that does not outlive the reset, which is why the
        // count checked later is 1 and not 2.
        ASSERT_NE(registry->CreateViewModel(kRecordingType, otherId), nullptr);
    });
    ZData::IDataSource* column = NewUserColumn(QStringLiteral("a'b"));
    ASSERT_NE(column, nullptr);
    const QUuid id = column->GetEUID();
    OnEngine([id] { ZDataRepository::Instance()->DeleteDataSource(id, false); });
    const auto removed = m_page->WaitEvent("DataSourceRemoved");
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ(removed->sender, viewModelId.toString(QUuid::WithBraces).toStdString());
    EXPECT_EQ(removed->body.at("sourceName").AsString(), "a'b");
    OnEngine([this, id] { EXPECT_TRUE(m_controller->IsDeletedSource(id)); });

    // The reset is only queued here. The page event is the sign that it has run, and the short
    // second wait shows that it is sent once.
    ASSERT_TRUE(DataEngineController::QueueResetSubsystems());
    const auto reset = m_page->WaitEvent("SubsytemReset");
    ASSERT_TRUE(reset.has_value());
    EXPECT_TRUE(reset->body.empty());
    EXPECT_FALSE(m_page->WaitEvent("SubsytemReset", 50).has_value());
    OnEngine([this, log, viewModelId] {
        EXPECT_TRUE(m_controller->GetDeletedSourceIds().isEmpty());
        EXPECT_EQ(ViewModelHandler::Instance()->GetViewModelCount(), 1);
        // A log line starts with the first 8 characters of the view model's id, so an id beginning
        // 1234abcd gives "1234abcd reset". Just the persistent view model may appear.
        EXPECT_EQ(log->lines.filter(QStringLiteral(" reset")),
                  QStringList{viewModelId.toString(QUuid::WithoutBraces).left(8) + " reset"});
    });
    // The whole list is compared, so an extra, missing or reordered call fails the test. The
    // experiment control is reset first and the shim last.
    EXPECT_EQ(m_record->Calls(),
              (QStringList{"ResetExperimentControl", "ActivateExperimentSettings(WorkbookPage 1)",
                           "SetSensorSettingsFollow(1)", "SetActiveSettingsTargetSwitch(1)", "ResetLibraryShim"}));
}

TEST_F(DataEngineControllerTest, ShutdownStopsTheLibrariesInOrderAndEndsTheThread)
{
    Drosk::IDrosk* hardware = m_record->hardware.get();
    OnEngine([this, hardware] {
        EXPECT_EQ(m_controller->RegistrationCount(&hardware->InterfaceSupportQuery), 1);
    });
    m_controller->StopDataEngineThread();
    EXPECT_EQ(DataEngineController::GetDataEngineThread(), nullptr);
    // The singletons can be asked from the test thread at this point because the engine thread
    // that used them has ended.
    EXPECT_EQ(ZDataRepository::Instance(), nullptr);
    EXPECT_EQ(ZCalcManager::Instance(), nullptr);
    EXPECT_FALSE(ViewModelHandler::HasInstance());
    // The experiment control is disconnected before the shim is deleted.
    EXPECT_EQ(m_record->Calls(), (QStringList{"DisconnectExperimentControl", "DeleteLibraryShim"}));
}

TEST_F(DataEngineControllerTest, WorkPostedFromTheEngineThreadItselfRunsInPlace)
{
    bool inner = false;
    // The outer job is already on the engine thread. The flag is read right after that job ends,
    // with no further wait on the queue, so the inner work has to run inside the post call.
    OnEngine([&inner] { EXPECT_TRUE(DataEngineController::PostWorkOnDataEngineThread([&inner] { inner = true; })); });
    EXPECT_TRUE(inner);
}

}  // namespace
