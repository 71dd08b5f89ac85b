#pragma once

#include "core/events/ZEventHandlerHost.h"
#include "core/support/ISavable.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataInfoDefaults.h"
#include "data/values/ZDataSymbol.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariant>
#include <QtCore/QtGlobal>
#include <QtXml/QDomElement>

namespace ZData {
class IDataParameterControl;
class IVideoDataSource;
class ZDataParameterValueChangedEventArgs;
}  // namespace ZData

// What the file sets and snapshot sets of the video columns share: the
// identity and data group, a run's name and times taken from the run
// parameters, the symbol, the read-only flag and the sync offset, and the
// rule for the staging files they name. A set names files that belong to
// the workbook, so its destruction removes them only when the user deleted
// the set for good (MarkFilesForRemoval) or when the staging area is
// discarded; a set read from a workbook never removes anything on its own.
class ZVideoSetBase : public ZDataInfoDefaults<ZData::IDataInfo>, public ISavable, public ZEventHandlerHost {
public:
    // What the destructor does with the files the set names.
    enum class FileDisposal {
        // Removed when the staging area is discarded (storage files removed
        // on close), else kept.
        FollowStaging,
        Remove,
        Keep,
    };

    static constexpr qint32 RunGroupType = 1;
    static constexpr qint32 NoGroupType = 4095;
    // Offsets beyond this are taken for damage.
    static constexpr double SyncOffsetLimit = 1e12;

    // The attribute names of a kind.
    struct XmlNames {
        QString id;
        QString number;
        QString readOnly;
        QString syncOffset;
        // Logged when an offset beyond the limit is saved.
        const char* suspiciousOffset;
    };

    ZVideoSetBase(const ZVideoSetBase&) = delete;
    ZVideoSetBase& operator=(const ZVideoSetBase&) = delete;
    // Ends the run-parameter subscription; the deriving class has removed
    // its files by then.
    ~ZVideoSetBase() override;

    void SetFileDisposal(FileDisposal disposal) { m_fileDisposal = disposal; }

    double GetSyncOffset() const { return m_syncOffset; }
    void SetSyncOffset(double offset) { m_syncOffset = offset; }

    // ---- ZData::IDataInfo ----
    QUuid GetDataSetID() const override { return m_id; }
    // For a run, the run's name parameter; else the own name.
    QString GetName() const override;
    // For a run, written to the run's name parameter (whose change notice
    // renames); else stored with DataSetNameChanged.
    void SetName(const QString& name) override;
    void SetStartTime(const QDateTime&) override {}
    QDateTime GetStartTime() const override;
    QDateTime GetStopTime() const override;
    bool IsReadOnly() const override { return m_readOnly; }
    bool IsRunDataSet() const override { return m_dataGroupType == RunGroupType; }
    bool IsKeepSampled() const override { return false; }
    bool IsDataAvailable() const override { return true; }
    ZData::IDataMeasurement* GetDataMeasurement() override { return nullptr; }
    ZDataToken GetDataToken() const override;
    bool MatchesToken(const ZDataToken& token) const override;
    ColorValue GetSymbolColor() override { return m_symbol.GetColor(); }
    void SetSymbol(const ZDataSymbol& symbol) override;
    ZDataSymbol* GetSymbol() override { return &m_symbol; }
    qint32 GetIndependentVariableType() const override { return 0; }
    bool HasUniformIndependentInterval() const override { return false; }
    bool HasOrderedIndependentValues() const override { return false; }
    double GetIndependentInterval() const override { return 0.0; }
    bool AreDependentValuesAscending() const override { return false; }
    bool HasUniformDependentInterval() const override { return false; }
    double GetDependentInterval() const override { return 0.0; }
    bool IsLive() const override { return false; }
    qint32 GetDataGroupType() const override { return m_dataGroupType; }
    qint32 GetDataGroupNumber() const override { return static_cast<qint32>(m_dataGroupNumber); }
    bool HasData() const override { return false; }
    bool HasIncludedInRange(unsigned, unsigned) const override { return false; }
    bool IsRegularDataSet() const override { return false; }

protected:
    ZVideoSetBase(const QUuid& id, quint32 dataGroupNumber, qint32 dataGroupType, bool readOnly,
                  ZData::IVideoDataSource* owner);

    // Whether the destructor of the deriving class removes the files.
    bool RemovesFilesOnDestruction() const;
    ZData::IVideoDataSource* Owner() const { return m_owner; }

    // ---- XML pieces shared by both kinds ----
    // "Name", the id, the group number, the read-only flag and the offset
    // (only when it is not 0; beyond the limit it is logged and written).
    void SaveCommonAttributes(QDomElement& element, const XmlNames& names) const;
    // The same; the read-only flag stays when absent, the offset is 0 when
    // absent or beyond the limit.
    void LoadCommonAttributes(const QDomElement& element, const XmlNames& names);
    void SaveSymbol(QDomElement& element) const;
    void LoadSymbol(const QDomElement& element);

private:
    // Ends the run-parameter subscription and forgets the id, so that
    // nothing reaches a set that is going.
    void Retire();
    QVariant RunParameter(const QUuid& parameterID) const;
    void OnRunParameterChanged(ZData::IDataParameterControl&, ZData::ZDataParameterValueChangedEventArgs& args);
    void SetSubscribedToRunParameters(bool subscribe);
    void RaiseRenamed(const QString& name);

    QUuid m_id;
    quint32 m_dataGroupNumber;
    qint32 m_dataGroupType;
    QString m_name;
    ZDataSymbol m_symbol;
    bool m_readOnly;
    double m_syncOffset = 0.0;
    ZData::IVideoDataSource* m_owner;
    FileDisposal m_fileDisposal = FileDisposal::FollowStaging;
    bool m_subscribed = false;
};
