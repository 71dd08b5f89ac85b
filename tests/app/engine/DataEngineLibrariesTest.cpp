/*
 * Runs the controller with the real engine libraries to check that the shim, the hardware manager
 * and the experiment controller come up together, survive a subsystem reset and are gone after the
 * stop. One fixture starts without a hardware settings file, the other over the shipped resources.
 * Both wait for the start in SetUp, after which the tests look at the singletons from inside
 * engine jobs and again from the test thread once the engine thread has stopped.
 */
#include "app/engine/DataEngineLibraries.h"

#include "app/engine/shim/QuarvoLibShim.h"
#include "app/support/BackEndFixture.h"
#include "data/values/ZNumberedObjectID.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/api/IInterface.h"
#include "hardware/wired/ISerialportManagerList.h"
#include "hardware/wired/WinBTScanner.h"
#include "support/ShippedResources.h"
#include "support/LogCapture.h"

#include <QtCore/QDir>

namespace {

// The engine with the program's own libraries, started over an empty
// datasheet database and no hardware settings file.
class DataEngineLibrariesTest : public AppTestSupport::BackEndFixture {
protected:
    bool WithDatasheets() const override { return true; }
    std::unique_ptr<IDataEngineLibraries> MakeLibraries() override
    {
        return std::make_unique<DataEngineLibraries>();
    }
    void SetUp() override
    {
        BackEndFixture::SetUp();
        // Waits for the queued start, so the check below does not run ahead of it.
        OnEngine([] {});
        ASSERT_TRUE(m_controller->IsEngineStarted());
    }
    // As a member it is constructed before SetUp runs, so it also catches the lines logged during
    // the engine's start.
    TestSupport::LogCapture m_log;
};

TEST_F(DataEngineLibrariesTest, TheStartMakesTheShimTheManagerAndTheExperimentController)
{
    OnEngine([this] {
        IDataEngineLibraries& libraries = m_controller->Libraries();
        ASSERT_TRUE(libraries.HasLibraryShim());
        QuarvoLibShim* shim = libraries.GetLibraryShim();
        ASSERT_NE(shim, nullptr);
        EXPECT_TRUE(shim->IsStarted());
        EXPECT_TRUE(QuarvoHardware::IsRunning());
        EXPECT_EQ(libraries.GetHardware(), QuarvoHardware::Instance());
        ZExperimentControl* control = ZExperimentControl::ExistingInstance();
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->GetControllerOptionA());
        EXPECT_NE(control->GetActiveExperimentSettings().GetId(), 0);
    });
    // A missing settings file is no failure: the engine is running, and the restore leaves exactly
    // one line saying that it goes on without sensors.
    EXPECT_EQ(m_log.Count(QStringLiteral("DefaultHardwareSettings::Restore: %1/Assets/BundleResources/Sensors/"
                                         "DefaultHardwareSettings.xml not found, starting without sensors")
                              .arg(m_installation.path())),
              1);

    m_controller->StopDataEngineThread();
    EXPECT_EQ(QuarvoHardware::Instance(), nullptr);
    EXPECT_EQ(ZExperimentControl::ExistingInstance(), nullptr);
}

TEST_F(DataEngineLibrariesTest, TheManagerStartsWithTheSerialLayerAndTheBalanceMakersWhichGoWithIt)
{
    OnEngine([] {
        // The maker is a callable that is installed during the start. After the stop it must be
        // empty again, so that nothing from this engine is left for the next one.
        EXPECT_TRUE(static_cast<bool>(ISerialportManagerList::InstalledMaker()));
        EXPECT_NE(WinBTScanner::Instance(), nullptr);
        // Both types must have a maker registered, and the interface made must report the type it
        // was asked for.
        for (const int balanceType : {18, 29}) {
            Drosk::IInterface* balance = QuarvoHardware::Instance()->CreateInterface(balanceType, 0);
            ASSERT_NE(balance, nullptr) << balanceType;
            EXPECT_EQ(balance->GetType(), balanceType);
        }
    });
    m_controller->StopDataEngineThread();
    EXPECT_FALSE(static_cast<bool>(ISerialportManagerList::InstalledMaker()));
    EXPECT_EQ(WinBTScanner::Instance(), nullptr);
}

TEST_F(DataEngineLibrariesTest, TheSubsystemResetRestartsTheShimAndRestoresTheDefaultHardwareAgain)
{
    OnEngine([this] { m_controller->ResetSubsystems(); });
    OnEngine([this] {
        EXPECT_TRUE(m_controller->Libraries().GetLibraryShim()->IsStarted());
        EXPECT_TRUE(QuarvoHardware::IsRunning());
        EXPECT_NE(ZExperimentControl::Instance()->GetActiveExperimentSettings().GetId(), 0);
    });
    // One line comes from the start and one from the reset, so a count of 2 proves that the reset
    // ran the restore again.
    EXPECT_EQ(m_log.Count(QStringLiteral("DefaultHardwareSettings::Restore: %1/Assets/BundleResources/Sensors/"
                                         "DefaultHardwareSettings.xml not found, starting without sensors")
                              .arg(m_installation.path())),
              2);
}

// The engine over the shipped datasheets with the computer's sensors in
// its hardware settings.
class DataEngineLibrariesWithSensorsTest : public AppTestSupport::BackEndFixture {
protected:
    std::unique_ptr<IDataEngineLibraries> MakeLibraries() override
    {
        return std::make_unique<DataEngineLibraries>();
    }
    void SetUp() override
    {
        // The resources have to be in place before the base SetUp, because that starts the engine,
        // which reads this folder.
        QDir().mkpath(SensorsFolder());
        ASSERT_TRUE(TestSupport::CopyShippedResources(SensorsFolder()));
        BackEndFixture::SetUp();
        OnEngine([] {});
        ASSERT_TRUE(m_controller->IsEngineStarted());
    }
};

TEST_F(DataEngineLibrariesWithSensorsTest, TheComputersSensorsAreAttachedAndTheShutDownEnds)
{
    int records = 0;
    // The records are counted inside an engine job and only the number is carried out to the test
    // thread.
    OnEngine([&] { records = m_controller->Libraries().GetLibraryShim()->GetSensorRecords().size(); });
    EXPECT_EQ(records, 5);
    // The repository's sensor columns go before the manager's measurements.
    m_controller->StopDataEngineThread();
    EXPECT_EQ(QuarvoHardware::Instance(), nullptr);
}

}  // namespace
