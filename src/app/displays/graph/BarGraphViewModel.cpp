/*
 * Feeds a bar graph from data interfaces, bundles whose input 0 is the x column and input 1 the
 * bar values, and from one separate label bundle that reads the x axis column. When values arrive,
 * OnDataInterfaceDataChanged first writes labels for rows that have none; the label bundle's own
 * change event then tells the page that labels changed. When recording stops, the last automatic
 * label is taken back if it belonged to a preview bar. The ids of the two default columns are
 * static, so all bar graphs share them.
 */
#include "app/displays/graph/BarGraphViewModel.h"

#include "app/displays/graph/BarGraphKeys.h"
#include "core/events/ZDelegate.h"
#include "core/text/StringTable.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/bundles/kinds/IDataBundlenD.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataGroupTypes.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZNumberedObjectID.h"
#include "data/values/ZStringDataValue.h"
#include "experiment/ExperimentControlEventArgs.h"
#include "experiment/IExperimentControl.h"

#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <algorithm>

namespace {

constexpr int kBarLabelTemplateString = 20663;
constexpr int kBarLengthMode = 2;
constexpr int kBarTextValueType = 2;
constexpr int kBarValueReadBlock = 65536;
// These two margins replace whatever the caller of ScaleToFitData passes.
constexpr double kBarFitLowerMargin = 0.05;
constexpr double kBarFitUpperMargin = 1.0;

using BarLabelsChangedDelegate = ZTwoArgDelegate<BarGraphViewModel, BarGraphViewModel, ZData::IDataBundle&,
                                                 ZData::ZBundleDataChangedEventArgs&>;

ZData::IDataMeasurement* BarColumnOf(const QUuid& euid)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    return repository == nullptr || euid.isNull() ? nullptr : repository->GetSourceWithDataSets(euid);
}

// The input reads a user-entered column that holds text.
bool IsTypedTextInput(ZData::IDataBundle& bundle, int input)
{
    ZData::IDataSource* source = bundle.GetInputDataSource(input);
    return source != nullptr && IsUserEnteredSourceType(source->GetDataSourceType()) &&
           source->GetValueType() == kBarTextValueType;
}

// Null while the input has no data set bound. FindDataInterfaceForRun uses this to recognise an
// interface still waiting for its run.
ZData::IDataInfo* BarUpstreamDataSet(ZData::IDataBundle& bundle, int input)
{
    ZData::IDataRead* upstream = bundle.GetInputUpstream(input);
    return upstream == nullptr ? nullptr : upstream->GetDataInfo();
}

// Widens minimum..maximum by the input's values of rows first..last, read in
// blocks so that a long run is never held whole.
void WidenByInputValues(ZData::IDataBundle& bundle, int input, int first, int last, ZDataValue& minimum,
                        ZDataValue& maximum)
{
    QVector<ZDataValue> values;
    for (int start = first; start <= last;) {
        // Rows 0 to 99999 take two blocks, of 65536 and 34464 rows; the start then reaches 100000
        // and the loop ends.
        const int count = std::min(kBarValueReadBlock, last - start + 1);
        // A failed or empty block ends the reading, and the range keeps what earlier blocks gave
        // it.
        if (bundle.GetInputValues(input, start, count, values) != 0 || values.isEmpty())
            return;
        for (const ZDataValue& value : values) {
            if (value < minimum)
                minimum = value;
            if (value > maximum)
                maximum = value;
        }
        start += count;
    }
}

// A text column counts by rows: from 0 to the row count, or one less.
void WidenByRowCount(int rows, int belowRows, ZDataValue& minimum, ZDataValue& maximum)
{
    // With 5 rows and belowRows 1 the range is widened to 0..4, the rows that exist; with
    // belowRows 0 it reaches 5, one place further. Without rows only the minimum is pulled to 0.
    const ZDataValue zero(0.0);
    if (zero < minimum)
        minimum = zero;
    if (rows <= 0)
        return;
    const ZDataValue top(static_cast<double>(rows - belowRows));
    if (top > maximum)
        maximum = top;
}

}  // namespace

// Null means that no default column is known. SharedDefaultColumn fills these ids, LoadFromXml
// restores them and PrepareForReset clears them.
QUuid BarGraphViewModel::s_defaultLabelColumn;
QUuid BarGraphViewModel::s_defaultValueColumn;

BarGraphViewModel::BarGraphViewModel(const QUuid& id) : GraphViewModel(id, kType)
{
    SetFitIncludesZero(true);
    SetInitialScaleToFitDisabled(true);
    m_labelTemplate = StringTable::GetString(kBarLabelTemplateString);
    // Labels are never empty, also before a language is loaded.
    if (m_labelTemplate.isEmpty())
        m_labelTemplate = QStringLiteral("Bar %s");
    // The table's text marks the number with %s, while AddAutomaticLabels looks for %1, so the
    // marker is changed once here.
    m_labelTemplate.replace(QLatin1String("%s"), QLatin1String("%1"));
}

BarGraphViewModel::~BarGraphViewModel()
{
    if (m_labelBundle == nullptr)
        return;
    // The handler comes off first, so that nothing raised while the bundle is deleted can call
    // into an object being destroyed.
    m_labelBundle->DataChanged.RemoveHandler(BarLabelsChangedDelegate(this, &BarGraphViewModel::OnLabelsChanged));
    if (ZData::IRepository* repository = ZData::IRepository::Instance())
        repository->DeleteBundle(m_labelBundle);
    m_labelBundle = nullptr;
}

QString BarGraphViewModel::GetOwnerName()
{
    return QStringLiteral("BarGraphViewModel");
}

QUuid BarGraphViewModel::DefaultLabelColumn()
{
    return s_defaultLabelColumn;
}

QUuid BarGraphViewModel::DefaultValueColumn()
{
    return s_defaultValueColumn;
}

// Forgets the ids only and deletes no column. The next graph that needs a default column finds a
// null id and makes a new one.
void BarGraphViewModel::PrepareForReset()
{
    s_defaultLabelColumn = QUuid();
    s_defaultValueColumn = QUuid();
}

void BarGraphViewModel::SaveToXml(QDomElement& element)
{
    QDomDocument document = element.ownerDocument();
    QDomElement label = document.createElement(BarGraphKeys::DefaultMeasurementEUIDX);
    label.setAttribute(BarGraphKeys::MeasEUIDX, s_defaultLabelColumn.toString(QUuid::WithBraces));
    element.appendChild(label);
    QDomElement value = document.createElement(BarGraphKeys::DefaultMeasurementEUIDY);
    value.setAttribute(BarGraphKeys::MeasEUIDY, s_defaultValueColumn.toString(QUuid::WithBraces));
    element.appendChild(value);
}

void BarGraphViewModel::LoadFromXml(const QDomElement& element)
{
    // An absent element or attribute leaves the current id alone. A null id is saved as a text of
    // zeros, not as an empty one, so it does come back and overwrites; text that is no valid id
    // also gives null.
    const auto load = [&element](const char* elementName, const char* attributeName, QUuid& column) {
        const QString text = element.firstChildElement(elementName).attribute(attributeName);
        if (!text.isEmpty())
            column = QUuid::fromString(text);
    };
    load(BarGraphKeys::DefaultMeasurementEUIDX, BarGraphKeys::MeasEUIDX, s_defaultLabelColumn);
    load(BarGraphKeys::DefaultMeasurementEUIDY, BarGraphKeys::MeasEUIDY, s_defaultValueColumn);
}

// ---- data interfaces ----

ZData::IDataBundle* BarGraphViewModel::CreateDataInterfaceBundle()
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    return repository == nullptr ? nullptr : repository->CreateBundlenD(this);
}

void BarGraphViewModel::ConfigureDataInterfaceBundle(ZData::IDataBundle& bundle)
{
    bundle.SetCommonLengthMode(kBarLengthMode);
    // The order fixes the input numbers used throughout: the first is x, the second the bar
    // values. Empty tokens hold both places until columns are connected.
    bundle.AddInput(ZDataToken());
    bundle.AddInput(ZDataToken());
    FollowDataInterface(bundle);
}

bool BarGraphViewModel::PairUserEnteredWithTime() const
{
    return false;
}

// Lets an interface exist before its column has a data set; FindDataInterfaceForRun binds the run
// once there is one.
bool BarGraphViewModel::ConnectWithoutDataSet() const
{
    return true;
}

// More than a lookup: when the base class finds nothing, an interface of this axis that has no
// data set yet is bound to the run and returned.
ZData::IDataBundle* BarGraphViewModel::FindDataInterfaceForRun(const QUuid& axisId, int runNumber)
{
    if (ZData::IDataBundle* found = GraphViewModel::FindDataInterfaceForRun(axisId, runNumber))
        return found;
    const auto axis = YAxes().constFind(axisId);
    if (axis == YAxes().constEnd())
        return nullptr;
    const QUuid columnId = axis->token.GetEUID();
    ZData::IDataMeasurement* column = BarColumnOf(columnId);
    // Only sensor and calculated columns gain runs by recording, so a typed column ends the search
    // here.
    if (column == nullptr ||
        !(IsSensorSourceType(column->GetDataSourceType()) || IsCalculationSourceType(column->GetDataSourceType())))
        return nullptr;
    ZData::IDataInfo* run = column->FindDataSetByGroup(ZDataGroupType::Run, runNumber);
    if (run == nullptr)
        return nullptr;
    // An interface connected before its run was recorded takes the run now.
    for (const QUuid& interfaceId : AxisInterfaces().value(axisId)) {
        ZData::IDataBundle* bundle = DataInterfaces().value(interfaceId);
        // An interface that already reads a data set is passed over, so a run never takes it away
        // from another one.
        if (bundle == nullptr || BarUpstreamDataSet(*bundle, 1) != nullptr)
            continue;
        ZData::IDataSource* source = bundle->GetInputDataSource(1);
        if (source == nullptr || source->GetEUID() != columnId)
            continue;
        // The first waiting interface that reads this column takes the run, and the others stay
        // unbound for later runs.
        bundle->RebindInput(1, run->GetDataSetID());
        return bundle;
    }
    return nullptr;
}

void BarGraphViewModel::GetDataInterfaceExtent(ZData::IDataBundle* bundle, int first, int last,
                                               ZDataValue& xMinimum, ZDataValue& xMaximum, ZDataValue& yMinimum,
                                               ZDataValue& yMaximum)
{
    // Absent bounds start inside out, the minimum at the largest value and the maximum at its
    // negative, so the first value read replaces both. Bounds already present are only widened,
    // which lets a caller gather several bundles into one range.
    for (ZDataValue* minimum : {&xMinimum, &yMinimum}) {
        if (!minimum->IsPresent())
            *minimum = ZDataValue(GraphLimits::Largest);
    }
    for (ZDataValue* maximum : {&xMaximum, &yMaximum}) {
        if (!maximum->IsPresent())
            *maximum = ZDataValue(-GraphLimits::Largest);
    }
    if (bundle == nullptr || last < first || last < 0)
        return;
    first = std::max(first, 0);
    // Typed text has no numbers to compare, so its whole row count is used, whatever first and
    // last say.
    if (IsTypedTextInput(*bundle, 1))
        WidenByRowCount(bundle->GetInputSampleCount(1), 1, yMinimum, yMaximum);
    else
        WidenByInputValues(*bundle, 1, first, last, yMinimum, yMaximum);
    // With 4 typed labels x runs from 0 to 3, or to 4 while the ghost bar needs the next place.
    if (IsTypedTextInput(*bundle, 0))
        WidenByRowCount(bundle->GetInputSampleCount(0), m_ghostBarVisible ? 0 : 1, xMinimum, xMaximum);
    else
        WidenByInputValues(*bundle, 0, first, last, xMinimum, xMaximum);
}

// The requested bounds and both margins of the caller are left unnamed and dropped: the base class
// gets no bounds and the fixed bar margins.
void BarGraphViewModel::ScaleToFitData(const QList<ScaleToFitPair>& pairs, const QUuid& activeRunId,
                                       const std::optional<RequestedBounds>&, const QUuid& lockedAxisId, double,
                                       double, JSONRPCResponse& reply)
{
    GraphViewModel::ScaleToFitData(pairs, activeRunId, std::nullopt, lockedAxisId, kBarFitLowerMargin,
                                   kBarFitUpperMargin, reply);
}

void BarGraphViewModel::ListColumnRuns(const QUuid& euid, JsonArray& runs, JsonArray& groups)
{
    ZData::IDataMeasurement* column = BarColumnOf(euid);
    // Only a sensor without any recorded run is answered here, with run 1 and no groups; every
    // other case, an unknown column included, goes to the base class.
    if (column != nullptr && IsSensorSourceType(column->GetDataSourceType())) {
        QList<ZData::IDataInfo*> recorded;
        column->GetDataSetsOfGroupType(recorded, ZDataGroupType::Run);
        if (recorded.isEmpty()) {
            // The bars of a sensor not recorded yet belong to the first run.
            runs.emplace_back(1.0);
            return;
        }
    }
    GraphViewModel::ListColumnRuns(euid, runs, groups);
}

// ---- labels ----

bool BarGraphViewModel::SetIndependentAxisColumn(const QString& euidText, int unitType, bool* unitChanged)
{
    // The base class must run first, because the label bundle below takes its source from the axis
    // token.
    const bool changed = GraphViewModel::SetIndependentAxisColumn(euidText, unitType, unitChanged);
    XAxisRecord().absoluteMargins = true;
    // The bundle is made once and afterwards only pointed at the new column, so its change handler
    // is attached a single time. If it could not be made, the next call tries again.
    if (m_labelBundle == nullptr)
        CreateLabelBundle();
    else
        m_labelBundle->SetInputSource(0, XAxis().token);
    return changed;
}

void BarGraphViewModel::CreateLabelBundle()
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    m_labelBundle = repository == nullptr ? nullptr : repository->CreateBundlenD(this);
    if (m_labelBundle == nullptr)
        return;
    m_labelBundle->SetCommonLengthMode(kBarLengthMode);
    m_labelBundle->AddInput(XAxis().token);
    // Attached after the input is added, so that adding it does not itself push a label update.
    m_labelBundle->DataChanged.AddHandler(BarLabelsChangedDelegate(this, &BarGraphViewModel::OnLabelsChanged));
}

void BarGraphViewModel::OnLabelsChanged(ZData::IDataBundle&, ZData::ZBundleDataChangedEventArgs&)
{
    // The push carries no labels; ReadBarLabels delivers them.
    PushEvent(BarGraphKeys::XAxisLabelsUpdated, "");
}

// Without a label bundle there are 0 rows, so callers can use the count without a check of their
// own.
int BarGraphViewModel::LabelCount() const
{
    return m_labelBundle == nullptr ? 0 : static_cast<int>(m_labelBundle->GetInputSampleCount(0u));
}

void BarGraphViewModel::OnDataInterfaceDataChanged(ZData::IDataBundle& bundle,
                                                   ZData::ZBundleDataChangedEventArgs& args)
{
    // Labels are written before the base class handles the change, so that it normally finds a
    // label for each value row. Bundles that are not among the data interfaces add none.
    if (m_labelBundle != nullptr && DataInterfaces().contains(bundle.GetBundleId()))
        AddAutomaticLabels(bundle);
    GraphViewModel::OnDataInterfaceDataChanged(bundle, args);
}

void BarGraphViewModel::AddAutomaticLabels(ZData::IDataBundle& dataInterface)
{
    const int valueRows = dataInterface.GetInputSampleCount(1);
    // The count is read anew each time: a label written may raise this
    // handler again, and a write that adds no row ends the loop.
    for (int row = LabelCount(); row < valueRows;) {
        // Rows count from 0 but labels from 1. With 3 labels, 5 value rows and the built-in
        // template, row 3 becomes "Bar 4" and row 4 "Bar 5".
        const QString label = QString(m_labelTemplate).replace(QLatin1String("%1"), QString::number(row + 1));
        if (m_labelBundle->SetInputStringAtIndex(0, static_cast<unsigned>(row), ZDataValue(static_cast<double>(row)),
                                                 label) != 0)
            return;
        // Only a label that was really written is remembered; the row and text let
        // DeletePreviewLabel recognise it later.
        m_autoLabelsAdded = true;
        m_lastAutomaticLabel = AutomaticLabel{row, label};
        const int next = LabelCount();
        if (next <= row)
            return;
        row = next;
    }
}

// ---- recording ----

void BarGraphViewModel::OnRecordingStateChanged(ExperimentControls::IExperimentControl& control,
                                                ExperimentControls::ZExperimentControlEventArgs& args)
{
    GraphViewModel::OnRecordingStateChanged(control, args);
    // Only the change to idle matters, and only if automatic labels were written since the last
    // one.
    if (args.newState != ExperimentControls::Idle || !m_autoLabelsAdded)
        return;
    const int currentRun = control.GetCurrentRunId().GetNumber();
    bool previewShown = false;
    // One interface on the current run is enough. The label is shared, so the question is asked of
    // all of them but the deletion happens at most once.
    for (ZData::IDataBundle* dataInterface : DataInterfaces())
        previewShown = previewShown || ReadsRecordedCurrentRun(*dataInterface, currentRun);
    if (previewShown)
        DeletePreviewLabel();
    // Cleared whether or not a label was deleted, so the next recording does not act on a label
    // from this one.
    m_autoLabelsAdded = false;
    m_lastAutomaticLabel.reset();
}

// False for typed values, which have no preview bar from sampling, and for an interface without a
// source or data set.
bool BarGraphViewModel::ReadsRecordedCurrentRun(ZData::IDataBundle& dataInterface, int currentRun) const
{
    ZData::IDataSource* source = dataInterface.GetInputDataSource(1);
    if (source == nullptr || IsUserEnteredSourceType(source->GetDataSourceType()))
        return false;
    ZData::IDataInfo* dataSet = BarUpstreamDataSet(dataInterface, 1);
    return dataSet != nullptr && dataSet->GetDataGroupNumber() == currentRun;
}

void BarGraphViewModel::DeletePreviewLabel()
{
    // All interfaces share the one label column: its preview label goes
    // once, and only while it is still the label this recording wrote.
    if (m_labelBundle == nullptr || !m_lastAutomaticLabel)
        return;
    // If row 4 was labelled "Bar 5", it goes only while there are exactly 5 labels and row 4 still
    // reads "Bar 5". A label the user has changed, or one followed by further rows, stays.
    const int last = LabelCount() - 1;
    ZStringDataValue text;
    if (last < 0 || last != m_lastAutomaticLabel->row || m_labelBundle->GetInputValueText(0, last, text) != 0 ||
        text.GetText() != m_lastAutomaticLabel->text)
        return;
    const unsigned row = static_cast<unsigned>(last);
    // First and last row are the same, so one row is deleted. A failure is only logged, and the
    // caller still clears its state.
    if (m_labelBundle->DeleteInputDataRange(0, row, row) != 0)
        qWarning("Error deleting last preview bar when stop sampling");
}
