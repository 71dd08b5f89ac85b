#pragma once

#include "app/displays/graph/GraphRecords.h"
#include "app/viewmodels/ViewModelBase.h"
#include "data/analysis/ZCurveFitParameter.h"
#include "data/bundles/selections/ZSelection.h"
#include "data/bundles/base/IDataBundleOwner.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPoint>
#include <QtCore/QReadWriteLock>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <map>
#include <memory>
#include <optional>

enum class GraphDrawing;
struct ZDataStatsResult;
class ZPhysicalQuantity;

namespace ZData {
class IDataBundle;
class IDataBundle2D;
class IDataBundleCurveFit;
class IDataCurveFitFunction;
class IDataMeasurement;
class ZBundleDataChangedEventArgs;
class ZDataStatsEventArgs;
class ZFindNearestPointEventArgs;
class ZInputDataSetDeletedEventArgs;
class ZInterpolatedValuesResultArgs;
class ZSelectionUpdatedEventArgs;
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
        FindNearestPointFunction = 8,
        SetSelectionFunction = 9,
        ClearSelectionFunction = 10,
        GetSelectionAnchorFunction = 11,
        GetSelectionRangeFunction = 12,
        ScaleToFitDataFunction = 13,
        StepToDataPointFunction = 14,
        StepFromDataPointFunction = 15,
        SetDataInterfaceStatisticsFunction = 16,
        SetCurveFitFunction = 17,
        SetAxisLockedFunction = 18,
        EnableStatisticsFunction = 23,
        SetOriginLockedFunction = 27,
        GetRunListsFunction = 28,
        FormatDeltaValuesFunction = 29,
        FindDataInterfaceForRunFunction = 30,
        RemoveDependentAxisFunction = 35,
        SetSelectionScopeFunction = 37,
        DisableInitialScaleToFitFunction = 38,
        AddPlotAreaFunction = 39,
        RemovePlotAreaFunction = 40,
        SetPlotAreaPixelsFunction = 41,
        InterpolateAtXFunction = 42,
        StepToNextXValueFunction = 43,
        MoveToIndependentValueFunction = 46,
        IgnoredRunFunction = 47,
        SetSmoothingFunction = 48,
        SetErrorBarsFunction = 49,
        ConnectActiveRunFunction = 50,
        ScaleLiveDataFunction = 51,
        ExcludeOrDeleteSelectionFunction = 52,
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

    // ---- experiment control ----
    // Besides the base's bookkeeping: idle forgets every tracked data range;
    // recording that starts from waiting tells the page.
    void OnRecordingStateChanged(ExperimentControls::IExperimentControl& control,
                                 ExperimentControls::ZExperimentControlEventArgs& args) override;

    // ---- events of the data interfaces and fits ----
    virtual void OnCurveFitComplete(ZData::IDataBundle& bundle, ZData::ZBundleDataChangedEventArgs& args);
    // Live rescale of the interface's axis, then "DataInterfaceDataChanged"
    // when the page has to hear of it.
    virtual void OnDataInterfaceDataChanged(ZData::IDataBundle& bundle, ZData::ZBundleDataChangedEventArgs& args);
    virtual void OnActiveRunDataChanged(ZData::IDataBundle& bundle, ZData::ZBundleDataChangedEventArgs& args);
    // The dependent data set went away: the interface leaves the graph.
    virtual void OnInputDataSetDeleted(ZData::IDataBundle& bundle, ZData::ZInputDataSetDeletedEventArgs& args);
    virtual void OnStatisticsComplete(ZData::IDataBundle& bundle, ZData::ZDataStatsEventArgs& args);
    virtual void OnNearestPointFound(ZData::IDataBundle& bundle, ZData::ZFindNearestPointEventArgs& args);
    void OnInterpolatedResults(ZData::IDataBundle& bundle, ZData::ZInterpolatedValuesResultArgs& args);
    // Only input 1's selection of a pair the graph made is pushed.
    virtual void OnSelectionUpdated(ZData::IDataBundle& bundle, ZData::ZSelectionUpdatedEventArgs& args);
    // Pushed while idle, for typed columns, changed or pending data and in
    // playback; quiet while a sensor run records.
    virtual void PushDataInterfaceDataChanged(ZData::IDataBundle& bundle, bool modified, bool preRecording, int count);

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

    // ---- locks ----
    // Code 18: the X axis takes only the flag; a Y axis also realigns the
    // others while the origin lock is on.
    virtual void SetAxisLocked(const JsonObject& params, JSONRPCResponse& reply);
    // Code 27: switching the lock on aligns every unlocked Y axis.
    virtual void SetOriginLocked(const JsonObject& params, JSONRPCResponse& reply);
    // Gives every unlocked Y axis but the reference the reference's range; a
    // reference without id is the last Y axis.
    void AlignAxesToReference(GraphAxis reference, AxisRangeChanges& changes);
    // Widens the axis to its tracked data range plus the margins.
    void ExpandAxisToData(GraphAxis& axis, double below, double above, AxisRangeChanges& changes);
    // The same for the X axis with its margins: an index-like axis keeps its
    // start and leaves room after the last point.
    void ExpandXAxisToData(AxisRangeChanges& changes);

    // ---- plot areas ----
    // A null id is replaced by a new one; the first plot area also holds the
    // X axis. Answers 0.
    virtual int AddPlotArea(QUuid& plotAreaId);
    // 35 for a null id, 36 while a Y axis is drawn there, else 0.
    virtual int RemovePlotArea(const QUuid& plotAreaId);

    // ---- data interfaces ----
    virtual void ConnectToDataInterface(const QUuid& axisId, const QUuid& euid, int runNumber,
                                        unsigned specialRunNumber, int dataGroup, JSONRPCResponse& reply);
    // A data interface is any kind of bundle: the graph's are two-dimensional
    // (the point tools work on those only), other views make other kinds.
    virtual ZData::IDataBundle* CreateDataInterfaceBundle();
    virtual void ConfigureDataInterfaceBundle(ZData::IDataBundle& bundle);
    // User-entered rows are drawn against their row number on a time axis.
    virtual bool PairUserEnteredWithTime() const;
    // Whether a column without a data set for the run is still connected.
    virtual bool ConnectWithoutDataSet() const;
    virtual ZData::IDataBundle* FindDataInterfaceForRun(const QUuid& axisId, int runNumber);
    // The interface's point face; null for an unknown interface or one that
    // is not two-dimensional.
    virtual ZData::IDataBundle2D* GetDataInterface(const QUuid& interfaceId);
    virtual ZData::IDataBundle2D* GetDataInterfaceById(QUuid interfaceId);
    virtual ZDataValue GetFirstDependentValue(ZData::IDataBundle2D& bundle);
    virtual void RemoveDataInterface(const QUuid& interfaceId);
    // How many axes show the column.
    virtual int IsColumnOnAnyAxis(const QUuid& euid) const;
    virtual void ListColumnRuns(const QUuid& euid, JsonArray& runs, JsonArray& groups);
    // Folds the points first..last into the four extremes; empty minima
    // start at the largest double, empty maxima at 0.
    virtual void GetDataInterfaceExtent(ZData::IDataBundle* bundle, int first, int last, ZDataValue& xMinimum,
                                        ZDataValue& xMaximum, ZDataValue& yMinimum, ZDataValue& yMaximum);
    // The last Y axis (in id order) that shows the interface, or null.
    QUuid FindAxisOfDataInterface(const QUuid& interfaceId) const;
    // Code 28.
    void GetAxisRunList(const QUuid& axisId, JSONRPCResponse& reply);
    // Code 29: X as an elapsed time through input 0's format, Y through
    // input 1's; {} for an unknown interface.
    void FormatDeltaValues(const QUuid& interfaceId, double deltaX, double deltaY, JSONRPCResponse& reply);
    // Code 48: fewer than two points switch the smoothing off.
    void SetSmoothing(const QUuid& interfaceId, int points);
    // Code 49; cross-run bars also set the column's cross-run groups.
    void SetErrorBarOptions(const QUuid& euid, const ErrorBarOptions& options);
    // Code 50: the interface that follows the run being recorded.
    void ConnectActiveRun(bool showUnknown, const QUuid& euid, int runNumber, const QUuid& independentEuid,
                          int independentRunNumber, JSONRPCResponse& reply);

    // ---- point and selection tools ----
    // Codes 8 and 42: the answers are pushed when the search ends.
    virtual void FindNearestPoint(const QUuid& axisId, const QUuid& interfaceId, double x, double y,
                                  JSONRPCResponse& reply);
    virtual void InterpolateAtX(const QUuid& interfaceId, double x, JSONRPCResponse& reply);
    // Codes 9 and 10: the box of the page on input 0 (X) and input 1 (Y).
    virtual void SetSelection(const QUuid& axisId, const QUuid& interfaceId, double startX, double startY,
                              double endX, double endY, JSONRPCResponse& reply);
    virtual void ClearSelection(const QUuid& axisId, const QUuid& interfaceId, JSONRPCResponse& reply);
    virtual void RemoveSelection(ZData::IDataBundle2D& bundle);
    // Code 11: the selection's anchor, the last point, or the visible point
    // nearest the middle of the X axis.
    virtual void GetSelectionAnchor(const QUuid& axisId, const QUuid& interfaceId, bool getSlope, bool getLastIndex,
                                    JSONRPCResponse& reply);
    virtual void GetSelectionRange(const QUuid& axisId, const QUuid& interfaceId, JSONRPCResponse& reply);
    // Code 14: the point at the index, or the next one that is not
    // excluded in the direction, turning back at the end.
    virtual void StepToDataPoint(const QUuid& axisId, const QUuid& interfaceId, qint64 index, bool rescale,
                                 bool xLocked, bool yLocked, bool getSlope, bool searchForNext, bool retry,
                                 JSONRPCResponse& reply);
    // Code 15: the next (or previous) selected point, else the index's.
    virtual void StepFromDataPoint(const QUuid& axisId, const QUuid& interfaceId, qint64 index, bool searchForNext,
                                   bool rescale, bool xLocked, bool yLocked, bool getSlope, JSONRPCResponse& reply);
    // Code 46: the point of the X value, the ends held.
    virtual void MoveToIndependentValue(const QUuid& axisId, const QUuid& interfaceId, bool rescale, double x,
                                        JSONRPCResponse& reply);
    // The index nearest x over ascending X values, the higher one on a tie;
    // -1 for fewer than three indices or an unusable value.
    virtual int FindIndexOfValue(ZData::IDataBundle2D& bundle, int first, int last, double x);
    // Code 52: 0 exclude, 1 include, 3 delete, 4 delete the excluded.
    virtual void ExcludeOrDeleteSelection(const QUuid& interfaceId, int mode);
    virtual void AddSlopeToResult(const QUuid& interfaceId, int index, double x, double y, JsonObject& result);
    // One-sided at the ends, centred inside; 0 without two points.
    double ComputeSlopeAt(ZData::IDataBundle2D& bundle, int index, double x, double y);
    // Widens the axes by 5 % past the point; answers whether an end moved.
    bool ExtendAxesToPoint(const QUuid& axisId, double x, double y, bool xLocked, bool yLocked,
                           AxisRangeChanges& changes);

    // ---- scale to fit ----
    // Code 13: each listed Y axis (or, under the origin lock, each plot
    // area's axes together) and the X axis fitted to their runs with the
    // margins; one push for what changed. The reply is always {}.
    virtual void ScaleToFitData(const QList<ScaleToFitPair>& pairs, const QUuid& activeRunId,
                                const std::optional<RequestedBounds>& bounds, const QUuid& lockedAxisId,
                                double lowerMargin, double upperMargin, JSONRPCResponse& reply);

    // ---- curve fits ----
    // Code 17: type 0 removes the fit, 1..18 replace it and start the new
    // one; a later completion is pushed as "CurveFitComplete".
    virtual void SetCurveFit(const QUuid& axisId, const QUuid& interfaceId, int fitType, bool midPoint,
                             bool lockIntercept, JSONRPCResponse& reply);
    // The start parameters and fixed flags of the page's fit type.
    virtual void ConfigureCurveFitBundle(ZData::IDataCurveFitFunction& function, int fitType,
                                         QVector<ZCurveFitParameter>& parameters);
    // Stops the interface's fit and hands it back.
    virtual void RemoveCurveFit(const QUuid& interfaceId);
    // The middle point of the interface: "DataIndex", "PointX", "PointY".
    virtual void AddPointToResult(const QUuid& interfaceId, JsonObject& result);

    // ---- reading ----
    // The interface's points from beginIndex on as pixels of the axis's plot
    // area; answers 0 or the bundle's read error. A maxDataPoints of -1 (any
    // negative) reads to the end, in blocks.
    virtual int ReadData(const QUuid& axisId, const QUuid& interfaceId, quint32 beginIndex, quint32 maxPixelPoints,
                         QPoint lastPixelPoint, qint32 maxDataPoints, JSONRPCResponse& reply);
    // How the page draws an interface's points, which decides what a read may
    // leave out: the graph, the scope and the FFT view join them by a line.
    virtual GraphDrawing InterfaceDrawing() const;
    // The ends of the point's error bar in axis units; false for a type
    // without bars (and a cross-run spread off the average's data set).
    virtual bool ComputeErrorBarValues(const ZDataToken& token, quint32 index, int dataGroupType, double y,
                                       double& lower, double& upper, const ErrorBarOptions& options);
    virtual bool ComputeErrorBarPixels(const ZDataToken& token, quint32 index, int dataGroupType, double y,
                                       double pixelHeight, double yPixelOffset, double scale, double minimum,
                                       double& lower, double& upper, const ErrorBarOptions& options);
    virtual void ReadCrossRunSpread(const ZDataToken& token, quint32 index, ZDataValue& spread);
    virtual void AddStatisticsToResult(ZData::IDataBundle2D& bundle, JsonObject& result);

    // ---- statistics list ----
    // Code 16: keeps the page's choice and answers the list at once; {} and
    // the choice dropped for an unknown axis or interface.
    virtual void SetDataInterfaceStatistics(const QUuid& axisId, const QUuid& interfaceId, int pageBits,
                                            JSONRPCResponse& reply);
    // The chosen statistics of the result as display lines and numbers.
    virtual void BuildStatisticsList(const QUuid& interfaceId, const ZDataStatsResult& result, QStringList& lines,
                                     QVector<double>& values);
    // "Name: number unit", "--" for a value not computed.
    virtual QString FormatStatisticLine(int statisticType, const ZPhysicalQuantity& value);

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
    ZData::IDataBundleCurveFit* CurveFitOf(const QUuid& interfaceId) const;
    QList<QUuid> CurveFitInterfaceIds() const;
    QList<QUuid> SelectionInterfaceIds() const;
    ZData::IDataBundle* ActiveRunInterface() const { return m_activeRunInterface; }
    const QMap<QUuid, ErrorBarOptions>& ErrorBars() const { return m_errorBars; }
    bool IncludePending() const { return m_includePending; }
    bool ScaleLiveData() const { return m_scaleLiveData; }
    bool OriginLocked() const { return m_originLocked; }
    bool FitIncludesZero() const { return m_fitIncludesZero; }
    bool StatisticsEnabled() const { return m_statisticsEnabled; }
    bool InitialScaleToFitDisabled() const { return m_initialScaleToFitDisabled; }
    bool Initializing() const { return m_initializing; }

protected:
    // The anchor requests' interface: null, with the connect error set,
    // when the axis or the interface is not the graph's.
    ZData::IDataBundle2D* AnchorInterface(const QUuid& axisId, const QUuid& interfaceId, JSONRPCResponse& reply);
    // The anchor index kept with the interface's selection; -1 without one.
    int SelectionAnchorIndex(ZData::IDataBundle2D& bundle) const;
    // "DataIndex", the "AnchorPoint" members and, with getSlope, the slope.
    JsonObject AnchorPointResult(ZData::IDataBundle2D& bundle, int index, bool getSlope);
    // "Function" as a code: a number truncated toward zero; nothing when
    // missing, not a number or outside the int range.
    static std::optional<int> FunctionCode(const JsonObject& params);
    virtual void InitializeSettings();
    // Switches kept by the graph kinds that fix them at construction.
    void SetXAxisRangeFixed(bool fixed) { m_xAxis.rangeFixed = fixed; }
    void SetInitialScaleToFitDisabled(bool disabled) { m_initialScaleToFitDisabled = disabled; }
    // What every kind does to a new interface's bundle: all inputs track
    // their data, and its data changes reach OnDataInterfaceDataChanged.
    void FollowDataInterface(ZData::IDataBundle& bundle);
    virtual QUuid AddDependentAxisRecord(const QUuid& axisId);
    // Stores a new range on the axis when it has a known plot area, resets
    // its data range and its scale; answers whether a bound moved.
    bool SetAxisRange(GraphAxis& axis, double minimum, double maximum);
    // Pushes "AxisBoundsChanged" for the axes (id -> bounds), in id order.
    void PushAxisBoundsChanged(const AxisRangeChanges& bounds);
    void PushDataInterfacesDeleted(const QUuid& axisId, const QList<QUuid>& interfaceIds);
    void PushAxisMeasurementChanged(const QUuid& axisId, const QList<QUuid>& interfaceIds);

    struct AxisChanges {
        bool measurement = false;
        bool unit = false;
        bool qc = false;
    };
    // Adds a Y axis (null or unknown id) or updates one; the axis's id. The
    // caller holds the lock.
    QUuid SetDependentAxisColumn(const QUuid& axisId, const QUuid& euid, int unitType, const QUuid& plotAreaId,
                                 int appliedQC, AxisChanges& changes, JsonArray& runs, JsonArray& groups);

    // For the views built on the graph.
    GraphAxis& XAxisRecord() { return m_xAxis; }
    const QMap<QUuid, ZData::IDataBundle*>& DataInterfaces() const { return m_dataInterfaces; }
    void SetFitIncludesZero(bool includesZero) { m_fitIncludesZero = includesZero; }

private:
    // Converts the axis's range into the new unit; answers whether it moved.
    bool ConvertAxisRange(GraphAxis& axis, int oldUnit, int newUnit);
    // The scale of the axis over its range and the pixel size; the old one
    // when the range is empty or not finite.
    static double ScaleFor(const GraphAxis& axis, qint32 pixelSize);
    bool IsXAxis(const QUuid& axisId) const { return !m_xAxis.id.isNull() && m_xAxis.id == axisId; }
    void BindIndependentInput(ZData::IDataBundle& bundle);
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
    void HandlePointTool(int function, const JsonObject& params, JSONRPCResponse& reply);
    void HandleScaleToFit(const JsonObject& params, JSONRPCResponse& reply);
    void HandleStatistics(const JsonObject& params, JSONRPCResponse& reply);
    void HandleCurveFit(const JsonObject& params, JSONRPCResponse& reply);
    void HandleSettingsFlag(int function, const JsonObject& params);
    void HandleRunLists(const JsonObject& params, JSONRPCResponse& reply);
    void HandleDeltaValues(const JsonObject& params, JSONRPCResponse& reply);
    void HandleFindDataInterfaceForRun(const JsonObject& params, JSONRPCResponse& reply);
    void HandleSelectionScope(const JsonObject& params, JSONRPCResponse& reply);
    void HandleSmoothing(const JsonObject& params, JSONRPCResponse& reply);
    void HandleErrorBars(const JsonObject& params);
    void HandleActiveRun(const JsonObject& params, JSONRPCResponse& reply);

    // The point of the index as the page reads it; the read's error when it
    // fails.
    int WritePointResult(ZData::IDataBundle2D& bundle, int index, JsonObject& result);

    // Live rescale of the interface's Y axis and the X axis for one change.
    void RescaleToLiveData(ZData::IDataBundle& bundle, const QUuid& axisId, const GraphDataChange& change);
    // Steps 2 and 3 of a data change: the pending test and the push.
    void ReportDataChange(ZData::IDataBundle& bundle, const GraphDataChange& change);
    static int InputDataGroupType(ZData::IDataBundle& bundle, int input);
    // Branches of the scale to fit: the origin lock's common range per
    // plot area, and each axis on its own.
    void ScaleAreasToCommonRange(const QList<ScaleToFitPair>& pairs, const std::optional<RequestedBounds>& bounds,
                                 double lowerMargin, double upperMargin, AxisRangeChanges& changes);
    void ScaleEachAxis(const QList<ScaleToFitPair>& pairs, const QUuid& activeRunId,
                       const std::optional<RequestedBounds>& bounds, double lowerMargin, double upperMargin,
                       AxisRangeChanges& changes);
    // The X range an interface's input 0 adds: its statistics, or 0..count
    // for a typed index column.
    void FoldXContribution(ZData::IDataBundle& bundle, bool indexedX, double& low, double& high) const;
    // Fits the X axis to low..high with the margin (a share of the range, or
    // added to the end when the axis keeps absolute margins).
    void FitXAxisToRange(double low, double high, double margin, double tolerance, AxisRangeChanges& changes);
    // Widens low..high to the error bars of every point of the interface.
    void FoldErrorBars(ZData::IDataBundle2D& bundle, const ErrorBarOptions& options, double& low, double& high);
    bool IndexedXAxis() const;
    // The time now on the process clock, in milliseconds.
    static qint64 NowMilliseconds();

    QReadWriteLock m_lock;
    QMap<QUuid, PlotArea> m_plotAreas;
    GraphAxis m_xAxis;
    QMap<QUuid, GraphAxis> m_yAxes;
    QMap<QUuid, ZData::IDataBundle*> m_dataInterfaces;
    // A fit and the function it fits with, which must outlive it.
    struct CurveFit {
        ZData::IDataBundleCurveFit* bundle = nullptr;
        std::unique_ptr<ZData::IDataCurveFitFunction> function;
    };
    std::map<QUuid, CurveFit> m_curveFits;
    // The page's box on an interface: X on input 0, Y on input 1, and the
    // data index of the last update.
    struct SelectionPair {
        ZSelection x;
        ZSelection y;
        double anchorIndex = 0.0;
    };
    std::map<QUuid, SelectionPair> m_selections;
    ZData::IDataBundle* m_activeRunInterface = nullptr;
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
