/*
 * Gives a one-input bundle its row reads, its value offset and the upkeep of its time column. The
 * constructor adds the input and caches it in m_input, which the reads go through, answering with
 * a code when it is null. When the input is bound to another column, the rebinding hook refreshes
 * that pointer, hands back a time column no longer read and sees that a newly read one has a data
 * set.
 */
#include "data/bundles/kinds/ZDataBundle1D.h"

#include "data/adapters/ZAdapterOffset.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/inputs/ZDataInput.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/independent/ZTimeMeasurement.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

#include <algorithm>

ZDataBundle1D::ZDataBundle1D(ZData::IDataBundleOwner* owner) : ZDataBundleFace(owner)
{
    ZDataBundle::AddInput(ZDataToken());
    ReadTheInput();
    if (m_input != nullptr) {
        // Null because there is no partner input whose values the statistics could be taken
        // against.
        m_input->SubscribeStatistics(nullptr);
        m_input->AttachStatisticsToBundle(this);
    }
}

ZDataBundle1D::~ZDataBundle1D()
{
    TearDown();
    m_input = nullptr;
}

void ZDataBundle1D::ReadTheInput()
{
    m_input = ZDataBundle::GetInputCount() == 1 ? GetInput(0) : nullptr;
}

unsigned ZDataBundle1D::GetSampleCount()
{
    return m_input != nullptr ? m_input->GetSampleCount() : 0;
}

// count is both request and answer: with 10 rows, first 8 and count 5 it comes back as 2 at most.
// A missing input counts as 0 rows, so the index test refuses it before m_input is used and n -
// first cannot wrap.
int ZDataBundle1D::GetValues(unsigned first, unsigned& count, QVector<ZDataValue>& values)
{
    const unsigned n = GetSampleCount();
    if (first >= n)
        return CodeNumber(ZDataResultCode::InvalidIndex);
    count = std::min(count, n - first);
    return CodeNumber(m_input->GetDependentValues(first, count, values));
}

int ZDataBundle1D::GetLastValueText(QString& text)
{
    if (m_input == nullptr)
        return CodeNumber(ZDataResultCode::NoDataConnection);
    ZStringDataValue last;
    const ZDataResultCode code = m_input->GetLastDependentValueText(last);
    // The text is overwritten even when the read fails; only a missing input leaves it as it was.
    text = last.GetText();
    return CodeNumber(code);
}

int ZDataBundle1D::GetLastValue(ZDataValue& value)
{
    if (m_input == nullptr)
        return CodeNumber(ZDataResultCode::NoDataConnection);
    return CodeNumber(m_input->GetLastDependentValue(value));
}

void ZDataBundle1D::SetInputValueOffset(unsigned input, double offset)
{
    ZDataInput* target = GetInput(static_cast<int>(input));
    if (target == nullptr || target->GetDataSource() == nullptr)
        return;
    const StatisticsPause pause(*this);
    // An existing user offset adapter is reused, so a second call replaces the offset instead of
    // stacking another on top. The pause above lasts until the method returns and covers both the
    // insertion and the new value.
    auto* adapter = dynamic_cast<ZAdapterOffset*>(target->FindAdapterOfType(ZDataAdapterType::UserOffset, true));
    if (adapter == nullptr) {
        adapter = new ZAdapterOffset();
        target->AddUpstreamAdapter(adapter);
    }
    adapter->SetOffset(offset);
}

void ZDataBundle1D::OnInputRebound(ZDataInput& input, ZData::IDataSource* oldSource)
{
    if (&input != m_input)
        return;
    ReadTheInput();
    // The old column is released before the new one is looked at, and only time columns are given
    // back.
    if (oldSource != nullptr && oldSource->GetDataSourceType() == ZDataSourceType::Time)
        ReleasePrivateSource(oldSource);
    EnsureTimeSourceHasDataSet(input);
}

void ZDataBundle1D::EnsureTimeSourceHasDataSet(const ZDataInput& input)
{
    const ZData::IDataSource* source = input.GetDataSource();
    if (source == nullptr || source->GetDataSourceType() != ZDataSourceType::Time)
        return;
    const auto* independent = dynamic_cast<const ZData::IIndependentMeasurement*>(source);
    if (independent == nullptr)
        return;
    if (auto* time = dynamic_cast<ZTimeMeasurement*>(GetIndependentSource(independent->GetIndependentKind())))
        time->EnsureInitialDataSet();
}
