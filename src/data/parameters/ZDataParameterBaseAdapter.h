#pragma once

#include <QtCore/QString>

#include "data/adapters/ZDataAdapter.h"

namespace ZData {
class IDataParameterReferenceMeasurementAccess;
}

// The single parameter value of one run or one trial of a parameter column,
// presented as a one-row column: the value is asked of the column at every
// read, at whatever index, so a changed value shows at once. It has no
// upstream; reads it does not answer itself fall back on the adapter
// defaults (NoDataConnection). Without access every value read answers
// NoDataConnection and the description is null; the row count stays 1.
class ZDataParameterBaseAdapter : public ZDataAdapter {
public:
    // Rank 0; the access is not owned.
    void Bind(ZData::IDataParameterReferenceMeasurementAccess* access, int rowNumber);
    ZData::IDataParameterReferenceMeasurementAccess* GetAccess() const { return m_access; }
    int GetRowNumber() const { return m_rowNumber; }

    ZData::IDataInfo* GetDataInfo() override;
    unsigned GetSampleCount() const override;
    unsigned GetCommittedSampleCount() const override;
    void GetSampleCounts(unsigned& visible, unsigned& committed) const override;
    ZDataResultCode GetDependentValueText(unsigned index, ZStringDataValue& text) const override;
    ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const override;
    // The value read once and appended count times to values (neither the
    // start nor the vector's contents are looked at, count is not cut).
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    // Index 0 and the value.
    ZDataResultCode FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                      ZDataValue& dependent) const override;
    ZDataResultCode GetLastDependentValueText(ZStringDataValue& text) const override;
    ZDataResultCode GetLastDependentValue(ZDataValue& value) const override;
    ZDataResultCode GetLastStoredValue(ZDataValue& value) const override;

    qint32 GetAdapterType() const override;
    // Not offered: null.
    ZDataAdapter* Clone() const override;

protected:
    ZDataParameterBaseAdapter(ZData::IDataParameterReferenceMeasurementAccess* access, int rowNumber);

    // The kind's forms of the access calls, with the adapter's row number.
    virtual ZData::IDataInfo* ReadInfo(ZData::IDataParameterReferenceMeasurementAccess& access) const = 0;
    virtual ZDataResultCode ReadText(ZData::IDataParameterReferenceMeasurementAccess& access,
                                     QString& text) const = 0;
    virtual ZDataResultCode ReadValue(ZData::IDataParameterReferenceMeasurementAccess& access,
                                      ZDataValue& value) const = 0;

private:
    ZData::IDataParameterReferenceMeasurementAccess* m_access;
    int m_rowNumber;
};

// The value of one run.
class ZDataParameterMeasurementRunAdapter : public ZDataParameterBaseAdapter {
public:
    // Unbound until Bind.
    ZDataParameterMeasurementRunAdapter();
    ZDataParameterMeasurementRunAdapter(ZData::IDataParameterReferenceMeasurementAccess* access, int runNumber);

protected:
    ZData::IDataInfo* ReadInfo(ZData::IDataParameterReferenceMeasurementAccess& access) const override;
    ZDataResultCode ReadText(ZData::IDataParameterReferenceMeasurementAccess& access, QString& text) const override;
    ZDataResultCode ReadValue(ZData::IDataParameterReferenceMeasurementAccess& access,
                              ZDataValue& value) const override;
};

// The value of one trial.
class ZDataParameterMeasurementTrialAdapter : public ZDataParameterBaseAdapter {
public:
    // Unbound until Bind.
    ZDataParameterMeasurementTrialAdapter();
    ZDataParameterMeasurementTrialAdapter(ZData::IDataParameterReferenceMeasurementAccess* access, int trialNumber);

protected:
    ZData::IDataInfo* ReadInfo(ZData::IDataParameterReferenceMeasurementAccess& access) const override;
    ZDataResultCode ReadText(ZData::IDataParameterReferenceMeasurementAccess& access, QString& text) const override;
    ZDataResultCode ReadValue(ZData::IDataParameterReferenceMeasurementAccess& access,
                              ZDataValue& value) const override;
};
