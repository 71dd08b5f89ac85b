#pragma once

#include "data/datasets/IFullReplayDataReadAccess.h"

class ZDataSet;

// A data set's reads past its replay limit. A face of its own beside the
// data set's IDataRead face, whose operations have the same signatures.
class ZDataSetFullReplayFace final : public ZData::IFullReplayDataReadAccess {
public:
    explicit ZDataSetFullReplayFace(const ZDataSet& dataSet) : m_dataSet(dataSet) {}

    // The stored count.
    unsigned GetSampleCount() const override;
    // Always 17 (TextReadNotSupported); the text is left alone.
    ZDataResultCode GetDependentValueText(unsigned index, ZStringDataValue& text) const override;
    ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetDependentValueTexts(unsigned first, unsigned& count,
                                           QVector<ZStringDataValue>& texts) const override;
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    ZDataResultCode FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                      ZDataValue& dependent) const override;
    ZDataResultCode GetIndependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetIndependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;

private:
    const ZDataSet& m_dataSet;
};
