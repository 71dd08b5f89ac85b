#include "data/bundles/base/ZDataBundleFace.h"

#include "data/adapters/ZDataAdapterTypes.h"
#include "data/bundles/base/BundleShared.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/inputs/ZDataInput.h"
#include "data/inputs/ZDataInputEventArgs.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

#include <algorithm>

namespace {


template <class Args>
void RaiseWhenHeard(ZEvent<ZData::IDataBundle&, Args&>& event, ZData::IDataBundle& bundle, Args& args)
{
    if (event.HandlerCount() > 0)
        event.Raise(bundle, args);
}

}  // namespace

int ZDataBundleFace::GetInputValue(int i, int row, ZDataValue& value)
{
    ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return InputIndexInvalid;
    return static_cast<int>(input->GetRowValue(static_cast<unsigned>(row), value));
}

int ZDataBundleFace::GetInputValueRun(int i, int firstRow, int count, ZDataValue* values)
{
    ZDataInput* input = GetInput(i);
    if (input == nullptr || firstRow < 0 || count <= 0)
        return 0;
    return static_cast<int>(
        input->GetDependentValueRun(static_cast<unsigned>(firstRow), static_cast<unsigned>(count), values));
}

int ZDataBundleFace::GetInputValueText(int i, int row, ZStringDataValue& text)
{
    const ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return InputIndexInvalid;
    return static_cast<int>(input->GetDependentValueText(static_cast<unsigned>(row), text));
}

int ZDataBundleFace::GetInputSampleCount(int i)
{
    const ZDataInput* input = GetInput(i);
    return input != nullptr ? static_cast<int>(input->GetSampleCount()) : 0;
}

bool ZDataBundleFace::InputHasNoSource(int i)
{
    const ZDataInput* input = GetInput(i);
    return input == nullptr || input->GetDataSource() == nullptr;
}

bool ZDataBundleFace::IsInputSourceReady(int i)
{
    const ZDataInput* input = GetInput(i);
    return input == nullptr || input->IsSourceReady();
}

void ZDataBundleFace::SetInputTrackingMode(int i, int mode)
{
    if (ZDataInput* input = GetInput(i))
        input->SetTrackingMode(mode);
}

int ZDataBundleFace::GetInputTrackingMode(int i)
{
    const ZDataInput* input = GetInput(i);
    return input != nullptr ? input->GetTrackingMode() : 0;
}

bool ZDataBundleFace::InputHasSource(int i)
{
    const ZDataInput* input = GetInput(i);
    return input != nullptr && input->GetDataSource() != nullptr;
}

bool ZDataBundleFace::InputHasDataSetSource(int i)
{
    const ZDataInput* input = GetInput(i);
    return input != nullptr && input->HasDataSetSource();
}

ZDataToken ZDataBundleFace::GetInputToken(int i)
{
    const ZDataInput* input = GetInput(i);
    return input != nullptr ? input->GetSourceToken() : ZDataToken();
}

int ZDataBundleFace::GetInputUnitID(int i)
{
    const ZDataInput* input = GetInput(i);
    return input != nullptr ? input->GetUnitID() : -1;
}

int ZDataBundleFace::GetInputSourceType(int i)
{
    const ZDataInput* input = GetInput(i);
    const ZData::IDataSource* source = input != nullptr ? input->GetDataSource() : nullptr;
    return source != nullptr ? source->GetDataSourceType() : 0;
}

bool ZDataBundleFace::GetSampleCountLimits(int n, int& largest, int& sum)
{
    largest = 0;
    sum = 0;
    for (int i = 0; i < ZDataBundle::GetInputCount(); ++i) {
        const ZDataAdapter* upstream = GetInput(i)->GetUpstream();
        const int count = upstream != nullptr ? static_cast<int>(upstream->GetSampleCount()) : 0;
        const int m = std::min(n, count);
        largest = std::max(largest, m);
        sum += m;
    }
    return GetEffectiveAlignmentMode() != ByIndex;
}

bool ZDataBundleFace::AreInputSourcesReady()
{
    for (int i = 0; i < ZDataBundle::GetInputCount(); ++i) {
        if (!GetInput(i)->IsSourceReady())
            return false;
    }
    return true;
}

bool ZDataBundleFace::HasInputForToken(const ZDataToken& token, int flags)
{
    const ZData::IRepository* repository = ZData::IRepository::Instance();
    if (token.GetEUID().isNull() || repository == nullptr)
        return false;
    for (int i = 0; i < ZDataBundle::GetInputCount(); ++i) {
        if (repository->TokensMatch(GetInput(i)->GetSourceToken(), token, flags))
            return true;
    }
    return false;
}

bool ZDataBundleFace::InputSourceTracksRuns(int i)
{
    const ZData::IDataSource* source = GetInputDataSource(i);
    return source != nullptr && source->TracksRuns();
}

bool ZDataBundleFace::IsInputSourceEditable(int i)
{
    const ZData::IDataSource* source = GetInputDataSource(i);
    return source != nullptr && source->IsUserEditable();
}

bool ZDataBundleFace::IsInputSingleValueSource(int i)
{
    const ZData::IDataSource* source = GetInputDataSource(i);
    return source != nullptr && IsSingleValueSourceType(static_cast<quint32>(source->GetDataSourceType()));
}

bool ZDataBundleFace::IsInputMeasurementOrEmpty(int i)
{
    if (!IsValidInput(i))
        return false;
    const ZData::IDataSource* source = GetInputDataSource(i);
    return source == nullptr || IsMeasurementSourceType(static_cast<quint32>(source->GetDataSourceType()));
}

bool ZDataBundleFace::IsInputDateTime(int i)
{
    const auto* independent = dynamic_cast<const ZData::IIndependentMeasurement*>(GetInputDataSource(i));
    return independent != nullptr && independent->GetIndependentKind() == ZData::IIndependentMeasurement::DateTimeKind;
}

ZData::IDataSource* ZDataBundleFace::GetInputDataSource(int i)
{
    const ZDataInput* input = GetInput(i);
    return input != nullptr ? input->GetDataSource() : nullptr;
}

ZData::IDataRead* ZDataBundleFace::GetInputUpstream(int i)
{
    const ZDataInput* input = GetInput(i);
    return input != nullptr ? input->GetUpstream() : nullptr;
}

int ZDataBundleFace::AddInputAdapter(int i, ZDataAdapter* adapter)
{
    ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return ZDataBundle::GetInputCount();
    const StatisticsPause pause(*this);
    input->AddUpstreamAdapter(adapter);
    return 0;
}

bool ZDataBundleFace::GetInputAdapterSettings(int i, int type, ZAdapterSettings& settings)
{
    ZDataInput* input = GetInput(i);
    const ZDataAdapter* adapter = input != nullptr ? input->FindAdapterOfType(type, true) : nullptr;
    if (adapter == nullptr)
        return false;
    settings = adapter->GetAdapterSettings();
    return true;
}

int ZDataBundleFace::GetInputSmoothPoints(int i)
{
    ZAdapterSettings settings;
    return GetInputAdapterSettings(i, ZDataAdapterType::Smooth, settings) ? settings.first.toInt() : 0;
}

double ZDataBundleFace::GetInputTimeOffset(int i)
{
    ZAdapterSettings settings;
    return GetInputAdapterSettings(i, ZDataAdapterType::DateTimeOffset, settings) ? settings.first.toDouble() : 0.0;
}

void ZDataBundleFace::RaiseDataChanged(ZData::ZBundleDataChangedEventArgs& args)
{
    if (!IsBinding())
        RaiseWhenHeard(DataChanged, *this, args);
}

void ZDataBundleFace::RaiseProgress(ZData::ZProgressEventArgs& args)
{
    RaiseWhenHeard(Progress, *this, args);
}

void ZDataBundleFace::RaiseInputDisplayUnitChanged(ZData::ZInputUnitChangedEventArgs& args)
{
    if (!IsBinding())
        RaiseWhenHeard(InputDisplayUnitChanged, *this, args);
}

void ZDataBundleFace::RaiseInputDataSourceSet(ZData::ZInputDataSourceChangedEventArgs& args)
{
    RaiseWhenHeard(InputDataSourceSet, *this, args);
}

void ZDataBundleFace::RaiseInputDataSourceRemoved(ZData::ZInputDataSourceChangedEventArgs& args)
{
    RaiseWhenHeard(InputDataSourceRemoved, *this, args);
}

void ZDataBundleFace::RaiseInputDataSetSet(ZData::ZInputDataSetChangedEventArgs& args)
{
    RaiseWhenHeard(InputDataSetSet, *this, args);
}

void ZDataBundleFace::RaiseInputDataSetRemoved(ZData::ZInputDataSetChangedEventArgs& args)
{
    RaiseWhenHeard(InputDataSetRemoved, *this, args);
}

void ZDataBundleFace::RaiseInputDataSourceChanged(ZData::ZInputDataSourceChangedEventArgs& args)
{
    RaiseWhenHeard(InputDataSourceChanged, *this, args);
}

void ZDataBundleFace::RaiseInputDataSourceReplaced(ZData::ZInputDataSourceReplacedEventArgs& args)
{
    RaiseWhenHeard(InputDataSourceReplaced, *this, args);
}

void ZDataBundleFace::RaiseInputDataSetChanged(ZData::ZInputDataSetChangedEventArgs& args)
{
    RaiseWhenHeard(InputDataSetChanged, *this, args);
}

void ZDataBundleFace::RaiseInputAdapterChanged(ZData::ZInputAdapterChangedEventArgs& args)
{
    if (!IsBinding())
        RaiseWhenHeard(InputAdapterChanged, *this, args);
}

ZDataBundleFace::~ZDataBundleFace()
{
    if (!IsTornDown())
        TearDown();
    if (!AreInputsReleased())
        ReleaseInputs();
}

void ZDataBundleFace::RaiseInputSourceUnitChanged(ZData::ZInputUnitChangedEventArgs& args)
{
    if (!IsBinding())
        RaiseWhenHeard(InputSourceUnitChanged, *this, args);
}

void ZDataBundleFace::RaiseInputDataSetReplaced(ZData::ZInputDataSetChangedEventArgs& args)
{
    RaiseWhenHeard(InputDataSetReplaced, *this, args);
}

void ZDataBundleFace::RaiseInputDataSetRestored(ZData::ZInputDataSetChangedEventArgs& args)
{
    RaiseWhenHeard(InputDataSetRestored, *this, args);
}

void ZDataBundleFace::RaiseInputDataSetDeleted(ZData::ZInputDataSetDeletedEventArgs& args)
{
    RaiseWhenHeard(InputDataSetDeleted, *this, args);
}

void ZDataBundleFace::RaiseInputDataSourceDeleted(ZData::ZInputDataSourceDeletedEventArgs& args)
{
    RaiseWhenHeard(InputDataSourceDeleted, *this, args);
}

void ZDataBundleFace::RaiseInputSourceRestored(ZData::ZInputDataSourceChangedEventArgs& args)
{
    RaiseWhenHeard(InputSourceRestored, *this, args);
}

void ZDataBundleFace::RaiseInputDataSourceTypeChanging(ZData::ZInputDataSourceTypeChangingEventArgs& args)
{
    RaiseWhenHeard(InputDataSourceTypeChanging, *this, args);
}

void ZDataBundleFace::RaiseStatistics(ZData::ZDataStatsEventArgs& args)
{
    if (!IsBinding())
        RaiseWhenHeard(Statistics, *this, args);
}

void ZDataBundleFace::RaiseInputNumberFormatChanged(ZData::ZInputNumberFormatterChangedEventArgs& args)
{
    if (!IsBinding())
        RaiseWhenHeard(InputNumberFormatChanged, *this, args);
}

void ZDataBundleFace::RaiseErrorOptionsChanged(ZData::ZErrorOptionsChangedEventArgs& args)
{
    RaiseWhenHeard(ErrorOptionsChanged, *this, args);
}
