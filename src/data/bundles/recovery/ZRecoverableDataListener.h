#pragma once

#include "core/events/ZEventHandlerHost.h"

#include <QtCore/QUuid>
#include <QtXml/QDomDocument>

#include <memory>

class IRecoverableDataListenerOwner;

namespace ZData {
class IDataMeasurement;
class IDataSource;
class ZDataSetDeletedEventArgs;
class ZDataSetUndeletedEventArgs;
class ZDataSourceDeletedEventArgs;
class ZDataSourceTypeChangingArgs;
class ZDataSourceUndeletedEventArgs;
class ZUnitChangedEventArgs;
}  // namespace ZData

// Keeps what a bundle needs to put one input back once a deleted data set or
// column returns, a type change ends or a unit change sends its second
// notice, and tells the bundle when that happens. One listener per pending
// recovery; the bundle owns it. Its destruction drops every subscription and
// the saved document.
class ZRecoverableDataListener : public ZEventHandlerHost {
public:
    static constexpr int DataSetDeleted = 1;
    static constexpr int DataSourceDeleted = 2;
    static constexpr int TypeChanging = 3;
    static constexpr int UnitChanging = 4;

    ZRecoverableDataListener(IRecoverableDataListenerOwner& owner, int inputIndex);
    ~ZRecoverableDataListener() override;
    ZRecoverableDataListener(const ZRecoverableDataListener&) = delete;
    ZRecoverableDataListener& operator=(const ZRecoverableDataListener&) = delete;

    // Mode 1: the measurement's data-set undeletion and deletion of that id,
    // and the column's final deletion.
    void WatchDataSet(ZData::IDataSource& source, const QUuid& dataSetId, std::unique_ptr<QDomDocument> state);
    // Mode 2: the column's undeletion and deletion.
    void WatchDataSource(ZData::IDataSource& source, const QUuid& dataSetId, std::unique_ptr<QDomDocument> state);
    // Mode 3: the column's type change and deletion.
    void WatchTypeChange(ZData::IDataSource& source, std::unique_ptr<QDomDocument> state);
    // Mode 4: the column's unit change and deletion; keeps the display unit.
    void WatchUnitChange(ZData::IDataSource& source, int displayUnit);
    // Modes 3 and 4: only the newest listener of an input hears the change
    // notices; the deletion stays subscribed.
    void SetHearsChanges(bool hears);
    bool HearsChanges() const { return m_hearsChanges; }
    void Unwatch();

    int GetMode() const { return m_mode; }
    int GetInputIndex() const { return m_inputIndex; }
    // The bundle renumbers its inputs when an earlier one is removed.
    void SetInputIndex(int inputIndex) { m_inputIndex = inputIndex; }
    ZData::IDataSource* GetSource() const { return m_source; }
    QUuid GetDataSetId() const { return m_dataSetId; }
    // The saved "BundleInputSaveState" element; null in mode 4.
    QDomElement GetSavedState() const;
    int GetSavedUnit() const { return m_unit; }

private:
    void Watch(int mode, ZData::IDataSource& source, const QUuid& dataSetId, std::unique_ptr<QDomDocument> state);
    void SetSubscriptions(bool subscribe);
    void SetChangeSubscription(bool subscribe);
    ZData::IDataMeasurement* Measurement() const;

    void OnDataSetUndeleted(ZData::IDataMeasurement& measurement, ZData::ZDataSetUndeletedEventArgs& args);
    void OnDataSetDeleted(ZData::IDataMeasurement& measurement, ZData::ZDataSetDeletedEventArgs& args);
    void OnSourceUndeleted(ZData::IDataSource& source, ZData::ZDataSourceUndeletedEventArgs& args);
    void OnSourceDeleted(ZData::IDataSource& source, ZData::ZDataSourceDeletedEventArgs& args);
    void OnTypeChanging(ZData::IDataSource& source, ZData::ZDataSourceTypeChangingArgs& args);
    void OnUnitChanged(ZData::IDataSource& source, ZData::ZUnitChangedEventArgs& args);

    IRecoverableDataListenerOwner& m_owner;
    int m_mode = 0;
    int m_inputIndex;
    ZData::IDataSource* m_source = nullptr;
    QUuid m_dataSetId;
    std::unique_ptr<QDomDocument> m_state;
    int m_unit = -1;
    bool m_hearsChanges = false;
};
