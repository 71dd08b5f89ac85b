/*
 * Builds the module's data and settings and ties the controller to the hardware, repository and
 * experiment control whose events drive it. The constructor subscribes and sets the run name
 * templates; InitializeNewModule then creates the run parameters, the concentration tables and
 * three experiment settings sets. SelectSpectrometer picks the best interface present and passes
 * it through the same attach, capture and activate steps that the hardware events use. The ids
 * kept in members are the shared state: each later step looks its column or settings set up again
 * by id and passes over what it does not find.
 */
#include "app/spectrometry/controller/SpectrometerController.h"

#include "app/bridge/IJavascriptSink.h"
#include "app/bridge/PageScriptText.h"
#include "app/engine/handler/HandlerParams.h"
#include "core/events/ZDelegate.h"
#include "core/support/ZExperimentUIDManager.h"
#include "core/text/ZNumberFormatter.h"
#include "core/threads/ProgressTask.h"
#include "data/datasets/IDataEdit.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurementEventArgs.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/values/SamplingRate.h"
#include "data/values/UnitIds.h"
#include "data/values/ZNamespaceFactory.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/ISensorSettings.h"
#include "experiment/SensorSettingsCollection.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/api/ISpectrometerSettings.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"

namespace {

using ExperimentControls::IExperimentControl;

// The generic measurement whose name the concentration column takes when the constructor was given
// an empty name.
constexpr int kConcentrationGenericMeasurement = 66;
// The unit whose name GetConcentrationUnitText returns when the concentration column or its custom
// unit is not found.
constexpr int kDefaultConcentrationUnit = 11777;
constexpr int kNumberDataType = 1;
constexpr int kRunParameterKind = 1;

const char kCalibrationClearedEvent[] = "SpectrometerCalibrationCleared";

// The run parameters in their registration order, the order of the id array.
const char* const kRunParameterNames[14] = {
    "SpecMeasType", "SpecRunType",     "SpecRunNum",  "SolnRunNum", "ConcRunNum", "ConcGroupNum", "Wavelength",
    "WavelengthStr", "IntegrationTime", "NumScansAvg", "SmoothAmt",  "SGSmoothing", "SGSmoothLock", "Bandwidth",
};

// The delegates bind a member function of this controller to an event; the argument type is the
// only thing that differs between events of one family.
template <class Arguments>
using ControlDelegate =
    ZTwoArgDelegate<SpectrometerController, SpectrometerController, IExperimentControl&, Arguments&>;
template <class Arguments>
using HardwareDelegate = ZTwoArgDelegate<SpectrometerController, SpectrometerController, Drosk::IDrosk&, Arguments&>;
using ColorDelegate = ZTwoArgDelegate<SpectrometerController, SpectrometerController, ZData::IRepository&,
                                      ZData::ZDataSourceColorChangedEventArgs&>;
using UnitDelegate = ZTwoArgDelegate<SpectrometerController, SpectrometerController, ZData::IDataSource&,
                                     ZData::ZUnitChangedEventArgs&>;
using DataChangedDelegate =
    ZTwoArgDelegate<SpectrometerController, SpectrometerController, ZData::IDataRead&, ZData::ZDataChangedEventArgs&>;

void SetNamespaceTemplate(const QString& nameSpace, const QString& nameTemplate)
{
    // Without an existing factory the template is dropped, not kept for later, so the caller has
    // to set it again once there is one.
    if (Namespaces::ZNamespaceFactory::HasInstance())
        Namespaces::ZNamespaceFactory::Instance()->SetNameTemplate(nameSpace, nameTemplate, true);
}

}  // namespace

// The size is part of the array's type, so adding or removing a color also means changing the
// declaration in the class.
const std::array<quint32, 24> SpectrometerController::kRunColors = {
    0xFF5F3F80u, 0xFF508080u, 0xFF805F3Fu, 0xFFB00000u, 0xFF60B000u, 0xFFB04000u, 0xFF0055FFu, 0xFFB08000u,
    0xFF800050u, 0xFF00B07Bu, 0xFFD07300u, 0xFF7457B1u, 0xFF00AAFFu, 0xFF700000u, 0xFF82B58Fu, 0xFF240080u,
    0xFFB0B000u, 0xFF009CB0u, 0xFF800080u, 0xFF607000u, 0xFF004080u, 0xFF704000u, 0xFFAAAAFFu, 0xFFD5A6A2u,
};

SpectrometerController::SpectrometerController(QObject* parent, const QString& concentrationName)
    : QObject(parent), m_concentrationName(concentrationName)
{
    ClearCalibrationState();
    SubscribeToExperimentControl();
    SubscribeToLibraries();
    SetDefaultRunNameTemplates();
    ProgressTask::SetListener(this);
}

SpectrometerController::~SpectrometerController()
{
    // Only settings sets that still exist under the module's own numbers are removed. An id of 0
    // means that no set was made, and the control is not created just for this clean-up.
    if (ZExperimentControl* control = ZExperimentControl::ExistingInstance()) {
        for (const unsigned id : m_settingsIds) {
            if (id != 0 && control->HasExperimentSettings(static_cast<int>(id)))
                control->RemoveExperimentSettings(static_cast<int>(id), false);
        }
    }
    // This pairs with SetListener in the constructor; without it the progress task would keep a
    // listener that is being destroyed.
    ProgressTask::WithdrawListener(this);
}

// ---- subscriptions ----

void SpectrometerController::SubscribeToExperimentControl()
{
    if (ZExperimentControl* control = ZExperimentControl::ExistingInstance())
        control->RecordingStateChanged.AddHandler(ControlDelegate<ExperimentControls::ZExperimentControlEventArgs>(
            this, &SpectrometerController::OnExperimentControlEvent));
}

void SpectrometerController::SubscribeToLibraries()
{
    // Without hardware no hardware event is followed, but color changes in the repository still
    // are, because that subscription lies outside the block.
    if (QuarvoHardware* hardware = QuarvoHardware::Instance()) {
        hardware->InterfaceAdded.AddHandler(
            HardwareDelegate<Drosk::InterfaceEventArgs>(this, &SpectrometerController::OnInterfaceAdded));
        hardware->InterfaceRemoved.AddHandler(
            HardwareDelegate<Drosk::InterfaceRemovedEventArgs>(this, &SpectrometerController::OnInterfaceRemoved));
        hardware->InterfaceConnected.AddHandler(
            HardwareDelegate<Drosk::InterfaceEventArgs>(this, &SpectrometerController::OnInterfaceConnected));
        hardware->InterfaceDisconnected.AddHandler(
            HardwareDelegate<Drosk::InterfaceEventArgs>(this, &SpectrometerController::OnInterfaceDisconnected));
        hardware->SensorAdded.AddHandler(
            HardwareDelegate<Drosk::SensorEventArgs>(this, &SpectrometerController::OnSensorAdded));
        hardware->MeasurementAdded.AddHandler(
            HardwareDelegate<Drosk::MeasurementAddedEventArgs>(this, &SpectrometerController::OnMeasurementAdded));
        hardware->SensorMeasurementsAdded.AddHandler(
            HardwareDelegate<Drosk::SensorEventArgs>(this, &SpectrometerController::OnSensorReady));
    }
    FollowColorChanges(true);
}

void SpectrometerController::FollowColorChanges(bool follow)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return;
    // The same object and method make up the handler for adding and for removing, so a call with
    // false takes back what a call with true has added.
    const ColorDelegate handler(this, &SpectrometerController::OnDataSourceColorChanged);
    if (follow)
        repository->DataSourceColorChanged.AddHandler(handler);
    else
        repository->DataSourceColorChanged.RemoveHandler(handler);
}

void SpectrometerController::OnConcentrationUnitChanged(ZData::IDataSource& source, ZData::ZUnitChangedEventArgs&)
{
    // The unknowns' column and every solution run's concentration columns
    // show the unit the concentration column has.
    if (source.GetEUID() == m_concentrationId) {
        // Only the main concentration column sets the unit for the others. A unit change of
        // another source skips this block but still marks the module as modified below.
        ZData::IRepository* repository = ZData::IRepository::Instance();
        QList<QUuid> followers{m_unknownConcentrationId};
        for (const auto& [solutionRun, info] : m_solutionRunInfos) {
            for (const auto& [run, calculation] : info.entries)
                followers.append(calculation);
        }
        // The list can hold ids whose column does not exist, such as an unknowns' column that was
        // never made; those are passed over.
        for (const QUuid& follower : followers) {
            if (ZData::IDataSource* column = repository ? repository->GetDataSource(follower) : nullptr)
                column->SetCustomUnitString(source.GetUnitName(), 0);
        }
    }
    m_modified = true;
}

// ---- set-up ----

void SpectrometerController::InitializeNewModule()
{
    SubscribeToExperimentControl();
    RegisterRunParameters();
    CreateReferenceSpectra();
    // The standards are made first because their group number is needed for the unknowns, which
    // puts both tables into one group. The argument 0 asks for the first group.
    const unsigned group = CreateStandardsTable(0).second;
    CreateUnknownsTable(group);
    // Only the id is reserved here; no column is created with it.
    m_concentrationVsTimeId = ZExperimentUIDManager::Instance().CreateUID();
    // The positions matter: ApplyPageMeasurements takes the first set for the light and solution
    // pages, the second for concentration and the third for time.
    m_settingsIds[0] = CreateExperimentSettings(ExperimentControls::RecordingModeContinuous, kModuleSamplingRate);
    m_settingsIds[1] = CreateExperimentSettings(ExperimentControls::RecordingModeManual, kModuleSamplingRate);
    m_settingsIds[2] = CreateExperimentSettings(ExperimentControls::RecordingModeContinuous, kModuleSamplingRate);
    if (ZExperimentControl* control = ZExperimentControl::ExistingInstance();
        control != nullptr && control->HasExperimentSettings(static_cast<int>(m_settingsIds[0])))
        control->SetActiveExperimentSettings(static_cast<int>(m_settingsIds[0]));
    // The starting page has to agree with the settings set activated just above, which is the one
    // the solution page uses.
    m_currentPage = Spectrometry::SolutionPage;
    m_currentTab = Spectrometry::AbsorbanceTab;
    // This comes last, because the set-up can itself raise data and unit events whose handlers set
    // the flag; a new module would otherwise begin as modified.
    m_modified = false;
}

void SpectrometerController::ReinitializeModule()
{
    InitializeNewModule();
    ClearCalibrationState();
    // ClearCalibrationState leaves the name and the integration time alone, so a fresh start has
    // to clear them here. Otherwise SettleCalibrationOnConnect could still recognise the device
    // calibrated before.
    m_lastCalibratedName.clear();
    m_lastCalIntegrationTime = 0;
}

void SpectrometerController::ClearCalibrationState()
{
    // The three result flags and the running calibration are reset together, and the page is told
    // on each call, even if nothing was calibrated. The last calibrated name and integration time
    // survive, so a caller that wants them gone must clear them itself.
    m_darkCalibrated = false;
    m_referenceCalibrated = false;
    m_fullyCalibrated = false;
    m_calibrating = false;
    SendPageEvent(kCalibrationClearedEvent, FormatEventBody("", {}));
}

void SpectrometerController::SendPageEvent(const char* name, const std::string& body) const
{
    // Events are addressed by the listener's id, so m_listenerId has to be set before a page can
    // be reached.
    IJavascriptSink::NotifyEvent(HandlerParams::EuidText(m_listenerId), name, body);
}

// ---- the spectrometer ----

int SpectrometerController::SpectrometerRank(int interfaceType)
{
    // The rank serves two purposes: 0 means that the type is not a spectrometer at all, and among
    // the others the higher number is preferred by ChooseSpectrometer.
    switch (interfaceType) {
    case Spectrometry::kVexilumeSpectrometerType:
        return 30;
    case Spectrometry::kOwnSpectrometerType:
        return 20;
    case Spectrometry::kCableSpectrometerType:
        return 10;
    default:
        return 0;
    }
}

Drosk::IInterface* SpectrometerController::ChooseSpectrometer(const QVector<Drosk::IInterface*>& interfaces,
                                                              bool clearCalibrations)
{
    Drosk::IInterface* chosen = nullptr;
    int chosenRank = 0;
    for (Drosk::IInterface* interface : interfaces) {
        const int rank = interface ? SpectrometerRank(interface->GetType()) : 0;
        if (rank == 0)
            continue;
        // The calibration is cleared on each spectrometer in the list, not only on the one chosen
        // in the end, so this has to happen before the ranks are compared.
        if (clearCalibrations) {
            if (Drosk::ISpectrometerSettings* settings = interface->GetSpectrometerSettings())
                settings->ClearCalibration();
        }
        // The comparison is strict, so the first of several equals wins: for the ranks 10, 20, 20
        // the second interface is chosen. A null entry or a type of rank 0 has been skipped above.
        if (rank > chosenRank) {
            chosen = interface;
            chosenRank = rank;
        }
    }
    return chosen;
}

bool SpectrometerController::SelectSpectrometer(bool clearCalibrations)
{
    QuarvoHardware* hardware = QuarvoHardware::Instance();
    Drosk::IInterface* chosen = hardware ? ChooseSpectrometer(hardware->GetInterfaces(), clearCalibrations) : nullptr;
    if (chosen == nullptr)
        return false;
    // Handles hardware that is already there and for which no added or connected event may follow.
    // The order is fixed: capturing refuses measurements until their interface is the configured
    // one, and activating compares the sensor with the id that capturing has stored.
    const QVector<Drosk::ISensor*> sensors = chosen->GetSensorList();
    AttachSpectrometerInterface(chosen, chosen->IsConnected());
    if (!sensors.isEmpty()) {
        if (auto* sensor = dynamic_cast<QuarvoSensor*>(sensors.first())) {
            for (QuarvoMeasurement* measurement : sensor->GetMeasurementList(false))
                CaptureSpectrometerMeasurement(measurement);
        }
        // This makes the unknown-sample columns from the ids captured in the loop, so running it
        // earlier would find no source columns.
        ActivateSpectrometerSensor(sensors.first());
    }
    // True means that a spectrometer was found, even one that is not connected or has no sensor
    // yet.
    return true;
}

// ---- concentration tables ----

void SpectrometerController::CreateConcentrationColumn(QUuid& member)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return;
    const QString name = m_concentrationName.isEmpty()
                             ? ZHWResourceInfo::Instance().GetGenericMeasurementName(kConcentrationGenericMeasurement)
                             : m_concentrationName;
    // For the unknowns' column this takes the custom unit name of the existing concentration
    // column; while there is no such column it gives the name of the default unit.
    const QString unitText = GetConcentrationUnitText(false);
    const ZDataToken token = repository->CreateUserEnteredMeasurement(name, kNumberDataType, false, QUuid());
    ConfigureConcentrationMeasurement(token.GetEUID(), name, unitText);
    // The member is written only here, so without a repository it keeps its old value and the
    // callers' null test can try again later.
    member = token.GetEUID();
}

ZData::IUserEnteredDataMeasurement* SpectrometerController::FindUserEnteredColumn(const QUuid& euid)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // A missing repository, a null id and a column that is not user-entered all give null, so
    // callers need a single test.
    if (repository == nullptr || euid.isNull())
        return nullptr;
    return dynamic_cast<ZData::IUserEnteredDataMeasurement*>(repository->GetSourceWithDataSets(euid));
}

std::pair<QUuid, unsigned> SpectrometerController::CreateStandardsTable(unsigned group)
{
    // The column is made once and shared by all standards tables; a later call only adds a data
    // set to it. If it cannot be found, the result is a null id and group 0.
    if (m_concentrationId.isNull())
        CreateConcentrationColumn(m_concentrationId);
    ZData::IUserEnteredDataMeasurement* column = FindUserEnteredColumn(m_concentrationId);
    if (column == nullptr)
        return {QUuid(), 0};
    auto* measurement = dynamic_cast<ZData::IDataMeasurement*>(column);
    measurement->DefaultUnitChanged.AddHandler(UnitDelegate(this, &SpectrometerController::OnConcentrationUnitChanged));
    QUuid dataSet;
    unsigned madeGroup = 0;
    if (CreateConcentrationDataSet(*column, group, dataSet)) {
        if (ZData::IDataEdit* edit = measurement->GetDataEdit(dataSet)) {
            static constexpr double kStandards[] = {0.2, 0.4, 0.6, 0.8};
            // The rows get the numbers 1 to 4 with the concentrations 0.2 to 0.8; row 2, for
            // example, holds 3 and 0.6.
            for (unsigned row = 0; row < 4; ++row)
                edit->WritePoint(row, ZDataValue(row + 1.0), ZDataValue(kStandards[row]));
            // The group is read back from the data set, since a request for group 0 does not name
            // the number that was used.
            if (ZData::IDataInfo* info = edit->GetDataInfo())
                madeGroup = static_cast<unsigned>(info->GetDataGroupNumber());
        }
    }
    return {dataSet, madeGroup};
}

QUuid SpectrometerController::CreateUnknownsTable(unsigned group)
{
    if (m_unknownConcentrationId.isNull())
        CreateConcentrationColumn(m_unknownConcentrationId);
    ZData::IUserEnteredDataMeasurement* column = FindUserEnteredColumn(m_unknownConcentrationId);
    if (column == nullptr)
        return QUuid();
    QUuid dataSet;
    if (CreateConcentrationDataSet(*column, group, dataSet)) {
        // The table starts with one row, numbered 1, whose concentration is a default-constructed
        // value and not a number from the module.
        if (ZData::IDataEdit* edit = dynamic_cast<ZData::IDataMeasurement*>(column)->GetDataEdit(dataSet))
            edit->WritePoint(0, ZDataValue(1.0), ZDataValue());
    }
    return dataSet;
}

bool SpectrometerController::CreateConcentrationDataSet(ZData::IUserEnteredDataMeasurement& column, unsigned group,
                                                        QUuid& dataSet)
{
    // Group 0 is a request for the first group and never becomes a number itself. The number goes
    // into the name as well, so group 3 gives ConcSet3.
    const unsigned number = group == 0 ? kFirstConcentrationGroup : group;
    QUuid made;
    column.CreateDataSetForNumber(made, QStringLiteral("ConcSet%1").arg(number), number);
    // On failure the caller's id is left untouched, and the callers then return the null id they
    // started with.
    if (made.isNull())
        return false;
    if (group != 0) {
        if (ZData::IDataRead* read = dynamic_cast<ZData::IDataMeasurement&>(column).GetDataRead(made))
            read->DataChanged.AddHandler(DataChangedDelegate(this, &SpectrometerController::OnDataChanged));
    }
    dataSet = made;
    return true;
}

QString SpectrometerController::GetConcentrationUnitText(bool current) const
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (ZData::IDataSource* column = repository ? repository->GetDataSource(m_concentrationId) : nullptr) {
        // With current set, the caller gets the unit the column shows now. Otherwise it gets the
        // name of the column's custom unit, whichever unit is selected.
        if (current)
            return column->GetUnitName();
        for (const UnitWithName& unit : column->GetCompatibleUnits()) {
            if (unit.unit == UnitIds::CustomUnit)
                return unit.name;
        }
    }
    return ZHWResourceInfo::Instance().GetUnitName(kDefaultConcentrationUnit);
}

// ---- settings sets ----

unsigned SpectrometerController::CreateExperimentSettings(int recordingMode, double rate)
{
    const QString nameSpace = QString::fromLatin1(Spectrometry::kSettingsNamespace);
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    int id = ZNumberedObjectID::Create(nameSpace).GetNumber();
    // Without a control a number is still handed out although no set exists for it. Users of the
    // ids therefore ask HasExperimentSettings or test the set for null before they rely on one.
    if (control == nullptr)
        return static_cast<unsigned>(id);
    // Other namespaces number settings sets too (the workbook's pages start at
    // 1): a number whose set exists is passed over, so that the module never
    // takes, changes or at its end removes a set that is not its own.
    while (id != 0 && control->HasExperimentSettings(id))
        id = ZNumberedObjectID::Create(nameSpace).GetNumber();
    // A number of 0 means that none could be had, and 0 is also the mark for no set in
    // m_settingsIds.
    if (id == 0)
        return 0;
    if (ExperimentControls::IExperimentSettings* settings = control->AddExperimentSettings(id, true)) {
        settings->SetRecordingMode(recordingMode);
        SetExperimentSettingsRate(settings, rate);
    }
    return static_cast<unsigned>(id);
}

void SpectrometerController::SetExperimentSettingsRate(ExperimentControls::IExperimentSettings* settings, double rate)
{
    if (settings == nullptr)
        return;
    const SamplingRate samplingRate(rate, UnitIds::Hertz);
    // The rate goes to the common setting and then separately to the target sensor's entry. A set
    // without a target sensor, or with an empty entry for it, gets the common rate only.
    settings->SetCommonSamplingRate(samplingRate);
    ExperimentControls::SensorSettingsCollection& sensors = settings->GetSensorGroup();
    const auto target = sensors.find(settings->GetTargetSensor());
    if (target != sensors.end() && target.value() != nullptr)
        target.value()->SetSamplingRate(samplingRate, false);
}

// ---- run parameters and names ----

void SpectrometerController::RegisterRunParameters()
{
    // The index serves the id array and kRunParameterNames alike, so both need the same length and
    // order. A name inserted in the middle moves the ids after it to other positions.
    for (std::size_t index = 0; index < m_runParameterIds.size(); ++index)
        RegisterRunParameter(index);
}

void SpectrometerController::RegisterRunParameter(std::size_t parameter)
{
    // The id is created even if there is no parameter manager to register it with, so the array is
    // filled in any case.
    m_runParameterIds[parameter] = ZExperimentUIDManager::Instance().CreateUID();
    if (ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager())
        parameters->AddRunParameter(m_runParameterIds[parameter], QString::fromLatin1(kRunParameterNames[parameter]),
                                    kRunParameterKind);
}

void SpectrometerController::SetDefaultRunNameTemplates()
{
    // The argument order is source, solution, standard. All three are strings, so the compiler
    // does not notice a swap, and runs would get each other's names.
    SetRunNameTemplates(QStringLiteral("!Source %1!"), QStringLiteral("!Solution %1!"), QStringLiteral("!Run %1!"));
    SetNamespaceTemplate(QString::fromLatin1(Spectrometry::kSettingsNamespace), QStringLiteral("!XCSettings %1!"));
}

void SpectrometerController::SetRunNameTemplates(const QString& source, const QString& solution,
                                                 const QString& standard)
{
    SetNamespaceTemplate(QString::fromLatin1(Spectrometry::kStandardRunNamespace), standard);
    SetNamespaceTemplate(QString::fromLatin1(Spectrometry::kSourceRunNamespace), source);
    SetNamespaceTemplate(QString::fromLatin1(Spectrometry::kSolutionRunNamespace), solution);
}


bool SpectrometerController::SetSmoothingLocked(int page, bool locked)
{
    // The page number is used directly as the array index, so this test keeps other pages from
    // writing outside the two entries meant here. They get false, and nothing is stored.
    if (page != Spectrometry::LightPage && page != Spectrometry::SolutionPage)
        return false;
    m_smoothingLocked[static_cast<std::size_t>(page)] = locked;
    return true;
}

bool SpectrometerController::IsSmoothingLocked(int page)
{
    // A page without this setting reads as not locked. Here false can mean either that or an
    // unlocked page, whereas in SetSmoothingLocked it means that the page was refused.
    if (page != Spectrometry::LightPage && page != Spectrometry::SolutionPage)
        return false;
    return m_smoothingLocked[static_cast<std::size_t>(page)];
}
