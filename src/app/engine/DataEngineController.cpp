/*
 * Runs the measurement libraries on one dedicated thread and reports their changes to the page.
 * Initialize creates the thread and queues StartDataEngine, which builds the shim, repository,
 * calculator and experiment settings in an order where later steps use earlier ones. From then on,
 * repository and data-source events arrive at the On... handlers, which turn names, ids and units
 * into page events, while the two support queries are answered from the selected group ids. Other
 * threads reach the engine through static methods that look up the atomic instance and thread
 * pointers and post work. ResetSubsystems empties the same objects for a new workbook, and
 * StopDataEngineThread runs the teardown as the last item before the thread is deleted.
 */
#include "app/engine/DataEngineController.h"

#include "app/bridge/PageScriptText.h"
#include "app/engine/EnginePageEvents.h"
#include "app/engine/PostAndWait.h"
#include "app/engine/SupportedSensorInterfaceTypes.h"
#include "app/viewmodels/ViewModelHandler.h"
#include "core/events/ZDelegate.h"
#include "core/files/ApplicationFolders.h"
#include "core/text/EngineStartTexts.h"
#include "core/text/LanguageCodes.h"
#include "core/text/StringTable.h"
#include "core/text/ZLocaleSettings.h"
#include "core/threads/WinThreadWithMessageQueue.h"
#include "core/threads/ZCallbackLambda.h"
#include "data/analysis/ZQuickCalcAdapter.h"
#include "data/calculator/manager/ZCalcManager.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/repository/IRepository.h"
#include "data/repository/ZDataRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/QuarvoSuiteNameFactory.h"
#include "data/values/ZNumberedObjectID.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "platform/folders/StandardFolders.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>

namespace {

// String-table ids read at the start.
constexpr int kRunNameTemplateString = 20202;
constexpr int kCalculatorLanguageString = 0;
constexpr int kCalculatorSublanguageString = 1;
constexpr int kCalculatorText4String = 15144;
constexpr int kCalculatorText5String = 15143;

constexpr int kQuickCalcReciprocalKind = 4;
constexpr int kQuickCalcLogarithmKind = 7;
// OnUnitChanged tests the new unit against this id: a match sends the page just the unit's name,
// any other value sends the name with both unit ids.
constexpr int kCustomUnitId = 0x8000;
constexpr int kUserEnteredAutomaticDataType = 3;

constexpr const char* kWorkbookPageNamespace = "WorkbookPage";
// Appended to the sensors folder without a separator, so that folder's path must end in one.
constexpr const char* kDatasheetsFileName = "datasheets.xml";

using InterfaceQueryDelegate = ZTwoArgDelegate<DataEngineController, DataEngineController, Drosk::IDrosk&,
                                               Drosk::InterfaceSupportQueryEventArgs&>;
using SensorQueryDelegate = ZTwoArgDelegate<DataEngineController, DataEngineController, Drosk::IDrosk&,
                                            Drosk::SensorSupportQueryEventArgs&>;
using SourceAddedDelegate = ZTwoArgDelegate<DataEngineController, DataEngineController, ZData::IRepository&,
                                            ZData::ZDataSourceEventArgs&>;
using SourceDeletedDelegate = ZTwoArgDelegate<DataEngineController, DataEngineController, ZData::IRepository&,
                                              ZData::ZDataSourceDeletedEventArgs&>;
using NameChangedDelegate = ZTwoArgDelegate<DataEngineController, DataEngineController, ZData::IDataSource&,
                                            ZData::ZNameChangedEventArgs&>;
using ChannelNameDelegate = ZOneArgDelegate<DataEngineController, DataEngineController, ZData::IDataSource&>;
using UnitChangedDelegate = ZTwoArgDelegate<DataEngineController, DataEngineController, ZData::IDataSource&,
                                            ZData::ZUnitChangedEventArgs&>;

// The installation folder's bundle resources, absolute.
QString BundleResourcesFolder()
{
    return QDir(Platform::InstallationFolder() + QStringLiteral("/Assets/BundleResources")).absolutePath();
}

// The long name, with the channel's identification when the column shows it.
QString QualifiedName(const ZData::IDataSource& source)
{
    const QString channel = source.GetChannelIDName();
    // Both conditions fall back to the plain name, so an empty channel leaves no trailing blank.
    // With the long name "Temperature" and the channel "CH1", the result is "Temperature CH1" when
    // the column shows it and "Temperature" when it does not.
    if (!source.GetShowChannelIDName() || channel.isEmpty())
        return source.GetLongName();
    return source.GetLongName() + QLatin1Char(' ') + channel;
}

QString BracedId(const QUuid& id)
{
    return id.toString(QUuid::WithBraces);
}

// A null id gives a null source without asking the repository; callers test the result before use.
ZData::IDataSource* SourceOfToken(ZData::IRepository& repository, const QUuid& euid)
{
    return euid.isNull() ? nullptr : repository.GetDataSource(euid);
}

}  // namespace

std::atomic<DataEngineController*> DataEngineController::s_instance{nullptr};

DataEngineController::DataEngineController(std::unique_ptr<IDataEngineLibraries> libraries)
    : m_libraries(std::move(libraries))
{
    s_instance = this;
}

DataEngineController::~DataEngineController()
{
    // The exchange clears the pointer only while it still names this object, so a controller
    // constructed later stays registered. It needs a local variable because a failed exchange
    // overwrites the expected value.
    DataEngineController* self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

DataEngineController* DataEngineController::Instance()
{
    return s_instance;
}

WinThreadWithMessageQueue* DataEngineController::GetDataEngineThread()
{
    // The pointer is read once into a local, so the null test and the use see the same value even
    // if another thread changes s_instance in between. The thread comes from the atomic
    // m_threadView, as a unique_ptr may not be read while another thread sets it.
    DataEngineController* controller = s_instance;
    return controller != nullptr ? controller->m_threadView.load() : nullptr;
}

void DataEngineController::Initialize(const QString& languageCode)
{
    // Just the first call sets the thread, folders and language; a later call with another code
    // keeps the first language. The datasheet test and the queued start below run on each call, so
    // a later call can still start the engine once the file is there.
    if (!m_thread) {
        m_languageCode = languageCode;
        m_thread = std::make_unique<WinThreadWithMessageQueue>();
        m_thread->GetQueue()->Start(QThread::InheritPriority);
        // Published after the queue has started, so another thread that gets this pointer finds a
        // queue already started.
        m_threadView = m_thread.get();
        const QString resources = BundleResourcesFolder();
        SetCommonResourcePath(resources);
        SetResourcePath(QDir(resources));
        SetAppName(QStringLiteral("Kelvane"));
        ZLocaleSettings& locale = ZLocaleSettings::Instance();
        locale.ResetFromSystem();
        locale.SetUseLocalizedNames(true);
        locale.SetLanguage(GetLanguageAbbreviationForTag(languageCode), 9, 1);
    }
    // A trace line of the start; it goes to the log, standard output being
    // the page channel.
    qDebug("QuarvoLibShim::DataSheetsFilePresent: path = %s",
           qUtf8Printable(ZHWResourceInfo::Instance().GetSensorsFolder()));
    // The thread stays alive on this path, so work can still be posted to it although no library
    // has been started.
    if (!CanStartDataEngine()) {
        qWarning("DataEngineController:: datasheets.xml not found");
        return;
    }
    // The lambda holds a bare this, so the controller must outlive the queue; StopDataEngineThread
    // has to run before the controller is deleted.
    m_thread->PostWork(ZCallback(std::make_unique<ZCallbackLambda<std::function<void()>>>([this] {
        StartDataEngine();
    })));
}

bool DataEngineController::CanStartDataEngine() const
{
    return QFileInfo::exists(ZHWResourceInfo::Instance().GetSensorsFolder() + QLatin1String(kDatasheetsFileName));
}

void DataEngineController::StartDataEngine()
{
    // The flag is set at the very end of the start and cleared by ShutdownDataEngine, so it is
    // true only for a completed start.
    if (m_engineStarted)
        return;
    ApplyEngineStartTexts(m_languageCode);

    // The shim comes first because GetHardware answers null without it, and the support queries
    // would then go unsubscribed.
    if (!m_libraries->HasLibraryShim())
        m_libraries->CreateLibraryShim();
    if (Drosk::IDrosk* hardware = m_libraries->GetHardware())
        SubscribeSupportQueries(*hardware);

    ZDataRepository::Create();
    ZDataRepository* repository = ZDataRepository::Instance();
    // Subscribed before the later steps, so that sources added by them reach OnDataSourceAdded.
    // The master columns get their handlers from WatchMasterColumns instead.
    SubscribeRepository(*repository);
    WatchMasterColumns(*repository, true);

    ZQuickCalcAdapter::RegisterNameTemplate(kQuickCalcReciprocalKind, QStringLiteral("$1/%1$"));
    ZQuickCalcAdapter::RegisterNameTemplate(kQuickCalcLogarithmKind, QStringLiteral("$ln(%1)$"));

    // Must precede ApplyCalculatorLanguage, which returns without doing anything when there is no
    // calculator.
    ZCalcManager::Create();
    ApplyCalculatorLanguage();

    // A factory that is already installed is kept, so a second start in the same process does not
    // replace it.
    if (!Namespaces::ZNamespaceFactory::HasInstance())
        Namespaces::ZNamespaceFactory::SetInstance(std::make_unique<QuarvoSuiteNameFactory>());

    m_libraries->InitializeExperimentControl();
    ActivateWorkbookPageSettings(false);

    // Restoring comes last: by now the support queries have their handlers, the repository is
    // watched and the experiment settings are active for whatever hardware appears.
    m_libraries->RestoreSavedHardware();
    m_engineStarted = true;
}

void DataEngineController::ActivateWorkbookPageSettings(bool targetSwitch)
{
    // The number of this new id becomes the key of the settings set. The set must be made active
    // before the target switch is set, because that switch is written to whichever settings are
    // active at the time.
    const ZNumberedObjectID page = ZNumberedObjectID::Create(QString::fromLatin1(kWorkbookPageNamespace));
    m_libraries->ActivateExperimentSettings(page);
    m_libraries->SetSensorSettingsFollow(true);
    m_libraries->SetActiveSettingsTargetSwitch(targetSwitch);
}

void DataEngineController::WatchMasterColumns(ZData::IRepository& repository, bool startingUp)
{
    if (ZData::IDataSource* time = SourceOfToken(repository, repository.GetMasterTimeToken().GetEUID())) {
        // The formatter is a copy, so the decimal setting takes effect only when it is handed back
        // to the column.
        ZNumberFormatter formatter = time->GetNumberFormatter();
        formatter.SetFixedDecimals(1);
        time->SetNumberFormatter(formatter);
        if (startingUp) {
            // An empty table text keeps the built-in run name.
            const QString runName = StringTable::GetString(kRunNameTemplateString);
            // The table text carries a printf-style number mark, which becomes a Qt placeholder:
            // "Run %d" turns into "Run %1".
            if (!runName.isEmpty())
                repository.SetRunNameFormat(QString(runName).replace(QLatin1String("%d"), QLatin1String("%1")));
            time->DefaultUnitChanged.AddHandler(UnitChangedDelegate(this, &DataEngineController::OnUnitChanged));
        }
        time->NameChanged.AddHandler(NameChangedDelegate(this, &DataEngineController::OnSourceNameChanged));
    }
    if (ZData::IDataSource* index = SourceOfToken(repository, repository.GetMasterIndexToken().GetEUID()))
        index->NameChanged.AddHandler(NameChangedDelegate(this, &DataEngineController::OnSourceNameChanged));
}

void DataEngineController::ApplyCalculatorLanguage()
{
    ZCalcManager* calculator = ZCalcManager::Instance();
    if (calculator == nullptr)
        return;
    if (StringTable::IsLoaded()) {
        bool primaryRead = false;
        bool secondaryRead = false;
        // Both texts are read as hexadecimal, and the language id stays as it was unless both
        // parse. The id has the Windows layout, sublanguage above the low ten bits: "09" and "01"
        // give (1 << 10) | 9 = 0x409.
        const uint primary = StringTable::GetString(kCalculatorLanguageString).toUInt(&primaryRead, 16);
        const uint secondary = StringTable::GetString(kCalculatorSublanguageString).toUInt(&secondaryRead, 16);
        if (primaryRead && secondaryRead)
            calculator->GetFunctionTable()->SetLanguageId(static_cast<quint16>((secondary << 10) | primary));
    }
    // Pairs of display-text key and string-table id. An empty table text leaves the calculator's
    // own text for that key.
    for (const auto& [key, id] : {std::pair{4, kCalculatorText4String}, std::pair{5, kCalculatorText5String}}) {
        const QString text = StringTable::GetString(id);
        if (!text.isEmpty())
            calculator->SetDisplayText(key, text);
    }
    // Set whether or not the string table is loaded. ResetSubsystems repeats this step, so a
    // change to the rule belongs in both places.
    calculator->GetParser()->SetDecimalComma(ZLocaleSettings::Instance().GetDecimalSeparator() == QLatin1String(","));
}

void DataEngineController::SubscribeRepository(ZData::IRepository& repository)
{
    repository.DataSourceAdded.AddHandler(SourceAddedDelegate(this, &DataEngineController::OnDataSourceAdded));
    repository.DataSourceDeleted.AddHandler(SourceDeletedDelegate(this, &DataEngineController::OnDataSourceDeleted));
}

void DataEngineController::UnsubscribeRepository(ZData::IRepository& repository)
{
    // Removal works with newly built delegates, so the object and method must be the same as in
    // SubscribeRepository. An event added there needs its counterpart here.
    repository.DataSourceAdded.RemoveHandler(SourceAddedDelegate(this, &DataEngineController::OnDataSourceAdded));
    repository.DataSourceDeleted.RemoveHandler(
        SourceDeletedDelegate(this, &DataEngineController::OnDataSourceDeleted));
}

void DataEngineController::SubscribeSupportQueries(Drosk::IDrosk& hardware)
{
    hardware.InterfaceSupportQuery.AddHandler(
        InterfaceQueryDelegate(this, &DataEngineController::OnInterfaceSupportQuery));
    hardware.SensorSupportQuery.AddHandler(SensorQueryDelegate(this, &DataEngineController::OnSensorSupportQuery));
}

void DataEngineController::UnsubscribeSupportQueries(Drosk::IDrosk& hardware)
{
    hardware.InterfaceSupportQuery.RemoveHandler(
        InterfaceQueryDelegate(this, &DataEngineController::OnInterfaceSupportQuery));
    hardware.SensorSupportQuery.RemoveHandler(
        SensorQueryDelegate(this, &DataEngineController::OnSensorSupportQuery));
}

bool DataEngineController::PostWorkOnDataEngineThread(std::function<void()> work)
{
    return PostAndWait(GetDataEngineThread(), std::move(work));
}

bool DataEngineController::SetSupportedSensorInterfaceTypes(int value)
{
    WinThreadWithMessageQueue* thread = GetDataEngineThread();
    if (thread == nullptr)
        return false;
    // The lambda carries just the value and looks the controller up when it runs, since the
    // controller may be gone by then. A true result means queued, not yet applied.
    return thread->PostWork(ZCallback(std::make_unique<ZCallbackLambda<std::function<void()>>>([value] {
        if (DataEngineController* controller = Instance())
            controller->ApplySupportedSensorInterfaceTypes(value);
    })));
}

void DataEngineController::ApplySupportedSensorInterfaceTypes(int value)
{
    const SupportedSensorInterfaceTypes::Groups groups = SupportedSensorInterfaceTypes::GroupsFor(value);
    m_sensorGroupId = groups.sensorGroupId;
    m_interfaceGroupId = groups.interfaceGroupId;
}

void DataEngineController::OnInterfaceSupportQuery(Drosk::IDrosk&, Drosk::InterfaceSupportQueryEventArgs& args)
{
    // The answer travels back in the event arguments and replaces what an earlier handler put
    // there. It follows the group chosen by the latest ApplySupportedSensorInterfaceTypes, or the
    // field's initial value before that.
    args.supported = ZDatasheetDatabase::Instance().IsInterfaceInGroup(args.interfaceType, m_interfaceGroupId);
}

void DataEngineController::OnSensorSupportQuery(Drosk::IDrosk&, Drosk::SensorSupportQueryEventArgs& args)
{
    args.supported = ZDatasheetDatabase::Instance().IsSensorInGroup(args.sensorId, m_sensorGroupId);
}

void DataEngineController::OnDataSourceAdded(ZData::IRepository&, ZData::ZDataSourceEventArgs& args)
{
    ZData::IDataSource* source = args.source;
    if (source == nullptr)
        return;
    if (auto* sensor = dynamic_cast<ZData::ISensorMeasurement*>(source)) {
        // A sensor column without a hardware measurement keeps its display range. With one, a
        // hardware range of -20 to 110 becomes the column's default minimum and maximum.
        if (Drosk::IMeasurement* hardware = sensor->GetHardwareMeasurement()) {
            source->SetDefaultMinimumDisplayValue(hardware->GetMinimum());
            source->SetDefaultMaximumDisplayValue(hardware->GetMaximum());
        }
    }
    if (auto* userEntered = dynamic_cast<ZData::IUserEnteredDataMeasurement*>(source))
        userEntered->SetDataType(kUserEnteredAutomaticDataType);
    // The handlers are attached after the setup above, so those first settings do not reach the
    // page through them.
    source->NameChanged.AddHandler(NameChangedDelegate(this, &DataEngineController::OnSourceNameChanged));
    source->ChannelNameChanged.AddHandler(
        ChannelNameDelegate(this, &DataEngineController::OnShowChannelNameChanged));
    source->BaseUnitChanged.AddHandler(UnitChangedDelegate(this, &DataEngineController::OnUnitChanged));
    source->DefaultUnitChanged.AddHandler(UnitChangedDelegate(this, &DataEngineController::OnUnitChanged));
}

void DataEngineController::OnDataSourceDeleted(ZData::IRepository&, ZData::ZDataSourceDeletedEventArgs& args)
{
    ZData::IDataSource* source = args.source;
    if (source == nullptr)
        return;
    // The id and name are read from the source itself, so it must still exist while this event is
    // being handled.
    RaiseEnginePageEvent("DataSourceRemoved", FormatEventBody("sourceEUID: '%1', sourceName: \"%2\"",
                                                          {BracedId(source->GetEUID()), source->GetLongName()}));
    m_deletedSourceIds.append(source->GetEUID());
}

void DataEngineController::OnSourceNameChanged(ZData::IDataSource& source, ZData::ZNameChangedEventArgs& args)
{
    // Changes to other kinds of name are not reported to the page.
    if (args.nameKind != ZData::LongNameKind)
        return;
    RaiseEnginePageEvent("SourceNameChanged",
                     FormatEventBody("sourceEUID: '%1', sourceName: '%2', sourceQualifiedName: '%3'",
                                     {BracedId(source.GetEUID()), source.GetLongName(), QualifiedName(source)}));
}

void DataEngineController::OnShowChannelNameChanged(ZData::IDataSource& source)
{
    // Uses the same event name as a rename, but here sourceName holds the qualified name and there
    // is no sourceQualifiedName. Showing channel "CH1" on "Temperature" sends "Temperature CH1" as
    // sourceName.
    RaiseEnginePageEvent("SourceNameChanged", FormatEventBody("sourceEUID: '%1', sourceName: \"%2\"",
                                                          {BracedId(source.GetEUID()), QualifiedName(source)}));
}

void DataEngineController::OnUnitChanged(ZData::IDataSource& source, ZData::ZUnitChangedEventArgs& args)
{
    // Only the new unit decides the event. A change from the custom unit to unit 5 takes the
    // second path and sends newUnitId: 5, oldUnitId: 32768.
    if (args.newUnit == kCustomUnitId) {
        RaiseEnginePageEvent("UnitNameChanged", FormatEventBody("sourceEUID: '%1', unitName: '%2'",
                                                            {BracedId(source.GetEUID()), source.GetUnitName()}));
        return;
    }
    RaiseEnginePageEvent("DefaultUnitChanged",
                     FormatEventBody("measurementEUID: '%1', newUnitName: '%2', newUnitId: %3, oldUnitId: %4",
                                     {BracedId(source.GetEUID()), source.GetUnitName(),
                                      static_cast<int>(args.newUnit), static_cast<int>(args.oldUnit)}));
}

void DataEngineController::ResetSubsystems()
{
    if (ViewModelHandler::HasInstance())
        ViewModelHandler::Instance()->DeleteNonPersistentViewModels();

    m_libraries->ResetExperimentControl();
    ZNumberedObjectID::ResetRegistries();
    // Follows the resets of the controller and the id registries, so the new page id and its
    // settings set belong to the fresh state and are not swept away with the old one.
    ActivateWorkbookPageSettings(true);

    if (ZDataRepository* repository = ZDataRepository::Instance()) {
        repository->Reset();
        WatchMasterColumns(*repository, false);
    }
    if (ZCalcManager* calculator = ZCalcManager::Instance())
        calculator->GetParser()->SetDecimalComma(ZLocaleSettings::Instance().GetDecimalSeparator() ==
                                                 QLatin1String(","));
    // Comes after the repository's reset because it brings the computer's own sensors back;
    // anything they add then belongs to the new workbook.
    m_libraries->ResetLibraryShim();

    ViewModelHandler::Instance()->ResetViewModels();
    RaiseEnginePageEvent("SubsytemReset", std::string());
    // Cleared at the end, so ids that OnDataSourceDeleted records while the repository is being
    // reset are dropped too.
    m_deletedSourceIds.clear();
}

bool DataEngineController::QueueResetSubsystems()
{
    WinThreadWithMessageQueue* thread = GetDataEngineThread();
    if (thread == nullptr)
        return false;
    return thread->PostWork(ZCallback(std::make_unique<ZCallbackLambda<std::function<void()>>>([] {
        DataEngineController* controller = Instance();
        if (controller == nullptr)
            return;
        // Set before the reset, so that storage closed during it already falls under the setting.
        // A direct call of ResetSubsystems leaves the setting as it is.
        SetRemoveStorageFilesOnClose(true);
        controller->ResetSubsystems();
    })));
}

void DataEngineController::ShutdownDataEngine()
{
    // The teardown is queued even if the engine never started, for example without datasheets, so
    // the handler, the hardware and the repository are each checked before use.
    if (ViewModelHandler::HasInstance()) {
        ViewModelHandler::Instance()->DeleteNonPersistentViewModels();
        ViewModelHandler::DeleteInstance();
    }
    m_libraries->DisconnectExperimentControl();
    // The handlers come off while the hardware manager still exists; DeleteLibraryShim below may
    // destroy it.
    if (Drosk::IDrosk* hardware = m_libraries->GetHardware())
        UnsubscribeSupportQueries(*hardware);
    ZCalcManager::Destroy();
    // The repository's sensor columns let go of their hardware measurements
    // as they are deleted, so the hardware manager goes after them.
    if (ZDataRepository* repository = ZDataRepository::Instance()) {
        // Unsubscribing first keeps the deletion of the columns from sending a DataSourceRemoved
        // event for each one.
        UnsubscribeRepository(*repository);
        ZDataRepository::Destroy();
    }
    m_libraries->DeleteLibraryShim();
    m_engineStarted = false;
}

void DataEngineController::StopDataEngineThread()
{
    if (!m_thread)
        return;
    // The shut-down is the thread's last item; the wait for it is a done
    // flag, then the thread ends right after.
    PostQuitAndWait(m_thread.get(), [this] { ShutdownDataEngine(); });
    // The done flag is set while the thread is still running, so this wait is what makes deleting
    // the thread object below possible.
    m_thread->GetQueue()->GetThread()->wait();
    // Cleared before the deletion, so later callers of GetDataEngineThread get null and not a
    // dangling pointer.
    m_threadView = nullptr;
    m_thread.reset();
}
