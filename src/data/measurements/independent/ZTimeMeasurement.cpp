#include "data/measurements/independent/ZTimeMeasurement.h"

#include "core/events/EventSubscription.h"
#include "core/events/ZDelegate.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/MeasurementConstants.h"
#include "data/measurements/independent/ZDataAssociation.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/sources/ZDataSourceEventArgs.h"
#include "data/storage/IDataStorage.h"
#include "data/storage/ZIndexCache.h"
#include "data/storage/ZIntervalCache.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/FixedIdentifiers.h"
#include "hardware/manager/IHWResourceInfo.h"

#include <QtCore/QVariant>
#include <QtXml/QDomDocument>

#include <memory>

namespace {

// Written by SaveToXml and looked up by LoadFromXml; under a different tag, symbols saved earlier
// would be passed over on loading.
const QString kDataSetAttributesTag = QStringLiteral("DataSetAttributes");

// Keys of the resource registry's translations.
const QString kTimeName = QStringLiteral("Time");
const QString kTimeShortName = QStringLiteral("time");
const QString kTimeSymbol = QStringLiteral("t");
const QString kDateTimeName = QStringLiteral("DateTimeMeas");
const QString kDateTimeShortName = QStringLiteral("DateTimeMeasSN");
const QString kDateTimeSymbol = QStringLiteral("DateTimeSymbol");

constexpr int kSecondsUnit = 256;
constexpr int kDateTimeMode = 4;
constexpr int kTimeGenericType = 1;
constexpr double kMasterPeriod = 1.0;

// One name shared by all time columns. The static inside the function is built at the first call,
// so it does not depend on the order in which other files' statics are initialised.
QString& LiveRunName()
{
    static QString name = QStringLiteral("!Auto!");
    return name;
}

template <class Args>
using MasterHandler = ZTwoArgDelegate<ZTimeMeasurement, ZTimeMeasurement, ZData::IDataSource&, Args&>;

}  // namespace

// The null master passed to the base is what makes this column a master; the code below tests
// Master() to tell the two roles apart.
ZTimeMeasurement::ZTimeMeasurement(const QUuid& euid, bool dateTime)
    : ZFixedSettingsColumnFace(euid, dateTime ? DateTimeKind : TimeKind, true, nullptr), m_dateTime(dateTime)
{
    Initialize();
}

ZTimeMeasurement::ZTimeMeasurement(const QUuid& euid, bool dateTime, ZTimeMeasurement* master)
    : ZFixedSettingsColumnFace(euid, dateTime ? DateTimeKind : TimeKind, true, master), m_dateTime(dateTime)
{
    Initialize();
}

ZTimeMeasurement::~ZTimeMeasurement()
{
    Reset();
    // Without this the master's events would keep delegates to a destroyed follower. It does
    // nothing when the master has already announced its deletion, because OnMasterDeleted cleared
    // the flag.
    UnsubscribeFromMaster();
}

// Affects only a live run made after this call: EnsureLiveRun writes the name when it creates the
// run and leaves an existing run alone.
void ZTimeMeasurement::SetLiveRunName(const QString& name)
{
    LiveRunName() = name;
}

QString ZTimeMeasurement::GetLiveRunName()
{
    return LiveRunName();
}

int ZTimeMeasurement::GetDataSourceType() const
{
    return ZDataSourceType::Time;
}

ZTimeMeasurement* ZTimeMeasurement::Master() const
{
    // The cast is unchecked and rests on the constructors, which hand the base only a
    // ZTimeMeasurement or null.
    return static_cast<ZTimeMeasurement*>(GetMaster());
}

void ZTimeMeasurement::Initialize()
{
    SetLiveDataGroup(MonitorDataSetID, LiveRunNumber);
    SetDataGroup(RunGroupType);
    ZTimeMeasurement* master = Master();
    // A follower starts with the master's current base unit. For a master the -1 lasts only until
    // InitializeMasterNames sets the unit below.
    SetGenericTypeAndUnits(kTimeGenericType, master != nullptr ? master->GetBaseUnit() : -1, true, false, 0);
    SetHidden(master != nullptr);
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository != nullptr)
        SetRecordingStateValue(repository->GetCollectionState());
    if (master != nullptr) {
        SubscribeToMaster(true);
        SetCurrentPeriod(FollowerPeriod);
    } else {
        InitializeMasterNames();
        // The run record is put in place before MakeLiveDataSet adds a data set carrying the same
        // run number.
        EnsureLiveRun();
        SetCurrentPeriod(kMasterPeriod);
    }
    MakeLiveDataSet();
    // A follower made while a run is replayed, by the repository or for a
    // bundle, follows the replay clock like the columns the replay started.
    if (master != nullptr && repository != nullptr)
        repository->JoinReplay(this);
}

void ZTimeMeasurement::InitializeMasterNames()
{
    const int unit = m_dateTime ? 0 : kSecondsUnit;
    SetGenericTypeAndUnits(kTimeGenericType, unit, true, false, 0);
    ApplyTranslatedNames();
    // The formatter is copied, changed and stored back. It is stored directly because
    // SetNumberFormatter would also raise a change event.
    ZNumberFormatter formatter = ZDataSource::GetNumberFormatter();
    if (m_dateTime) {
        formatter.SetDateTimeFormat(1);
        formatter.SetOutputFormatMode(kDateTimeMode);
    } else {
        formatter.SetFixedDecimals(3);
        formatter.SetOutputFormatMode(kFixedDecimalsMode);
    }
    StoreNumberFormatter(formatter);
}

// Creates the live run once; a second master finds the number taken and changes nothing. EnsureRun
// has to come first, since the parameters are then written to the run under that id.
void ZTimeMeasurement::EnsureLiveRun() const
{
    ZData::IDataParameterControl* manager = ZData::IRepository::GetDataParameterManager();
    if (manager == nullptr || manager->RunNumberExists(static_cast<unsigned>(LiveRunNumber)))
        return;
    manager->EnsureRun(MonitorDataSetID);
    manager->SetRunParameterValue(MonitorDataSetID, RunNumberParameterID, QVariant(LiveRunNumber), true, false);
    manager->SetRunParameterValue(MonitorDataSetID, RunNameParameterID, QVariant(LiveRunName()), true, false);
    manager->SetRunParameterValue(MonitorDataSetID, ModeParameterID, QVariant(1), true, false);
}

void ZTimeMeasurement::MakeLiveDataSet()
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return;
    // The smart pointers hold both caches until the data set takes them over, so if only one could
    // be created it is freed on the early return.
    std::unique_ptr<IDataStorage> independent;
    std::unique_ptr<IDataStorage> dependent;
    const bool follower = Master() != nullptr;
    if (follower) {
        independent.reset(repository->CreateIntervalCache(FollowerPeriod));
        dependent.reset(repository->CreateIntervalCache(FollowerPeriod));
    } else {
        independent.reset(repository->CreateIndexCache());
        dependent.reset(repository->CreateIndexCache());
    }
    if (!independent || !dependent)
        return;
    // Both caches are released into the new data set, which is why they are tested for null
    // beforehand.
    AddDataSetInternal(new ZDataSet(MonitorDataSetID, LiveRunNumber, RunGroupType, true, follower ? 1 : 0,
                                    independent.release(), dependent.release(), this));
}

// Needs a master, as the pointer is used without a test. Clearing the data-set id makes the token
// stand for the column as a whole instead of one of its data sets.
ZDataToken ZTimeMeasurement::MasterToken() const
{
    ZDataToken token = Master()->GetDataToken();
    token.SetDataSetID(QUuid());
    return token;
}

void ZTimeMeasurement::AssociateWithMaster()
{
    if (Master() != nullptr && GetAssociationCount() == 0)
        AddAssociation(MasterToken());
}

void ZTimeMeasurement::EnsureInitialDataSet()
{
    const QMap<QUuid, ZDataSet*>& own = DataSets();
    // The live set does not count as content: a column holding nothing, or only that set, still
    // needs its first data set.
    const bool onlyLive = own.isEmpty() || (own.size() == 1 && own.contains(MonitorDataSetID));
    if (!onlyLive || AreDataSetsSuspended() || GetAssociationCount() == 0)
        return;
    const ZDataAssociation& association = *GetAssociation(0);
    // An association bound to one data set offers just that one; an unbound one offers the
    // source's sets that pass the filter.
    const QList<QUuid> ids = association.GetDataSetID().isNull() ? association.GetSourceDataSetIDs(NotMonitorFilter)
                                                                 : QList<QUuid>{association.GetDataSetID()};
    // Stops at the first usable set. If the ids are the live set, one the source no longer finds,
    // A and B, only A is created and filled.
    for (const QUuid& id : ids) {
        const ZDataSet* source = id != MonitorDataSetID ? association.GetSourceDataSetByID(id) : nullptr;
        if (source == nullptr)
            continue;
        // Run sets are passed an empty name; sets of other groups take over the name of their
        // source set.
        const QString name = source->GetDataGroupType() == RunGroupType ? QString() : source->GetName();
        CreateOrUpdateDataSet(id, source->GetDataGroupType(), source->GetDataGroupNumber(), name, false);
        RefillDataSet(id);
        return;
    }
}

ZDataResultCode ZTimeMeasurement::GetTypicalRange(ZDataValue& minimum, ZDataValue& maximum) const
{
    minimum = ZDataValue(0.0);
    maximum = ZDataValue(10.0);
    return ZDataResultCode::NoError;
}

void ZTimeMeasurement::ResetAccuracyDefaults()
{
    // The base reset goes first so that the 0 to 10 display range set next, the same as
    // GetTypicalRange reports, has the last word.
    ZIndependentMeasurement::ResetAccuracyDefaults();
    ZDataSource::SetDefaultMinimumDisplayValue(0.0);
    ZDataSource::SetDefaultMaximumDisplayValue(10.0);
    if (Master() == nullptr)
        ApplyTranslatedNames();
}

// Runs when a master is built and again from ResetAccuracyDefaults, so a reset replaces names
// given to the master in the meantime.
void ZTimeMeasurement::ApplyTranslatedNames()
{
    const QString name = IHWResourceInfo::MeasurementNameOrKey(m_dateTime ? kDateTimeName : kTimeName);
    ZDataSource::SetMeasurementName(name);
    ZDataSource::SetLongName(name);
    ZDataSource::SetShortName(IHWResourceInfo::MeasurementNameOrKey(m_dateTime ? kDateTimeShortName : kTimeShortName));
    ZDataSource::SetSymbolName(IHWResourceInfo::SymbolOrKey(m_dateTime ? kDateTimeSymbol : kTimeSymbol));
}

int ZTimeMeasurement::SetNumberFormatter(const ZNumberFormatter& formatter)
{
    // Read before anything is stored; afterwards the event would carry the new formatter as the
    // old one too.
    const ZNumberFormatter old = GetNumberFormatter();
    // The format belongs to the master, so setting it on one follower changes it for the others as
    // well; they hear of it through OnMasterNumberFormatterChanged.
    if (ZTimeMeasurement* master = Master())
        master->SetNumberFormatter(formatter);
    else
        StoreNumberFormatter(formatter);
    ZData::ZNumberFormatterChangedEventArgs args(old, formatter);
    RaiseNumberFormatterChanged(args);
    return 0;
}

void ZTimeMeasurement::SetRecordingDataSet(const QUuid& dataSetId, int state)
{
    // The base call goes first so that the lookups below see the recording set it has just chosen.
    // Either lookup may give null, hence the separate tests.
    ZIndependentMeasurement::SetRecordingDataSet(dataSetId, state);
    if (ZDataSet* recording = GetRecordingDataSet())
        recording->ConvertIntervalStorages();
    if (ZDataSet* live = GetLiveDataSet())
        live->ConvertIntervalStorages();
}

// Adding the live set is kept from listeners, since the column makes that set for itself during
// initialisation; other sets are announced as usual.
void ZTimeMeasurement::RaiseDataSetAdded(ZData::ZDataSetAddedEventArgs& args)
{
    if (args.dataSetId != MonitorDataSetID)
        ZDataMeasurementFace::RaiseDataSetAdded(args);
}

// ---- Following the master ----

void ZTimeMeasurement::OnAssociationAdding(ZDataAssociation&)
{
    // Makes room for an incoming source: a list holding only the master is emptied before the
    // newcomer joins. A single association with another column stays.
    if (Master() == nullptr || GetAssociationCount() != 1)
        return;
    if (GetAssociation(0)->GetSourceObject() == Master())
        RemoveAssociationAt(0, false);
}

void ZTimeMeasurement::OnAssociationRemoved(ZDataAssociation& association, bool final)
{
    if (Master() == nullptr || GetAssociationCount() != 0 || association.GetSourceObject() == Master() || final)
        return;
    AddAssociation(MasterToken());
}

// Serves both directions, so an event added here is also dropped on unsubscribing. The delegates
// are built afresh at each call, so removal depends on matching them by object and method, not by
// identity. Needs a non-null master.
void ZTimeMeasurement::SubscribeToMaster(bool subscribe)
{
    ZData::IDataSource* master = Master()->GetDataSourceInterface();
    SetSubscribed(master->NameChanged,
                  MasterHandler<ZData::ZNameChangedEventArgs>(this, &ZTimeMeasurement::OnMasterNameChanged), subscribe);
    SetSubscribed(master->DataSourceDeleted,
                  MasterHandler<ZData::ZDataSourceDeletedEventArgs>(this, &ZTimeMeasurement::OnMasterDeleted),
                  subscribe);
    SetSubscribed(master->DefaultUnitChanged,
                  MasterHandler<ZData::ZUnitChangedEventArgs>(this, &ZTimeMeasurement::OnMasterUnitChanged), subscribe);
    SetSubscribed(
        master->NumberFormatterChanged,
        MasterHandler<ZData::ZNumberFormatterChangedEventArgs>(this, &ZTimeMeasurement::OnMasterNumberFormatterChanged),
        subscribe);
    SetSubscribed(master->NamingConventionChanged,
                  MasterHandler<ZData::ZNamingConventionEventArgs>(this, &ZTimeMeasurement::OnMasterNamingConvention),
                  subscribe);
    SetSubscribed(master->ShowUnitsChanged,
                  MasterHandler<ZData::ZMeasurementShowUnitsArgs>(this, &ZTimeMeasurement::OnMasterShowUnits),
                  subscribe);
    m_subscribedToMaster = subscribe;
}

void ZTimeMeasurement::UnsubscribeFromMaster()
{
    if (m_subscribedToMaster)
        SubscribeToMaster(false);
}

void ZTimeMeasurement::OnMasterNameChanged(ZData::IDataSource&, ZData::ZNameChangedEventArgs& args)
{
    // The master's arguments are passed on unchanged, so listeners of a follower need not know its
    // master. The unit, number-format, naming and show-units handlers below work the same way.
    RaiseNameChanged(args);
}

void ZTimeMeasurement::OnMasterDeleted(ZData::IDataSource&, ZData::ZDataSourceDeletedEventArgs&)
{
    // Done while the master is still announcing its deletion; the cleared flag then keeps the
    // destructor from reaching for it.
    UnsubscribeFromMaster();
}

void ZTimeMeasurement::OnMasterUnitChanged(ZData::IDataSource&, ZData::ZUnitChangedEventArgs& args)
{
    RaiseDefaultUnitChanged(args);
}

void ZTimeMeasurement::OnMasterNumberFormatterChanged(ZData::IDataSource&,
                                                      ZData::ZNumberFormatterChangedEventArgs& args)
{
    RaiseNumberFormatterChanged(args);
}

void ZTimeMeasurement::OnMasterNamingConvention(ZData::IDataSource&, ZData::ZNamingConventionEventArgs& args)
{
    RaiseNamingConventionChanged(args);
}

void ZTimeMeasurement::OnMasterShowUnits(ZData::IDataSource&, ZData::ZMeasurementShowUnitsArgs& args)
{
    RaiseShowUnitsChanged(args);
}

// ---- Data-set symbols ----

void ZTimeMeasurement::OnDataSetCreated(ZDataSet& set, int groupNumber)
{
    if (Master() != nullptr)
        return;
    // Loaded symbols are matched by group number, for example one saved for group 3 goes to the
    // next set created with number 3.
    const auto it = m_pendingSymbols.find(groupNumber);
    if (it == m_pendingSymbols.end())
        return;
    set.SetSymbol(it.value());
    // Each symbol is used once; a later set with the same number does not inherit it.
    m_pendingSymbols.erase(it);
}

void ZTimeMeasurement::SaveToXml(QDomElement& element) const
{
    // A follower writes nothing at all, not even the base class's settings.
    if (Master() != nullptr)
        return;
    ZIndependentMeasurement::SaveToXml(element);
    // The children are created by the document that owns the element they are appended to, as Qt's
    // DOM expects.
    QDomDocument document = element.ownerDocument();
    const QMap<QUuid, ZDataSet*>& sets = DataSets();
    for (const ZDataSet* set : sets) {
        if (!set->IsRegularDataSet())
            continue;
        QDomElement child = document.createElement(kDataSetAttributesTag);
        set->SaveGroupAndSymbol(child);
        element.appendChild(child);
    }
}

bool ZTimeMeasurement::LoadFromXml(const QDomElement& element)
{
    // A failed base load returns before the pending symbols are touched, so those of an earlier
    // load stay.
    if (!ZIndependentMeasurement::LoadFromXml(element))
        return false;
    // Symbols left over from an earlier load must not reach data sets of this one.
    m_pendingSymbols.clear();
    for (QDomElement child = element.firstChildElement(kDataSetAttributesTag); !child.isNull();
         child = child.nextSiblingElement(kDataSetAttributesTag)) {
        // A scratch data set reads the attributes as every data set does.
        ZDataSet scratch(nullptr);
        scratch.LoadGroupAndSymbol(child);
        const ZDataSymbol* symbol = scratch.GetSymbol();
        // If two entries share a group number, the later one wins. An entry without a symbol is
        // kept as a default symbol, which OnDataSetCreated applies like the others.
        m_pendingSymbols.insert(scratch.GetDataGroupNumber(), symbol != nullptr ? *symbol : ZDataSymbol());
    }
    return true;
}
