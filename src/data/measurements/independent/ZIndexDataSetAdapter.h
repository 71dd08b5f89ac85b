#pragma once

#include "data/adapters/ZDataSetAdapter.h"

class ZIndexMeasurement;

namespace ZData {
class IDataSource;
class ZDataSourceDeletedEventArgs;
}  // namespace ZData

// The source adapter of an index column's rows, so that displays and bundles
// read the index like any data set. It has no data set of its own: the reads
// the rows answer are passed to the column; the others are those of an
// adapter without a data set (NoDataConnection, no counts). Read-only. The
// column is not owned; the adapter forgets it when the column announces its
// deletion, and then answers NoDataConnection throughout.
class ZIndexDataSetAdapter final : public ZDataSetAdapter {
public:
    explicit ZIndexDataSetAdapter(ZIndexMeasurement* column);

    ZData::IDataInfo* GetDataInfo() override;
    unsigned GetSampleCount() const override;
    unsigned GetCommittedSampleCount() const override;
    ZDataResultCode GetDependentValueText(unsigned index, ZStringDataValue& text) const override;
    ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    ZDataResultCode FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                      ZDataValue& dependent) const override;
    ZDataResultCode GetLastDependentValueText(ZStringDataValue& text) const override;
    ZDataResultCode GetLastDependentValue(ZDataValue& value) const override;
    ZDataResultCode GetDataExtent(ZDataValue& value) const override;
    ZDataResultCode LookUpValue(const ZDataValue& key, ZDataValue& value) const override;
    // NoIndex without a column.
    unsigned FindNearestIndex(const ZDataValue& value, bool valueIsIndex, bool mustBeInside) const override;
    ZDataAdapter* Clone() const override { return nullptr; }
    bool PassesLiveData() const override { return true; }

private:
    void OnColumnDeleted(ZData::IDataSource& source, ZData::ZDataSourceDeletedEventArgs& args);
    // The rows' answer, NoDataConnection without a column.
    template <class Call>
    ZDataResultCode Ask(Call call) const;

    ZIndexMeasurement* m_column;
};
