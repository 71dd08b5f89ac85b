/*
 * Pairs an X input (index 0) with a Y input (index 1) and serves points, offsets and automatic
 * axis binding from them. The constructor leaves either both input pointers set or both null, so
 * many methods test only one of them. Point reads ask each input separately and merge the two
 * result codes through ReadPair. Offsets on a time axis are stored with the other input's data
 * set, and reading, writing and the editability test all follow that same redirection. Binding a
 * source or changing the burst mode ends by checking whether X needs a frame offset adapter.
 */
#include "data/bundles/kinds/ZDataBundle2D.h"

#include "data/adapters/ZAdapterOffset.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/bundles/base/IDataBundleOwner.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataSet.h"
#include "data/inputs/ZDataInput.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

#include <QtCore/QList>

#include <algorithm>

namespace {

// A null input and an unbound one both give None, so callers can compare types without testing for
// null first.
int SourceTypeOf(const ZDataInput* input)
{
    const ZData::IDataSource* source = input != nullptr ? input->GetDataSource() : nullptr;
    return source != nullptr ? source->GetDataSourceType() : static_cast<int>(ZDataSourceType::None);
}

QUuid DataSetIdOf(ZDataInput& input)
{
    const ZData::IDataInfo* info = input.GetDataInfo();
    return info != nullptr ? info->GetDataSetID() : QUuid();
}

// Without data info the answer is -1, which matches none of the group numbers tested in this code.
int DataGroupTypeOf(ZDataInput& input)
{
    const ZData::IDataInfo* info = input.GetDataInfo();
    return info != nullptr ? info->GetDataGroupType() : -1;
}

ZData::IDataSource* SourceOfToken(const ZData::IRepository& repository, const ZDataToken& token)
{
    return token.GetEUID().isNull() ? nullptr : repository.GetDataSource(token.GetEUID());
}

// The id of the column's first data set of data-group type 1 (a run); null
// when it has none.
QUuid FirstRunDataSet(ZData::IDataMeasurement& measurement)
{
    constexpr int EveryDataSet = 13;
    QList<ZData::IDataInfo*> dataSets;
    measurement.GetDataSetsOfGroupType(dataSets, EveryDataSet);
    // With several runs the first in the measurement's own list order wins.
    for (const ZData::IDataInfo* dataSet : std::as_const(dataSets)) {
        if (dataSet->GetDataGroupType() == 1)
            return dataSet->GetDataSetID();
    }
    return QUuid();
}

// Converts a number as the user sees it into the units the column stores. GetInputDataOffset goes
// the opposite way with ToInputUnits.
double ValueInSourceUnits(const ZDataInput& input, double displayed)
{
    ZDataValue value(displayed);
    input.ToSourceUnits(value);
    return value.ToDouble();
}

}  // namespace

// The %1 is a QString::arg placeholder: arg(3) yields "!Prediction Set #3!".
const QString ZDataBundle2D::PredictionSetNameFormat = QStringLiteral("!Prediction Set #%1!");

ZDataBundle2D::ZDataBundle2D(ZData::IDataBundleOwner* owner) : ZDataBundleFace(owner), m_edits(*this)
{
    SetAlignmentMode(ByTimeInput);
    ZDataBundle::AddInput(ZDataToken());
    ZDataBundle::AddInput(ZDataToken());
    if (ZDataBundle::GetInputCount() == 2) {
        // Both pointers are set before the loop below, because OtherInput reads them to find each
        // input's partner.
        m_xInput = GetInput(0);
        m_yInput = GetInput(1);
        // Each input's statistics are taken against the other's values.
        for (ZDataInput* input : {m_xInput, m_yInput}) {
            input->SubscribeStatistics(OtherInput(input->GetBundleIndex()));
            input->AttachStatisticsToBundle(this);
            input->SetStatisticsOption(1);
        }
    } else {
        // Anything but two inputs is undone completely, so a half-built pair never exists. Removal
        // goes from the end, which keeps the remaining indexes valid.
        while (ZDataBundle::GetInputCount() > 0)
            ZDataBundle::RemoveInput(ZDataBundle::GetInputCount() - 1);
    }
    SetGenericTokenMode(3);
    SetPreviewEnabled(true);
    SetPreviewLength(25);
}

ZDataBundle2D::~ZDataBundle2D()
{
    // The finder's worker reads the points this destructor lets go of.
    DeleteNearestPointFinder();
    TearDown();
    m_deletedPredictionSets.clear();
    m_appendUndoStack.clear();
    m_xInput = nullptr;
    m_yInput = nullptr;
}

// Any index other than 0 or 1 gives null, so callers can pass an unchecked index and test the
// result.
ZDataInput* ZDataBundle2D::OtherInput(int i) const
{
    if (i == 0)
        return m_yInput;
    return i == 1 ? m_xInput : nullptr;
}

ZDataMeasurement* ZDataBundle2D::MeasurementOf(const ZDataInput* input) const
{
    const ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr || input == nullptr || input->GetDataSource() == nullptr)
        return nullptr;
    return repository->GetDataMeasurementObject(input->GetDataSource());
}

// ---- Point reads ----

int ZDataBundle2D::ReadPair(ZDataResultCode xCode, ZDataResultCode yCode)
{
    // A point counts as read when at least one half was. If X succeeds and Y fails the answer is
    // NoError, so callers must check the values themselves to find a gap. When both fail, Y's code
    // is the one reported.
    const bool bothFailed = xCode != ZDataResultCode::NoError && yCode != ZDataResultCode::NoError;
    return bothFailed ? CodeNumber(yCode) : CodeNumber(ZDataResultCode::NoError);
}

unsigned ZDataBundle2D::GetPointCount()
{
    if (m_xInput == nullptr)
        return 0;
    // A point needs both halves, so the shorter input decides: 12 committed X values and 9
    // committed Y values make 9 points. GetPoints bounds itself by the plain sample counts
    // instead, so the two limits can differ.
    return std::min(m_xInput->GetCommittedSampleCount(), m_yInput->GetCommittedSampleCount());
}

int ZDataBundle2D::GetPointText(unsigned row, QString& x, QString& y)
{
    // Cleared first so that a bundle without inputs does not hand back the caller's old text.
    x.clear();
    y.clear();
    if (m_xInput == nullptr)
        return CodeNumber(ZDataResultCode::NoDataConnection);
    ZStringDataValue xText;
    ZStringDataValue yText;
    const ZDataResultCode xCode = m_xInput->GetDependentValueText(row, xText);
    const ZDataResultCode yCode = m_yInput->GetDependentValueText(row, yText);
    x = xText.GetText();
    y = yText.GetText();
    return ReadPair(xCode, yCode);
}

int ZDataBundle2D::GetPoint(unsigned row, ZDataValue& x, ZDataValue& y)
{
    x = ZDataValue();
    y = ZDataValue();
    if (m_xInput == nullptr)
        return CodeNumber(ZDataResultCode::NoDataConnection);
    const ZDataResultCode xCode = m_xInput->GetDependentValue(row, x);
    const ZDataResultCode yCode = m_yInput->GetDependentValue(row, y);
    return ReadPair(xCode, yCode);
}

int ZDataBundle2D::GetPoints(unsigned first, unsigned& count, QVector<ZDataValue>& xs, QVector<ZDataValue>& ys)
{
    if (m_xInput == nullptr)
        return CodeNumber(ZDataResultCode::NoDataConnection);
    const unsigned n = std::min(m_yInput->GetSampleCount(), m_xInput->GetSampleCount());
    if (first >= n)
        return CodeNumber(ZDataResultCode::InvalidIndex);
    // count is lowered to what is left after first: with n = 100, first = 90 and count = 25 it
    // becomes 10. The index test above guarantees that n - first does not wrap.
    count = std::min(count, n - first);
    // Each input gets its own copy of the count, since a read may lower it. If X delivers 10
    // values and Y 7, count becomes 7 and the longer list is cut, so that xs and ys pair up index
    // by index.
    unsigned xCount = count;
    unsigned yCount = count;
    const ZDataResultCode xCode = m_xInput->GetDependentValues(first, xCount, xs);
    const ZDataResultCode yCode = m_yInput->GetDependentValues(first, yCount, ys);
    count = std::min(xCount, yCount);
    if (static_cast<unsigned>(ys.size()) > count)
        ys.resize(static_cast<int>(count));
    if (static_cast<unsigned>(xs.size()) > count)
        xs.resize(static_cast<int>(count));
    return ReadPair(xCode, yCode);
}

int ZDataBundle2D::GetLastPoint(ZDataValue& x, ZDataValue& y)
{
    // With no aligned row this reads row 2^32 - 1, which both inputs refuse.
    return GetPoint(static_cast<unsigned>(GetAlignedCount() - 1), x, y);
}

int ZDataBundle2D::GetLatestPoint(ZDataValue& x, ZDataValue& y)
{
    x = ZDataValue();
    y = ZDataValue();
    const ZData::IRepository* repository = ZData::IRepository::Instance();
    const int state = repository != nullptr ? repository->GetCollectionState() : 0;
    // Outside these two states the answer is ValueNotFound even when the inputs are missing,
    // because the state is tested first. A missing repository counts as state 0 and ends here too.
    if (state != 2 && state != 4)
        return CodeNumber(ZDataResultCode::ValueNotFound);
    if (m_xInput == nullptr)
        return CodeNumber(ZDataResultCode::NoDataConnection);
    // Each input reports its own last stored value and no row is compared, so X and Y need not
    // belong to the same row.
    const ZDataResultCode xCode = m_xInput->GetLastStoredValue(x);
    const ZDataResultCode yCode = m_yInput->GetLastStoredValue(y);
    return ReadPair(xCode, yCode);
}

// ---- Edits of single points ----

int ZDataBundle2D::SetInputStringAtIndex(unsigned input, unsigned row, const ZDataValue& independent,
                                         const QString& text)
{
    ZDataInput* target = GetInput(static_cast<int>(input));
    if (target == nullptr)
        return CodeNumber(ZDataResultCode::InputIndexInvalid);
    return CodeNumber(target->WriteStringPoint(row, independent, ZStringDataValue(text)));
}

int ZDataBundle2D::SetInputDataAtIndex(unsigned input, unsigned row, const ZDataValue& independent,
                                       const ZDataValue& dependent)
{
    ZDataInput* target = GetInput(static_cast<int>(input));
    if (target == nullptr)
        return CodeNumber(ZDataResultCode::InputIndexInvalid);
    return CodeNumber(target->WritePoint(row, independent, dependent));
}

// ---- What the inputs read ----

bool ZDataBundle2D::IsXLive()
{
    return m_xInput != nullptr && m_xInput->IsLiveCapable();
}

double ZDataBundle2D::GetXLiveStartValue() const
{
    return m_xInput != nullptr ? m_xInput->GetLiveStartValue() : 0.0;
}

int ZDataBundle2D::GetYValueAt(const ZDataValue& x, ZDataValue& y)
{
    y = ZDataValue();
    if (m_yInput == nullptr)
        return CodeNumber(ZDataResultCode::NoDataConnection);
    // The lookup yields both a row and a value; the row is needed only for the call and is
    // dropped.
    unsigned row = 0;
    return CodeNumber(m_yInput->FindIndexForValue(x, row, y));
}

bool ZDataBundle2D::HasNoSpecialInputs()
{
    for (int i = 0; i < ZDataBundle::GetInputCount(); ++i) {
        ZDataInput* input = GetInput(i);
        const int type = SourceTypeOf(input);
        // The first tests look at the column's type, the last at the group of the data set being
        // read. A column of an ordinary type therefore still counts as special when its data set
        // is of group 3.
        if (type == ZDataSourceType::ModelRange || type == ZDataSourceType::VideoAnalysis ||
            IsDataParameterSourceType(static_cast<quint32>(type)) || DataGroupTypeOf(*input) == 3)
            return false;
    }
    return true;
}

// Applies only the parameter test of HasNoSpecialInputs, so whenever that method answers true this
// one does too.
bool ZDataBundle2D::HasNoParameterInputs()
{
    for (int i = 0; i < ZDataBundle::GetInputCount(); ++i) {
        if (IsDataParameterSourceType(static_cast<quint32>(SourceTypeOf(GetInput(i)))))
            return false;
    }
    return true;
}

// ---- Deletion ----

int ZDataBundle2D::DeleteExcludedData()
{
    // The collector leaves the axes alone: their owners lay them out.
    std::vector<ZBundleIndexRange> ranges;
    // The ranges of both inputs are gathered before anything is deleted, so row numbers are all
    // taken from the unchanged data and go to the editor in a single call. Having nothing excluded
    // is a success, not an error.
    for (int i = 0; i < ZDataBundle::GetInputCount(); ++i)
        CollectExcludedRanges(*GetInput(i), ranges);
    return ranges.empty() ? CodeNumber(ZDataResultCode::NoError) : m_edits.DeleteInputRanges(ranges);
}

// ---- Binding X to what Y is plotted against ----

int ZDataBundle2D::BindMissingIndependentInput()
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (m_xInput == nullptr || repository == nullptr)
        return -1;
    const bool xBound = m_xInput->GetDataSource() != nullptr;
    // Equal flags mean that both inputs are bound or neither is. Only with exactly one bound is
    // there something to derive the other from.
    if (xBound == (m_yInput->GetDataSource() != nullptr))
        return -1;
    ZDataInput& bound = xBound ? *m_xInput : *m_yInput;
    ZDataInput& unbound = xBound ? *m_yInput : *m_xInput;
    QUuid sourceId;
    // The returned type picks the case below; sourceId matters only for types 4 and 5, which name
    // a column of their own.
    const int type = bound.GetIndependentVariable(sourceId);
    const QUuid boundDataSet = DataSetIdOf(bound);
    ZData::IDataSource* column = nullptr;
    // By default the new axis reads the same data set as the bound input, so that their rows
    // belong together. The index column and type 4 replace it with a data set of their own.
    QUuid dataSet = boundDataSet;
    switch (type) {
    case 1:
        column = SourceOfToken(*repository, repository->GetMasterTimeToken());
        break;
    case 2:
    case 7:
    case 8:
        column = SourceOfToken(*repository, repository->GetMasterIndexToken());
        dataSet = IndexColumnDataSet;
        break;
    case 4:
    case 5: {
        ZData::IDataMeasurement* measurement = repository->GetSourceWithDataSets(sourceId);
        column = measurement != nullptr ? repository->GetDataSource(sourceId) : nullptr;
        // Type 5 keeps the bound input's data set, while type 4 needs a run of the source column.
        // Without a run the column is dropped, which skips the binding below.
        if (type == 4 && column != nullptr) {
            dataSet = FirstRunDataSet(*measurement);
            if (dataSet.isNull())
                column = nullptr;
        }
        break;
    }
    case 6:
        column = SourceOfToken(*repository, repository->GetMasterWavelengthToken());
        break;
    default:
        return -1;
    }
    if (column != nullptr) {
        BindInput(&unbound, column, dataSet, true, true, false);
        if (&unbound == m_xInput && (type == 1 || type == 6))
            EnsureTimeOffsetAdapter();
    }
    // The index names the input that was unbound on entry, and it is returned even when no column
    // was found. A result of 0 or 1 alone does not prove that a binding took place.
    return unbound.GetBundleIndex();
}

// ---- The frame's time offset ----

void ZDataBundle2D::SetInputSource(int i, const ZDataToken& token)
{
    ZDataBundleFace::SetInputSource(i, token);
    // Runs after the base call because it inspects the columns now bound. A change to either input
    // can matter: X must read a time column and Y's data set supplies the frame start.
    EnsureTimeOffsetAdapter();
}

void ZDataBundle2D::SetBurstMode(int mode)
{
    ZDataBundleFace::SetBurstMode(mode);
    EnsureTimeOffsetAdapter();
}

// Shifts the X time axis by the start of the frame that Y reads. It can be called after every
// change, as it returns without effect unless the owner asks for it, X reads a time column and Y's
// data set belongs to one of the accepted groups. It only adds an adapter and never removes or
// updates one.
void ZDataBundle2D::EnsureTimeOffsetAdapter()
{
    ZData::IDataBundleOwner* owner = GetOwner();
    if (owner == nullptr || !owner->OwnerOptionA() || m_xInput == nullptr || m_yInput == nullptr)
        return;
    const ZData::IDataSource* xColumn = m_xInput->GetDataSource();
    ZData::IDataInfo* yInfo = m_yInput->GetDataInfo();
    if (xColumn == nullptr || xColumn->GetDataSourceType() != ZDataSourceType::Time || yInfo == nullptr)
        return;
    const int group = yInfo->GetDataGroupType();
    if (group != 8 && group != 9 && group != 11)
        return;
    ZDataMeasurement* measurement = MeasurementOf(m_yInput);
    const auto* dataSet =
        measurement != nullptr ? dynamic_cast<const ZDataSet*>(measurement->GetDataSet(yInfo->GetDataSetID())) : nullptr;
    // A start of 0 needs no shift. An adapter already in place ends the method as well, so
    // repeated calls do not shift the axis twice.
    if (dataSet == nullptr || dataSet->GetFrameStartValue() == 0.0 ||
        m_xInput->FindAdapterOfType(ZDataAdapterType::ZeroOffset, true) != nullptr)
        return;
    // The sign is reversed to take the start away: a frame starting at 2.5 gets an offset of -2.5.
    auto* offset = new ZAdapterOffset(ZDataAdapterType::ZeroOffset, -dataSet->GetFrameStartValue());
    const StatisticsPause pause(*this);
    m_xInput->AddUpstreamAdapter(offset);
    // Without a downstream neighbour the adapter was not linked into the input's chain, so it
    // still belongs to this method and must be freed here.
    if (offset->GetDownstream() == nullptr)
        delete offset;
}

// ---- Offsets ----

int ZDataBundle2D::ApplyDataOffset(int i, double offset, bool add)
{
    ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return CodeNumber(ZDataResultCode::InputIndexInvalid);
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return CodeNumber(ZDataResultCode::NoDataConnection);
    // The caller gives the offset in displayed units, but the repository keeps it in source units,
    // so it is converted before being added to the stored one.
    const double value = ValueInSourceUnits(*input, offset);
    // A time axis moves the other input's run in time; the time column
    // itself is shared by every run and stays as it is.
    if (IsTimeSourceType(static_cast<quint32>(SourceTypeOf(input)))) {
        ZDataInput* other = OtherInput(i);
        // This test must stay ahead of the lines below, which use the other input's data info and
        // source without checking them.
        if (other == nullptr || !other->HasDataSetSource())
            return CodeNumber(ZDataResultCode::NoDataConnection);
        const ZData::IDataInfo* info = other->GetDataInfo();
        // With 3 stored and a value of 2, adding stores 5 and setting stores 2.
        const double shift = add ? value + info->GetIndependentDataOffset() : value;
        return repository->SetIndependentDataOffset(other->GetDataSource()->GetEUID(), info->GetDataSetID(), shift);
    }
    if (!input->HasDataSetSource())
        return CodeNumber(ZDataResultCode::NoDataConnection);
    const ZData::IDataInfo* info = input->GetDataInfo();
    const double shift = add ? value + info->GetDependentDataOffset() : value;
    return repository->SetDependentDataOffset(input->GetDataSource()->GetEUID(), info->GetDataSetID(), shift);
}

// Replaces the stored offset, so repeating the call changes nothing further, whereas
// AddInputDataOffset accumulates with each call.
int ZDataBundle2D::SetInputDataOffset(int i, double offset)
{
    return ApplyDataOffset(i, offset, false);
}

int ZDataBundle2D::AddInputDataOffset(int i, double offset)
{
    return ApplyDataOffset(i, offset, true);
}

double ZDataBundle2D::GetInputDataOffset(int i)
{
    ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return 0.0;
    const bool timeAxis = IsTimeSourceType(static_cast<quint32>(SourceTypeOf(input)));
    // Reads from where ApplyDataOffset writes: for a time axis that is the independent offset of
    // the other input's data set, otherwise the input's own dependent offset. Changing one method
    // without the other would show a different offset from the one stored.
    ZDataInput* holder = timeAxis ? OtherInput(i) : input;
    const ZData::IDataInfo* info = holder != nullptr ? holder->GetDataInfo() : nullptr;
    double offset = 0.0;
    if (info != nullptr)
        offset = timeAxis ? info->GetIndependentDataOffset() : info->GetDependentDataOffset();
    ZDataValue value(offset);
    // The conversion uses the input that was asked about, not the holder, since the caller expects
    // the units of that axis.
    input->ToInputUnits(value);
    return value.ToDouble();
}

bool ZDataBundle2D::IsInputDirectlyEditable(int i)
{
    ZDataInput* input = GetInput(i);
    if (input == nullptr || !IsTimeSourceType(static_cast<quint32>(SourceTypeOf(input))))
        return ZDataBundleFace::IsInputDirectlyEditable(i);
    // Editing a time axis really moves the other input's run, so the other input decides whether
    // it is allowed: its data set must support an independent offset and no reshaping adapter may
    // stand in its chain. A missing other input leaves info null, which stops the test before
    // other is dereferenced.
    ZDataInput* other = OtherInput(i);
    const ZData::IDataInfo* info = other != nullptr ? other->GetDataInfo() : nullptr;
    return info != nullptr && info->IndependentSupportsDataOffset() && !HasReshapingAdapter(*other);
}
