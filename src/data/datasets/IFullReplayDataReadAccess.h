#pragma once

#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

#include <QtCore/QVector>

namespace ZData {

// The main reads of IDataRead over every stored value, past any replay
// limit. A data set cannot be deleted through this face.
class IFullReplayDataReadAccess {
public:
    virtual unsigned GetSampleCount() const = 0;
    // No reader answers texts without the limit.
    virtual ZDataResultCode GetDependentValueText(unsigned index, ZStringDataValue& text) const = 0;
    virtual ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const = 0;
    virtual ZDataResultCode GetDependentValueTexts(unsigned first, unsigned& count,
                                                   QVector<ZStringDataValue>& texts) const = 0;
    virtual ZDataResultCode GetDependentValues(unsigned first, unsigned& count,
                                               QVector<ZDataValue>& values) const = 0;
    virtual ZDataResultCode FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                              ZDataValue& dependent) const = 0;
    virtual ZDataResultCode GetIndependentValue(unsigned index, ZDataValue& value) const = 0;
    virtual ZDataResultCode GetIndependentValues(unsigned first, unsigned& count,
                                                 QVector<ZDataValue>& values) const = 0;

protected:
    ~IFullReplayDataReadAccess() = default;
};

}  // namespace ZData
