#pragma once

#include "core/events/ZEventHandlerHost.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataInfoDefaults.h"
#include "data/parameters/ITrialInfo.h"
#include "data/parameters/ZDataParameterBaseAdapter.h"
#include "data/values/ZDataSymbol.h"
#include "data/values/ZDataToken.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <memory>

namespace ZData {
class IDataParameterControl;
class IDataParameterReferenceMeasurementAccess;
class ZDataParameterValueChangedEventArgs;
}  // namespace ZData

// What the run and trial infos of a parameter column share: the owning
// column's access face (not owned), the row's id and number, and the plot
// symbol, made on first use.
class ZDataParameterDataInfo {
public:
    ZDataParameterDataInfo(ZData::IDataParameterReferenceMeasurementAccess* owner, const QUuid& rowID,
                           uint rowNumber);
    virtual ~ZDataParameterDataInfo();
    ZDataParameterDataInfo(const ZDataParameterDataInfo&) = delete;
    ZDataParameterDataInfo& operator=(const ZDataParameterDataInfo&) = delete;

    ZData::IDataParameterReferenceMeasurementAccess* GetOwner() const { return m_owner; }
    QUuid GetRowID() const { return m_rowID; }
    uint GetRowNumber() const { return m_rowNumber; }

protected:
    ZData::IDataMeasurement* OwnerMeasurement() const;
    ZDataToken RowToken() const;
    bool MatchesRowToken(const ZDataToken& token) const;
    // kNoColor without a symbol.
    ColorValue SymbolColor() const;
    // Made on first call as the next automatic symbol.
    ZDataSymbol* Symbol();
    // Takes a copy when there is no symbol yet or it differs; answers
    // whether it did.
    bool StoreSymbol(const ZDataSymbol& symbol);
    // The manager's display value of a run parameter as text; empty when it
    // answers an error.
    QString RunParameterText(const QUuid& parameterID) const;
    QDateTime RunParameterTime(const QUuid& parameterID) const;
    // The trial's value of a trial parameter as text; empty when absent.
    QString TrialParameterText(uint trialNumber, const QUuid& parameterID) const;
    // The name event of the manager is about this row.
    bool IsAboutThisRow(const ZData::ZDataParameterValueChangedEventArgs& args, int groupType) const;
    static ZData::IDataParameterControl* Manager();

private:
    ZData::IDataParameterReferenceMeasurementAccess* m_owner;
    QUuid m_rowID;
    uint m_rowNumber;
    std::unique_ptr<ZDataSymbol> m_symbol;
};

// The constant answers of a parameter info's description: one value per
// row, always there, never live, without spacing, exclusions or offsets.
template <class Interface>
class ZDataParameterInfoFace : public ZDataParameterDataInfo,
                               public ZDataInfoDefaults<Interface>,
                               public ZEventHandlerHost {
public:
    using ZDataParameterDataInfo::ZDataParameterDataInfo;

    QUuid GetDataSetID() const override { return GetRowID(); }
    bool IsReadOnly() const override { return false; }
    bool IsRunDataSet() const override { return true; }
    bool IsKeepSampled() const override { return false; }
    bool IsDataAvailable() const override { return true; }
    ZData::IDataMeasurement* GetDataMeasurement() override { return OwnerMeasurement(); }
    ZDataToken GetDataToken() const override { return RowToken(); }
    bool MatchesToken(const ZDataToken& token) const override { return MatchesRowToken(token); }
    ColorValue GetSymbolColor() override { return SymbolColor(); }
    ZDataSymbol* GetSymbol() override { return Symbol(); }
    qint32 GetIndependentVariableType() const override { return 2; }
    bool HasUniformIndependentInterval() const override { return false; }
    bool HasOrderedIndependentValues() const override { return true; }
    double GetIndependentInterval() const override { return 0.0; }
    bool AreDependentValuesAscending() const override { return true; }
    bool HasUniformDependentInterval() const override { return false; }
    double GetDependentInterval() const override { return 0.0; }
    bool IsLive() const override { return false; }
    qint32 GetDataGroupNumber() const override { return static_cast<qint32>(GetRowNumber()); }
    bool HasData() const override { return true; }
    bool HasIncludedInRange(unsigned, unsigned) const override { return true; }
    bool IsRegularDataSet() const override { return true; }
};

// The value of a parameter column for one run, described like a data set
// of group type 1; it follows the run's renaming in the manager.
class ZRunParameterDataInfo final : public ZDataParameterInfoFace<ZData::IDataInfo> {
public:
    ZRunParameterDataInfo(ZData::IDataParameterReferenceMeasurementAccess* owner, const QUuid& runID, uint runNumber);
    ~ZRunParameterDataInfo() override;

    // The run's "!Name!", start and stop times, in the manager.
    QString GetName() const override;
    void SetName(const QString& name) override;
    void SetStartTime(const QDateTime& startTime) override;
    QDateTime GetStartTime() const override;
    QDateTime GetStopTime() const override;
    ZData::IDataRead* GetDataRead() override { return &m_adapter; }
    void SetSymbol(const ZDataSymbol& symbol) override;
    qint32 GetDataGroupType() const override { return 1; }

private:
    void OnRunNameChanged(ZData::IDataParameterControl&, ZData::ZDataParameterValueChangedEventArgs& args);

    ZDataParameterMeasurementRunAdapter m_adapter;
};

// The value of a trial-parameter column for one trial, described like a
// data set of group type 2048; it follows the trial's renaming.
class ZTrialParameterTrialInfo final : public ZDataParameterInfoFace<ZData::ITrialInfo> {
public:
    ZTrialParameterTrialInfo(ZData::IDataParameterReferenceMeasurementAccess* owner, const QUuid& trialID,
                             uint trialNumber);
    ~ZTrialParameterTrialInfo() override;

    QString GetName() const override;
    // Also ZTrialInfoNameChanged.
    void SetName(const QString& name) override;
    void SetStartTime(const QDateTime&) override {}
    QDateTime GetStartTime() const override { return QDateTime(); }
    QDateTime GetStopTime() const override { return QDateTime(); }
    ZData::IDataRead* GetDataRead() override { return &m_adapter; }
    void SetSymbol(const ZDataSymbol& symbol) override;
    qint32 GetDataGroupType() const override { return 2048; }

    ZData::ITrialMeasurement* GetTrialMeasurement() override;
    bool ContainsRun(uint runNumber) const override;
    bool HasValue() const override;

private:
    void OnTrialNameChanged(ZData::IDataParameterControl&, ZData::ZDataParameterValueChangedEventArgs& args);

    ZDataParameterMeasurementTrialAdapter m_adapter;
};
