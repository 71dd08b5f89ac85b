#pragma once

#include "app/displays/table/TableColumnMap.h"
#include "app/viewmodels/ViewModelBase.h"
#include "data/bundles/base/IDataBundleOwner.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

class ZDataToken;

namespace ZData {
class IDataBundlenD;
class IUserEnteredDataMeasurement;
class ZDataStatsEventArgs;
class ZDataTypeChangedEventArgs;
class ZInputDataSetChangedEventArgs;
}  // namespace ZData

// The switches of the column-list requests (codes 12 and 13): default
// measurements for columns that name none, each run's latest data set,
// the given run even where the bundle would pick another, and the
// measurement's own details in each column's info.
struct TableConnectFlags {
    bool useDefaultMeasurements = false;
    bool useLatestRuns = false;
    bool forceGivenRun = false;
    bool returnFullInfo = false;
};

// The back end of one data table of the page (view-model type 4): one
// n-dimensional bundle whose inputs are the table's columns. The page adds,
// deletes and binds columns and reads windows of rows through the requests;
// the table pushes the bundle's data, data-set, number-format and statistics
// changes. It is never saved with the workbook.
class TableViewModel : public ViewModelBase, public ZData::IDataBundleOwner {
public:
    static constexpr int kType = 4;
    // The page's "RecordingMode" of manual recording: reads in keep mode.
    static constexpr int kKeepRecordingMode = 2;

    explicit TableViewModel(const QUuid& id);
    ~TableViewModel() override;

    void HandleRequest(const JsonObject& params, JSONRPCResponse& reply) override;
    void SaveToXml(QDomElement&) override {}
    void LoadFromXml(const QDomElement&) override {}
    void RegisterDataInterfaces(const QList<QUuid>&) override {}
    void OnSubsystemReset() override {}
    void PrepareForReset() override {}
    void OnViewModelCreated(ViewModelBase&) override {}
    void OnViewModelDeleted(ViewModelBase&) override {}
    // Follows the data only while idle: recording pushes no data changes.
    void OnRecordingStateChanged(ExperimentControls::IExperimentControl& control,
                                 ExperimentControls::ZExperimentControlEventArgs& args) override;

    // ---- bundle owner ----
    QString GetOwnerName() override { return QStringLiteral("TableViewModel"); }
    bool OwnerOptionA() override { return false; }
    bool OwnerOptionB(const QUuid&) override { return true; }

    // ---- pushes ----
    virtual void OnStatisticsComplete(ZData::IDataBundle& bundle, ZData::ZDataStatsEventArgs& args);
    void OnTableBundleDataChanged(ZData::IDataBundle& bundle, ZData::ZBundleDataChangedEventArgs& args);
    void OnInputDataSetChanged(ZData::IDataBundle& bundle, ZData::ZInputDataSetChangedEventArgs& args);
    void OnInputNumFormatChanged(ZData::IDataBundle& bundle, ZData::ZInputNumberFormatterChangedEventArgs& args);
    // A keyed-in column shown by the table turned from numbers to text or
    // back: the page redraws it ("UEDDataTypeChanged").
    void OnUserEnteredDataTypeChanged(ZData::IUserEnteredDataMeasurement& measurement,
                                      ZData::ZDataTypeChangedEventArgs& args);

    // ---- columns (codes 1, 2, 4, 12, 13, 14) ----
    // Each operation answers a column it cannot address with
    // {"success": false} and changes nothing.
    void AddColumn(unsigned index, JSONRPCResponse& reply);
    void DeleteColumns(const QUuid& columnId, unsigned count, JSONRPCResponse& reply);
    void ConnectColumnToData(const QUuid& columnId, const ZDataToken& token, bool forceGivenRun,
                             JSONRPCResponse& reply);
    void ConnectColumns(const JsonArray& items, const TableConnectFlags& flags, JSONRPCResponse& reply);
    void AddAndConnectColumns(const JsonArray& items, const TableConnectFlags& flags, JSONRPCResponse& reply);
    // Switches each sensor column to the run ("RunNumber") where no column
    // of that sensor measurement shows it yet: the last column of the
    // measurement, when the run exists for it.
    void ConnectColumnsToSensorRun(const JsonObject& params, JSONRPCResponse& reply);
    // How many columns show the measurement.
    int CountColumnsUsingMeasurement(const QUuid& euid) const;

    // ---- reads (codes 3, 5, 6, 11) ----
    void ReadTableData(int first, int count, bool withStatistics, JSONRPCResponse& reply);
    // Manual recording ("RecordingMode" 2): a column filled one kept sample
    // at a time shows its kept rows and, at the keep target's row, the
    // preview of the next sample.
    void ReadKeepModeTableData(int first, int count, bool withStatistics, JSONRPCResponse& reply);
    void ReadLastTableData(int count, int recordingMode, bool withStatistics, JSONRPCResponse& reply);
    // Moves the row the next kept sample goes to; {"success": false}
    // without keep targets.
    void SetPreviewDataIndex(int row, JSONRPCResponse& reply);
    void GetTableStatistics(JsonObject& result);
    JsonObject GetColumnStatistics(int column);

    // ---- cell edits and user-entered columns (codes 7, 8, 15, 16, 17) ----
    // A column id that names no column answers "dataError" 6.
    void SetCellValue(const QUuid& columnId, int row, const QString& text, bool setAsNumber,
                      JSONRPCResponse& reply);
    void DeleteCellValue(const QUuid& columnId, int row, bool keepOneValue, JSONRPCResponse& reply);
    // Names the new measurement from the given name or the template, counting
    // on while the name is taken; the column is bound to it.
    void CreateUserEnteredColumn(const QUuid& columnId, const QString& name, const QString& unit, bool runTracked,
                                 const QString& firstSetName, JSONRPCResponse& reply);
    void SetColumnMeasurementName(const QUuid& columnId, const QString& name, JSONRPCResponse& reply);
    void SetColumnUnitName(const QUuid& columnId, const QString& unit, JSONRPCResponse& reply);

    // ---- selection (codes 9, 10) ----
    void SelectCells(int firstColumn, int firstRow, int columnCount, int rowCount, bool withStatistics,
                     const QUuid& scopeId, JSONRPCResponse& reply);
    void ExcludeDeleteSelection(int action, JSONRPCResponse& reply);
    bool ClearColumnSelection(int column);

    const TableColumnMap& Columns() const { return m_columns; }
    ZData::IDataBundlenD* Bundle() const { return m_bundle; }

private:
    std::optional<int> InputOfColumnId(const QUuid& columnId) const;
    // The data set the input reads, null without one.
    ZData::IDataInfo* DataSetOfInput(int input) const;
    void AddCellEditInfo(JsonObject& result, int input, int row);
    // A new unbound bundle input at the end of the list.
    int AddColumnInput();
    // Binds the column's input, starts its statistics, follows the value
    // type of a keyed-in column while a column shows it and describes the
    // column in out (with the measurement's details when full); false when
    // the id names no column.
    bool SetColumnSource(const QUuid& columnId, const ZDataToken& token, bool forceGivenRun, bool full,
                         JsonObject& out);
    void DescribeColumnSource(int input, JsonObject& out);
    void DescribeMeasurement(const ZDataToken& token, bool full, JsonObject& out);
    // Subscribes to the value type of the keyed-in column of the token while
    // one column shows it, and drops the subscription when none does.
    void FollowUserEnteredType(const ZDataToken& token);
    // The index of the item's column (existing id, else its "ColumnIndex").
    std::optional<int> FindColumnIndexForItem(const JsonObject& item) const;
    // The largest sample count plus the one preview row: no window asked by
    // the page reaches further.
    int BoundedRowCount(int count);
    // Whether the column takes part in keep mode, with its kept count and
    // the preview row.
    struct KeepModeInfo {
        unsigned kept = 0;
        unsigned previewRow = 0;
        bool previewInWindow = false;
    };
    std::optional<KeepModeInfo> GetKeepModeInfo(int column, int first, int count);
    // BoundedRowCount with room down to the keep target's row.
    int BoundedKeepModeRowCount(int count);
    // Appends the colour of the input's data set; false without one.
    bool AppendPreviewColor(int input, JsonArray& colors);
    // Which actions on the selection make sense ("SelExclDataState").
    struct TableSelectionFlags {
        bool hasSelectedData = false;
        bool hasExcluded = false;
        bool hasExcludedInSelection = false;
        JsonObject ToJson() const;
    };
    bool HasExcludedDataInSelection(int input, bool& hasData);
    void EvaluateSelectionFlags(int input, TableSelectionFlags& flags);
    void SubscribeDataChanges();
    void UnsubscribeDataChanges();

    TableColumnMap m_columns;
    ZData::IDataBundlenD* m_bundle = nullptr;
    QUuid m_selectionScope;
};

// The token a column is bound to for the measurement, unit, run and data
// group the page names: the master time column follows the current run; a
// run number names that run's data set; user-entered and calculated
// columns fall back to their own data set.
ZDataToken MakeColumnDataToken(const QUuid& euid, int unitType, int runNumber, int dataGroup, bool latestRun);

// The measurements a table that names none shows, over the connected
// sensors: the first sensor's first measurement in the second column, or the
// pair of the two sensors that are shown against each other; with
// firstColumnToo the first column gets the time column (or the row index)
// the second is shown against. False when no sensor offers one.
bool FindDefaultTableMeasurements(bool firstColumnToo, ZDataToken& first, ZDataToken& second);
