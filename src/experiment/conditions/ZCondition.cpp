/*
 * Keeps a condition's settings and follows the column and the bundles it works on. Most setters
 * store a new value and then raise Changed; the loading and copying code writes the members
 * directly and raises nothing. The column is held by id and looked up in the repository when
 * needed, while bundles are held by pointer and dropped when their detail reports Destroyed. The
 * trigger sensors and the calculated-input flag are derived from the bundles and are worked out
 * again when bundles are set, added or removed. Deleting the watched column pushes a snapshot
 * listener on a stack, from which RecoverDataSource takes it back.
 */
#include "experiment/conditions/ZCondition.h"

#include "core/events/ZDelegate.h"
#include "core/support/NumberHelpers.h"
#include "core/support/XmlAttributes.h"
#include "data/bundles/base/IBundleDetail.h"
#include "data/bundles/base/IDataBundle.h"
#include "data/calculated/ICalculationMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/repository/RepositoryEventArgs.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/UnitIds.h"
#include "experiment/ExperimentControlResult.h"
#include "experiment/ExperimentRepository.h"
#include "experiment/conditions/ConditionBehavior.h"
#include "experiment/conditions/ConditionTesters.h"
#include "experiment/conditions/ZRecoverableConditionDataSourceListener.h"
#include "hardware/api/IMeasurement.h"

#include <cmath>

using namespace ExperimentControls;

namespace {

using BundleDeletedDelegate = ZOneArgDelegate<ZCondition, ZCondition, IBundleDetail&>;
using SourceDeletedDelegate =
    ZTwoArgDelegate<ZCondition, ZCondition, ZData::IDataSource&, ZData::ZDataSourceDeletedEventArgs&>;
using SourceUnitDelegate = ZTwoArgDelegate<ZCondition, ZCondition, ZData::IDataSource&, ZData::ZUnitChangedEventArgs&>;
using SourceAddedDelegate =
    ZTwoArgDelegate<ZCondition, ZCondition, ZData::IRepository&, ZData::ZDataSourceEventArgs&>;

// SaveToXml and LoadFromXml share these names. They are the saved format: after a rename, the
// attribute of an older document would no longer be found and its setting would keep the value it
// had before loading.
const QString ActiveAttribute = QStringLiteral("Active");
const QString KeepPreDataAttribute = QStringLiteral("KeepPreData");
const QString PreDataLengthAttribute = QStringLiteral("PreDataLength");
const QString PostDataLengthAttribute = QStringLiteral("PostDataLength");
const QString OneShotAttribute = QStringLiteral("OneShot");
const QString ThresholdAttribute = QStringLiteral("Threshold");
const QString OffsetAttribute = QStringLiteral("Offset");
const QString BehaviorAttribute = QStringLiteral("Behavior");
const QString DataSourceAttribute = QStringLiteral("DataSource");

constexpr double LengthTolerance = 2.220446049250313e-16;

// Both empty, or both valid numbers within the values' tolerance.
bool SameConditionValue(const ZDataValue& a, const ZDataValue& b)
{
    if (!a.IsPresent() && !b.IsPresent())
        return true;
    return a.IsValid() && b.IsValid() && std::fabs(a.ToDouble() - b.ToDouble()) <= ZDataValue::Tolerance;
}

// The number a saved condition writes: NaN for an imaginary value.
double ConditionNumber(const ZDataValue& value)
{
    return value.ToDouble();
}

// The attribute's text when present and not empty.
bool ReadConditionText(const QDomElement& element, const QString& name, QString& text)
{
    text = element.attribute(name);
    return !text.isEmpty();
}

// An integer flag: non-zero is true, a text that is no integer reads false.
void ReadConditionFlag(const QDomElement& element, const QString& name, bool& flag)
{
    QString text;
    // A missing or empty attribute leaves the flag as it was, so the caller's present value serves
    // as the default.
    if (ReadConditionText(element, name, text))
        flag = text.toInt() != 0;
}

// Accepts a null bundle, which lets IsCalculatedInput and the sensor lookup treat "no bundle" and
// "no column" alike.
const ZDataMeasurement* MeasurementBehind(ZData::IDataBundle* bundle, int input)
{
    return bundle != nullptr ? bundle->GetInputMeasurementObject(input) : nullptr;
}

}  // namespace

// Only the id is stored; the source is neither looked up nor subscribed to here.
ZCondition::ZCondition(const QUuid& dataSource) : m_dataSource(dataSource) {}

ZCondition::~ZCondition()
{
    // The details can outlive the condition, and a Destroyed event raised later would call into a
    // deleted object if the handlers stayed.
    Unwatch(m_primaryDetail);
    for (IBundleDetail* detail : std::as_const(m_extraBundles))
        Unwatch(detail);
}

ZData::IRepository* ZCondition::Repository()
{
    return CurrentRepository();
}

// Goes by the id at each call, so a source that has left the repository gives null and not a stale
// pointer.
ZData::IDataSource* ZCondition::LiveSource() const
{
    ZData::IRepository* repository = Repository();
    return repository != nullptr && !m_dataSource.isNull() ? repository->GetDataSource(m_dataSource) : nullptr;
}

// ---- Settings ----

int ZCondition::SuspendSampling()
{
    return Ignored;
}

int ZCondition::ResumeSampling()
{
    return Ignored;
}

int ZCondition::SetActive(bool active)
{
    // The value is stored before the event, so handlers read the new state. An equal value raises
    // nothing, which also keeps a handler that sets the same value again from looping.
    if (active != m_active) {
        m_active = active;
        RaiseChanged();
    }
    return Ok;
}

int ZCondition::SetOneShot(bool oneShot)
{
    if (oneShot != m_oneShot) {
        m_oneShot = oneShot;
        RaiseChanged();
    }
    return Ok;
}

// Sets the flag without raising Changed, unlike SetOneShot.
void ZCondition::StoreOneShot(bool oneShot)
{
    m_oneShot = oneShot;
}

int ZCondition::SetBurstMode(int mode)
{
    if (mode == m_burstMode)
        return Ok;
    m_burstMode = mode;
    // The bundles known now get the mode here; one set or added later gets the stored mode from
    // Watch. A bundle that is both primary and further is simply given the same mode twice.
    if (m_primaryBundle != nullptr)
        m_primaryBundle->SetBurstMode(mode);
    for (auto it = m_extraBundles.cbegin(); it != m_extraBundles.cend(); ++it)
        it.key()->SetBurstMode(mode);
    RaiseChanged();
    return Ok;
}

int ZCondition::SetThreshold(const ZPhysicalQuantity& threshold)
{
    if (!SameConditionValue(threshold, m_threshold)) {
        m_threshold = threshold;
        RaiseChanged();
    }
    return Ok;
}

void ZCondition::SetThresholdNumber(double value)
{
    // The cast assigns only the ZDataValue part, so whatever ZPhysicalQuantity adds to it is kept.
    // No Changed is raised.
    static_cast<ZDataValue&>(m_threshold) = ZDataValue(value);
}

void ZCondition::SetOffsetNumber(double value)
{
    static_cast<ZDataValue&>(m_offset) = ZDataValue(value);
}

int ZCondition::SetOffset(const ZPhysicalQuantity& offset)
{
    if (!SameConditionValue(offset, m_offset)) {
        m_offset = offset;
        RaiseChanged();
    }
    return Ok;
}

int ZCondition::SetBehavior(int behavior)
{
    if (behavior != m_behavior) {
        m_behavior = behavior;
        RaiseChanged();
    }
    return Ok;
}

int ZCondition::SetSamplingRate(const SamplingRate& rate)
{
    // Stored without a comparison and without Changed, so listeners are not told of a new trigger
    // rate.
    m_triggerSamplingRate = rate;
    return Ok;
}

int ZCondition::SetKeepPreData(bool keep)
{
    if (keep != m_keepPreData) {
        m_keepPreData = keep;
        RaiseChanged();
    }
    return Ok;
}

bool ZCondition::DurationsEqual(const ZDuration& a, const ZDuration& b)
{
    // Copies are converted so that the stored durations keep their units. In seconds, 2 minutes
    // and 120 seconds compare as equal.
    ZDuration first = a;
    ZDuration second = b;
    first.ConvertToUnit(UnitIds::Seconds);
    second.ConvertToUnit(UnitIds::Seconds);
    return CompareWithTolerance(first.ToDouble(), second.ToDouble(), LengthTolerance) == 0;
}

int ZCondition::SetDataLengths(const ZConditionDataLengths& lengths)
{
    // Both lengths must be unchanged to return early; otherwise both are replaced under a single
    // Changed.
    if (DurationsEqual(lengths.preDataLength, m_preDataLength) &&
        DurationsEqual(lengths.postDataLength, m_postDataLength))
        return Ok;
    m_preDataLength = lengths.preDataLength;
    m_postDataLength = lengths.postDataLength;
    RaiseChanged();
    return Ok;
}

int ZCondition::FindFirstPassing(const ZDataValue* values, int count)
{
    // Values that cannot be compared never reach Test, so a test that remembers its previous value
    // is not disturbed by them. The loop ends at the first pass, and the rest of the block stays
    // untested.
    for (int i = 0; i < count; ++i)
        if (ConditionTester::IsComparable(values[i]) && Test(values[i]))
            return i;
    return -1;
}

void ZCondition::Fire(double value)
{
    // Neither the active nor the one-shot flag is looked at here. The caller decides whether
    // firing is allowed, as ConditionTesterAdapter does by asking IsActive before it tests.
    Conditions::ZConditionTriggeredEventArgs args;
    args.value = ZDataValue(value);
    Triggered.Raise(*this, args);
}

void ZCondition::RaiseChanged()
{
    Conditions::ZConditionEventArgs args;
    Changed.Raise(*this, args);
}

// ---- The data source ----

int ZCondition::SetDataSource(const QUuid& id)
{
    // Both refusals come before any member changes, so a failed call leaves the old source in
    // place. A null id is valid and detaches the condition, with 0 as its unit.
    if (!id.isNull()) {
        ZData::IRepository* repository = Repository();
        ZData::IDataSource* source = repository != nullptr ? repository->GetDataSource(id) : nullptr;
        if (source == nullptr)
            return ItemDoesNotExist;
        if (!IsMeasurementSourceType(static_cast<quint32>(source->GetDataSourceType())))
            return InvalidParameterValue;
        SubscribeToSource(*source, true);
        m_sourceUnit = source->GetDefaultUnit();
    } else {
        m_sourceUnit = 0;
    }
    const QUuid previous = m_dataSource;
    // Looked up before m_dataSource is replaced, because LiveSource goes by that id. It stays null
    // when the same id is set again; otherwise the unsubscribing below would take off the handlers
    // just added.
    ZData::IDataSource* previousSource = previous != id ? LiveSource() : nullptr;
    m_dataSource = id;
    // Ends a wait that LoadFromXml may have started for a source that was not there yet; the new
    // choice replaces it.
    WaitForSource(false);
    RaiseChanged();
    if (previousSource != nullptr)
        UnsubscribeFromSource(*previousSource);
    return Ok;
}

void ZCondition::SubscribeToSource(ZData::IDataSource& source, bool withUnitChanges)
{
    source.DataSourceDeleted.AddHandler(SourceDeletedDelegate(this, &ZCondition::OnDataSourceDeleted));
    // Deletion is followed in every case, unit changes only on request: SetDataSource and
    // OnDataSourceAdded ask for them, LoadFromXml and RecoverDataSource do not.
    if (!withUnitChanges)
        return;
    source.BaseUnitChanged.AddHandler(SourceUnitDelegate(this, &ZCondition::ForwardUnitChange));
    source.DefaultUnitChanged.AddHandler(SourceUnitDelegate(this, &ZCondition::ForwardUnitChange));
}

void ZCondition::UnsubscribeFromSource(ZData::IDataSource& source)
{
    // The delegates are built anew for the removal, so this counts on handlers being matched by
    // object and method. The unit handlers are removed without asking whether they had been added.
    source.DataSourceDeleted.RemoveHandler(SourceDeletedDelegate(this, &ZCondition::OnDataSourceDeleted));
    source.BaseUnitChanged.RemoveHandler(SourceUnitDelegate(this, &ZCondition::ForwardUnitChange));
    source.DefaultUnitChanged.RemoveHandler(SourceUnitDelegate(this, &ZCondition::ForwardUnitChange));
}

void ZCondition::WaitForSource(bool wait)
{
    ZData::IRepository* repository = Repository();
    if (repository == nullptr)
        return;
    const SourceAddedDelegate added(this, &ZCondition::OnDataSourceAdded);
    if (wait)
        repository->DataSourceAdded.AddHandler(added);
    else
        repository->DataSourceAdded.RemoveHandler(added);
}

void ZCondition::ForwardUnitChange(ZData::IDataSource&, ZData::ZUnitChangedEventArgs&)
{
    OnDataSourceUnitChanged();
}

void ZCondition::OnDataSourceDeleted(ZData::IDataSource& source, ZData::ZDataSourceDeletedEventArgs&)
{
    // Only the deletion of the column watched now can be undone into this condition, so only then
    // is a listener made.
    if (source.GetEUID() == m_dataSource) {
        auto listener = std::make_unique<ZRecoverableConditionDataSourceListener>(m_dataSource, this);
        // The snapshot must be taken before the id is cleared and the condition made inactive
        // below, or it would record the state after the deletion.
        listener->TakeSnapshot(*this);
        listener->Subscribe(&source);
        // Only the newest listener stays subscribed; the one under it is silenced until the newer
        // one has been used up.
        if (!m_listeners.empty() && m_listeners.back()->IsSubscribed())
            m_listeners.back()->Unsubscribe();
        m_listeners.push_back(std::move(listener));
    }
    // Cleared before SetActive, so that handlers of its Changed already find the condition without
    // a source.
    m_dataSource = QUuid();
    SetActive(false);
    UnsubscribeFromSource(source);
}

void ZCondition::RecoverDataSource(const QUuid& source, int behavior, double threshold, bool keepPreData,
                                   double dataLengthSeconds)
{
    // The caller is the listener taken off the stack: it, and the id it
    // passed, stay alive until this returns.
    std::unique_ptr<ZRecoverableConditionDataSourceListener> recovered;
    // The listener is moved out before the pop, since popping the owning pointer in place would
    // destroy the caller in the middle of its own call.
    if (!m_listeners.empty()) {
        recovered = std::move(m_listeners.back());
        m_listeners.pop_back();
    }
    // The listener underneath is now the newest and must listen again. If column A was deleted and
    // then B, undoing B's deletion arms the listener for A, so the undo steps run in reverse
    // order.
    if (!m_listeners.empty() && !m_listeners.back()->IsSubscribed())
        m_listeners.back()->Resubscribe();
    ZData::IRepository* repository = Repository();
    ZData::IDataSource* live = repository != nullptr ? repository->GetDataSource(source) : nullptr;
    // The stack has been put in order by now, so it stays right even when the source cannot be
    // found and the settings are left alone.
    if (live == nullptr)
        return;
    m_dataSource = source;
    SetActive(true);
    m_behavior = behavior;
    m_threshold = ZPhysicalQuantity(threshold, 0);
    m_keepPreData = keepPreData;
    // The snapshot keeps the pre-data length only; the post-data length
    // stays what it is.
    m_preDataLength = ZDuration(dataLengthSeconds, UnitIds::Seconds);
    // SetActive above may already have raised Changed, but before the other settings were back.
    // This one tells listeners of the complete restored state.
    RaiseChanged();
    SubscribeToSource(*live, false);
}

void ZCondition::OnDataSourceAdded(ZData::IRepository&, ZData::ZDataSourceEventArgs& args)
{
    // While the condition waits, this runs for sources of any id, so the others are passed over
    // and the wait goes on.
    if (args.source == nullptr || args.source->GetEUID() != m_dataSource)
        return;
    // The wait ends once the id has appeared, even if the type check below then turns the source
    // down.
    WaitForSource(false);
    if (!IsMeasurementSourceType(static_cast<quint32>(args.source->GetDataSourceType())))
        return;
    SubscribeToSource(*args.source, true);
    m_sourceUnit = args.source->GetDefaultUnit();
}

// ---- Bundles ----

int ZCondition::FindInputSensor(ZData::IDataBundle* bundle, int input, Drosk::ISensor*& sensor)
{
    // Cleared first so that a failed lookup gives null. UpdateTriggerSensors relies on this: it
    // reuses one variable for several lookups and does not look at the code.
    sensor = nullptr;
    Drosk::IMeasurement* measurement = nullptr;
    const int code = FindInputMeasurement(bundle, input, measurement);
    if (code == Ok)
        sensor = measurement->GetSensor();
    return code;
}

// The code tells the cases apart: Ignored for no bundle, InvalidParameterValue when the input has
// no sensor column in the repository, and NotSupported for a sensor column without a hardware
// measurement.
int ZCondition::FindInputMeasurement(ZData::IDataBundle* bundle, int input, Drosk::IMeasurement*& measurement)
{
    measurement = nullptr;
    if (bundle == nullptr)
        return Ignored;
    const ZDataMeasurement* column = MeasurementBehind(bundle, input);
    if (column == nullptr || column->GetEUID().isNull())
        return InvalidParameterValue;
    ZData::IRepository* repository = Repository();
    ZData::IDataSource* source = repository != nullptr ? repository->GetSensorMeasurement(column->GetEUID()) : nullptr;
    const auto* sensorColumn = dynamic_cast<const ZData::ISensorMeasurement*>(source);
    if (sensorColumn == nullptr)
        return InvalidParameterValue;
    measurement = sensorColumn->GetHardwareMeasurement();
    return measurement != nullptr ? Ok : NotSupported;
}

bool ZCondition::IsCalculatedInput(ZData::IDataBundle* bundle, int input)
{
    const ZDataMeasurement* column = MeasurementBehind(bundle, input);
    return column != nullptr && column->GetDataSourceType() == static_cast<int>(ZDataSourceType::Calculation);
}

bool ZCondition::IsAcceptable(ZData::IDataBundle* bundle, int input)
{
    Drosk::ISensor* sensor = nullptr;
    // A sensor column without a hardware measurement gives NotSupported, not Ok, so such a bundle
    // is accepted only through a calculated column at input 1.
    return FindInputSensor(bundle, input, sensor) == Ok || IsCalculatedInput(bundle, 1);
}

IBundleDetail* ZCondition::Watch(ZData::IDataBundle* bundle)
{
    // Done before the repository is asked, so the bundle takes over the burst mode even when no
    // detail is found. The null returned then is stored like any other detail, and Unwatch accepts
    // it.
    bundle->SetBurstMode(m_burstMode);
    ZData::IRepository* repository = Repository();
    IBundleDetail* detail = repository != nullptr ? repository->GetBundleDetail(bundle) : nullptr;
    if (detail != nullptr)
        detail->Destroyed.AddHandler(BundleDeletedDelegate(this, &ZCondition::OnDataBundleDeleted));
    return detail;
}

void ZCondition::Unwatch(IBundleDetail* detail)
{
    if (detail != nullptr)
        detail->Destroyed.RemoveHandler(BundleDeletedDelegate(this, &ZCondition::OnDataBundleDeleted));
}

int ZCondition::SetDataBundle(ZData::IDataBundle* bundle, int input)
{
    if (bundle == m_primaryBundle && input == m_inputIndex)
        return Ignored;
    // A null bundle is refused, so the primary bundle cannot be cleared through this call.
    if (bundle == nullptr || !IsAcceptable(bundle, input))
        return Ignored;
    if (bundle != m_primaryBundle && m_primaryBundle != nullptr) {
        // The same bundle may also be a further one and stay followed there.
        if (!m_extraBundles.contains(m_primaryBundle))
            Unwatch(m_primaryDetail);
    }
    m_primaryBundle = bundle;
    m_primaryDetail = Watch(bundle);
    m_inputIndex = input;
    // The bundle and the input index must be stored by now, because both recomputations read them
    // from the members.
    UpdateTriggerSensors();
    RecomputeHasCalculatedInput();
    RaiseChanged();
    return Ok;
}

int ZCondition::AddDataBundle(ZData::IDataBundle* bundle)
{
    // Further bundles come without an input index of their own and are judged by input 1.
    if (bundle == nullptr || m_extraBundles.contains(bundle) || !IsAcceptable(bundle, 1))
        return Ignored;
    m_extraBundles.insert(bundle, Watch(bundle));
    RecomputeHasCalculatedInput();
    UpdateTriggerSensors();
    RaiseChanged();
    return Ok;
}

int ZCondition::RemoveDataBundle(ZData::IDataBundle* bundle)
{
    const auto it = m_extraBundles.find(bundle);
    if (it == m_extraBundles.end())
        return Ignored;
    // If the bundle is also the primary one, its Destroyed handler is still needed to clear that
    // pointer later.
    if (bundle != m_primaryBundle)
        Unwatch(it.value());
    m_extraBundles.erase(it);
    UpdateTriggerSensors();
    RecomputeHasCalculatedInput();
    RaiseChanged();
    return Ok;
}

void ZCondition::ClearExtraBundles()
{
    // The primary bundle's handler is spared, as in RemoveDataBundle, but no Changed is raised
    // here.
    for (auto it = m_extraBundles.cbegin(); it != m_extraBundles.cend(); ++it) {
        if (it.key() != m_primaryBundle)
            Unwatch(it.value());
    }
    m_extraBundles.clear();
    UpdateTriggerSensors();
    RecomputeHasCalculatedInput();
}

QList<ZData::IDataBundle*> ZCondition::GetDataBundles() const
{
    QList<ZData::IDataBundle*> bundles;
    // The primary bundle comes first. One that is also a further bundle appears twice in the list.
    if (m_primaryBundle != nullptr)
        bundles.append(m_primaryBundle);
    bundles.append(m_extraBundles.keys());
    return bundles;
}

int ZCondition::GetDataBundle(ZData::IDataBundle*& bundle, int& input) const
{
    bundle = m_primaryBundle;
    input = m_inputIndex;
    // The answer is Ok even without a primary bundle, so callers must check the pointer for null.
    return Ok;
}

void ZCondition::OnDataBundleDeleted(IBundleDetail& detail)
{
    // Both entries go when one bundle was primary and further at once.
    detail.Destroyed.RemoveHandler(BundleDeletedDelegate(this, &ZCondition::OnDataBundleDeleted));
    // The match is made by the detail, since that is what the event hands over. The bundle
    // pointers are only dropped, never used, because the bundle is going away.
    if (m_primaryDetail == &detail) {
        m_primaryBundle = nullptr;
        m_primaryDetail = nullptr;
    }
    // The erase call returns the following entry, so the iterator is advanced only when nothing
    // was erased.
    for (auto it = m_extraBundles.begin(); it != m_extraBundles.end();) {
        if (it.value() == &detail)
            it = m_extraBundles.erase(it);
        else
            ++it;
    }
}

void ZCondition::RecomputeHasCalculatedInput()
{
    // For the primary bundle both input 0 and the chosen input count. The further bundles are
    // checked at the primary's input index, and the loop stops at the first calculated column.
    bool calculated = m_primaryBundle != nullptr &&
                      (IsCalculatedInput(m_primaryBundle, 0) || IsCalculatedInput(m_primaryBundle, m_inputIndex));
    for (auto it = m_extraBundles.cbegin(); !calculated && it != m_extraBundles.cend(); ++it)
        calculated = IsCalculatedInput(it.key(), m_inputIndex);
    m_hasCalculatedInput = calculated;
}

void ZCondition::AddTriggerSensor(Drosk::ISensor* sensor)
{
    // Several inputs can lead to the same sensor, which is listed once. Null, the mark of a failed
    // lookup, is dropped here so that callers need not check.
    if (sensor != nullptr && !m_triggerSensors.contains(sensor))
        m_triggerSensors.append(sensor);
}

void ZCondition::AddCalculationSensors(ZData::IDataBundle* bundle, int input)
{
    ZDataMeasurement* column = bundle->GetInputMeasurementObject(input);
    if (column == nullptr || column->GetDataSourceType() != static_cast<int>(ZDataSourceType::Calculation))
        return;
    // A calculated column has no sensor of its own, so the columns it is computed from are
    // collected, and the sensors of those with a hardware measurement are taken.
    auto* calculation = dynamic_cast<ZData::ICalculationMeasurement*>(column->GetDataSourceInterface());
    ZData::IRepository* repository = Repository();
    if (calculation == nullptr || repository == nullptr)
        return;
    QList<ZDataToken> tokens;
    calculation->CollectSourceTokens(true, true, tokens);
    for (const ZDataToken& token : std::as_const(tokens)) {
        const auto* sensorColumn =
            dynamic_cast<const ZData::ISensorMeasurement*>(repository->GetSensorMeasurement(token.GetEUID()));
        if (sensorColumn != nullptr && sensorColumn->GetHardwareMeasurement() != nullptr)
            AddTriggerSensor(sensorColumn->GetHardwareSensor());
    }
}

void ZCondition::UpdateTriggerSensors()
{
    // The list is rebuilt from empty, in a fixed order: the sensor of the primary's chosen input,
    // that of its input 0, those behind its calculation, then those of the further bundles.
    m_triggerSensors.clear();
    Drosk::ISensor* sensor = nullptr;
    if (m_primaryBundle != nullptr) {
        FindInputSensor(m_primaryBundle, m_inputIndex, sensor);
        AddTriggerSensor(sensor);
        FindInputSensor(m_primaryBundle, 0, sensor);
        AddTriggerSensor(sensor);
        AddCalculationSensors(m_primaryBundle, m_inputIndex);
    }
    for (auto it = m_extraBundles.cbegin(); it != m_extraBundles.cend(); ++it) {
        FindInputSensor(it.key(), 1, sensor);
        AddTriggerSensor(sensor);
        AddCalculationSensors(it.key(), m_inputIndex);
    }
}

// ---- Copying ----

void ZCondition::CopyFrom(const ZCondition& other)
{
    const ZConditionDataLengths lengths = other.GetDataLengths();
    m_preDataLength = lengths.preDataLength;
    m_postDataLength = lengths.postDataLength;
    m_active = other.m_active;
    m_oneShot = other.m_oneShot;
    m_threshold = other.m_threshold;
    m_burstMode = other.m_burstMode;
    m_offset = other.m_offset;
    m_behavior = other.m_behavior;
    m_dataSource = other.m_dataSource;
    m_triggerSamplingRate = other.m_triggerSamplingRate;
    m_keepPreData = other.m_keepPreData;
    // Without a primary bundle in the other condition, the present one stays. If both have the
    // same one, it is already followed and needs no second handler.
    if (other.m_primaryBundle != nullptr && other.m_primaryBundle != m_primaryBundle) {
        if (!m_extraBundles.contains(m_primaryBundle))
            Unwatch(m_primaryDetail);
        m_primaryBundle = other.m_primaryBundle;
        m_primaryDetail = Watch(m_primaryBundle);
    }
    // The handlers must come off before the map is cleared, because the details are reached only
    // through its values.
    for (auto it = m_extraBundles.cbegin(); it != m_extraBundles.cend(); ++it)
        if (it.key() != m_primaryBundle)
            Unwatch(it.value());
    m_extraBundles.clear();
    // Each bundle is watched by this condition in its own right. Watch also passes on m_burstMode,
    // which is why that member is copied further up.
    for (auto it = other.m_extraBundles.cbegin(); it != other.m_extraBundles.cend(); ++it)
        m_extraBundles.insert(it.key(), Watch(it.key()));
    // The sensors behind the copied bundles: a trigger's rate reaches them.
    m_triggerSensors = other.m_triggerSensors;
}

// ---- XML ----

void ZCondition::SaveToXml(QDomElement& element) const
{
    // The lengths are kept in seconds from the first save on.
    m_preDataLength.ConvertToUnit(UnitIds::Seconds);
    m_postDataLength.ConvertToUnit(UnitIds::Seconds);
    WriteIntAttribute(element, ActiveAttribute, m_active ? 1 : 0);
    WriteIntAttribute(element, KeepPreDataAttribute, m_keepPreData ? 1 : 0);
    // LoadFromXml takes these numbers as seconds, so the conversion has to come before they are
    // written: a length of 2 minutes is saved as 120.
    WriteDoubleAttribute(element, PreDataLengthAttribute, ConditionNumber(m_preDataLength));
    WriteDoubleAttribute(element, PostDataLengthAttribute, ConditionNumber(m_postDataLength));
    WriteIntAttribute(element, OneShotAttribute, m_oneShot ? 1 : 0);
    WriteDoubleAttribute(element, ThresholdAttribute, ConditionNumber(m_threshold));
    WriteDoubleAttribute(element, OffsetAttribute, ConditionNumber(m_offset));
    // A code outside 0 to 6 is written as the bad-value name, which is neither a known name nor a
    // number and so loads as BehaviorNone.
    element.setAttribute(BehaviorAttribute, Conditions::ConditionBehaviorName(m_behavior));
    element.setAttribute(DataSourceAttribute, m_dataSource.toString());
}

bool ZCondition::LoadFromXml(const QDomElement& element)
{
    if (element.isNull())
        return false;
    // The members are written directly, so loading raises no Changed. A setting whose attribute is
    // missing keeps its present value.
    ReadConditionFlag(element, ActiveAttribute, m_active);
    ReadConditionFlag(element, KeepPreDataAttribute, m_keepPreData);
    double number = 0.0;
    if (ReadDoubleAttribute(element, PreDataLengthAttribute, number))
        m_preDataLength = ZDuration(number, UnitIds::Seconds);
    if (ReadDoubleAttribute(element, PostDataLengthAttribute, number))
        m_postDataLength = ZDuration(number, UnitIds::Seconds);
    ReadConditionFlag(element, OneShotAttribute, m_oneShot);
    // Only the number is saved, so the loaded threshold and offset are built with 0 as their
    // second argument, whatever they held before.
    if (ReadDoubleAttribute(element, ThresholdAttribute, number))
        m_threshold = ZPhysicalQuantity(number, 0);
    if (ReadDoubleAttribute(element, OffsetAttribute, number))
        m_offset = ZPhysicalQuantity(number, 0);
    QString text;
    if (ReadConditionText(element, BehaviorAttribute, text))
        m_behavior = Conditions::ConditionBehaviorFromText(text);
    if (ReadConditionText(element, DataSourceAttribute, text)) {
        m_dataSource = QUuid(text);
        if (!m_dataSource.isNull()) {
            ZData::IRepository* repository = Repository();
            ZData::IDataSource* source = repository != nullptr ? repository->GetDataSource(m_dataSource) : nullptr;
            // The condition may be loaded before its column. It then keeps the id and waits, and
            // OnDataSourceAdded subscribes once a source with that id arrives.
            if (source == nullptr)
                WaitForSource(true);
            else if (IsMeasurementSourceType(static_cast<quint32>(source->GetDataSourceType())))
                SubscribeToSource(*source, false);
        }
    }
    return true;
}
