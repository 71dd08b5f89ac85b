/*
 * Merges several ascending sequences of values into one, reading the sources and feeding the sink
 * in blocks so that whole columns need not be held at once. AddInput loads an input's first block;
 * Run then repeatedly takes the smallest current value, steps the inputs past their matches and
 * refills blocks as they run out. Sources are held by pointer and must outlive Run.
 */
#include "data/measurements/IndependentValueMerge.h"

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

// A block size of 0 becomes 1, since Load would otherwise read nothing and the merge would yield
// no values.
IndependentValueMerge::IndependentValueMerge(double tolerance, unsigned blockSize)
    : m_tolerance(tolerance), m_blockSize(blockSize > 0 ? blockSize : 1)
{
}

ZDataResultCode IndependentValueMerge::Load(Input& input, unsigned first) const
{
    const unsigned total = input.source->GetCount();
    // Never asks past the end: from 250 of 300 with blocks of 100 it asks for 50. ReadBlock can
    // lower count further, and the block is then cut to it.
    unsigned count = first < total ? std::min(m_blockSize, total - first) : 0;
    input.blockStart = first;
    input.position = 0;
    if (count == 0) {
        input.block.clear();
        return ZDataResultCode::NoError;
    }
    const ZDataResultCode result = input.source->ReadBlock(first, count, input.block);
    if (result != ZDataResultCode::NoError)
        return result;
    input.block.resize(static_cast<int>(count));
    return ZDataResultCode::NoError;
}

ZDataResultCode IndependentValueMerge::AddInput(const IndependentBlockSource& source, unsigned start)
{
    Input input{&source, QVector<ZDataValue>(), start, 0};
    input.block.reserve(static_cast<int>(m_blockSize));
    const ZDataResultCode result = Load(input, start);
    if (result == ZDataResultCode::NoError)
        m_inputs.push_back(std::move(input));
    return result;
}

IndependentValueMerge::Outcome IndependentValueMerge::Run(const BlockSink& sink)
{
    Outcome outcome;
    QVector<ZDataValue> output;
    output.reserve(static_cast<int>(m_blockSize));
    for (;;) {
        const ZDataValue* candidate = nullptr;
        for (Input& input : m_inputs) {
            if (input.position >= input.block.size()) {
                const unsigned next = input.blockStart + static_cast<unsigned>(input.block.size());
                if (input.block.isEmpty() || next >= input.source->GetCount())
                    continue;
                const ZDataResultCode result = Load(input, next);
                if (result != ZDataResultCode::NoError) {
                    // Here true marks a failed read; a failed sink is reported with false. The
                    // break leaves only the inner loop, and the test after it ends the merge.
                    outcome = {result, true};
                    break;
                }
                if (input.block.isEmpty())
                    continue;
            }
            const ZDataValue& value = input.block[input.position];
            // Only a value smaller beyond the tolerance displaces the
            // candidate, so equal values go to the earliest input.
            if (candidate == nullptr || value.ToDouble() < candidate->ToDouble() - m_tolerance)
                candidate = &value;
        }
        if (outcome.result != ZDataResultCode::NoError || candidate == nullptr)
            break;
        const ZDataValue chosen = *candidate;
        output.append(chosen);
        // Each input gives up at most one value per round: with tolerance 0.01, 1.000 and 1.005 in
        // two inputs yield one value, while the same pair within one input yields two.
        for (Input& input : m_inputs) {
            if (input.position < input.block.size() &&
                std::abs(input.block[input.position].ToDouble() - chosen.ToDouble()) <= m_tolerance)
                ++input.position;
        }
        if (static_cast<unsigned>(output.size()) >= m_blockSize) {
            const ZDataResultCode result = sink(output);
            output.clear();
            if (result != ZDataResultCode::NoError)
                return {result, false};
        }
    }
    // What was merged before a failed read is kept too.
    if (!output.isEmpty()) {
        const ZDataResultCode result = sink(output);
        // A read error already recorded outranks a sink error met while handing over the rest.
        if (result != ZDataResultCode::NoError && outcome.result == ZDataResultCode::NoError)
            outcome = {result, false};
    }
    m_inputs.clear();
    return outcome;
}
