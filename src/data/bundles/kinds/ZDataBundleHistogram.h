#pragma once

#include "data/bundles/kinds/IDataBundleHistogram.h"
#include "data/bundles/base/IDataBundleOwner.h"
#include "data/bundles/search/ZBundleNearestPointSearch.h"
#include "data/bundles/kinds/ZBundleWithoutPointEntry.h"
#include "data/bundles/base/ZDataBundle.h"
#include "data/bundles/base/ZDataBundleFace.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/bundles/kinds/ZHistogramBins.h"
#include "data/bundles/search/ZHistogramFinder.h"

#include <QtCore/QList>
#include <QtCore/QVector>
#include <QtXml/QDomElement>

#include <memory>

class ZDataInput;

namespace ZData {
class IDataBundle1D;
}  // namespace ZData

// What a snapshot of the bars copies into two new columns: the bin middles
// (the left edges of output 0 shifted by half a width, in the column's unit
// converted to the display unit) and the raw counts of output 1.
struct ZHistogramSnapshotRequest {
    // Snapshot kind of a histogram.
    static constexpr int Kind = ZDataBundle::HistogramSnapshot;
    ZData::IDataSource* source = nullptr;
    ZDataInput* xOutput = nullptr;
    ZDataInput* yOutput = nullptr;
    double xShift = 0.0;
    // The x values convert from the column's base unit to its display unit.
    int xFromUnit = 0;
    int xToUnit = 0;
};

// A histogram of one column: a private one-dimensional bundle holds the
// column; every change of its data or unit counts all values again into bins
// of one width and rewrites the two outputs, the left edges (output 0) and
// the counts (output 1), which consumers read like a two-dimensional bundle.
// Lives on the data-engine thread; the nearest-point finder's worker reads
// only a copy of the bars taken here when the search is asked for.
class ZDataBundleHistogram : public ZDataBundleFace,
                             public ZData::IDataBundleOwner,
                             public ZData::IDataBundleHistogram,
                             public ZBundleWithoutPointEntry {
public:
    // The owner name the histogram gives its source bundle (as it has always
    // been spelt).
    static const QString OwnerName;

    explicit ZDataBundleHistogram(ZData::IDataBundleOwner* owner);
    ~ZDataBundleHistogram() override;

    int GetBundleKind() const override { return 5; }
    int GetBundleKind() override { return 5; }
    ZData::IDataBundle1D* GetSourceBundle() const { return m_sourceBundle; }
    const std::vector<int>& GetBinCounts() const { return m_bins.GetCounts(); }

    // ---- Owner of the source bundle ----
    QString GetOwnerName() override { return OwnerName; }
    bool OwnerOptionA() override { return false; }
    bool OwnerOptionB(const QUuid&) override { return true; }

    // ---- Binning ----
    // Reads every value of the column and counts them, unless binning is off.
    void BinData();
    // Input 0 the bins' statistics (modal edges, total, modes, mean, root
    // mean square, deviation), input 1 the counts' extremes; complete in
    // every case.
    ZDataStatsResult GetInputStatistics(int i) override;
    // The statistics of the last binning.
    const ZDataStatsResult& GetHistogramStats() const { return m_histogramStats; }
    // What a snapshot hands to the snapshot-column routine; source null
    // without a column.
    ZHistogramSnapshotRequest PrepareSnapshot();

    // ---- IDataBundleHistogram ----
    double GetBinWidth() override { return m_bins.GetWidth(); }
    void SetBinWidth(double width) override;
    int GetBinMode() override { return m_binMode; }
    void SetBinMode(int mode) override;
    void SetBaseCounts(const QVector<ZDataValue>& counts) override;
    int GetBinPoint(unsigned bin, ZDataValue& x, ZDataValue& count) override;
    void SetBarGroup(int count, int index) override;
    void ClearBaseCounts() override;
    void ReservedNoOp() override {}
    void SetMinimumBinValue(double value) override { m_bins.SetMinimum(value); }
    void SetMaximumBinValue(double value) override { m_bins.SetMaximum(value); }
    double GetRangeEnd() override { return m_bins.GetRangeEnd(); }
    double GetMaximumBinValue() override { return m_bins.GetMaximum(); }
    double GetMinimumBinValue() override { return m_bins.GetMinimum(); }
    double GetDataMaximum() override { return m_bins.GetDataMaximum(); }
    double GetDataMinimum() override { return m_bins.GetDataMinimum(); }
    void SetDoNotBinData(bool doNotBin) override { m_doNotBinData = doNotBin; }
    bool GetDoNotBinData() override { return m_doNotBinData; }
    void SetNormalizationDivisor(double divisor) override { m_normalizationDivisor = divisor; }
    double GetNormalizationDivisor() override { return m_normalizationDivisor; }
    bool IsNaturalFirstEdgeValid() override { return m_bins.IsNaturalFirstEdgeValid(); }
    double GetNaturalFirstEdge() override { return m_bins.GetNaturalFirstEdge(); }
    bool IsMaximumBinValueSet() override { return m_bins.IsMaximumSet(); }
    void Rebin() override;
    bool GetPointsAtBarTops() override { return m_pointsAtBarTops; }
    void SetPointsAtBarTops(bool atTops) override { m_pointsAtBarTops = atTops; }
    int GetBarPoints(unsigned first, unsigned& count, QVector<ZDataValue>& xs, QVector<ZDataValue>& ys,
                     const bool& atTops) override;
    int GetStackedPoints(unsigned first, unsigned& count, QVector<ZDataValue>& xs, QVector<ZDataValue>& ys) override;
    void SetNormalization(bool normalized) override;
    bool GetNormalization() override { return m_normalization; }

    // ---- IDataBundle: forwarded to the source bundle ----
    int SetAllInputsTracking(bool stay) override;
    bool IsAllInputLocked() override;
    void ClearInputSource(int i) override;
    bool SetInputAdapterSettings(int i, const ZAdapterSettings& settings) override;
    void RebindInput(int i, const QUuid& dataSetId) override;
    bool IsInputLocked(int i) override;
    void SetInputTrackingMode(int i, int mode) override;
    int GetInputTrackingMode(int i) override;
    int SetAllInputTrackingMode(int mode) override;
    int GetAllInputTrackingMode() override;
    void SetSelectionScope(const QUuid& scopeId) override;
    void SetBurstMode(int mode) override;
    int GetBurstMode() override;
    void UnlockInput(int i) override;
    void LockInput(int i) override;
    ZDataToken GetInputToken(int i) override;
    bool InputHasSource(int i) override;
    bool InputHasDataSetSource(int i) override;
    ZData::IDataSource* GetInputDataSource(int i) override;
    ZData::IDataRead* GetInputUpstream(int i) override;
    int SetInputDisplayUnit(int i, int unit) override;
    int GetInputUnitID(int i) override;
    int GetInputSourceType(int i) override;
    void SetInputSource(int i, const ZDataToken& token) override;

    // ---- IDataBundle: the histogram's own answers ----
    int GetAlignedCount() override { return static_cast<int>(m_bins.GetBinCount()); }
    int GetInputSampleCount(int) override { return static_cast<int>(m_bins.GetBinCount()); }
    int GetAlignmentMode() override { return 0; }
    void SetAlignmentMode(int) override {}
    void UpdateSelection(int, ZSelection&, int) override {}
    void DeleteSelection(int, const QUuid&) override {}
    bool InputHasActiveSelection(int) override { return true; }
    // The bars are counted over every row: no selection narrows them.
    int GetInputSelectionCount(int) override { return 0; }
    bool IsInputSelectionActive(const QUuid&, int) override { return true; }
    // The bars have no data extent of their own; the outputs are left as
    // they are.
    int GetInputDataExtent(int, ZDataValue&, ZDataValue&, bool&) override { return 0; }

    // ---- IDataBundle2D ----
    unsigned GetPointCount() override { return m_bins.GetBinCount(); }
    int GetPointText(unsigned row, QString& x, QString& y) override;
    int GetPoint(unsigned row, ZDataValue& x, ZDataValue& y) override;
    int GetPoints(unsigned first, unsigned& count, QVector<ZDataValue>& xs, QVector<ZDataValue>& ys) override;
    int GetLastPoint(ZDataValue& x, ZDataValue& y) override;
    int SetInputStringAtIndex(unsigned input, unsigned row, const ZDataValue& independent,
                              const QString& text) override;
    int SetInputDataAtIndex(unsigned input, unsigned row, const ZDataValue& independent,
                            const ZDataValue& dependent) override;
    bool IsXLive() override { return true; }
    int BindMissingIndependentInput() override { return 0; }
    int TakeSnapshot(QUuid& id, int groupNumber, const QString& nameTemplate) override;
    int SetInputDataOffset(int i, double offset) override { return ZDataBundle::SetInputDataOffset(i, offset); }
    int AddInputDataOffset(int i, double offset) override { return ZDataBundle::AddInputDataOffset(i, offset); }

    // ---- Nearest bar point ----
    // The finder, made on first use; its results are raised as the bundle's
    // NearestPointFound with the histogram face as sender.
    ZHistogramFinder& GetNearestPointFinder();
    void FindNearestPoint(double targetX, double targetY, double weightX, double weightY,
                          bool searchDisabled) override;
    void CancelNearestPointSearch() override;
    // The bars a search looks at: the bar middles and, in stacked mode with
    // points at bar tops, the tops.
    ZHistogramBars CopyBars();

    // ---- Persistence ----
    void SaveToXml(QDomElement& element) override;
    void LoadFromXml(const QDomElement& element) override;

private:
    using Source = ZData::IDataBundle1D;

    // A command to the source bundle; nothing without one.
    template <class Command>
    void ToSource(Command command);
    // A query of the source bundle; the empty answer without one.
    template <class Result, class Query>
    Result FromSource(Result empty, Query query);
    void SubscribeSource();
    void SubscribeBoundSource();
    void WriteOutputs();
    void PublishStatistics();
    // b[j] when the base counts reach row j.
    bool BaseCount(unsigned row, double& base) const;
    // Divides by the divisor; the height unchanged when the divisor is 0.
    static double Normalised(double height, double divisor);
    double TotalCount() const;
    // Left edges and counts of rows first .. first + count - 1.
    int ReadOutputs(unsigned first, unsigned& count, QVector<ZDataValue>& xs, QVector<ZDataValue>& ys);
    std::unique_ptr<ZNearestDataPoint> MakeNearestPointFinder();

    // Handlers of the source bundle's events.
    void OnSourceDataChanged(ZData::IDataBundle&, ZData::ZBundleDataChangedEventArgs& args);
    void OnSourceUnitChanged(ZData::IDataBundle&, ZData::ZInputUnitChangedEventArgs& args);
    // The other source events are raised again as the histogram's own with
    // its Raise member: as they came, or naming the counts output (input 1).
    template <auto Raise, class Args>
    void PassOn(ZData::IDataBundle&, Args& args);
    template <auto Raise, class Args>
    void PassOnForCounts(ZData::IDataBundle&, Args& args);
    template <auto Raise, class Args>
    void Forward(ZEvent<ZData::IDataBundle&, Args&>& event);
    template <auto Raise, class Args>
    void ForwardForCounts(ZEvent<ZData::IDataBundle&, Args&>& event);

    ZDataInput* m_binOutput = nullptr;
    ZDataInput* m_countOutput = nullptr;
    QList<ZPhysicalQuantity> m_binStats = ZDataStatsResult::DefaultQuantities();
    QList<ZPhysicalQuantity> m_countStats = ZDataStatsResult::DefaultQuantities();
    ZData::IDataBundle1D* m_sourceBundle = nullptr;
    ZHistogramBins m_bins;
    QVector<ZDataValue> m_baseCounts;
    int m_binMode = PlainBars;
    int m_barGroupCount = 0;
    int m_barGroupIndex = 0;
    bool m_binning = false;
    bool m_pointsAtBarTops = false;
    ZDataStatsResult m_histogramStats;
    bool m_normalization = false;
    bool m_doNotBinData = false;
    double m_normalizationDivisor = 1.0;
    QVector<ZDataValue> m_rawValues;
    // Last, so that it goes first: its worker is ended before the bars it was
    // copied from. Its results are raised with the histogram face as sender.
    ZBundleNearestPointSearch m_nearestPoint{static_cast<ZData::IDataBundleHistogram&>(*this), NearestPointFound,
                                             [this] { return MakeNearestPointFinder(); }};
};
