#pragma once

#include "data/bundles/kinds/FFTWindow.h"
#include "data/bundles/kinds/IDataBundleFFT.h"
#include "data/bundles/base/IDataBundleOwner.h"
#include "data/bundles/search/ZBundleNearestPointSearch.h"
#include "data/bundles/kinds/ZBundleWithoutPointEntry.h"
#include "data/bundles/base/ZDataBundleFace.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/values/ZPhysicalQuantity.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>
#include <QtXml/QDomElement>

#include <memory>

class ZDataInput;

// The amplitude spectrum of a sampled signal (bundle kind 3). The signal is
// input 1 of a private two-dimensional source bundle whose X is the master
// time column; whenever the source reports new rows, a window of the newest
// samples is transformed in one buffer of 16384 doubles and the whole
// spectrum republished into the two outputs, frequencies (output 0, stored
// in hertz) and magnitudes (output 1), which hold values in their reference
// caches and are never aligned by the base. Operations about the signal's
// binding, tracking and selections are forwarded to the source bundle.
class ZDataBundleFFT final : public ZDataBundleFace,
                             public ZData::IDataBundleFFT,
                             public ZData::IDataBundleOwner,
                             public ZBundleWithoutPointEntry {
public:
    static constexpr int FrequencyOutput = 0;
    static constexpr int MagnitudeOutput = 1;
    // Room for the largest transform in place.
    static constexpr unsigned BufferSize = 16384;
    static constexpr int HertzUnit = 7936;
    // The source type output 0 reports: a frequency column.
    static constexpr int FrequencySourceType = 1008;

    explicit ZDataBundleFFT(ZData::IDataBundleOwner* owner);
    ~ZDataBundleFFT() override;

    int GetBundleKind() const override { return 3; }
    int GetBundleKind() override { return 3; }

    // ---- ZData::IDataBundleOwner (of the source bundle) ----
    QString GetOwnerName() override { return QStringLiteral("ZDataBundleFFT"); }
    bool OwnerOptionA() override { return false; }
    bool OwnerOptionB(const QUuid&) override { return true; }

    // ---- ZData::IDataBundleFFT ----
    void SetNormalization(bool normalize) override;
    void IncreaseFFTSize() override;
    void DecreaseFFTSize() override;
    unsigned GetFFTIdealSampleRequired() override { return m_window.GetSize(); }
    bool GetNormalization() override { return m_normalization; }
    int GetLastBuffPos() override { return static_cast<int>(m_window.GetLastRow()); }
    void SetXAxisRange(double minimum, double maximum, const ZDataValue& samplingFrequency, bool force) override;
    int GetBuffPosSize() override { return static_cast<int>(m_window.GetPosition()); }
    bool IsBuildingUp() override { return m_window.IsBuildingUp(); }
    unsigned GetFFTCurrentSampleRequired() override { return m_window.GetThreshold(); }
    void CycleUpdateMode() override { m_window.CycleUpdateMode(); }
    bool QueryReservedFlag() override { return false; }
    int GetUpdateMode() override { return m_window.GetUpdateMode(); }
    void ResetBuffer() override;
    void Recompute() override;
    int GetDataAtFrequency(double frequency, ZDataValue& x, ZDataValue& y) override;
    void SetFFTMaximumSampleSize(unsigned size) override;
    bool SetFFTIdealSampleRequired(unsigned request) override { return m_window.SetIdealSize(request); }
    ZData::IDataBundle2D* GetSourceBundle() override { return m_sourceBundle; }

    // ---- ZData::IDataBundle: forwarded to the source bundle ----
    int GetAlignmentMode() override;
    void SetAlignmentMode(int mode) override;
    int SetAllInputsTracking(bool stay) override;
    void ClearInputSource(int i) override;
    bool SetInputAdapterSettings(int i, const ZAdapterSettings& settings) override;
    void RebindInput(int i, const QUuid& dataSetId) override;
    void UnlockInput(int i) override;
    void LockInput(int i) override;
    bool IsInputLocked(int i) override;
    void SetInputTrackingMode(int i, int mode) override;
    int GetInputTrackingMode(int i) override;
    int SetAllInputTrackingMode(int mode) override;
    int GetAllInputTrackingMode() override;
    bool InputHasSource(int i) override;
    bool InputHasDataSetSource(int i) override;
    ZDataToken GetInputToken(int i) override;
    ZData::IDataSource* GetInputDataSource(int i) override;
    ZData::IDataRead* GetInputUpstream(int i) override;
    void SetSelectionScope(const QUuid& scopeId) override;
    void UpdateSelection(int i, ZSelection& selection, int updateKind) override;
    void DeleteSelection(int i, const QUuid& selectionId) override;
    bool InputHasActiveSelection(int i) override;
    void SetBurstMode(int mode) override;
    int GetBurstMode() override;

    // ---- ZData::IDataBundle: the FFT's own answers ----
    // Binds the signal in the source bundle, with the master time as X.
    void SetInputSource(int i, const ZDataToken& token) override;
    // The larger of the two outputs' counts.
    int GetAlignedCount() override;
    // Input 0: hertz, kilohertz, megahertz or gigahertz for the point reads.
    int SetInputDisplayUnit(int i, int unit) override;
    int GetInputUnitID(int i) override;
    int GetInputSourceType(int i) override;

    // ---- ZData::IDataBundle2D ----
    unsigned GetPointCount() override;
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
    // The spectrum into the source column's pair of FFT snapshot columns;
    // the raw signal as well while a fast monitor runs (or just ran).
    int TakeSnapshot(QUuid& id, int groupNumber, const QString& nameTemplate) override;
    // A spectrum takes no entered points and no exclusion edits; the latest
    // point leaves its arguments as they were.
    int GetLatestPoint(ZDataValue&, ZDataValue&) override { return InvalidOperation; }
    int SetInputDataOffset(int i, double offset) override { return ZDataBundle::SetInputDataOffset(i, offset); }
    int AddInputDataOffset(int i, double offset) override { return ZDataBundle::AddInputDataOffset(i, offset); }
    // Nothing while the buffer could not be had; else the finder searches
    // this bundle's spectrum.
    void FindNearestPoint(double targetX, double targetY, double weightX, double weightY,
                          bool searchDisabled) override;
    void CancelNearestPointSearch() override { m_nearestPoint.Cancel(); }
    // Null before the first search or cancel.
    ZNearestDataPoint* GetNearestPointFinder() const { return m_nearestPoint.FindFinder(); }
    double GetXLiveStartValue() const override { return m_frequencyResolution / m_unitDivisor; }

    // ---- Statistics ----
    // The statistics of an output: the frequencies' (0), the magnitudes' (1,
    // normalized or not), the defaults for other indexes; state 1 once a
    // spectrum is published.
    ZDataStatsResult GetInputStatistics(int i) override;
    // Once a window was seen, 0 up to half the sampling frequency (0) and
    // 0 up to the peak magnitude, or 1 when normalized (1); before that
    // the output's typical range, flagged. Other indexes are left as they
    // are; the answer is always 0.
    int GetInputDataExtent(int i, ZDataValue& low, ZDataValue& high, bool& flag) override;

    // ---- Persistence ----
    // The base's bundle element plus a "BundleFFTProperties" child holding
    // the window and range, and the source bundle's own element.
    void SaveToXml(QDomElement& element) override;
    void LoadFromXml(const QDomElement& element) override;

    // ---- State shown for displays and tests ----
    double GetSamplingFrequency() const { return m_samplingFrequency; }
    double GetFrequencyResolution() const { return m_frequencyResolution; }
    double GetPeakMagnitude() const { return m_peakMagnitude; }
    double GetMinimumXAxis() const { return m_minimumXAxis; }
    double GetMaximumXAxis() const { return m_maximumXAxis; }
    double GetVisibleSpan() const { return m_visibleSpan; }
    unsigned GetFFTMaximumSampleSize() const { return m_window.GetMaximumSize(); }
    double GetUnitDivisor() const { return m_unitDivisor; }
    bool IsInert() const { return m_allocationFailed; }
    ZDataInput* GetOutput(int i) const { return ZDataBundle::GetInput(i); }
    void SetUpdateMode(int mode) { m_window.SetUpdateMode(mode); }

    // The source bundle's data-changed handler: drives the window.
    void OnSourceDataChanged(ZData::IDataBundle& source, ZData::ZBundleDataChangedEventArgs& args);

    // ---- Selections of the signal ----
    // The spectrum of the first N selected rows of the source bundle,
    // zero-padded; published whether or not the rows could be read.
    void RecomputeFromSelection();
    // The spectrum shown was computed from selected rows.
    bool IsFromSelection() const { return m_fromSelection; }

private:
    void SubscribeSource(bool subscribe);
    void OnSourceDestroyed(IBundleDetail& source);
    template <class Args, ZEvent<ZData::IDataBundle&, Args&> ZData::IDataBundle::*Event>
    void PassOn(ZData::IDataBundle& source, Args& args);
    template <class Args, ZEvent<ZData::IDataBundle&, Args&> ZData::IDataBundle::*Event>
    void SetPassedOn(bool subscribe);
    // The window's rows of the source into the buffer, zero-padded to N;
    // false when the window cannot be read.
    bool FillBuffer();
    // The sampling frequency from the two newest time stamps; false (all
    // kept) when they give no finite positive frequency.
    bool TakeSamplingFrequency(const ZDataValue& older, const ZDataValue& newer);
    void TransformAndPublish();
    void PublishSpectrum(double peakMagnitude);
    void ClearOutputs();
    bool IsCollecting() const;
    void ApplyFrequencyUnit(int unit);
    int CopyRawSignal(QUuid& id, int groupNumber, const QString& nameTemplate);
    void ResetStatistics();
    // Handlers of the source bundle's selection notices.
    void SubscribeSelections(bool subscribe);
    bool IsSourceBundle(ZData::IDataBundle& sender) const;
    // The source bundle's own answer: a selection set of one of its inputs
    // holds a selection.
    bool SourceHasSelections() const;
    void OnSourceSelection(ZData::IDataBundle& source, ZData::ZSelectionEventArgs& args);
    void OnSourceSelectionUpdated(ZData::IDataBundle& source, ZData::ZSelectionUpdatedEventArgs& args);
    void OnSourceSelectionDeactivated(ZData::IDataBundle& source, ZData::ZSelectionEventArgs& args);
    void OnSourceSelectionRemoved(ZData::IDataBundle& source, ZData::ZSelectionEventArgs& args);
    void ShowSelection(ZData::IDataBundle& source);
    // The selected rows into the buffer, zero-padded to N, and the sampling
    // frequency from the two rows before L; false when either failed.
    bool FillBufferFromSelection();

    std::unique_ptr<double[]> m_buffer;
    FFTWindow m_window;
    int m_independentAxisUnitType = HertzUnit;
    double m_peakMagnitude = 0.0;
    double m_samplingFrequency = 10.0;
    QList<ZPhysicalQuantity> m_frequencyStats;
    QList<ZPhysicalQuantity> m_magnitudeStats;
    QList<ZPhysicalQuantity> m_normalizedStats;
    bool m_allocationFailed = false;
    double m_visibleSpan = 0.0;
    double m_frequencyResolution = 0.0;
    bool m_normalization = false;
    double m_minimumXAxis = 0.0;
    double m_maximumXAxis = 100.0;
    double m_unitDivisor = 1.0;
    bool m_signalBound = false;
    bool m_fromSelection = false;
    ZData::IDataBundle2D* m_sourceBundle = nullptr;
    // Last, so its worker has ended before anything it reads goes.
    ZBundleNearestPointSearch m_nearestPoint{*this, NearestPointFound};
};
