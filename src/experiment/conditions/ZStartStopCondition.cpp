#include "experiment/conditions/ZStartStopCondition.h"

#include "core/events/ZDelegate.h"
#include "data/bundles/base/IDataBundle.h"
#include "data/bundles/kinds/IDataBundle1D.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/repository/RepositoryEventArgs.h"
#include "data/sources/IDataSource.h"
#include "data/values/UnitIds.h"
#include "data/values/ZDuration.h"
#include "data/values/ZUnitConverter.h"
#include "experiment/ExperimentControlResult.h"
#include "experiment/conditions/ConditionTesterAdapter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const QString UseHardwareTriggeringAttribute = QStringLiteral("UseHardwareTriggering");

using SourceReplacedDelegate = ZTwoArgDelegate<ZStartStopCondition, ZStartStopCondition, ZData::IRepository&,
                                               ZData::ZDataSourceReplacedEventArgs&>;

// The converter from one unit to another (no change while either is unset
// or the two are in different groups).
ZUnitConverter MakeConditionUnitConverter(int from, int to)
{
    ZUnitConverter converter;
    converter.SetBaseUnit(from);
    converter.SetConverterUnit(to);
    return converter;
}

// A start's time is written twice: as the Threshold, in seconds, and as the
// Offset, which older workbooks kept in the unit the time was typed in (a
// start after 1500 ms as Threshold 1.5, Offset 1500). Such an Offset is the
// Threshold's time in one of these units.
constexpr std::array<int, 5> TypedTimeUnits{UnitIds::Milliseconds, UnitIds::Microseconds, UnitIds::Minutes,
                                            UnitIds::Hours, UnitIds::Days};
// The texts keep six significant digits.
constexpr double WrittenTimeTolerance = 1e-5;

// The Offset in seconds: the Threshold when the Offset is the Threshold's
// time in another unit, else the Offset as it was read.
double OffsetInSeconds(double threshold, double offset)
{
    if (!std::isfinite(threshold) || !std::isfinite(offset) || threshold == 0.0 || offset == threshold)
        return offset;
    for (const int unit : TypedTimeUnits) {
        ZDuration time(offset, unit);
        if (time.ConvertToUnit(UnitIds::Seconds) &&
            std::abs(time.ToDouble() - threshold) <= WrittenTimeTolerance * std::abs(threshold))
            return threshold;
    }
    return offset;
}

}  // namespace

ZStartStopCondition::ZStartStopCondition(bool isStartCondition)
    : m_isStartCondition(isStartCondition), m_link(std::make_shared<ConditionTesterLink>())
{
    m_link->condition = this;
    StoreOneShot(true);
    if (ZData::IRepository* repository = Repository())
        repository->DataSourceReplaced.AddHandler(
            SourceReplacedDelegate(this, &ZStartStopCondition::OnDataSourceReplaced));
}

ZStartStopCondition::~ZStartStopCondition()
{
    m_link->condition = nullptr;
    ReleaseConditionBundle();
}

int ZStartStopCondition::SetOneShot(bool)
{
    return ExperimentControls::NotSupported;
}

bool ZStartStopCondition::Test(const ZDataValue& value)
{
    return m_tester != nullptr && m_tester->Test(value);
}

int ZStartStopCondition::FindFirstPassing(const ZDataValue* values, int count)
{
    return m_tester != nullptr ? m_tester->FindFirstPass(values, count) : -1;
}

bool ZStartStopCondition::SetUseHardwareTriggering(bool use)
{
    m_useHardwareTriggering = use;
    return true;
}

void ZStartStopCondition::Fire(double value)
{
    Disarm();
    ZCondition::Fire(value);
}

void ZStartStopCondition::CopyFrom(const ZCondition& other)
{
    ZCondition::CopyFrom(other);
    if (const auto* startStop = dynamic_cast<const ZStartStopCondition*>(&other)) {
        m_useHardwareTriggering = startStop->m_useHardwareTriggering;
        m_isStartCondition = startStop->m_isStartCondition;
    }
}

void ZStartStopCondition::SaveToXml(QDomElement& element) const
{
    ZCondition::SaveToXml(element);
    element.setAttribute(UseHardwareTriggeringAttribute, m_useHardwareTriggering ? 1 : 0);
}

bool ZStartStopCondition::LoadFromXml(const QDomElement& element)
{
    if (!ZCondition::LoadFromXml(element))
        return false;
    const QString text = element.attribute(UseHardwareTriggeringAttribute);
    if (!text.isEmpty())
        m_useHardwareTriggering = text.toInt() != 0;
    // The level is Threshold − Offset: both in seconds, or a start after
    // 1500 ms would wait for 1.5 − 1500, which the time never rises above.
    if (m_isStartCondition)
        SetOffsetNumber(OffsetInSeconds(GetThreshold().ToDouble(), GetOffset().ToDouble()));
    return true;
}

void ZStartStopCondition::OnDataSourceUnitChanged()
{
    const ZData::IDataSource* source = LiveSource();
    if (source == nullptr)
        return;
    const int defaultUnit = source->GetDefaultUnit();
    ZDataValue threshold(GetThreshold());
    MakeConditionUnitConverter(GetSourceUnit(), defaultUnit).ConvertFromBaseUnit(threshold);
    SetThresholdNumber(threshold.ToDouble());
    SetSourceUnit(defaultUnit);
}

void ZStartStopCondition::OnDataSourceReplaced(ZData::IRepository&, ZData::ZDataSourceReplacedEventArgs& args)
{
    if (args.oldId == GetDataSourceId())
        SetDataSource(args.newId);
}

// ---- Arming ----

void ZStartStopCondition::Arm()
{
    if (!IsActive())
        return;
    ZDataValue level = ZDataValue(GetThreshold()) - ZDataValue(GetOffset());
    if (const ZData::IDataSource* source = LiveSource())
        MakeConditionUnitConverter(source->GetDefaultUnit(), source->GetBaseUnit()).ConvertFromBaseUnit(level);
    if (std::unique_ptr<ConditionTester> tester = ConditionTester::Make(GetBehavior(), level))
        m_tester = std::move(tester);
    if (m_conditionBundle == nullptr)
        MakeConditionBundle();
}

void ZStartStopCondition::MakeConditionBundle()
{
    ZData::IRepository* repository = Repository();
    if (repository == nullptr)
        return;
    // The source's current data set; an empty token without a source, so
    // that no sample ever reaches the tester.
    ZDataToken token;
    if (const ZData::IDataMeasurement* measurement = repository->GetSourceWithDataSets(GetDataSourceId()))
        token = repository->GetDataSetToken(GetDataSourceId(), measurement->GetCurrentDataSetID());
    ZData::IDataBundle1D* bundle = repository->CreateBundle1D(this);
    if (bundle == nullptr)
        return;
    m_conditionBundle = bundle;
    // One-dimensional bundles keep no update queue, so the queueing stays
    // off without being set.
    m_conditionBundle->DetachAllInputs();
    m_conditionBundle->SetInputSource(0, token);
    ConditionTesterAdapter* adapter = CreateTesterAdapter();
    m_conditionBundle->AddInputAdapter(0, adapter);
    if (adapter->GetDownstream() == nullptr)
        delete adapter;
}

ConditionTesterAdapter* ZStartStopCondition::CreateTesterAdapter()
{
    return new ConditionTesterAdapter(m_link);
}

void ZStartStopCondition::Disarm()
{
    if (!IsActive())
        return;
    SetActive(false);
    m_tester.reset();
    ReleaseConditionBundle();
}

void ZStartStopCondition::ReleaseConditionBundle()
{
    if (m_conditionBundle == nullptr)
        return;
    ZData::IDataBundle* bundle = m_conditionBundle;
    m_conditionBundle = nullptr;
    if (ZData::IRepository* repository = Repository())
        repository->DeleteBundle(bundle);
}
