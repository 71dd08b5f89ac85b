/*
 * Puts preview adapters on the bundle's inputs in the manual sampling and pre-start collection
 * states, and takes them off again. ApplyPreview picks the path: manual sampling decides for all
 * inputs together, pre-start only for the input it was given. Both paths choose adapter settings
 * and hand them to InstallPreview, which replaces the preview the input had. The preview type
 * recorded on the input is what RemovePreview later uses to find the adapter, so the record and
 * the chain have to change together.
 */
#include "data/bundles/base/ZDataBundle.h"

#include "data/adapters/ZDataAdapter.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/calculated/ZCalculationMeasurement.h"
#include "data/datasets/IDataInfo.h"
#include "data/inputs/ZDataInput.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZAdapterSettings.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

#include <QtCore/QVariant>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Collection states that show previews.
constexpr int ManualSampling = 2;
constexpr int PreStart = 4;

constexpr int PlainGenericType = 1;

// An input without a source gives 0, so callers can compare the result without a null check of
// their own.
int SourceType(const ZDataInput& input)
{
    const ZData::IDataSource* source = input.GetDataSource();
    return source != nullptr ? source->GetDataSourceType() : 0;
}

// The data info is asked for only when the input has a data set source; without one the answer is
// false.
bool ReadsLiveDataSet(ZDataInput& input)
{
    const ZData::IDataInfo* dataSet = input.HasDataSetSource() ? input.GetDataInfo() : nullptr;
    return dataSet != nullptr && dataSet->IsLive();
}

// A null id matches nothing. Otherwise a data set with a null id would pass for the collecting one
// while no run is set.
bool IsOnDataSet(ZDataInput& input, const QUuid& dataSetId)
{
    const ZData::IDataInfo* dataSet = input.GetDataInfo();
    return dataSet != nullptr && !dataSetId.isNull() && dataSet->GetDataSetID() == dataSetId;
}

// A calculated column whose rows rest on entered values is sampled by hand
// like the entered column itself.
bool IsSampledLikeEnteredData(const ZData::IDataSource* source)
{
    // A null source, or one of another class, casts to null and gives false. The call needs
    // tracksRuns, but its value is not used here.
    const auto* calculation = dynamic_cast<const ZCalculationMeasurement*>(source);
    bool tracksRuns = false;
    return calculation != nullptr && calculation->RestsOnUserEnteredData(false, true, tracksRuns);
}

ZAdapterSettings FixedValue(int length)
{
    return ZAdapterSettings::MakePreviewFixedValueRequest(0, static_cast<unsigned>(length), ZDataValue(0.0));
}

ZAdapterSettings SlidingWindow(unsigned length)
{
    return ZAdapterSettings::MakePreviewSlidingWindowRequest(0, length);
}

// Rows of a span at the input's sample spacing; none without a spacing.
std::optional<unsigned> RowsOfSpan(const ZDataInput& input, double span)
{
    const double period = input.GetSamplePeriod();
    // Written as a negated comparison so that NaN is refused along with zero and negative periods.
    if (!(period > 0.0))
        return std::nullopt;
    // Both ends of the span count: a span of 10 at a period of 2 gives 5 + 1 = 6 rows, at a period
    // of 3 it gives 3 + 1 = 4.
    return static_cast<unsigned>(std::floor(span / period)) + 1U;
}

}  // namespace

// With previews disabled, or in any other collection state, nothing happens: previews already
// installed stay where they are.
void ZDataBundle::ApplyPreview(ZDataInput& input)
{
    if (!m_previewEnabled)
        return;
    if (m_collectionState.state == ManualSampling)
        ApplyManualSamplingPreviews();
    else if (m_collectionState.state == PreStart)
        ApplyPreStartPreview(input);
}

// Takes no input because the decision rests on the whole bundle. The early exits differ: an input
// without a data set source leaves all previews as they are, while a time column (unless
// m_previewAlways is set) or the lack of a collecting input removes them all.
void ZDataBundle::ApplyManualSamplingPreviews()
{
    bool everyInputReadsDataSet = true;
    bool anyTimeColumn = false;
    for (const auto& input : m_inputs) {
        everyInputReadsDataSet = everyInputReadsDataSet && input->HasDataSetSource();
        anyTimeColumn = anyTimeColumn || SourceType(*input) == ZDataSourceType::Time;
    }
    if (!everyInputReadsDataSet)
        return;
    if (anyTimeColumn && !m_previewAlways) {
        RemoveAllPreviews();
        return;
    }
    // One linked input that reads the live collecting data set is enough for every input to get a
    // preview.
    const bool collecting = std::any_of(m_inputs.begin(), m_inputs.end(), [this](const auto& input) {
        return !input->IsUnlinked() && ReadsLiveDataSet(*input) &&
               IsOnDataSet(*input, m_collectionState.collectingDataSetId);
    });
    if (!collecting) {
        RemoveAllPreviews();
        return;
    }
    bool tokenTaken = false;
    for (const auto& input : m_inputs) {
        const int type = SourceType(*input);
        const ZData::IDataSource* source = input->GetDataSource();
        ZAdapterSettings settings;
        // Entered values are sampled by hand: their input names the row
        // the user fills in next.
        bool sampledByHand = true;
        // Entered values of value type 2 are previewed as strings; the other columns sampled by
        // hand get the number 0.0.
        if (type == ZDataSourceType::UserEnteredData && source != nullptr && source->GetValueType() == 2) {
            settings = ZAdapterSettings::MakePreviewFixedStringRequest(0, static_cast<unsigned>(m_previewLength),
                                                                      ZStringDataValue(QString()));
        } else if (type == ZDataSourceType::UserEnteredData || type == ZDataSourceType::Index ||
                   (type == ZDataSourceType::Calculation && IsSampledLikeEnteredData(source))) {
            settings = FixedValue(m_previewLength);
        } else {
            settings = SlidingWindow(static_cast<unsigned>(m_previewLength));
            sampledByHand = false;
        }
        if (sampledByHand) {
            ZDataToken token = input->GetSourceToken();
            // While no token is held, the first target gives the row; after that the held token's
            // own row is carried on. With a null token and a first target at row 7, the first
            // input sampled by hand stores row 7 and the next ones take over the same row.
            const int row = m_manualSamplingToken.GetEUID().isNull() && !m_collectionState.targets.isEmpty()
                                ? m_collectionState.targets.front().GetRow()
                                : m_manualSamplingToken.GetRow();
            token.SetRow(row);
            // Each input sampled by hand overwrites the member, so the last one in input order is
            // shown after the loop.
            m_manualSamplingToken = token;
            tokenTaken = true;
        }
        InstallPreview(*input, settings);
    }
    if (tokenTaken)
        ShowManualSamplingValue(m_manualSamplingToken);
}

// Gives every installed preview the same first setting, the smallest committed row count among the
// inputs: with 5, 3 and 4 committed rows all are set to 3. Returns false, with nothing changed,
// outside manual sampling, with previews disabled or without inputs.
bool ZDataBundle::PlacePreviewsAfterKeptRows()
{
    if (m_collectionState.state != ManualSampling || !m_previewEnabled || m_inputs.empty())
        return false;
    // Rests on the check for empty inputs above; with none, this maximum would itself become the
    // row count.
    unsigned kept = std::numeric_limits<unsigned>::max();
    for (const auto& input : m_inputs)
        kept = std::min(kept, input->GetCommittedSampleCount());
    for (const auto& input : m_inputs) {
        // Type 0 means that the input has no preview, so no adapter is looked up for it.
        const int type = input->GetPreviewAdapterType();
        if (ZDataAdapter* preview = type != 0 ? input->FindAdapterOfType(type, true) : nullptr)
            preview->SetSettingValue1(QVariant(kept));
    }
    ShowManualSamplingValue(m_manualSamplingToken);
    return true;
}

// An unlinked input, or one that reads no live data set, loses its preview. Time and index columns
// go on whatever run they belong to; any other column has to be on the collecting data set, or its
// present preview is left alone.
void ZDataBundle::ApplyPreStartPreview(ZDataInput& input)
{
    if (input.IsUnlinked() || !ReadsLiveDataSet(input)) {
        RemovePreview(input);
        return;
    }
    const int type = SourceType(input);
    const ZData::IDataSource* source = input.GetDataSource();
    const bool plain = source != nullptr && source->GetGenericType() == PlainGenericType;
    const bool index = type == ZDataSourceType::Index;
    const bool onRun = IsOnDataSet(input, m_collectionState.collectingDataSetId);
    if (type != ZDataSourceType::Time && !index && !onRun)
        return;
    const double span = m_collectionState.previewSpan;
    std::optional<ZAdapterSettings> settings;
    // With an enabled span of 10, a plain source gets a fixed length preview with the largest
    // unsigned count and -10, and an index column gets a fixed value. Any other column gets no
    // settings here and keeps the preview it has.
    if (m_collectionState.spanEnabled && span > 0.0) {
        if (plain)
            settings = ZAdapterSettings::MakePreviewFixedLengthRequest(static_cast<unsigned>(-1), -span);
        else if (index)
            settings = FixedValue(m_previewLength);
    } else if (span <= 0.0) {
        if (plain || index)
            settings = FixedValue(m_previewLength);
        else
            settings = SlidingWindow(static_cast<unsigned>(m_previewLength));
    } else if (plain) {
        // Without a usable sample period there is no row count, settings stays empty and the
        // present preview is kept. A span of 10 at a period of 0.5 asks for 21 rows and -10.
        if (const std::optional<unsigned> rows = RowsOfSpan(input, span))
            settings = ZAdapterSettings::MakePreviewFixedLengthRequest(*rows, -span);
    } else if (index) {
        settings = FixedValue(m_previewLength);
    } else if (const std::optional<unsigned> rows = RowsOfSpan(input, span)) {
        settings = SlidingWindow(*rows);
    }
    if (settings)
        InstallPreview(input, *settings);
}

void ZDataBundle::InstallPreview(ZDataInput& input, const ZAdapterSettings& settings)
{
    // A preview of the same type with equal setting values stays, so repeated calls do not rebuild
    // the chain. If the type is recorded but the adapter is no longer found, the preview is
    // installed anew.
    if (input.GetPreviewAdapterType() == settings.adapterType) {
        const ZDataAdapter* current = input.FindAdapterOfType(settings.adapterType, true);
        const ZAdapterSettings carried = current != nullptr ? current->GetAdapterSettings() : ZAdapterSettings::Null;
        if (current != nullptr && carried.first.toUInt() == settings.first.toUInt() &&
            carried.second.toDouble() == settings.second.toDouble())
            return;
    }
    // Held until the method returns, so removal and insertion lie within one pause. RemovePreview
    // takes its own inside it, so pauses have to nest.
    const StatisticsPause pause(*this);
    RemovePreview(input);
    ZDataAdapter* preview = MakeAdapter(settings);
    if (preview == nullptr)
        return;
    input.AddUpstreamAdapter(preview);
    // A downstream neighbour is the sign that the chain took the adapter. Without one it is still
    // this method's to delete, and the input stays at preview type 0, as RemovePreview left it.
    if (preview->GetDownstream() == nullptr) {
        delete preview;
        return;
    }
    // Recorded only once the adapter is in the chain, since RemovePreview looks there for an
    // adapter of this type.
    input.SetPreviewAdapterType(settings.adapterType);
    if (settings.adapterType == ZDataAdapterType::PreviewFixedValue ||
        settings.adapterType == ZDataAdapterType::PreviewFixedStringValue)
        input.SetTimeAligned(false);
}

void ZDataBundle::RemovePreview(ZDataInput& input)
{
    const int type = input.GetPreviewAdapterType();
    if (type == 0)
        return;
    const StatisticsPause pause(*this);
    // Cleared before the lookup, so the input counts as having no preview even if the adapter has
    // already left its chain.
    input.SetPreviewAdapterType(0);
    if (ZDataAdapter* preview = input.FindAdapterOfType(type, true)) {
        // Taken out of the chain before it is deleted, so that no neighbour keeps pointing to it.
        // An adapter the chain does not own is only unlinked and stays alive.
        preview->RemoveFromChain();
        if (preview->IsOwnedByChain())
            delete preview;
    }
}
