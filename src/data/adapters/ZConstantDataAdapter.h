#pragma once

#include "data/adapters/ZDataAdapter.h"

namespace ZData {
class IDataSource;
class ISingleValueDataSource;
class ZDataSourceDeletedEventArgs;
class ZSingleValueChangedEventArgs;
}  // namespace ZData

// The source adapter of a constant: presents a single-value column as a
// column of one point, independent value 0 and dependent value the column's
// value, so that a bundle treats a constant like a measured column. It
// follows the column's value changes with a change notice for index 0, and
// lets go of the column when the column announces its deletion; from then on
// every read or edit that needs the column answers NoDataConnection.
//
// Indices other than 0 answer InvalidIndex on reads and DataIsReadOnly on
// edits. Only the one point can be edited, and only on a user-editable
// column; edits that add, remove or mark points answer InvalidOperation.
class ZConstantDataAdapter : public ZDataAdapter {
public:
    // Rank 0; subscribes to the column's face. The column is not owned.
    explicit ZConstantDataAdapter(ZData::ISingleValueDataSource* source);

    // Null once the column announced its deletion.
    ZData::ISingleValueDataSource* GetSource() const { return m_source; }

    // ---- Reads ----
    // Null: a constant has no data set.
    ZData::IDataInfo* GetDataInfo() override;
    unsigned GetSampleCount() const override;
    ZDataResultCode GetDependentValueText(unsigned index, ZStringDataValue& text) const override;
    ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const override;
    // From index 0 only; count becomes 1 whatever was asked.
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    // The point when the independent value equals 0; InvalidIndex otherwise.
    ZDataResultCode FindIndexForValueText(const ZDataValue& independent, unsigned& index,
                                          ZStringDataValue& dependent) const override;
    ZDataResultCode FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                      ZDataValue& dependent) const override;
    ZDataResultCode GetLastDependentValueText(ZStringDataValue& text) const override;
    ZDataResultCode GetLastDependentValue(ZDataValue& value) const override;
    // The number 0, also after the column is gone.
    ZDataResultCode GetIndependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetIndependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    // InvalidOperation: a constant is no look-up table.
    ZDataResultCode LookUpValue(const ZDataValue& key, ZDataValue& value) const override;
    // NoIndex.
    unsigned FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const override;
    unsigned FindValue(const ZDataValue& value) const override;

    // ---- Edits of the one point ----
    // The column's SetValue with the value, InvalidValue for a value that is
    // no usable number (NaN, empty, imaginary, marked invalid); InvalidIndex
    // on a column that is not user-editable.
    ZDataResultCode SetPoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent) override;
    // The text read as a number, then as SetPoint.
    ZDataResultCode SetStringPoint(unsigned index, const ZDataValue& independent,
                                   const ZStringDataValue& text) override;
    ZDataResultCode WritePoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent) override;
    ZDataResultCode WriteStringPoint(unsigned index, const ZDataValue& independent,
                                     const ZStringDataValue& text) override;

    // ---- Edits a one-point column refuses: InvalidOperation ----
    ZDataResultCode AppendStringPoint(const ZDataValue& independent, const ZStringDataValue& text) override;
    ZDataResultCode AppendPoint(const ZDataValue& independent, const ZDataValue& dependent) override;
    ZDataResultCode InsertStringPoint(unsigned index, const ZDataValue& independent,
                                      const ZStringDataValue& text) override;
    ZDataResultCode InsertPoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent) override;
    ZDataResultCode ClearPoint(unsigned index) override;
    ZDataResultCode RemovePoint(unsigned index) override;
    ZDataResultCode ExcludeRange(QUuid& transactionId, unsigned first, unsigned last) override;
    ZDataResultCode IncludeRange(QUuid& transactionId, unsigned first, unsigned last) override;
    ZDataResultCode UndoExclusion(const QUuid& transactionId) override;

    qint32 GetAdapterType() const override;

private:
    // The column's value, NoDataConnection once it is gone.
    ZDataResultCode ReadSourceValue(ZDataValue& value) const;
    // SetPoint's checks before the value is stored.
    ZDataResultCode StoreValue(unsigned index, const ZDataValue& value);
    void OnSourceDeleted(ZData::IDataSource& sender, ZData::ZDataSourceDeletedEventArgs& args);
    void OnSingleValueChanged(ZData::ISingleValueDataSource& sender, ZData::ZSingleValueChangedEventArgs& args);
    void Subscribe(ZData::ISingleValueDataSource& face);
    void Unsubscribe(ZData::ISingleValueDataSource& face);

    ZData::ISingleValueDataSource* m_source;
};
