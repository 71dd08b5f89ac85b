/*
 * Answers per-input questions by looking the input up with GetInput and asking it, and raises the
 * bundle's events. When the lookup gives null, each query has a fixed answer of its own, so
 * callers need not check the index first. The two value readers answer with a result code instead.
 */
#include "data/bundles/ZDataBundleFace.h"

#include "data/inputs/ZDataInput.h"
#include "data/sources/IDataSource.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

#include <algorithm>

namespace {

constexpr int InputIndexInvalid = static_cast<int>(ZDataResultCode::InputIndexInvalid);

}  // namespace

int ZDataBundleFace::GetInputValue(int i, int row, ZDataValue& value)
{
    const ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return InputIndexInvalid;
    // The row is not checked here: the cast turns -1 into 4294967295, and the input's own code is
    // the answer.
    return static_cast<int>(input->GetDependentValue(static_cast<unsigned>(row), value));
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

// Exact opposite of InputHasSource, also for a missing input: this answers true and the other
// false.
bool ZDataBundleFace::InputHasNoSource(int i)
{
    const ZDataInput* input = GetInput(i);
    return input == nullptr || input->GetDataSource() == nullptr;
}

// A missing input counts as ready, so it does not hold up a caller that waits for all inputs.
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

// A missing input answers -1 here, while the tracking mode and the source type answer 0.
int ZDataBundleFace::GetInputUnitID(int i)
{
    const ZDataInput* input = GetInput(i);
    return input != nullptr ? input->GetUnitID() : -1;
}

// 0 stands for both a missing input and an input without a source.
int ZDataBundleFace::GetInputSourceType(int i)
{
    const ZDataInput* input = GetInput(i);
    const ZData::IDataSource* source = input != nullptr ? input->GetDataSource() : nullptr;
    return source != nullptr ? source->GetDataSourceType() : 0;
}

// Caps each input's upstream count at n, then takes the largest and the sum. With n = 100 and
// counts 40 and 250, the capped counts are 40 and 100, so largest is 100 and sum is 140. Both are
// filled in whatever the answer, which only tells whether the effective alignment mode is other
// than ByIndex.
bool ZDataBundleFace::GetSampleCountLimits(int n, int& largest, int& sum)
{
    largest = 0;
    sum = 0;
    for (int i = 0; i < ZDataBundle::GetInputCount(); ++i) {
        // The count is the upstream adapter's, not the input's own; an input with no upstream adds
        // 0.
        const ZDataAdapter* upstream = GetInput(i)->GetUpstream();
        const int count = upstream != nullptr ? static_cast<int>(upstream->GetSampleCount()) : 0;
        const int m = std::min(n, count);
        largest = std::max(largest, m);
        sum += m;
    }
    return GetEffectiveAlignmentMode() != ByIndex;
}

void ZDataBundleFace::RaiseDataChanged(ZData::ZBundleDataChangedEventArgs& args)
{
    // With no handler attached the raise is skipped.
    if (DataChanged.HandlerCount() > 0)
        DataChanged.Raise(*this, args);
}

void ZDataBundleFace::RaiseProgress(ZData::ZProgressEventArgs& args)
{
    if (Progress.HandlerCount() > 0)
        Progress.Raise(*this, args);
}
