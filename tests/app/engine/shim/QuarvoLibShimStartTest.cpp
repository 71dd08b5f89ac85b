/*
 * Checks what a QuarvoLibShim sets up when built, what Reset puts back and what its destruction
 * unhooks. The first group runs on the fixture's fake hardware, where a test raises an event by
 * hand and then reads the shim's records or the bodies it sent. The second group lets the shim
 * create the process-wide hardware manager, so each of those tests first builds a
 * ShippedResources, whose destructor takes that manager down again. Label templates, number
 * symbols and the firmware manager's host flag are shared by the whole process, which is why tests
 * overwrite them before checking that the shim sets them.
 */
#include "app/engine/shim/QuarvoLibShim.h"

#include "app/engine/shim/DefaultHardwareSettings.h"
#include "app/engine/shim/ShimFakes.h"
#include "core/files/ApplicationFolders.h"
#include "core/text/LabelTemplates.h"
#include "core/text/NumberTextSymbols.h"
#include "core/text/ZLocaleSettings.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "support/Fixtures.h"
#include "support/LogCapture.h"
#include "support/ShippedResources.h"
#include "updates/QuarvoFirmwareManager.h"

#include <QtCore/QDir>

namespace {

using ShimTestSupport::FakeShimInterface;
using ShimTestSupport::FakeShimSensor;
using ShimTestSupport::ShimFixture;
using ShimTestSupport::ShimHardware;

class QuarvoLibShimStart : public ShimFixture {};

TEST_F(QuarvoLibShimStart, ConstructionSetsTheTextsAndStarts)
{
    EXPECT_TRUE(shim->IsStarted());
    EXPECT_EQ(shim->GetHardware(), &hardware);
    EXPECT_FALSE(QuarvoFirmwareManager::Instance().GetHostFlag());
    EXPECT_EQ(ZHWResourceInfo::Instance().GetUnknownMarker(), QString());

    const LabelTemplates& templates = GetLabelTemplates();
    // The placeholders are filled by position: with "Force" and "N" this template gives "Force
    // (N)", and the next one breaks the line before the bracket.
    EXPECT_EQ(templates.unitLabelOneLine, QStringLiteral("%1 (%2)"));
    EXPECT_EQ(templates.unitLabelTwoLines, QStringLiteral("%1\n(%2)"));
    EXPECT_EQ(templates.portLabel, QStringLiteral("%1, Port %2"));
    EXPECT_EQ(templates.channelLabel, QStringLiteral("%1, Ch %2"));
    // These three texts share one pattern, so pointers to them are looped over instead of copying
    // the strings.
    for (const QString* plain : {&templates.nameWithChannel, &templates.nameWithUnits, &templates.twoPartText})
        EXPECT_EQ(*plain, QStringLiteral("%1, %2"));

    const NumberTextSymbols& symbols = NumberTextSymbols::Shared();
    EXPECT_EQ(symbols.infinityText, QString(QChar(0x221E)));
    EXPECT_EQ(symbols.minusInfinityText, QStringLiteral("-") + QChar(0x221E));
    EXPECT_EQ(symbols.notANumberText, QStringLiteral("NAN"));
    EXPECT_EQ(symbols.starExponentTemplate, QStringLiteral("%1*10%2"));
    EXPECT_EQ(symbols.timesExponentTemplate, QStringLiteral("%1x10%2"));
    EXPECT_EQ(symbols.exponentTemplate, QStringLiteral("%1E%2"));
}

// The placeholder words differ from the real signs, so the checks fail if the constructor leaves
// the shared symbols alone. The second shim lives on the same hardware as the fixture's and ends
// with the test body.
TEST_F(QuarvoLibShimStart, TheConstructorsTextsReplaceTheEnginesSigns)
{
    // The engine start sets the signs from its string table just before.
    NumberTextSymbols::Shared().plusText = QStringLiteral("PLUS");
    NumberTextSymbols::Shared().minusText = QStringLiteral("MINUS");
    QuarvoLibShim second(hardware);
    EXPECT_EQ(NumberTextSymbols::Shared().plusText, QStringLiteral("+"));
    EXPECT_EQ(NumberTextSymbols::Shared().minusText, QStringLiteral("-"));
}

TEST_F(QuarvoLibShimStart, SubscribesOnceToEachOfTheTwentyThreeEvents)
{
    // The counts are plain numbers read while the list is built. They do not follow later changes,
    // so the checks after the shim is gone read the hardware again.
    const std::vector<std::pair<const char*, int>> counts = {
        {"MeasurementAdded", hardware.MeasurementAdded.HandlerCount()},
        {"MeasurementRemoved", hardware.MeasurementRemoved.HandlerCount()},
        {"SensorAdded", hardware.SensorAdded.HandlerCount()},
        {"SensorRemoved", hardware.SensorRemoved.HandlerCount()},
        {"SensorConnected", hardware.SensorConnected.HandlerCount()},
        {"SensorDisconnected", hardware.SensorDisconnected.HandlerCount()},
        {"SensorTurnedOn", hardware.SensorTurnedOn.HandlerCount()},
        {"SensorTurnedOff", hardware.SensorTurnedOff.HandlerCount()},
        {"SensorConfigurationRequested", hardware.SensorConfigurationRequested.HandlerCount()},
        {"InterfaceAdded", hardware.InterfaceAdded.HandlerCount()},
        {"InterfaceRemoved", hardware.InterfaceRemoved.HandlerCount()},
        {"InterfaceConnected", hardware.InterfaceConnected.HandlerCount()},
        {"InterfaceDisconnected", hardware.InterfaceDisconnected.HandlerCount()},
        {"OutputAttached", hardware.OutputAttached.HandlerCount()},
        {"OutputDetached", hardware.OutputDetached.HandlerCount()},
        {"AccessoryModeAnnounced", hardware.AccessoryModeAnnounced.HandlerCount()},
        {"SensorQuery", hardware.SensorQuery.HandlerCount()},
        {"ChannelConnected", hardware.ChannelConnected.HandlerCount()},
        {"ChannelDisconnected", hardware.ChannelDisconnected.HandlerCount()},
        {"HardwareRestored", hardware.HardwareRestored.HandlerCount()},
        {"SettingsLoaded", hardware.SettingsLoaded.HandlerCount()},
        {"ConnectAndHarvestDataQuery", hardware.ConnectAndHarvestDataQuery.HandlerCount()},
        {"HarvestDataProgress", hardware.HarvestDataProgress.HandlerCount()},
    };
    for (const auto& [event, count] : counts)
        EXPECT_EQ(count, 1) << event;
    // The dot matters: this destroys the shim through its smart pointer, whereas shim->Reset()
    // restores the hardware and keeps the shim. The hardware must outlive the shim for the counts
    // below to be readable.
    shim.reset();
    // The host part unhooks every handler.
    EXPECT_EQ(hardware.SensorAdded.HandlerCount(), 0);
    EXPECT_EQ(hardware.HarvestDataProgress.HandlerCount(), 0);
    EXPECT_EQ(hardware.OutputAttached.HandlerCount(), 0);
}

TEST_F(QuarvoLibShimStart, SensorQueryAnswersWhetherTheShimIsNotStarted)
{
    FakeShimSensor sensor(1000);
    Drosk::SensorQueryEventArgs query(&sensor);
    hardware.SensorQuery.Raise(hardware, query);
    EXPECT_FALSE(query.answer);

    // During the reset the flag is clear until the manager's reset notice.
    hardware.shim = shim.get();
    // The fake was handed the shim just before, so it can note during the restore whether the shim
    // counts as started. That moment lies inside this call and cannot be observed from here
    // afterwards.
    shim->Reset();
    EXPECT_FALSE(hardware.startedDuringRestore);
    EXPECT_TRUE(shim->IsStarted());
    // A new query object is used so that the answer given before the reset cannot pass for this
    // one.
    Drosk::SensorQueryEventArgs after(&sensor);
    hardware.SensorQuery.Raise(hardware, after);
    EXPECT_FALSE(after.answer);
}

TEST_F(QuarvoLibShimStart, ResetUnbindsTheGeneratorAndRestoresItsDefaults)
{
    FakeShimInterface interface(QuarvoLibShim::kMultiPortInterfaceType, &hardware);
    ShimTestSupport::FakeShimOutput& output = interface.AddOutput(6);
    output.on = true;
    output.mode = 2;
    hardware.interfaces.append(&interface);
    // The interface is already in the hardware's list, but it is this event that binds output 6 to
    // the generator record.
    hardware.Raise(hardware.InterfaceAdded, interface);
    // The reference is taken before the reset and read after it, so the record has to be reset in
    // place and not replaced by another object.
    QLSSigGenOutput& record = shim->GetSigGenOutput();
    ASSERT_EQ(record.output, &output);
    // These three values differ from the defaults expected below: 5000 must return to 20000 and
    // both flags to false. Without them the checks would pass even if Reset left the fields
    // untouched.
    record.maximumFrequency = 5000.0;
    record.recordVoltage = true;
    record.recordCurrent = true;

    QuarvoFirmwareManager::Instance().SetHostFlag(true);
    shim->Reset();

    EXPECT_EQ(hardware.restores, 1);
    // The binding must go with the restore, or the record would keep pointing at an output of an
    // interface the hardware has dropped.
    EXPECT_EQ(record.output, nullptr);
    EXPECT_FALSE(record.connected);
    EXPECT_EQ(record.outputState, 0);
    EXPECT_EQ(record.firstParameter, 1);
    EXPECT_EQ(record.secondParameter, 1000.0);
    EXPECT_EQ(record.thirdParameter, 1.0);
    EXPECT_EQ(record.maximumFrequency, 20000.0);
    EXPECT_FALSE(record.recordVoltage);
    EXPECT_FALSE(record.recordCurrent);
    EXPECT_EQ(shim->GetDigitalPortCount(), 0);
    EXPECT_FALSE(QuarvoFirmwareManager::Instance().GetHostFlag());
}

TEST_F(QuarvoLibShimStart, ResetForgetsSuppressedSensorsButTheHardwareResetRemovesTheRecords)
{
    FakeShimSensor digital(1128);
    hardware.AddSensor(digital);
    ASSERT_EQ(shim->GetSensorRecords().size(), 1);
    // Suppression goes by the sensor's uuid, so the request raised next for this sensor sends no
    // body.
    shim->SuppressConfigurationRequest(digital.uuid);
    hardware.Raise(hardware.SensorConfigurationRequested, digital);
    EXPECT_TRUE(Bodies("AdapterConfigurationRequested").empty());

    shim->Reset();
    EXPECT_TRUE(shim->GetSensorRecords().isEmpty());
    // The same sensor with the same uuid asks again. One body now appears, although the sensor's
    // record is gone, so the request does not depend on a record.
    hardware.Raise(hardware.SensorConfigurationRequested, digital);
    EXPECT_EQ(Bodies("AdapterConfigurationRequested").size(), 1u);
}

// ---- On the process's hardware manager ----

// The shipped datasheets as the process's resources while it lives.
class ShippedResources {
public:
    // The old path is saved in the initializer, before the body replaces it.
    ShippedResources() : m_previousPath(GetCommonResourcePath())
    {
        SetCommonResourcePath(TestSupport::ShippedResourcesFolder());
        ZLocaleSettings::Instance().SetLanguage(QStringLiteral("enu"), 9, 1);
    }
    // Destroying the manager lets the next test start with none running. Declare this object
    // before any shim: locals are destroyed in reverse order, so the shim then goes while its
    // manager still exists.
    ~ShippedResources()
    {
        SetCommonResourcePath(m_previousPath);
        QuarvoHardware::DestroyInstance();
    }
    // A copy would put the path back and destroy the manager a second time, so copying is ruled
    // out.
    ShippedResources(const ShippedResources&) = delete;
    ShippedResources& operator=(const ShippedResources&) = delete;

private:
    QString m_previousPath;
};

TEST(QuarvoLibShimOnManager, CreatesTheTimerDrivenManagerUnlessOneRuns)
{
    ShippedResources resources;
    // The test means something only if no manager is left from an earlier test, hence the
    // assertion that stops it here.
    ASSERT_FALSE(QuarvoHardware::IsRunning());
    auto first = std::make_unique<QuarvoLibShim>();
    ASSERT_TRUE(QuarvoHardware::IsRunning());
    QuarvoHardware* manager = QuarvoHardware::Instance();
    EXPECT_TRUE(manager->RunsWithoutIdleThread());
    EXPECT_EQ(first->GetHardware(), manager);
    EXPECT_TRUE(first->IsStarted());
    // Finding a record by id shows that the datasheets were loaded from the folder set by the
    // resources object.
    EXPECT_NE(ZDatasheetDatabase::Instance().FindSensorRecord(2014), nullptr);
    EXPECT_EQ(ZDatasheetDatabase::Instance().GetLocaleCode(), QStringLiteral("enu"));

    // A manager that runs already: the texts are set, nothing more.
    SetLabelTemplates(LabelTemplates());
    // The templates were replaced by default-built ones just before, so the channel label checked
    // below can only come from this constructor. The handler count stays at 1, which is the first
    // shim's own handler.
    QuarvoLibShim second;
    EXPECT_FALSE(second.IsStarted());
    EXPECT_EQ(second.GetHardware(), nullptr);
    EXPECT_EQ(manager->SensorAdded.HandlerCount(), 1);
    EXPECT_EQ(GetLabelTemplates().channelLabel, QStringLiteral("%1, Ch %2"));
}

TEST(QuarvoLibShimOnManager, TheDefaultSettingsAttachTheComputersSensors)
{
    ShippedResources resources;
    QuarvoLibShim shim;
    ASSERT_NE(shim.GetHardware(), nullptr);
    // The shim must exist before the restore, because its records come from the events raised
    // while the settings attach the sensors.
    ASSERT_TRUE(DefaultHardwareSettings::Restore(
        *shim.GetHardware(), TestSupport::FixturePath(QStringLiteral("app/DefaultHardwareSettings.xml"))));

    QList<int> ids;
    for (const QLSSensor* record : shim.GetSensorRecords()) {
        ids.append(record->sensor->GetId());
        // The assertion ends the test on a null interface, which the next line would otherwise
        // dereference.
        ASSERT_NE(record->sensor->GetInterface(), nullptr);
        EXPECT_EQ(record->sensor->GetInterface()->GetType(), QuarvoLibShim::kOnBoardInterfaceType);
    }
    // The order of the records is not part of the check. Comparing the sorted list as a whole
    // still fails on a missing, extra or repeated id.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<int>{2012, 2013, 2014, 2015, 2017}));
    EXPECT_FALSE(shim.GetMeasurementRecords().isEmpty());
}

TEST(QuarvoLibShimOnManager, WithoutTheSettingsFileItLogsAndAttachesNothing)
{
    ShippedResources resources;
    QuarvoLibShim shim;
    TestSupport::LogCapture log;
    // The folder itself does not exist under the temporary directory, so the file cannot be there
    // either.
    const QString missing = QDir::temp().absoluteFilePath(QStringLiteral("no-such-folder/DefaultHardwareSettings.xml"));
    EXPECT_FALSE(DefaultHardwareSettings::Restore(*shim.GetHardware(), missing));
    // The expected text carries the full path, and the message must be logged exactly once.
    EXPECT_EQ(log.Count(QStringLiteral("DefaultHardwareSettings::Restore: %1 not found, starting without sensors")
                            .arg(missing)),
              1);
    EXPECT_TRUE(shim.GetSensorRecords().isEmpty());
}

}  // namespace
