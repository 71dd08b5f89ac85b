/*
 * Merges several ascending value sequences into one, reading and handing out blocks. AddInput
 * loads an input's first block; Run then repeatedly takes the smallest current value, steps the
 * inputs that hold it and passes full blocks to the sink. Inputs are kept as pointers to their
 * sources, which must live until Run ends, and Run drops them, so another merge has to add its
 * inputs again.
 */
#include "data/measurements/independent/IndependentValueMerge.h"

#include "data/datasets/ZDataSet.h"

#include <algorithm>
#include <cmath>

unsigned DataSetBlockSource::GetCount() const
{
    return m_dataSet.GetSampleCount();
}

ZDataResultCode DataSetBlockSource::ReadBlock(unsigned first, unsigned& count, QVector<ZDataValue>& values) const
{
    return m_dataSet.GetIndependentValues(first, count, values);
}

// A block size of 0 becomes 1, since with 0 Load would read nothing and take every input for used
// up.
IndependentValueMerge::IndependentValueMerge(double tolerance, unsigned blockSize)
    : m_tolerance(tolerance), m_blockSize(blockSize > 0 ? blockSize : 1)
{
}

ZDataResultCode IndependentValueMerge::Load(Input& input, unsigned first) const
{
    const unsigned total = input.source->GetCount();
    unsigned count = first < total ? std::min(m_blockSize, total - first) : 0;
    input.blockStart = first;
    input.block.clear();
    if (count > 0) {
        const ZDataResultCode result = input.source->ReadBlock(first, count, input.block);
        if (result != ZDataResultCode::NoError) {
            input.current = input.end = nullptr;
            return result;
        }
        // The read may deliver fewer values than asked for; the next block then starts right after
        // those, as Current adds the block's real size to blockStart.
        input.block.resize(static_cast<int>(count));
    }
    input.done = input.block.isEmpty();
    input.current = input.block.constData();
    input.end = input.current + input.block.size();
    return ZDataResultCode::NoError;
}

ZDataResultCode IndependentValueMerge::AddInput(const IndependentBlockSource& source, unsigned start)
{
    Input input{&source, QVector<ZDataValue>(), start, nullptr, nullptr, true};
    input.block.reserve(static_cast<int>(m_blockSize));
    const ZDataResultCode result = Load(input, start);
    if (result == ZDataResultCode::NoError)
        m_inputs.push_back(std::move(input));
    return result;
}

const ZDataValue* IndependentValueMerge::Current(Input& input, Outcome& outcome) const
{
    if (input.current != input.end)
        return input.current;
    const unsigned next = input.blockStart + static_cast<unsigned>(input.block.size());
    if (next >= input.source->GetCount()) {
        input.done = true;
        return nullptr;
    }
    const ZDataResultCode result = Load(input, next);
    if (result != ZDataResultCode::NoError) {
        outcome = {result, true};
        input.done = true;
        return nullptr;
    }
    return input.current != input.end ? input.current : nullptr;
}

IndependentValueMerge::Outcome IndependentValueMerge::Run(const BlockSink& sink)
{
    Outcome outcome;
    // Sized once and written in place: appending checks for room and sharing
    // at every value.
    QVector<ZDataValue> output(static_cast<int>(m_blockSize));
    ZDataValue* outputStart = output.data();
    ZDataValue* next = outputStart;
    // Moving the inputs may have moved their blocks.
    for (Input& input : m_inputs) {
        const std::ptrdiff_t position = input.current - input.block.constData();
        input.current = input.block.constData() + position;
        input.end = input.block.constData() + input.block.size();
    }
    for (;;) {
        const ZDataValue* candidate = nullptr;
        for (Input& input : m_inputs) {
            if (input.done)
                continue;
            // A reload replaces only this input's block, so a candidate pointing into an earlier
            // input's block stays valid.
            const ZDataValue* value = Current(input, outcome);
            if (outcome.result != ZDataResultCode::NoError)
                break;
            // Only a value smaller beyond the tolerance displaces the
            // candidate, so equal values go to the earliest input.
            if (value != nullptr && (candidate == nullptr || value->ToDouble() < candidate->ToDouble() - m_tolerance))
                candidate = value;
        }
        // After a failed read this round's candidate is not written, because the failed input
        // might have held a smaller value.
        if (outcome.result != ZDataResultCode::NoError || candidate == nullptr)
            break;
        const ZDataValue chosen = *candidate;
        *next++ = chosen;
        // With tolerance 0.001 and inputs 1.0, 2.0 and 1.0005, 3.0, the first round writes 1.0 and
        // steps both inputs, so the union is 1.0, 2.0, 3.0. An input steps by at most one value
        // per round.
        for (Input& input : m_inputs) {
            if (input.current != input.end && std::abs(input.current->ToDouble() - chosen.ToDouble()) <= m_tolerance)
                ++input.current;
        }
        if (next == outputStart + m_blockSize) {
            const ZDataResultCode result = sink(output);
            // A sink that kept the block shares it: the next one is a copy.
            outputStart = output.data();
            next = outputStart;
            if (result != ZDataResultCode::NoError) {
                m_inputs.clear();
                return {result, false};
            }
        }
    }
    // What was merged before a failed read is kept too.
    if (next != outputStart) {
        // With blocks of 4, ten values reach the sink as 4, 4 and 2. An empty union never calls
        // it, and a read failure takes precedence over a failure of this last call.
        output.resize(static_cast<int>(next - outputStart));
        const ZDataResultCode result = sink(output);
        if (result != ZDataResultCode::NoError && outcome.result == ZDataResultCode::NoError)
            outcome = {result, false};
    }
    m_inputs.clear();
    return outcome;
}
