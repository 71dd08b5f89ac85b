// The spectrometer controller over the real repository, parameter manager,
// name factory, experiment control and hardware manager, with a simulated
// spectrometer on the simulated USB bus; a fake interface only where a
// ranking needs many interfaces.
#include "app/spectrometry/controller/SpectrometerController.h"

#include "app/spectrometry/support/FakeInterface.h"
#include "app/spectrometry/support/SpectrometryRig.h"
#include "core/threads/ProgressTask.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/parameters/ZParameterGroup.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/values/ZNamespaceFactory.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/wired/spectrometer/SpectrometerModel.h"

#include <gmock/gmock.h>

#include <memory>

namespace {

using SpectrometryTestSupport::FakeInterface;

const QString kNullIdText = QStringLiteral("{00000000-0000-0000-0000-000000000000}");

// Looks the column up by EUID on each call, so it follows a module that has been reinitialised
// with new ids. The result is passed on unchecked, and Rows dereferences it at once, so callers
// must pass the id of a column that already exists; tests that can't be sure of that assert the
// pointer first.
ZData::IDataMeasurement* Measurement(const QUuid& euid)
{
    return ZData::IRepository::Instance()->GetSourceWithDataSets(euid);
}

// The values of a data set's rows (the row is their index); an empty value
// is NaN.
std::vector<double> Rows(const QUuid& column, const QUuid& dataSet)
{
    // A data set without a reader gives an empty vector, which differs from one NaN for a table
    // whose single row is empty. That is why callers check the size before they look at the
    // values.
    std::vector<double> rows;
    ZData::IDataRead* read = Measurement(column)->GetDataRead(dataSet);
    for (unsigned row = 0; read != nullptr && row < read->GetSampleCount(); ++row) {
        // A fresh value for each row keeps the previous row's number from showing through where a
        // row is empty.
        ZDataValue value;
        read->GetDependentValue(row, value);
        // NaN compares unequal even to itself, so empty rows have to be checked with std::isnan
        // and not with an equality matcher.
        rows.push_back(value.IsPresent() ? value.ToDouble() : std::nan(""));
    }
    return rows;
}

// Each test builds its own controller on the process-wide singletons (repository, hardware
// manager, experiment control, name factory), while the rig base supplies the page that records
// scripts, the event log and the simulated spectrometer. Ids are read back from the controller or
// the sensor, because they are made at run time.
class SpectrometerControllerTest : public SpectrometryTestSupport::SpectrometryRig {
protected:
    // The caller owns the controller, so a test can end its life early with reset() and then look
    // at what the destructor left behind in the shared singletons.
    std::unique_ptr<SpectrometerController> MakeController(const QString& concentrationName = QString())
    {
        return std::make_unique<SpectrometerController>(nullptr, concentrationName);
    }

    // The EUID of the spectrometer sensor's measurement with the datasheet id.
    // Run's data set of the measurement, recorded by hand.
    static ZData::IDataInfo* RecordRun(ZData::IDataMeasurement& measurement, int run)
    {
        ZData::IRepositoryRunControl* runs = ZData::IRepository::Instance()->GetRunControl();
        // Starting and stopping at once is enough to create the data set; no samples are taken in
        // between. The lookup below must use the same group 1 and run number as the start,
        // otherwise it finds nothing. Callers assert that the result isn't null.
        runs->StartManualSampling(1, run, QStringLiteral("Run %1").arg(run), 2);
        runs->StopManualSampling();
        return measurement.FindDataSetByGroup(1, run);
    }

    // Turns a datasheet id into the EUID the repository knows. Only the first sensor is searched,
    // and a null id means no sensor or no match. The tests use 0, 2 and 3 for the single values of
    // intensity, absorbance and transmittance, and 5, 7 and 8 for their spectra: the spectrum's id
    // is the value's id plus five.
    static QUuid HardwareMeasurementId(Drosk::IInterface& interface, int id)
    {
        // value(0) yields a null pointer for an empty list instead of reading out of range, and
        // dynamic_cast passes null through, so one check covers both no sensor and a sensor of
        // another class.
        auto* sensor = dynamic_cast<QuarvoSensor*>(interface.GetSensorList().value(0));
        if (sensor == nullptr)
            return QUuid();
        for (QuarvoMeasurement* measurement : sensor->GetMeasurementList(true)) {
            if (measurement->GetId() == id)
                return measurement->GetUuid();
        }
        return QUuid();
    }
};

// Construction alone sends the cleared notification; no module has been initialised at this point.
// Page and tab stay at -1 until InitializeNewModule moves them to page 1, tab 0.
TEST_F(SpectrometerControllerTest, ANewControllerHasNoPageNoSpectrometerAndToldThePageItsCalibrationIsCleared)
{
    auto controller = MakeController();
    EXPECT_EQ(controller->GetConnectionState(), 1);
    EXPECT_EQ(controller->GetCurrentPage(), -1);
    EXPECT_EQ(controller->GetCurrentTab(), -1);
    // Exactly one script is required before index 0 is read; an ASSERT stops the test here, where
    // an EXPECT would go on to read past the end.
    ASSERT_EQ(m_page->Scripts().size(), 1u);
    EXPECT_EQ(m_page->Scripts()[0], "EventManager.Notify('{00000000-0000-0000-0000-000000000000}',"
                                    "'SpectrometerCalibrationCleared',{});");
    EXPECT_EQ(controller->GetSpectrometerInterface(), nullptr);
    EXPECT_FALSE(controller->IsSpectrometerReady());
}

// A controller that subscribed both in its constructor and in InitializeNewModule would show a
// count of 2 and handle each event twice; one that dropped its subscriptions when the module
// starts would show 0.
TEST_F(SpectrometerControllerTest, TheControllerFollowsEachLibraryEventOnceEvenAfterANewModule)
{
    auto controller = MakeController();
    controller->InitializeNewModule();
    QuarvoHardware& hardware = *QuarvoHardware::Instance();
    const std::vector<const ZEventBase*> followed = {
        &ZExperimentControl::Instance()->RecordingStateChanged,
        &hardware.InterfaceAdded,
        &hardware.InterfaceRemoved,
        &hardware.InterfaceConnected,
        &hardware.InterfaceDisconnected,
        &hardware.SensorAdded,
        &hardware.MeasurementAdded,
        &hardware.SensorMeasurementsAdded,
        &ZData::IRepository::Instance()->DataSourceColorChanged,
    };
    // The index in the message is the position in the list above: a failure at 5 means
    // SensorAdded.
    for (std::size_t index = 0; index < followed.size(); ++index)
        EXPECT_EQ(controller->RegistrationCount(followed[index]), 1) << "event " << index;
    controller.reset();
}

TEST_F(SpectrometerControllerTest, TheDefaultAndThePageRunNameTemplatesNameTheRuns)
{
    auto controller = MakeController();
    Namespaces::ZNamespaceFactory& names = *Namespaces::ZNamespaceFactory::Instance();
    // Names are asked of the shared factory and not of the controller, so this proves that the
    // templates were really installed there. The number 3 takes the place of %1 in a template.
    const auto name = [&names](const char* space) { return names.MakeName(ZNumberedObjectID(space, 3)); };
    EXPECT_EQ(name("StandardRun"), QStringLiteral("!Run 3!"));
    EXPECT_EQ(name("SourceRun"), QStringLiteral("!Source 3!"));
    EXPECT_EQ(name("SolutionRun"), QStringLiteral("!Solution 3!"));
    EXPECT_EQ(name("ExperimentControlSettings"), QStringLiteral("!XCSettings 3!"));

    // The argument order is light, solution, standard, while the name spaces are SourceRun,
    // SolutionRun and StandardRun. Each template has its own word, so two swapped arguments would
    // show up in the checks below.
    SpectrometerController::SetRunNameTemplates(QStringLiteral("Light %1"), QStringLiteral("Solution %1"),
                                                 QStringLiteral("Standard %1"));
    EXPECT_EQ(name("SourceRun"), QStringLiteral("Light 3"));
    EXPECT_EQ(name("SolutionRun"), QStringLiteral("Solution 3"));
    EXPECT_EQ(name("StandardRun"), QStringLiteral("Standard 3"));
}

TEST_F(SpectrometerControllerTest, TheControllerListensToProgressUntilItGoesButNeverWithdrawsASuccessor)
{
    auto first = MakeController();
    // The cast gives the address of the listener base inside the controller, which with several
    // base classes need not equal the address of the controller itself.
    EXPECT_EQ(ProgressTask::GetListener(), static_cast<IProgressTaskListener*>(first.get()));
    first.reset();
    EXPECT_EQ(ProgressTask::GetListener(), nullptr);

    auto older = MakeController();
    auto newer = MakeController();
    // The newer controller has replaced the older one as listener by now. The destructor may
    // withdraw the listener only if it is still its own; clearing it unconditionally would leave
    // the living controller without progress and fail the next check.
    older.reset();
    EXPECT_EQ(ProgressTask::GetListener(), static_cast<IProgressTaskListener*>(newer.get()));
    newer.reset();
    EXPECT_EQ(ProgressTask::GetListener(), nullptr);
}

TEST_F(SpectrometerControllerTest, ANewModuleRegistersItsRunParametersInOrder)
{
    auto controller = MakeController();
    controller->InitializeNewModule();
    ZData::IDataParameterControl& parameters = *ZData::IRepository::GetDataParameterManager();
    QList<QUuid> runParameters;
    // The list is taken before the module is reinitialised below, so it ends with the first
    // module's parameters.
    parameters.GetDataParameterIDs(ZParameterGroup::RunGroupKind, runParameters);
    const QStringList expected = {"SpecMeasType",  "SpecRunType",     "SpecRunNum",  "SolnRunNum", "ConcRunNum",
                                  "ConcGroupNum",  "Wavelength",      "WavelengthStr", "IntegrationTime",
                                  "NumScansAvg",   "SmoothAmt",       "SGSmoothing", "SGSmoothLock", "Bandwidth"};
    // The position in this array is the contract: index 0 is SpecMeasType, index 6 Wavelength,
    // index 13 Bandwidth. A parameter added in the middle shifts the later ones and must be added
    // to the expected names at the same place.
    const std::array<QUuid, 14>& ids = controller->GetRunParameterIds();
    for (int index = 0; index < expected.size(); ++index) {
        const QUuid& id = ids[static_cast<std::size_t>(index)];
        EXPECT_FALSE(id.isNull());
        QString name;
        int kind = 0;
        int attributes = 0;
        // A return of 0 means the parameter was found; name and kind are filled in by the call.
        EXPECT_EQ(parameters.GetDataParameterInfo(id, kind, name, attributes), 0);
        EXPECT_EQ(name, expected[index]);
        EXPECT_EQ(kind, ZParameterGroup::RunGroupKind);
    }
    // In registration order, after whatever the manager holds of its own.
    ASSERT_GE(runParameters.size(), 14);
    // Only the tail is compared, since the manager may hold run parameters of its own. With 17 in
    // the list, mid(3) gives the last 14; the size check above keeps the start from going
    // negative.
    EXPECT_EQ(runParameters.mid(runParameters.size() - 14), QList<QUuid>(ids.begin(), ids.end()));

    // A second module's parameters are new, so the first one's runs are not
    // found by its searches.
    const std::array<QUuid, 14> first = ids;
    // The copy in first holds the old ids whatever happens to the array that ids refers to.
    // Comparing through the reference alone could end up comparing the new ids with themselves.
    controller->ReinitializeModule();
    EXPECT_NE(controller->GetRunParameterIds()[0], first[0]);
}

TEST_F(SpectrometerControllerTest, ANewModuleMakesTheStandardsAndUnknownsTablesWithTheirDefaultRows)
{
    auto controller = MakeController();
    controller->InitializeNewModule();
    // The name comes from resource entry 66, whereas the column's generic type is 86. They are
    // separate numbers, and changing one doesn't call for changing the other.
    const QString concentration = ZHWResourceInfo::Instance().GetGenericMeasurementName(66);
    for (const QUuid& euid : {controller->GetConcentrationId(), controller->GetUnknownConcentrationId()}) {
        ZData::IDataMeasurement* column = Measurement(euid);
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->GetLongName(), concentration);
        EXPECT_EQ(column->GetShortName(), concentration);
        EXPECT_EQ(column->GetGenericType(), 86);
        EXPECT_EQ(column->GetNumberFormatter().GetFixedDecimals(), 3);
    }
    // Both columns carry the same long and short name, so the EUID is what tells standards from
    // unknowns.
    EXPECT_NE(controller->GetConcentrationId(), controller->GetUnknownConcentrationId());

    const ZDataToken standards = controller->GetConcentrationToken(0);
    // Asking for group 0 answers with the standards' default group 10000, which the next line
    // confirms by finding the same data set. The data set's name is built from the group number,
    // hence ConcSet10000.
    ASSERT_FALSE(standards.GetDataSetID().isNull());
    EXPECT_EQ(controller->GetConcentrationToken(10000).GetDataSetID(), standards.GetDataSetID());
    ZData::IDataInfo* standardsSet = Measurement(controller->GetConcentrationId())->GetDataSet(standards.GetDataSetID());
    EXPECT_EQ(standardsSet->GetName(), QStringLiteral("ConcSet10000"));
    EXPECT_EQ(standardsSet->GetDataGroupNumber(), 10000);
    // DoubleEq allows a few units in the last place, enough for decimal fractions such as 0.6 that
    // have no exact binary form.
    EXPECT_THAT(Rows(controller->GetConcentrationId(), standards.GetDataSetID()),
                testing::ElementsAre(testing::DoubleEq(0.2), testing::DoubleEq(0.4), testing::DoubleEq(0.6),
                                     testing::DoubleEq(0.8)));

    // The unknowns table is made for the group the standards got; group 0
    // is not taken for 10000 there.
    EXPECT_TRUE(controller->GetUnknownConcentrationToken(0).GetDataSetID().isNull());
    const ZDataToken unknowns = controller->GetUnknownConcentrationToken(10000);
    // The unknowns start with one empty row, not with no rows: the size is 1, the value is NaN,
    // and the controller's own count agrees with 1.
    const auto unknownRows = Rows(controller->GetUnknownConcentrationId(), unknowns.GetDataSetID());
    ASSERT_EQ(unknownRows.size(), 1u);
    EXPECT_TRUE(std::isnan(unknownRows[0]));
    EXPECT_EQ(controller->GetUnknownConcentrationCount(10000), 1);
    // The first module's tables follow no data changes.
    ZData::IDataRead* read = Measurement(controller->GetConcentrationId())->GetDataRead(standards.GetDataSetID());
    // The registration is counted on the reader's own event, so the reader must be the one for
    // exactly this data set. A table made for a later group does get a registration, as the next
    // test shows.
    EXPECT_EQ(controller->RegistrationCount(&read->DataChanged), 0);

    EXPECT_FALSE(controller->GetConcentrationVsTimeId().isNull());
    EXPECT_EQ(controller->GetCurrentPage(), 1);
    EXPECT_EQ(controller->GetCurrentTab(), 0);
    // Creating the tables and filling in their rows must not leave a new module looking as if the
    // user had changed it.
    EXPECT_FALSE(controller->IsModified());
}

TEST_F(SpectrometerControllerTest, ARunsConcentrationDataSetIsFollowedForChanges)
{
    auto controller = MakeController();
    controller->InitializeNewModule();
    // The first member of the result is the id of the data set just made. Group 10003 has none
    // yet, so it is created here, named after its group and followed for changes, unlike the
    // default table of group 10000.
    const QUuid dataSet = controller->CreateStandardsTable(10003).first;
    ASSERT_FALSE(dataSet.isNull());
    EXPECT_EQ(Measurement(controller->GetConcentrationId())->GetDataSet(dataSet)->GetName(),
              QStringLiteral("ConcSet10003"));
    ZData::IDataRead* read = Measurement(controller->GetConcentrationId())->GetDataRead(dataSet);
    EXPECT_EQ(controller->RegistrationCount(&read->DataChanged), 1);
    // A group that has its data set already makes none.
    EXPECT_TRUE(controller->CreateStandardsTable(10003).first.isNull());
}

TEST_F(SpectrometerControllerTest, ANewModuleKeepsThreeSettingsSetsAtFiveSamplesPerSecondAndTheControllerRemovesThem)
{
    auto controller = MakeController();
    controller->InitializeNewModule();
    ZExperimentControl& control = *ZExperimentControl::Instance();
    // The ids are copied by value, so they can still be used for the checks after the controller
    // is gone.
    const std::array<unsigned, 3> ids = controller->GetExperimentSettingsIds();
    const int modes[3] = {1, 2, 1};
    for (std::size_t index = 0; index < ids.size(); ++index) {
        // Existence is asserted before the reference is fetched, since the lines below read the
        // mode and rate through it.
        ASSERT_TRUE(control.HasExperimentSettings(static_cast<int>(ids[index]))) << index;
        ExperimentControls::IExperimentSettings& settings = control.GetExperimentSettings(static_cast<int>(ids[index]));
        EXPECT_EQ(settings.GetRecordingMode(), modes[index]);
        EXPECT_TRUE(settings.GetCommonSamplingRate() == SamplingRate(5.0, 7936)) << index;
    }
    // The first of the three sets is the active one after a new module, so the order of the array
    // matters: it pairs with the modes 1, 2, 1 above.
    EXPECT_EQ(control.GetActiveExperimentSettings().GetId(), static_cast<int>(ids[0]));
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);

    // The set the rig's workbook page holds (1) is never the module's.
    for (const unsigned id : ids)
        EXPECT_NE(id, 1u);

    // The destructor must remove the module's three sets from the shared experiment control and
    // nothing else; set 1 belongs to the workbook page and has to survive.
    controller.reset();
    for (const unsigned id : ids)
        EXPECT_FALSE(control.HasExperimentSettings(static_cast<int>(id)));
    EXPECT_TRUE(control.HasExperimentSettings(1));
}

TEST_F(SpectrometerControllerTest, ReinitialisingForgetsTheLastCalibrationAndGivesANewConcentrationVsTimeId)
{
    auto controller = MakeController();
    controller->InitializeNewModule();
    const QUuid first = controller->GetConcentrationVsTimeId();
    // The count is taken as a baseline, because construction has already sent one such event.
    // Resetting and reinitialising together may add exactly one more, so a notification from both
    // steps would fail the check at the end.
    const std::size_t clearedBefore = Events("SpectrometerCalibrationCleared").size();
    // The reset only empties the ids; ReinitializeModule then makes new ones. The checks between
    // the two calls show that the old ids aren't kept in the meantime.
    controller->ResetAnalysisState();
    EXPECT_TRUE(controller->GetConcentrationVsTimeId().isNull());
    EXPECT_TRUE(controller->GetConcentrationId().isNull());
    controller->ReinitializeModule();
    EXPECT_FALSE(controller->GetConcentrationVsTimeId().isNull());
    EXPECT_NE(controller->GetConcentrationVsTimeId(), first);
    EXPECT_FALSE(controller->GetConcentrationId().isNull());
    EXPECT_EQ(Events("SpectrometerCalibrationCleared").size(), clearedBefore + 1);
    EXPECT_TRUE(controller->GetLastCalibratedName().isEmpty());
    EXPECT_EQ(controller->GetLastCalIntgrnTime(), 0);
}

// Types are compared by rank: 27 gives 30, 20 gives 20, 12 gives 10 and the others tried here give
// no choice. For types 20, 20, 27 the ranks are 20, 20, 30, so index 2 wins; for 20, 20 the tie
// goes to index 0. Replacing the best on an equal rank would pick index 1 there.
TEST_F(SpectrometerControllerTest, TheHighestRankedInterfaceIsChosenTheFirstOfItsRankWinning)
{
    struct Case {
        std::vector<int> types;
        int chosen;  // index into types, -1 none
    };
    const std::vector<Case> cases = {
        {{20, 20, 27}, 2}, {{27, 20, 20}, 0}, {{20, 27, 20}, 1}, {{20, 20}, 0},
        {{12, 20}, 1},     {{12, 12}, 0},     {{3, 23, 1024}, -1}, {{}, -1},
    };
    for (const Case& test : cases) {
        // The fakes are owned here while the interface list holds bare pointers to them, so both
        // live for one case and every case starts with clear counts of zero.
        std::vector<std::unique_ptr<FakeInterface>> fakes;
        QVector<Drosk::IInterface*> interfaces;
        for (const int type : test.types) {
            fakes.push_back(std::make_unique<FakeInterface>(type, true));
            interfaces.append(fakes.back().get());
        }
        Drosk::IInterface* chosen = SpectrometerController::ChooseSpectrometer(interfaces, false);
        EXPECT_EQ(chosen, test.chosen < 0 ? nullptr : interfaces[test.chosen]) << ::testing::PrintToString(test.types);
        // With false as the second argument, choosing must leave all settings untouched, those of
        // the chosen interface included.
        for (const auto& fake : fakes)
            EXPECT_EQ(fake->settings.clears, 0);
    }
    EXPECT_EQ(SpectrometerController::SpectrometerRank(27), 30);
    EXPECT_EQ(SpectrometerController::SpectrometerRank(20), 20);
    EXPECT_EQ(SpectrometerController::SpectrometerRank(12), 10);
    EXPECT_EQ(SpectrometerController::SpectrometerRank(3), 0);
}

TEST_F(SpectrometerControllerTest, ClearingCalibrationsReachesEveryRankedInterfaceWithASettingsFace)
{
    FakeInterface vexilume(27, true);
    FakeInterface ownWithout(20, false);
    FakeInterface own(20, true);
    FakeInterface other(3, true);
    // The order is deliberate: the winner comes last and the interface without settings stands in
    // the middle. The search has to go on past both lower-ranked ones and skip the missing
    // settings without dereferencing them.
    const QVector<Drosk::IInterface*> interfaces = {&own, &ownWithout, &other, &vexilume};
    EXPECT_EQ(SpectrometerController::ChooseSpectrometer(interfaces, true), &vexilume);
    EXPECT_EQ(own.settings.clears, 1);
    EXPECT_EQ(vexilume.settings.clears, 1);
    // This interface does have settings, but type 3 has rank 0, so it isn't treated as a
    // spectrometer and its calibration stays.
    EXPECT_EQ(other.settings.clears, 0);
}

TEST_F(SpectrometerControllerTest, OnlyTheModulesOwnFamilyCountsAsItsSpectrometerAndTheFirstAttachedStays)
{
    // The fakes are declared before the controllers and so are destroyed after them; a controller
    // never outlives the interface attached to it.
    FakeInterface own(20, true);
    FakeInterface cable(12, false);
    auto controller = MakeController();
    // Attaching null is accepted and changes nothing, so the controller can still take the first
    // real interface that follows.
    controller->AttachSpectrometerInterface(nullptr, false);
    EXPECT_EQ(controller->GetSpectrometerInterface(), nullptr);
    controller->AttachSpectrometerInterface(&own, false);
    EXPECT_TRUE(controller->IsQuarvoSpectrometer());
    EXPECT_EQ(controller->GetSpectrometerSettings(), &own.settings);
    EXPECT_EQ(controller->GetOrigSpecDevID(), 20);
    // A second attach is ignored while one is held, whatever its type. That is why the cable needs
    // a separate controller below to be attached at all.
    controller->AttachSpectrometerInterface(&cable, false);
    EXPECT_EQ(controller->GetSpectrometerInterface(), &own);

    auto other = MakeController();
    other->AttachSpectrometerInterface(&cable, false);
    EXPECT_FALSE(other->IsQuarvoSpectrometer());
    EXPECT_EQ(other->GetSpectrometerSettings(), nullptr);
    // Not connected yet: the status names the spectrometer but not its link.
    bool connected = true;
    // Both flags start as true, so finding them false proves that the call wrote them. The return
    // value says only that an interface is attached, not that it is connected.
    bool typeMatches = true;
    EXPECT_TRUE(other->GetSpectrometerStatus(connected, typeMatches));
    EXPECT_FALSE(connected);
    EXPECT_FALSE(typeMatches);
}

TEST_F(SpectrometerControllerTest, WithoutASpectrometerNothingIsSelected)
{
    auto controller = MakeController();
    // With no hardware plugged in, selection reports failure and leaves interface and settings
    // null. The name and status calls below must cope with that null interface.
    EXPECT_FALSE(controller->SelectSpectrometer(true));
    EXPECT_EQ(controller->GetSpectrometerInterface(), nullptr);
    EXPECT_EQ(controller->GetSpectrometerSettings(), nullptr);
    bool connected = true;
    bool typeMatches = true;
    EXPECT_FALSE(controller->GetSpectrometerStatus(connected, typeMatches));
    EXPECT_FALSE(connected);
    EXPECT_FALSE(typeMatches);
    EXPECT_FALSE(controller->IsQuarvoSpectrometer());
    EXPECT_TRUE(controller->GetSpectrometerName().isEmpty());
}

TEST_F(SpectrometerControllerTest, TheSimulatedSpectrometerIsSelectedWithItsSettingsFaceAndColumns)
{
    Drosk::IInterface* interface = PlugSpectrometer(SpectrometerModels::Usb2000ProductId);
    ASSERT_NE(interface, nullptr);
    // Type 12 has the lowest rank that still counts, so it is chosen only because nothing better
    // is plugged in, and it isn't of the module's own family.
    ASSERT_EQ(interface->GetType(), 12);
    auto controller = MakeController();
    controller->InitializeNewModule();
    ASSERT_TRUE(controller->SelectSpectrometer(false));
    EXPECT_EQ(controller->GetSpectrometerInterface(), interface);
    EXPECT_EQ(controller->GetSpectrometerSettings(), interface->GetSpectrometerSettings());
    EXPECT_EQ(controller->GetOrigSpecDevID(), 12);
    EXPECT_FALSE(controller->IsQuarvoSpectrometer());

    QUuid id;
    // Measurement types and datasheet ids are different numberings: type 1 is the absorbance
    // spectrum with datasheet id 7, while types 0, 3 and 4 all lead to id 5.
    ASSERT_TRUE(controller->GetMeasurementSourceId(1, false, id));
    EXPECT_EQ(id, HardwareMeasurementId(*interface, 7));
    // Every type the intensity spectrum plots gives it, known or unknown.
    for (const int type : {0, 3, 4}) {
        for (const bool unknown : {false, true}) {
            ASSERT_TRUE(controller->GetMeasurementSourceId(type, unknown, id));
            EXPECT_EQ(id, HardwareMeasurementId(*interface, 5));
        }
    }
    // The unknown-sample columns come with the sensor's activation.
    ASSERT_TRUE(controller->GetMeasurementSourceId(6, true, id));
    EXPECT_FALSE(id.isNull());
    // Datasheet id 2 is the standard absorbance column; the unknown-sample column for type 6 has
    // to be a column of its own.
    EXPECT_NE(id, HardwareMeasurementId(*interface, 2));
    // A random id serves as a marker: if the lookup fails, the output must keep the value the
    // caller put in, so callers may rely on the return value alone.
    const QUuid untouched = QUuid::createUuid();
    id = untouched;
    EXPECT_FALSE(controller->GetMeasurementSourceId(10, false, id));
    EXPECT_EQ(id, untouched);
    EXPECT_FALSE(controller->GetMeasurementSourceId(-1, false, id));
}

TEST_F(SpectrometerControllerTest, TheModuleColumnsAreListedAndPairedAsThePageExpects)
{
    Drosk::IInterface* interface = PlugSpectrometer(SpectrometerModels::Usb2000ProductId);
    ASSERT_NE(interface, nullptr);
    auto controller = MakeController();
    controller->InitializeNewModule();
    ASSERT_TRUE(controller->SelectSpectrometer(false));
    const QUuid intensity = HardwareMeasurementId(*interface, 0);
    const QUuid absorbance = HardwareMeasurementId(*interface, 2);
    const QUuid transmittance = HardwareMeasurementId(*interface, 3);
    const QUuid intensitySpectrum = HardwareMeasurementId(*interface, 5);
    const QUuid absorbanceSpectrum = HardwareMeasurementId(*interface, 7);
    const QUuid transmittanceSpectrum = HardwareMeasurementId(*interface, 8);
    // The sensor's activation made the unknown-sample columns.
    QUuid unknownIntensity;
    QUuid unknownAbsorbance;
    QUuid unknownTransmittance;
    // These ids can be asked for only after SelectSpectrometer has succeeded, because the columns
    // don't exist before that. The assertions keep null ids from slipping into the expected lists
    // below.
    ASSERT_TRUE(controller->GetMeasurementSourceId(5, true, unknownIntensity));
    ASSERT_TRUE(controller->GetMeasurementSourceId(6, true, unknownAbsorbance));
    ASSERT_TRUE(controller->GetMeasurementSourceId(7, true, unknownTransmittance));
    ZData::IRepository& repository = *ZData::IRepository::Instance();

    QList<QUuid> ids;
    EXPECT_TRUE(controller->GetDataSourceIds(ids));
    const QList<QUuid> expected = {absorbanceSpectrum,
                                   transmittanceSpectrum,
                                   intensitySpectrum,
                                   absorbance,
                                   transmittance,
                                   intensity,
                                   unknownAbsorbance,
                                   unknownTransmittance,
                                   unknownIntensity,
                                   controller->GetConcentrationId(),
                                   controller->GetUnknownConcentrationId(),
                                   controller->GetConcentrationVsTimeId(),
                                   repository.GetMasterWavelengthToken().GetEUID(),
                                   repository.GetMasterTimeToken().GetEUID()};
    // The lists are compared element by element, so the order counts as much as the content:
    // spectra, single values, unknown-sample columns, the module's own columns, then the master
    // wavelength and time.
    EXPECT_EQ(ids, expected);

    EXPECT_EQ(controller->GetIndependentSourceToken(5).GetEUID(), repository.GetMasterWavelengthToken().GetEUID());
    EXPECT_EQ(controller->GetIndependentSourceToken(6).GetEUID(), repository.GetMasterTimeToken().GetEUID());

    struct Pairing {
        int pairing;
        QUuid one;
        QUuid other;
    };
    // Pairing 1 joins a single value with its spectrum, and pairing 2 joins absorbance with
    // transmittance. Each pair is asked in both directions, so a mapping entered one way only
    // would fail.
    for (const Pairing& pair : {Pairing{1, absorbance, absorbanceSpectrum}, Pairing{1, transmittance, transmittanceSpectrum},
                                Pairing{1, intensity, intensitySpectrum}, Pairing{2, absorbance, transmittance},
                                Pairing{2, absorbanceSpectrum, transmittanceSpectrum}}) {
        EXPECT_EQ(controller->GetPartnerSourceToken(pair.one, pair.pairing).GetEUID(), pair.other) << pair.pairing;
        EXPECT_EQ(controller->GetPartnerSourceToken(pair.other, pair.pairing).GetEUID(), pair.one) << pair.pairing;
    }
    // Pairing 0 joins a standard and its unknown-sample column; other
    // pairings and sources have no partner.
    for (const Pairing& pair : {Pairing{0, absorbance, unknownAbsorbance}, Pairing{0, transmittance, unknownTransmittance},
                                Pairing{0, intensity, unknownIntensity}}) {
        EXPECT_EQ(controller->GetPartnerSourceToken(pair.one, pair.pairing).GetEUID(), pair.other);
        EXPECT_EQ(controller->GetPartnerSourceToken(pair.other, pair.pairing).GetEUID(), pair.one);
    }
    // An unknown pairing number, or a column that takes part in no pairing, gives an empty token
    // rather than the column itself.
    EXPECT_TRUE(controller->GetPartnerSourceToken(absorbance, 3).GetEUID().isNull());
    EXPECT_TRUE(controller->GetPartnerSourceToken(controller->GetConcentrationId(), 2).GetEUID().isNull());

    struct PageCase {
        int page;
        int tab;
        QList<QUuid> columns;  // empty: the page and tab plot nothing
        QUuid main;
    };
    // Where something is plotted, the main column is the first in the list. Page 2 includes the
    // unknown-sample columns and page 3 leaves them out, though tab 0 of both shows absorbance
    // first. Page 1 plots two spectra on tab 0, one on tab 2 and nothing on tab 3.
    const std::vector<PageCase> pages = {
        {0, 3, {intensitySpectrum}, intensitySpectrum},
        {0, 0, {intensitySpectrum}, intensitySpectrum},
        {1, 0, {absorbanceSpectrum, transmittanceSpectrum}, absorbanceSpectrum},
        {1, 2, {intensitySpectrum}, intensitySpectrum},
        {1, 3, {}, QUuid()},
        {2, 0, {absorbance, transmittance, unknownAbsorbance, unknownTransmittance, absorbanceSpectrum, transmittanceSpectrum},
         absorbance},
        {2, 1, {intensity, unknownIntensity, intensitySpectrum}, intensity},
        {3, 0, {absorbance, transmittance, absorbanceSpectrum, transmittanceSpectrum}, absorbance},
        {3, 2, {intensity, intensitySpectrum}, intensity},
        {3, -1, {}, QUuid()},
        {4, 0, {}, QUuid()},
        {-1, 0, {}, QUuid()},
    };
    for (const PageCase& page : pages) {
        // A new list for each case, so columns from the previous page can't pass for a result of
        // this one.
        QList<QUuid> columns;
        // The return value must agree with the list: false exactly when the page and tab plot
        // nothing, and then the measurement token is empty too.
        EXPECT_EQ(controller->GetPageDataSourceIds(page.page, page.tab, columns), !page.columns.isEmpty())
            << page.page << "/" << page.tab;
        EXPECT_EQ(columns, page.columns) << page.page << "/" << page.tab;
        EXPECT_EQ(controller->GetPageMeasurementToken(page.page, page.tab, false).GetEUID(), page.main)
            << page.page << "/" << page.tab;
    }

    // Measurement types of the columns, and as the fluorescence tabs see them.
    struct TypeCase {
        QUuid column;
        int type;
    };
    // The standards' concentration column reports type 1, the same as the absorbance spectrum, so
    // a type alone doesn't identify a column.
    for (const TypeCase& column : {TypeCase{intensitySpectrum, 0}, TypeCase{absorbanceSpectrum, 1},
                                   TypeCase{transmittanceSpectrum, 2}, TypeCase{intensity, 5},
                                   TypeCase{absorbance, 6}, TypeCase{transmittance, 7},
                                   TypeCase{controller->GetConcentrationId(), 1}}) {
        EXPECT_EQ(controller->GetSourceMeasurementType(repository.GetDataSource(column.column)->GetDataToken()),
                  column.type);
    }
    // A new module shows tab 0, where the intensities are told apart by
    // nothing.
    EXPECT_EQ(controller->GetSourceMeasurementTypeForTab(repository.GetDataSource(intensitySpectrum)->GetDataToken()), 0);
    EXPECT_EQ(controller->GetSourceMeasurementTypeForTab(repository.GetDataSource(intensity)->GetDataToken()), 5);
}

TEST_F(SpectrometerControllerTest, RunTokensAreTheRunsDataSetsOfTheColumnsOfValuesAndRatios)
{
    Drosk::IInterface* interface = PlugSpectrometer(SpectrometerModels::Usb2000ProductId);
    ASSERT_NE(interface, nullptr);
    auto controller = MakeController();
    controller->InitializeNewModule();
    ASSERT_TRUE(controller->SelectSpectrometer(false));
    // Without recorded runs a run's token is the column's own.
    for (const int type : {1, 2, 6, 7, 8, 9}) {
        // Without a recorded run the token still names the column but carries no data set, so
        // callers have to check the data set id and not just the EUID.
        EXPECT_FALSE(controller->GetMeasurementRunToken(type, 1).GetEUID().isNull()) << type;
        EXPECT_TRUE(controller->GetMeasurementRunToken(type, 1).GetDataSetID().isNull()) << type;
    }
    // Types 0, 3, 4 and 5 get no column at all here, just like the out-of-range 10 and -1: run
    // tokens are given for calculated values, not for raw intensities.
    for (const int type : {0, 3, 4, 5, 10, -1})
        EXPECT_TRUE(controller->GetMeasurementRunToken(type, 1).GetEUID().isNull()) << type;
    ZData::IDataMeasurement* absorbance = Measurement(HardwareMeasurementId(*interface, 2));
    ASSERT_NE(absorbance, nullptr);
    // Recording happens after the spectrometer is selected, because the run's data set can be
    // found only on a column that is already there.
    ZData::IDataInfo* run = RecordRun(*absorbance, 1);
    ASSERT_NE(run, nullptr);
    // Type 6 and the column with datasheet id 2 are the same absorbance, so both ways of asking
    // must arrive at the data set of run 1.
    EXPECT_EQ(controller->GetMeasurementRunToken(6, 1).GetDataSetID(), run->GetDataSetID());
    EXPECT_EQ(controller->GetSourceRunToken(absorbance->GetEUID(), 1).GetDataSetID(), run->GetDataSetID());
    EXPECT_TRUE(controller->GetSourceRunToken(absorbance->GetEUID(), 0).GetDataSetID().isNull());
    // Run 7 was never recorded, and run 0 isn't taken to mean the latest or the first run; neither
    // yields a data set.
    EXPECT_TRUE(controller->GetSourceRunToken(absorbance->GetEUID(), 7).GetDataSetID().isNull());
    EXPECT_TRUE(controller->GetSourceRunToken(QUuid::createUuid(), 1).GetEUID().isNull());
}

TEST_F(SpectrometerControllerTest, PaddingTheUnknownsWritesOnlyTheMissingRows)
{
    auto controller = MakeController();
    controller->InitializeNewModule();
    const QUuid dataSet = controller->GetUnknownConcentrationToken(10000).GetDataSetID();
    // The result is the row count after the call, not the number of rows added. The table starts
    // with one row, so asking for 1 or 0 returns 1 and never shortens it, while asking for 3 adds
    // two empty rows and returns 3.
    EXPECT_EQ(controller->PadUnknownConcentrationRows(dataSet, 1), 1);
    EXPECT_EQ(controller->PadUnknownConcentrationRows(dataSet, 0), 1);
    EXPECT_EQ(controller->PadUnknownConcentrationRows(dataSet, 3), 3);
    const auto rows = Rows(controller->GetUnknownConcentrationId(), dataSet);
    ASSERT_EQ(rows.size(), 3u);
    for (const double value : rows)
        EXPECT_TRUE(std::isnan(value));
    // An id that belongs to no data set gives 0 and creates nothing to pad.
    EXPECT_EQ(controller->PadUnknownConcentrationRows(QUuid::createUuid(), 3), 0);
}

TEST_F(SpectrometerControllerTest, AContinuationNeedsARun)
{
    auto controller = MakeController();
    controller->SetContinuationRun(true, 4);
    EXPECT_TRUE(controller->IsContinuingRun());
    EXPECT_EQ(controller->GetContinuationRunNumber(), 4);
    // The controller still holds run 4 from above, so this shows that asking for run 0 clears the
    // earlier continuation instead of leaving it in place. Flag and number are always reset
    // together.
    controller->SetContinuationRun(true, 0);
    EXPECT_FALSE(controller->IsContinuingRun());
    EXPECT_EQ(controller->GetContinuationRunNumber(), 0);
    controller->SetContinuationRun(false, 4);
    EXPECT_FALSE(controller->IsContinuingRun());
    EXPECT_EQ(controller->GetContinuationRunNumber(), 0);
}

TEST_F(SpectrometerControllerTest, EachRunOfThePlottedColumnGetsTheNextColourAndTheTableWraps)
{
    Drosk::IInterface* interface = PlugSpectrometer(SpectrometerModels::Usb2000ProductId);
    ASSERT_NE(interface, nullptr);
    auto controller = MakeController();
    controller->InitializeNewModule();
    ASSERT_TRUE(controller->SelectSpectrometer(false));
    // The solution page's absorbance tab plots the absorbance spectrum.
    ZData::IDataMeasurement* spectrum = Measurement(HardwareMeasurementId(*interface, 7));
    ZData::IDataMeasurement* transmittance = Measurement(HardwareMeasurementId(*interface, 8));
    ASSERT_NE(spectrum, nullptr);
    ZData::IDataInfo* dataSet = RecordRun(*spectrum, 1);
    ASSERT_NE(dataSet, nullptr);

    // Runs restored during loading must not use up a colour, so the index stays at 0.
    controller->SetLoading(true);
    controller->AssignRunColor(spectrum, dataSet, 1, 2);
    EXPECT_EQ(controller->GetNextRunColorIndex(), 0);
    controller->SetLoading(false);

    // Transmittance is plotted on this tab too, but it isn't the main column, so it doesn't move
    // the index either. Otherwise one run would use up a colour for each of its columns.
    controller->AssignRunColor(transmittance, dataSet, 2, 2);
    EXPECT_EQ(controller->GetNextRunColorIndex(), 0);

    controller->AssignRunColor(spectrum, dataSet, 1, 2);
    EXPECT_EQ(dataSet->GetSymbolColor(), 0xFF5F3F80u);
    // With the call above this makes 24 assignments and reaches the last table entry. The loop
    // variable only counts: the same data set and arguments are passed each time, and the
    // controller's index alone picks the colour.
    for (int run = 2; run <= 24; ++run)
        controller->AssignRunColor(spectrum, dataSet, 1, 2);
    EXPECT_EQ(dataSet->GetSymbolColor(), 0xFFD5A6A2u);
    // The 25th assignment starts again at the first colour. The index then points at the next
    // entry to use, which is 1.
    controller->AssignRunColor(spectrum, dataSet, 1, 2);
    EXPECT_EQ(dataSet->GetSymbolColor(), 0xFF5F3F80u);
    EXPECT_EQ(controller->GetNextRunColorIndex(), 1);
}

TEST_F(SpectrometerControllerTest, TheConcentrationUnitIsTheColumnsCustomUnitOrTheDefaultOne)
{
    auto controller = MakeController();
    const QString defaultUnit = ZHWResourceInfo::Instance().GetUnitName(11777);
    // Before InitializeNewModule there are no concentration columns to ask, so the default has to
    // come from the resource table. A newly made column gives the same text, as it has no custom
    // unit yet.
    EXPECT_EQ(controller->GetConcentrationUnitText(false), defaultUnit);
    EXPECT_EQ(controller->GetConcentrationUnitText(true), defaultUnit);
    controller->InitializeNewModule();
    EXPECT_EQ(controller->GetConcentrationUnitText(false), defaultUnit);
}

TEST_F(SpectrometerControllerTest, TheSmoothingLockBelongsToTheLightAndSolutionPagesOnly)
{
    auto controller = MakeController();
    // Page 2 turns the lock down: the call returns false and nothing is stored, so a caller can
    // tell from the result whether the lock took effect.
    EXPECT_FALSE(controller->SetSmoothingLocked(2, true));
    EXPECT_FALSE(controller->IsSmoothingLocked(2));
    EXPECT_TRUE(controller->SetSmoothingLocked(1, true));
    EXPECT_TRUE(controller->IsSmoothingLocked(1));
    // The lock is kept per page; locking page 1 must not spread to page 0, although that page can
    // be locked as well.
    EXPECT_FALSE(controller->IsSmoothingLocked(0));
}

}  // namespace
