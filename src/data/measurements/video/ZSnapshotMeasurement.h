#pragma once

#include "data/measurements/video/ISnapshotMeasurement.h"
#include "data/measurements/base/ZComputedColumnFace.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurementFace.h"

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtXml/QDomElement>

namespace ZData {
class IDataEdit;
class IDataSource;
class ZNameChangedEventArgs;
}  // namespace ZData

// The column of snapshots taken of another column, its base source: each
// snapshot is a data set of its own against a row index. It shows the base
// source's channel text in its names the way the base source does, and
// follows the base source's changes of it.
//
// The data group comes from the snapshot type: 11 for type 1, 8 for type
// 2, else 4095, also when the type is read from a workbook.
class ZSnapshotMeasurement final
    : public ZComputedColumnFace<ZDataMeasurementFace<ZDataMeasurement, ZData::ISnapshotMeasurement>> {
public:
    ZSnapshotMeasurement(const QUuid& euid, int genericType, const QUuid& baseSourceId, int snapshotType);
    // Before LoadFromXml: unconnected, data group 4095.
    ZSnapshotMeasurement();
    // Stops following the base source.
    ~ZSnapshotMeasurement() override;

    static int DataGroupForSnapshotType(int snapshotType);

    // ---- ZData::ISnapshotMeasurement ----
    void CreateSnapshotDataSet(const QString& name, QUuid& dataSetId, int dataGroupNumber) override;
    void DeleteSnapshotDataSet(const QUuid& dataSetId, bool keepForUndelete) override
    {
        DeleteDataSet(dataSetId, keepForUndelete);
    }
    void UndeleteSnapshotDataSet(const QUuid& dataSetId) override { UndeleteDataSet(dataSetId); }
    int GetSnapshotType() const override { return m_snapshotType; }

    // ---- Names ----
    QString GetDisplayLongName() const;
    QString GetDisplayShortName() const;
    QString GetDisplaySymbolName() const;
    // Flag 1 joins the channel text, flag 8 the units.
    QString GetName(int kind, uint flags) const override;

    // ---- Answers ----
    int GetDataSourceType() const override { return 1010; }
    bool IsUserEditable() const override { return true; }
    bool HasRecordedValues() const override { return true; }
    bool TracksRuns() const override { return false; }
    double GetResolution() const override { return 0.0; }
    ZData::IDataEdit* GetDataEdit(const QUuid& dataSetId) override;
    QString GetChannelIDName() const override { return m_channelIdName; }
    bool GetShowChannelIDName() const override { return m_showChannelId; }
    // A change raises ChannelNameChanged.
    void SetShowChannelIDName(bool show) override;
    bool GetChannelIDInSymbol() const override { return m_channelIdInSymbol; }
    int GetIndependentVariableType() const override { return m_independentVariableType; }
    // The natural source, answering the natural type.
    int GetDataSetIndependentVariable(const QUuid&, QUuid& euid) const override;
    int GetIndependentVariable(QUuid& euid) const override;
    // Any type but 5 (another column) forgets the natural source.
    void SetIndependentVariableType(int type) override;
    void SetIndependentVariableSource(const QUuid& euid) override;
    bool IsDataSetLive(const QUuid&) const override { return false; }
    double GetDataSetSampleRate(const QUuid&) const override { return 0.0; }
    void GetOrCreateDataSet(int dataGroupType, int dataGroupNumber, const QUuid& dataSetId) override
    {
        ZDataMeasurement::GetOrCreateDataSet(dataGroupType, dataGroupNumber, dataSetId);
    }
    void AttachReplayTimer(const QUuid&, ZData::IDataReplayControl*) override {}
    void DetachReplayTimer() override {}
    QUuid GetBaseSourceId() const { return m_baseSourceId; }

    // ---- XML ----
    void SaveToXml(QDomElement& element) const override;
    // Without "MeasurementSnapshotType" the type is 1.
    bool LoadFromXml(const QDomElement& element) override;

private:
    void ConnectToBaseSource();
    void SetFollowingBaseSource(ZData::IDataSource& source, bool follow);
    void OnBaseSourceChannelChanged(ZData::IDataSource& source);
    void OnBaseSourceNameChanged(ZData::IDataSource& source, ZData::ZNameChangedEventArgs& args);

    int m_independentVariableType;
    int m_naturalIndependentVariableType = 0;
    int m_valueStorageKind;
    QUuid m_naturalIndependentSourceId;
    QUuid m_baseSourceId;
    int m_snapshotType;
    QString m_channelIdName;
    bool m_showChannelId = false;
    bool m_channelIdInSymbol = false;
    bool m_connected = false;
};
