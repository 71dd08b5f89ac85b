#include "app/displays/meters/MultiMeterViewModel.h"

#include "app/bridge/PageScriptText.h"
#include "app/displays/meters/MeterBundles.h"
#include "app/displays/meters/MeterKeys.h"
#include "app/engine/handler/HandlerParams.h"
#include "core/events/ZDelegate.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/bundles/kinds/IDataBundle1D.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/sources/IDataSource.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZUnitConverter.h"

#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using MultiMeterDataChangedDelegate =
    ZTwoArgDelegate<ViewModelBase, ViewModelBase, ZData::IDataBundle&, ZData::ZBundleDataChangedEventArgs&>;
using MultiMeterDataSetDelegate = ZTwoArgDelegate<MultiMeterViewModel, MultiMeterViewModel, ZData::IDataBundle&,
                                                  ZData::ZInputDataSetChangedEventArgs&>;
using MultiMeterStatisticsDelegate =
    ZTwoArgDelegate<MultiMeterViewModel, MultiMeterViewModel, ZData::IDataBundle&, ZData::ZDataStatsEventArgs&>;
using MultiMeterColorDelegate =
    ZTwoArgDelegate<ViewModelBase, ViewModelBase, ZData::IDataInfo&, ZData::ZDataSymbolChangedEventArgs&>;

constexpr char kMultiMeterBundleElement[] = "DataBundle";
constexpr double kMultiMeterAxisMarginFraction = 0.05;

// The bound in the new unit; nothing when the conversion gives no finite
// number, so that the axis keeps the bound it had.
std::optional<double> ConvertedAxisBound(double value, int oldUnit, int newUnit)
{
    ZUnitConverter converter;
    converter.SetBaseUnit(oldUnit);
    converter.SetConverterUnit(newUnit);
    ZDataValue converted(value);
    converter.ConvertFromBaseUnit(converted);
    const double result = converted.IsValid() ? converted.ToDouble() : std::nan("");
    return std::isfinite(result) ? std::optional<double>(result) : std::nullopt;
}

}  // namespace

MultiMeterViewModel::MultiMeterViewModel(const QUuid& id) : ViewModelBase(id, kType)
{
    AddBar();
}

MultiMeterViewModel::~MultiMeterViewModel()
{
    if (m_connectedBarIndex >= 0 && m_connectedBarIndex < BundleCount())
        DetachDataInterface(m_bars[static_cast<std::size_t>(m_connectedBarIndex)]);
    m_connectedBarIndex = -1;
    for (ZData::IDataBundle1D* bundle : m_bars)
        ReleaseBar(bundle);
    m_bars.clear();
}

ZData::IDataBundle1D* MultiMeterViewModel::AddBar()
{
    ZData::IDataBundle1D* bundle = MeterBundles::CreateMeterBundle(*this);
    if (bundle == nullptr)
        return nullptr;
    bundle->DataChanged.AddHandler(MultiMeterDataChangedDelegate(this, &ViewModelBase::OnBundleDataChanged));
    bundle->InputDataSetChanged.AddHandler(
        MultiMeterDataSetDelegate(this, &MultiMeterViewModel::OnInputDataSetChanged));
    bundle->Statistics.AddHandler(MultiMeterStatisticsDelegate(this, &MultiMeterViewModel::OnBundleStatistics));
    m_bars.push_back(bundle);
    return bundle;
}

void MultiMeterViewModel::ReleaseBar(ZData::IDataBundle1D* bundle)
{
    bundle->DataChanged.RemoveHandler(MultiMeterDataChangedDelegate(this, &ViewModelBase::OnBundleDataChanged));
    bundle->InputDataSetChanged.RemoveHandler(
        MultiMeterDataSetDelegate(this, &MultiMeterViewModel::OnInputDataSetChanged));
    bundle->Statistics.RemoveHandler(MultiMeterStatisticsDelegate(this, &MultiMeterViewModel::OnBundleStatistics));
    if (ZData::IDataInfo* dataSet = MeterBundles::BoundDataSet(*bundle))
        dataSet->DataSymbolChanged.RemoveHandler(MultiMeterColorDelegate(this, &ViewModelBase::OnDataSetColorChanged));
    MeterBundles::DeleteMeterBundle(bundle);
}

int MultiMeterViewModel::IndexOfBundle(const ZData::IDataBundle& bundle) const
{
    for (std::size_t i = 0; i < m_bars.size(); ++i) {
        if (static_cast<const ZData::IDataBundle*>(m_bars[i]) == &bundle)
            return static_cast<int>(i);
    }
    return -1;
}

bool MultiMeterViewModel::IsConnectedBar(const ZData::IDataBundle& bundle) const
{
    return m_connectedBarIndex >= 0 && IndexOfBundle(bundle) == m_connectedBarIndex;
}

// ---- workbook ----

void MultiMeterViewModel::SaveToXml(QDomElement& element)
{
    QDomDocument document = element.ownerDocument();
    for (ZData::IDataBundle1D* bundle : m_bars) {
        QDomElement bundleElement = document.createElement(QString::fromLatin1(kMultiMeterBundleElement));
        bundle->SaveToXml(bundleElement);
        element.appendChild(bundleElement);
    }
}

void MultiMeterViewModel::LoadFromXml(const QDomElement& element)
{
    const QString name = QString::fromLatin1(kMultiMeterBundleElement);
    QDomElement bundleElement = element.firstChildElement(name);
    for (std::size_t i = 0; i < m_bars.size() && !bundleElement.isNull(); ++i) {
        m_bars[i]->LoadFromXml(bundleElement);
        bundleElement = bundleElement.nextSiblingElement(name);
    }
}

// ---- events ----

void MultiMeterViewModel::PushMeasurementChanged(ZData::IDataBundle& bundle, const QUuid& euid)
{
    PushMeasurementChanged(bundle, euid, MeterBundles::BoundRunNumber(bundle));
}

void MultiMeterViewModel::PushMeasurementChanged(ZData::IDataBundle& bundle, const QUuid& euid, int runNumber)
{
    PushEvent(MeterKeys::DataInterfaceMeasurementChanged,
              MeterBundles::DataInterfaceBody(bundle.GetBundleId(), euid, runNumber));
}

void MultiMeterViewModel::OnInputDataSourceChanged(ZData::IDataBundle& bundle,
                                                   ZData::ZInputDataSourceChangedEventArgs& args)
{
    ViewModelBase::OnInputDataSourceChanged(bundle, args);
    if (IsConnectedBar(bundle))
        PushMeasurementChanged(bundle, args.newSource != nullptr ? args.newSource->GetEUID() : QUuid());
}

void MultiMeterViewModel::OnInputDataSetChanged(ZData::IDataBundle& bundle, ZData::ZInputDataSetChangedEventArgs&)
{
    if (!IsConnectedBar(bundle))
        return;
    PushEvent(MeterKeys::DataInterfaceDataSetChanged,
              MeterBundles::DataInterfaceBody(bundle.GetBundleId(), MeterBundles::BoundSourceId(bundle),
                                              MeterBundles::BoundRunNumber(bundle)));
}

void MultiMeterViewModel::OnBundleStatistics(ZData::IDataBundle& bundle, ZData::ZDataStatsEventArgs& args)
{
    PushEvent(MeterKeys::StatisticsChanged,
              FormatEventBody("%1, BarIndex: %2", {ScriptFragment{MeterBundles::StatisticsListBody(bundle, args)},
                                                    IndexOfBundle(bundle)}));
}

// ---- axis ----

bool MultiMeterViewModel::WidenAxisTo(double value)
{
    if (std::isnan(value))
        return false;
    if (m_axisMinimum > value) {
        m_axisMinimum = value;
        // A reversed range gets a span of one above the value.
        if (value > m_axisMaximum)
            m_axisMaximum = value + 1.0;
        return true;
    }
    if (value > m_axisMaximum) {
        m_axisMaximum = value;
        return true;
    }
    return false;
}

void MultiMeterViewModel::ConvertAxisBounds(int oldUnit, int newUnit, bool rescale)
{
    const std::optional<double> minimum = ConvertedAxisBound(m_axisMinimum, oldUnit, newUnit);
    const std::optional<double> maximum = ConvertedAxisBound(m_axisMaximum, oldUnit, newUnit);
    // Both bounds move together, or the axis keeps the range it had.
    if (minimum && maximum) {
        m_axisMinimum = *minimum;
        m_axisMaximum = *maximum;
    }
    if (rescale) {
        bool grewTop = false;
        bool grewBottom = false;
        for (ZData::IDataBundle1D* bundle : m_bars) {
            ZDataValue last;
            if (bundle->GetLastValue(last) != 0 || !last.IsValid())
                continue;
            const double value = last.ToDouble();
            if (value > m_axisMaximum) {
                m_axisMaximum = value;
                grewTop = true;
            } else if (value < m_axisMinimum) {
                m_axisMinimum = value;
                grewBottom = true;
            }
        }
        const double margin = (m_axisMaximum - m_axisMinimum) * kMultiMeterAxisMarginFraction;
        if (grewTop)
            m_axisMaximum += margin;
        if (grewBottom)
            m_axisMinimum -= margin;
    }
    PushAxisBoundsChanged();
}

void MultiMeterViewModel::PushAxisBoundsChanged()
{
    // The page keeps the bounds it has rather than read a bound that is not
    // a number.
    if (!std::isfinite(m_axisMinimum) || !std::isfinite(m_axisMaximum))
        return;
    const std::string bounds =
        FormatEventBody("{AxisID:\"%1\",AxisBoundsMinimum:%2,AxisBoundsMaximum:%3}",
                        {HandlerParams::EuidText(m_axisId), ScriptNumber{m_axisMinimum}, ScriptNumber{m_axisMaximum}});
    PushEvent(MeterKeys::AxisBoundsChanged,
              FormatEventBody("\"AxisBoundsChangedInfoList\": [%1]", {ScriptFragment{bounds}}));
}
