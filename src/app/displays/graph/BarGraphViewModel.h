#pragma once

#include "app/displays/graph/GraphViewModel.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace ZData {
class IDataBundlenD;
}  // namespace ZData

// A graph of one bar per row: the labels are the text rows of the column on
// the X axis, the heights the rows of the column of a Y axis (typed in by the
// user or recorded). Everything of the graph stays; the bar graph reads and
// writes bars instead of pixels, keeps a label bundle over the X column that
// tells the page when labels change, writes automatic labels for bars that
// come without one, and leaves room for one empty "ghost" bar after the last.
//
// Its data interfaces are n-dimensional bundles: input 0 the label column,
// input 1 the value column. Two default columns, a label and a value column,
// are shared by every bar graph of the process until the next reset.
class BarGraphViewModel : public GraphViewModel {
public:
    // The request codes the bar graph answers itself; every other code is
    // the graph's.
    enum BarGraphViewModelFunction {
        ReadBarsFunction = 7,
        SetBarFunction = 21,
        ReadBarLabelsFunction = 31,
        SetUpDefaultAxesFunction = 32,
        StartNextRunFunction = 33,
        SetGhostBarVisibleFunction = 36,
    };
    static constexpr int kType = 11;

    explicit BarGraphViewModel(const QUuid& id);
    ~BarGraphViewModel() override;

    void HandleRequest(const JsonObject& params, JSONRPCResponse& reply) override;
    // Forgets the shared default columns: the next set-up makes new ones.
    void PrepareForReset() override;
    // Only the two shared default columns; no Y-axis list.
    void SaveToXml(QDomElement& element) override;
    // A non-empty attribute replaces the shared column; anything else
    // leaves it.
    void LoadFromXml(const QDomElement& element) override;
    QString GetOwnerName() override;

    // Recording back to idle removes the automatic label of the preview bar
    // the recording left, once, when it is still the last label.
    void OnRecordingStateChanged(ExperimentControls::IExperimentControl& control,
                                 ExperimentControls::ZExperimentControlEventArgs& args) override;
    // Values beyond the labels get automatic labels first.
    void OnDataInterfaceDataChanged(ZData::IDataBundle& bundle, ZData::ZBundleDataChangedEventArgs& args) override;
    // Also binds the label bundle to the new X column.
    bool SetIndependentAxisColumn(const QString& euidText, int unitType, bool* unitChanged) override;
    // Bars start at the axis and leave room above: margins 0.05 below and
    // 1.0 above; requested bounds are not taken.
    void ScaleToFitData(const QList<ScaleToFitPair>& pairs, const QUuid& activeRunId,
                        const std::optional<RequestedBounds>& bounds, const QUuid& lockedAxisId, double lowerMargin,
                        double upperMargin, JSONRPCResponse& reply) override;
    // A sensor column not recorded yet offers run 1 alone.
    void ListColumnRuns(const QUuid& euid, JsonArray& runs, JsonArray& groups) override;
    ZData::IDataBundle* CreateDataInterfaceBundle() override;
    void ConfigureDataInterfaceBundle(ZData::IDataBundle& bundle) override;
    bool PairUserEnteredWithTime() const override;
    bool ConnectWithoutDataSet() const override;
    // The graph's search, then an interface of the axis whose recorded or
    // calculated column has not been bound to a data set yet: it takes the
    // run's data set.
    ZData::IDataBundle* FindDataInterfaceForRun(const QUuid& axisId, int runNumber) override;
    // Text columns extend by row count: X up to the label count (one more
    // with the ghost bar), Y up to the row count - 1.
    void GetDataInterfaceExtent(ZData::IDataBundle* bundle, int first, int last, ZDataValue& xMinimum,
                                ZDataValue& xMaximum, ZDataValue& yMinimum, ZDataValue& yMaximum) override;

    // The columns shared by every bar graph of the process; null until a
    // set-up or a workbook names them.
    static QUuid DefaultLabelColumn();
    static QUuid DefaultValueColumn();

    // ---- read access for tests ----
    bool GhostBarVisible() const { return m_ghostBarVisible; }
    const QString& LabelTemplate() const { return m_labelTemplate; }
    ZData::IDataBundlenD* LabelBundle() const { return m_labelBundle; }

private:
    void ReadBars(const JsonObject& params, JSONRPCResponse& reply);
    void SetBar(const JsonObject& params, JSONRPCResponse& reply);
    void ReadBarLabels(JSONRPCResponse& reply);
    void SetUpDefaultAxes(const JsonObject& params, JSONRPCResponse& reply);
    void StartNextRun(JSONRPCResponse& reply);
    void SetGhostBarVisible(const JsonObject& params, JSONRPCResponse& reply);

    // The label column of the set-up: the X axis's, else the shared one,
    // made when missing; it is put on the X axis. Null when none is there.
    ZData::IDataMeasurement* SetUpLabelColumn();
    // The value column of the set-up and the id of its Y axis, added for the
    // shared column when the asked axis has none.
    ZData::IDataMeasurement* SetUpValueColumn(const QUuid& yAxisId, const QUuid& plotAreaId, QUuid& axisId);

    void CreateLabelBundle();
    void OnLabelsChanged(ZData::IDataBundle& bundle, ZData::ZBundleDataChangedEventArgs& args);
    // Labels for the value rows of the interface that have none.
    void AddAutomaticLabels(ZData::IDataBundle& dataInterface);
    // Whether a data interface reads the current run of a column that is
    // recorded rather than typed.
    bool ReadsRecordedCurrentRun(ZData::IDataBundle& dataInterface, int currentRun) const;
    void DeletePreviewLabel();
    int LabelCount() const;

    // One pair for the whole process: every bar graph set up without columns
    // of its own shows these.
    static QUuid s_defaultLabelColumn;
    static QUuid s_defaultValueColumn;

    bool m_ghostBarVisible = true;
    QString m_labelTemplate;
    bool m_autoLabelsAdded = false;
    ZData::IDataBundlenD* m_labelBundle = nullptr;
    // The newest automatic label this recording wrote: only that row, with
    // that text, is the preview bar's to remove.
    struct AutomaticLabel {
        int row = -1;
        QString text;
    };
    std::optional<AutomaticLabel> m_lastAutomaticLabel;
};
