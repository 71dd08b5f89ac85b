#pragma once

#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QVector>

#include <functional>
#include <vector>

class ZDataSet;

// Ascending independent values read block by block.
class IndependentBlockSource {
public:
    virtual unsigned GetCount() const = 0;
    // Up to count values from first; count becomes the number read.
    virtual ZDataResultCode ReadBlock(unsigned first, unsigned& count, QVector<ZDataValue>& values) const = 0;

protected:
    ~IndependentBlockSource() = default;
};

// The independent values of a data set.
class DataSetBlockSource final : public IndependentBlockSource {
public:
    explicit DataSetBlockSource(const ZDataSet& dataSet) : m_dataSet(dataSet) {}
    unsigned GetCount() const override;
    ZDataResultCode ReadBlock(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;

private:
    const ZDataSet& m_dataSet;
};

// The sorted union of several ascending inputs, values equal within the
// tolerance becoming one (the earliest input's). Each input is read in
// blocks and the union is handed out in blocks, so a merge of k inputs holds
// at most k + 1 blocks, whatever their lengths. No allocation per value.
class IndependentValueMerge {
public:
    // Where a merge stopped early.
    struct Outcome {
        ZDataResultCode result = ZDataResultCode::NoError;
        // The failure was a read of an input (else a hand-out).
        bool readFailed = false;
    };
    // Takes each full block, and the last one; a failure ends the merge.
    using BlockSink = std::function<ZDataResultCode(const QVector<ZDataValue>& block)>;

    explicit IndependentValueMerge(double tolerance, unsigned blockSize = 100000);

    // The input joins from start on with its first block; an input whose
    // first block cannot be read stays out and the read's result is answered.
    ZDataResultCode AddInput(const IndependentBlockSource& source, unsigned start);
    // Merges every input; the sink sees the union in order.
    Outcome Run(const BlockSink& sink);

private:
    struct Input {
        const IndependentBlockSource* source;
        QVector<ZDataValue> block;
        // Index of the block's first value in the source.
        unsigned blockStart;
        // The current and the end value of the block; equal when used up.
        const ZDataValue* current;
        const ZDataValue* end;
        // No value is left to read.
        bool done;
    };

    ZDataResultCode Load(Input& input, unsigned first) const;
    // The input's current value, reading its next block when the block is
    // used up; null when none is left.
    const ZDataValue* Current(Input& input, Outcome& outcome) const;

    double m_tolerance;
    unsigned m_blockSize;
    std::vector<Input> m_inputs;
};
