#pragma once

#include "app/displays/graph/GraphRecords.h"
#include "app/viewmodels/ViewModelBase.h"
#include "data/bundles/base/IDataBundleOwner.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPoint>
#include <QtCore/QReadWriteLock>
#include <QtCore/QUuid>

#include <map>

class ZPhysicalQuantity;

namespace ZData {
class IDataBundle2D;
class IDataMeasurement;
}  // namespace ZData

// The back end of one graph of the page: one X axis, any number of Y axes,
// the plot areas they are drawn in and the data interfaces (two-dimensional
// bundles over one run of a column each) that feed them. The page reads an
// interface as pixels of its axis's plot area and never sees the values.
// Everything runs on the data-engine thread.
class GraphViewModel : public ViewModelBase, public ZData::IDataBundleOwner {
public:
    // The page's request codes this class carries out.
    enum Function {
        SetIndependentAxisFunction = 1,
        AddDependentAxisFunction = 2,
        SetDependentAxisFunction = 3,
        ConnectToDataInterfaceFunction = 4,
        SetAxisBoundsFunction = 5,
        ReadDataFunction = 7,
        RemoveDependentAxisFunction = 35,
        AddPlotAreaFunction = 39,
        RemovePlotAreaFunction = 40,
        SetPlotAreaPixelsFunction = 41,
        StepToNextXValueFunction = 43,
    };

    GraphViewModel(const QUuid& id, int type);
    ~GraphViewModel() override;

    void HandleRequest(const JsonObject& params, JSONRPCResponse& reply) override;
    // The Y-axis list: one "YAxisItem" per Y axis in id order.
    void SaveToXml(QDomElement& element) override;
    void LoadFromXml(const QDomElement& element) override;
    // Enters a default Y axis under each id, replacing one already there.
    void RegisterDataInterfaces(const QList<QUuid>& axisIds) override;

    // ---- as the owner of its bundles ----
    QString GetOwnerName() override;
    bool OwnerOptionA() override;
    bool OwnerOptionB(const QUuid& euid) override;

    // ---- axes ----
    // Puts a column and unit on the X axis; writes "MeasurementChanged",
    // "UnitChanged" and "QCChanged" into the reply object.
    virtual void SetIndependentAxis(const QString& euidText, int unitType, JsonObject& reply);
    virtual bool SetIndependentAxisColumn(const QString& euidText, int unitType, bool* unitChanged);
    // Adds a Y axis (null or unknown id) or updates one, and answers the
    // axis and what changed.
    virtual void SetDependentAxis(const QUuid& axisId, const QUuid& euid, int unitType, const QUuid& plotAreaId,
                                  int appliedQC, JSONRPCResponse& reply);
    virtual void RemoveDependentAxis(const QUuid& axisId);
    virtual void SetAxisBounds(const QUuid& axisId, double minimum, double maximum, JSONRPCResponse& reply);
    // 0, or 35 for a plot area the graph does not have.
    virtual int SetPlotAreaPixels(const QUuid& plotAreaId, qint64 xOffset, qint64 yOffset, qint32 height,
                                  qint32 width);
    virtual void ApplyAxisUnit(const QUuid& axisId, int unitType);

    // ---- plot areas ----
    // A null id is replaced by a new one; the first plot area also holds the
    // X axis. Answers 0.
    virtual int AddPlotArea(QUuid& plotAreaId);
    // 35 for a null id, 36 while a Y axis is drawn there, else 0.
    virtual int RemovePlotArea(const QUuid& plotAreaId);

    // ---- data interfaces ----
    virtual void ConnectToDataInterface(const QUuid& axisId, const QUuid& euid, int runNumber,
                                        unsigned specialRunNumber, int dataGroup, JSONRPCResponse& reply);
    virtual ZData::IDataBundle2D* CreateDataInterfaceBundle();
    virtual void ConfigureDataInterfaceBundle(ZData::IDataBundle2D& bundle);
    // User-entered rows are drawn against their row number on a time axis.
    virtual bool PairUserEnteredWithTime() const;
    // Whether a column without a data set for the run is still connected.
    virtual bool ConnectWithoutDataSet() const;
    virtual ZData::IDataBundle2D* FindDataInterfaceForRun(const QUuid& axisId, int runNumber);
    virtual ZData::IDataBundle2D* GetDataInterface(const QUuid& interfaceId);
    virtual ZData::IDataBundle2D* GetDataInterfaceById(QUuid interfaceId);
    virtual ZDataValue GetFirstDependentValue(ZData::IDataBundle2D& bundle);
    virtual void RemoveDataInterface(const QUuid& interfaceId);
    // How many axes show the column.
    virtual int IsColumnOnAnyAxis(const QUuid& euid) const;
    virtual void ListColumnRuns(const QUuid& euid, JsonArray& runs, JsonArray& groups);

    // ---- reading ----
    // The interface's points from beginIndex on as pixels of the axis's plot
    // area; answers 0 or the bundle's read error. A maxDataPoints of -1 (any
    // negative) reads to the end, in blocks.
    virtual int ReadData(const QUuid& axisId, const QUuid& interfaceId, quint32 beginIndex, quint32 maxPixelPoints,
                         QPoint lastPixelPoint, qint32 maxDataPoints, JSONRPCResponse& reply);
    virtual bool ComputeErrorBarPixels(const ZDataToken& token, quint32 index, int dataGroupType, double y,
                                       double pixelHeight, double yPixelOffset, double scale, double minimum,
                                       double& lower, double& upper, const ErrorBarOptions& options);
    virtual void ReadCrossRunSpread(const ZDataToken& token, quint32 index, ZDataValue& spread);
    virtual void AddStatisticsToResult(ZData::IDataBundle2D& bundle, JsonObject& result);

    // ---- cursor ----
    // The X value nearest the current one in the direction (1 forward, any
    // other non-zero value backward) over the interfaces' independent
    // values; the outputs stay as given when nothing is found. 0, or 25 for
    // an interface the graph does not hold.
    virtual int StepToNextXValue(const ZDataValue& current, int direction, const QList<QUuid>& interfaceIds,
                                 ZDataValue& value, QString& text, int& index, bool& hasNext);

    // ---- read access for tests and subclasses ----
    const GraphAxis& XAxis() const { return m_xAxis; }
    const QMap<QUuid, GraphAxis>& YAxes() const { return m_yAxes; }
    const QMap<QUuid, PlotArea>& PlotAreas() const { return m_plotAreas; }
    const QMap<QUuid, QList<QUuid>>& AxisInterfaces() const { return m_axisInterfaces; }
    QList<QUuid> DataInterfaceIds() const { return m_dataInterfaces.keys(); }
    QUuid SelectionScopeId() const { return m_selectionScopeId; }
    bool IncludePending() const { return m_includePending; }
    bool ScaleLiveData() const { return m_scaleLiveData; }
    bool OriginLocked() const { return m_originLocked; }
    bool FitIncludesZero() const { return m_fitIncludesZero; }
    bool StatisticsEnabled() const { return m_statisticsEnabled; }
    bool InitialScaleToFitDisabled() const { return m_initialScaleToFitDisabled; }
    bool Initializing() const { return m_initializing; }

protected:
    virtual void InitializeSettings();
    virtual QUuid AddDependentAxisRecord(const QUuid& axisId);
    // Stores a new range on the axis when it has a known plot area, resets
    // its data range and its scale; answers whether a bound moved.
    bool SetAxisRange(GraphAxis& axis, double minimum, double maximum);
    // Pushes "AxisBoundsChanged" for the axes (id -> bounds), in id order.
    void PushAxisBoundsChanged(const std::map<QUuid, std::pair<double, double>>& bounds);
    void PushDataInterfacesDeleted(const QUuid& axisId, const QList<QUuid>& interfaceIds);
    void PushAxisMeasurementChanged(const QUuid& axisId, const QList<QUuid>& interfaceIds);

private:
    struct AxisChanges {
        bool measurement = false;
        bool unit = false;
        bool qc = false;
    };
    QUuid SetDependentAxisColumn(const QUuid& axisId, const QUuid& euid, int unitType, const QUuid& plotAreaId,
                                 int appliedQC, AxisChanges& changes, JsonArray& runs, JsonArray& groups);
    // Converts the axis's range into the new unit; answers whether it moved.
    bool ConvertAxisRange(GraphAxis& axis, int oldUnit, int newUnit);
    // The scale of the axis over its range and the pixel size; the old one
    // when the range is empty or not finite.
    static double ScaleFor(const GraphAxis& axis, qint32 pixelSize);
    bool IsXAxis(const QUuid& axisId) const { return !m_xAxis.id.isNull() && m_xAxis.id == axisId; }
    void BindIndependentInput(ZData::IDataBundle2D& bundle);
    ZData::IDataMeasurement* MeasurementOf(const QUuid& euid) const;
    void PushInterfaceList(const char* eventName, const QUuid& axisId, const QList<QUuid>& interfaceIds);
    void ReleaseBundle(ZData::IDataBundle* bundle);

    void HandleSetIndependentAxis(const JsonObject& params, JSONRPCResponse& reply);
    void HandleDependentAxis(int function, const JsonObject& params, JSONRPCResponse& reply);
    void HandleConnect(const JsonObject& params, JSONRPCResponse& reply);
    void HandleAxisBounds(const JsonObject& params, JSONRPCResponse& reply);
    void HandleReadData(const JsonObject& params, JSONRPCResponse& reply);
    void HandleRemoveAxis(const JsonObject& params, JSONRPCResponse& reply);
    void HandleAddPlotArea(const JsonObject& params, JSONRPCResponse& reply);
    void HandleRemovePlotArea(const JsonObject& params, JSONRPCResponse& reply);
    void HandleSetPlotAreaPixels(const JsonObject& params, JSONRPCResponse& reply);
    void HandleStepToNextXValue(const JsonObject& params, JSONRPCResponse& reply);

    QReadWriteLock m_lock;
    QMap<QUuid, PlotArea> m_plotAreas;
    GraphAxis m_xAxis;
    QMap<QUuid, GraphAxis> m_yAxes;
    QMap<QUuid, ZData::IDataBundle2D*> m_dataInterfaces;
    ZData::IDataBundle2D* m_activeRunInterface = nullptr;
    QMap<QUuid, QList<QUuid>> m_axisInterfaces;
    QUuid m_selectionScopeId;
    QMap<QUuid, int> m_statisticsFlags;
    QMap<QUuid, ErrorBarOptions> m_errorBars;
    bool m_originLocked = false;
    bool m_fitIncludesZero = false;
    bool m_statisticsEnabled = false;
    bool m_includePending = true;
    bool m_initialScaleToFitDisabled = false;
    bool m_initializing = false;
    bool m_scaleLiveData = true;
};

// A quantity as a finite number: empty, imaginary and NaN give 0, the
// infinities the largest double with their sign.
double QuantityToFiniteDouble(ZPhysicalQuantity quantity);
