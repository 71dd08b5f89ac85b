#pragma once

#include "core/text/ZNumberFormatter.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/datasets/ZDataInfoDefaults.h"
#include "data/values/ZDataSymbol.h"

#include <QtCore/QUuid>

class ZIndexMeasurement;

// The one data set of an index column, computed and never stored: row i
// holds i + 1, and there are as many rows as the column's row count says.
// It describes itself and reads itself; it cannot be edited. Owned by its
// column, which it answers for.
class ZIndexRows final : public ZDataInfoDefaults<>, public ZData::IDataRead {
public:
    explicit ZIndexRows(ZIndexMeasurement& column);

    // ---- ZData::IDataInfo ----
    QUuid GetDataSetID() const override;
    // The column's stored measurement name; renaming does nothing.
    QString GetName() const override;
    void SetName(const QString&) override {}
    void SetStartTime(const QDateTime&) override {}
    // Run 0's "!Start Time!" and "!Stop Time!"; invalid without them.
    QDateTime GetStartTime() const override;
    QDateTime GetStopTime() const override;
    bool IsReadOnly() const override { return true; }
    bool IsRunDataSet() const override { return false; }
    bool IsKeepSampled() const override { return false; }
    bool IsDataAvailable() const override { return true; }
    ZData::IDataMeasurement* GetDataMeasurement() override;
    ZData::IDataRead* GetDataRead() override { return this; }
    ZDataToken GetDataToken() const override;
    bool MatchesToken(const ZDataToken& token) const override;
    ColorValue GetSymbolColor() override { return kNoColor; }
    void SetSymbol(const ZDataSymbol& symbol) override { m_symbol = symbol; }
    ZDataSymbol* GetSymbol() override { return &m_symbol; }
    qint32 GetIndependentVariableType() const override { return 2; }
    bool HasUniformIndependentInterval() const override { return true; }
    bool HasOrderedIndependentValues() const override { return false; }
    double GetIndependentInterval() const override { return 1.0; }
    bool AreDependentValuesAscending() const override { return false; }
    bool HasUniformDependentInterval() const override { return true; }
    double GetDependentInterval() const override { return 1.0; }
    // While the repository previews (2) or replays (4).
    bool IsLive() const override;
    qint32 GetDataGroupType() const override { return IndexGroupType; }
    qint32 GetDataGroupNumber() const override { return 0; }
    bool HasData() const override { return false; }
    bool HasIncludedInRange(unsigned, unsigned) const override { return false; }
    // Like every plain data set.
    bool IsRegularDataSet() const override { return true; }

    // ---- ZData::IDataRead ----
    ZData::IDataInfo* GetDataInfo() override { return this; }
    unsigned GetSampleCount() const override;
    unsigned GetCommittedSampleCount() const override;
    void GetSampleCounts(unsigned& visible, unsigned& committed) const override;
    // Past the end: the value cleared (the text emptied) and InvalidIndex.
    ZDataResultCode GetDependentValueText(unsigned index, ZStringDataValue& text) const override;
    ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const override;
    // count is cut to the rows left and written back.
    ZDataResultCode GetDependentValueTexts(unsigned first, unsigned& count,
                                           QVector<ZStringDataValue>& texts) const override;
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    // No row is empty.
    ZDataResultCode IsBlockEmpty(unsigned first, unsigned& count, bool& allEmpty) const override;
    ZDataResultCode FindIndexForValueText(const ZDataValue&, unsigned&, ZStringDataValue&) const override;
    ZDataResultCode FindIndexForValue(const ZDataValue&, unsigned&, ZDataValue&) const override;
    // The row count as a number (0 when empty).
    ZDataResultCode GetLastDependentValueText(ZStringDataValue& text) const override;
    ZDataResultCode GetLastDependentValue(ZDataValue& value) const override;
    ZDataResultCode GetLastStoredValueText(ZStringDataValue&) const override;
    ZDataResultCode GetLastStoredValue(ZDataValue&) const override;
    ZDataResultCode GetDataExtent(ZDataValue&) const override;
    ZDataResultCode LookUpValue(const ZDataValue&, ZDataValue&) const override;
    ZDataResultCode GetIndependentValue(unsigned, ZDataValue&) const override;
    ZDataResultCode GetIndependentValues(unsigned, unsigned&, QVector<ZDataValue>&) const override;
    // The value truncated to a row number, less 1 unless valueIsIndex; with
    // mustBeInside a row outside the index gives NoIndex.
    unsigned FindNearestIndex(const ZDataValue& value, bool valueIsIndex, bool mustBeInside) const override;
    unsigned FindValue(const ZDataValue&) const override { return NoIndex; }
    void TransformValue(ZDataValue&) const override {}
    ZDataResultCode GetOffsetTimeValue(unsigned, ZDataValue&) const override;

    // The data-group type of an index column's data set.
    static constexpr int IndexGroupType = 7;

private:
    // InvalidIndex when first is past the end; otherwise count is cut to the
    // rows left.
    ZDataResultCode ClampBlock(unsigned first, unsigned& count) const;
    QDateTime RunZeroTime(const QUuid& parameterId) const;

    ZIndexMeasurement& m_column;
    // Default settings, never changed.
    ZNumberFormatter m_rowTextFormatter;
    ZDataSymbol m_symbol;
};
