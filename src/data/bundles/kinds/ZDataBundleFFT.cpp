/*
 * Turns a signal into a magnitude spectrum and publishes it on the bundle's own two inputs, which
 * serve as outputs. An inner source bundle pairs the signal with the master time, and its data
 * changes reach OnSourceDataChanged, where m_window decides whether to wait, clear or compute. To
 * compute, FillBuffer loads the samples into m_buffer, the transform overwrites them with
 * magnitudes, and PublishSpectrum writes the rows and raises the events. Recompute runs the same
 * path on demand, for example after a change of size or normalization.
 */
#include "data/bundles/kinds/ZDataBundleFFT.h"

#include "core/events/EventSubscription.h"
#include "core/events/ZDelegate.h"
#include "data/bundles/base/BundleShared.h"
#include "data/analysis/RealFFTMagnitudes.h"
#include "data/inputs/ZDataInput.h"
#include "data/repository/IRepository.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QtDebug>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {


using Delegate = ZTwoArgDelegate<ZDataBundleFFT, ZDataBundleFFT, ZData::IDataBundle&,
                                 ZData::ZBundleDataChangedEventArgs&>;

}  // namespace

ZDataBundleFFT::ZDataBundleFFT(ZData::IDataBundleOwner* owner) : ZDataBundleFace(owner)
{
    // The base never aligns the outputs: the spectrum is written here.
    ZDataBundle::SetUpdatePending();
    // The signal is read through the source bundle, never from new runs.
    ZDataBundle::DetachAllInputs();
    m_buffer.reset(new (std::nothrow) double[BufferSize]);
    if (!m_buffer) {
        // The early return leaves the object without source bundle and outputs, so methods that
        // touch them test this flag or a null pointer first.
        m_allocationFailed = true;
        qWarning("ZDataBundleFFT::ZDataBundleFFT: the transform buffer could not be allocated");
        return;
    }
    std::fill_n(m_buffer.get(), BufferSize, 0.0);
    if (ZData::IRepository* repository = ZData::IRepository::Instance())
        m_sourceBundle = repository->CreateBundle2D(this);
    if (m_sourceBundle != nullptr) {
        SubscribeSource(true);
        m_sourceBundle->DetachAllInputs();
        m_sourceBundle->SetPreviewEnabled(false);
    }
    for (int i = 0; i < 2; ++i) {
        ZDataInput* output = CreateInput();
        // These two inputs receive the computed frequencies and magnitudes; no source is bound to
        // them here.
        output->EnsureReferenceCache(false);
        output->ClearOutput();
    }
    ResetStatistics();
}

ZDataBundleFFT::~ZDataBundleFFT()
{
    // The finder's worker reads the spectrum the teardown lets go of.
    m_nearestPoint.DeleteFinder();
    TearDown();
    // Handlers come off before the inputs are released and the source bundle is deleted, so no
    // event from it runs into a half-dismantled object. The pointer may already be null if the
    // repository deleted the source first.
    if (m_sourceBundle != nullptr)
        SubscribeSource(false);
    ReleaseInputs();
    if (m_sourceBundle != nullptr) {
        if (ZData::IRepository* repository = ZData::IRepository::Instance())
            repository->DeleteBundle(m_sourceBundle);
        m_sourceBundle = nullptr;
    }
}

// ---- Source bundle ----

template <class Args, ZEvent<ZData::IDataBundle&, Args&> ZData::IDataBundle::*Event>
void ZDataBundleFFT::PassOn(ZData::IDataBundle&, Args& args)
{
    // The event is raised again with this bundle as sender, so listeners never see the inner
    // source bundle. The same args object is passed along, so whatever a handler changes in it is
    // visible to the original raiser.
    ZEvent<ZData::IDataBundle&, Args&>& event = static_cast<ZData::IDataBundle&>(*this).*Event;
    if (event.HandlerCount() > 0)
        event.Raise(*this, args);
}

template <class Args, ZEvent<ZData::IDataBundle&, Args&> ZData::IDataBundle::*Event>
void ZDataBundleFFT::SetPassedOn(bool subscribe)
{
    using PassOnDelegate = ZTwoArgDelegate<ZDataBundleFFT, ZDataBundleFFT, ZData::IDataBundle&, Args&>;
    // Removal builds a new delegate from the same object and method, so it depends on delegates
    // being compared by target rather than by identity.
    SetSubscribed(m_sourceBundle->*Event, PassOnDelegate(this, &ZDataBundleFFT::PassOn<Args, Event>), subscribe);
}

void ZDataBundleFFT::SubscribeSource(bool subscribe)
{
    using namespace ZData;
    SetSubscribed(m_sourceBundle->DataChanged, Delegate(this, &ZDataBundleFFT::OnSourceDataChanged), subscribe);
    // The repository may delete the source bundle first when it deletes all
    // bundles at once.
    if (auto* detail = dynamic_cast<IBundleDetail*>(m_sourceBundle))
        SetSubscribed(detail->Destroyed,
                      ZOneArgDelegate<ZDataBundleFFT, ZDataBundleFFT, IBundleDetail&>(
                          this, &ZDataBundleFFT::OnSourceDestroyed),
                      subscribe);
    SetPassedOn<ZInputDataSourceDeletedEventArgs, &IDataBundle::InputDataSourceDeleted>(subscribe);
    SetPassedOn<ZInputDataSourceChangedEventArgs, &IDataBundle::InputSourceRestored>(subscribe);
    SetPassedOn<ZInputDataSetChangedEventArgs, &IDataBundle::InputDataSetReplaced>(subscribe);
    SetPassedOn<ZInputDataSourceChangedEventArgs, &IDataBundle::InputDataSourceChanged>(subscribe);
    SetPassedOn<ZInputDataSetChangedEventArgs, &IDataBundle::InputDataSetChanged>(subscribe);
    SetPassedOn<ZInputNumberFormatterChangedEventArgs, &IDataBundle::InputNumberFormatChanged>(subscribe);
    // Before a signal is bound, subscribing ends here. Unsubscribing always runs to the end, even
    // for handlers that were never added.
    if (subscribe && !m_signalBound)
        return;
    SetPassedOn<ZInputDataSetDeletedEventArgs, &IDataBundle::InputDataSetDeleted>(subscribe);
    SetPassedOn<ZInputDataSetChangedEventArgs, &IDataBundle::InputDataSetRestored>(subscribe);
    SubscribeSelections(subscribe);
}

void ZDataBundleFFT::SetInputSource(int i, const ZDataToken& token)
{
    if (m_sourceBundle == nullptr)
        return;
    // Input 0 is set to the master time last, so the x values of the source are time stamps, which
    // TakeSamplingFrequency needs. With a repository present, a token given for input 0 is
    // therefore replaced.
    m_sourceBundle->SetInputSource(i, token);
    if (ZData::IRepository* repository = ZData::IRepository::Instance())
        m_sourceBundle->SetInputSource(0, repository->GetMasterTimeToken());
    // Deletions and restorations of the signal's data set are passed on
    // once there is a signal; subscribing twice is ignored.
    m_signalBound = true;
    SubscribeSource(true);
}

void ZDataBundleFFT::OnSourceDestroyed(IBundleDetail&)
{
    // Later uses of the source test for null, and the destructor then skips both unsubscribing and
    // deleting.
    m_sourceBundle = nullptr;
}

bool ZDataBundleFFT::IsCollecting() const
{
    // Without a repository the answer is false, so size changes recompute at once.
    const ZData::IRepository* repository = ZData::IRepository::Instance();
    return repository != nullptr && repository->GetCollectionState() != 0;
}

void ZDataBundleFFT::OnSourceDataChanged(ZData::IDataBundle&, ZData::ZBundleDataChangedEventArgs& args)
{
    if (m_allocationFailed)
        return;
    const ZData::IRepository* repository = ZData::IRepository::Instance();
    const bool burstRestart = args.Reason == ZData::ZBundleDataChangedEventArgs::RowsAlignedInBurst &&
                              repository != nullptr && repository->GetCollectionState() == FastMonitorState;
    const unsigned last = static_cast<unsigned>(args.LastIndex);
    // The window keeps the count of rows seen and picks the action; Clear passes the source's own
    // args on, while a spectrum announces itself with new ones in PublishSpectrum.
    switch (m_window.Advance(last, args.Reason, burstRestart)) {
    case FFTWindow::Action::None:
        return;
    case FFTWindow::Action::Clear:
        ClearOutputs();
        RaiseDataChanged(args);
        return;
    case FFTWindow::Action::Spectrum:
        if (FillBuffer())
            TransformAndPublish();
        // Called even when the buffer could not be filled, so the window moves on and does not
        // stay at the same spectrum.
        m_window.FinishSpectrum();
        return;
    }
}

// ---- Window ----

bool ZDataBundleFFT::TakeSamplingFrequency(const ZDataValue& older, const ZDataValue& newer)
{
    // This is half the sampling frequency, the top of the spectrum. Time stamps 0.01 apart give
    // 50, hence a sampling frequency of 100 and, with a window of 1024, a resolution of 50 / 512,
    // about 0.098.
    const double half = 0.5 / (newer.ToDouble() - older.ToDouble());
    // Equal or missing time stamps give no frequency: keep the last one,
    // so the size choice never sees an infinite target.
    if (!std::isfinite(half) || half <= 0.0)
        return false;
    m_frequencyResolution = half / (m_window.GetSize() / 2.0);
    m_samplingFrequency = 2.0 * half;
    ZDataStatsResult::SetStatisticsEntry(m_frequencyStats, ZDataStatsResult::Maximum, half);
    return true;
}

bool ZDataBundleFFT::FillBuffer()
{
    if (m_sourceBundle == nullptr)
        return false;
    const unsigned n = m_window.GetSize();
    const unsigned last = m_window.GetLastRow();
    // A partial window is the P rows before L; a full one the N rows.
    const unsigned rows = std::min(m_window.GetPosition(), n);
    // Besides an empty window this stops last - rows from wrapping around, since both are
    // unsigned.
    if (rows > last || rows == 0)
        return false;
    unsigned count = rows;
    QVector<ZDataValue> xs;
    QVector<ZDataValue> ys;
    // With a size of 1024, last row 5000 and position 1500, this asks for 1024 rows from row 3976,
    // ending just before row 5000. The call may lower count to what it delivered.
    if (m_sourceBundle->GetPoints(last - rows, count, xs, ys) != 0)
        return false;
    const unsigned taken = std::min<unsigned>(count, static_cast<unsigned>(ys.size()));
    for (unsigned j = 0; j < taken; ++j)
        m_buffer[j] = ys[static_cast<int>(j)].ToDouble();
    // The transform reads the full size, so the tail is zeroed; otherwise magnitudes of the
    // previous transform would be taken for samples. 300 samples in a window of 1024 leave 724
    // zeros.
    std::fill(m_buffer.get() + taken, m_buffer.get() + n, 0.0);
    // The sampling interval comes from the last two time stamps, so fewer than two rows give no
    // spectrum.
    if (count < 2 || count > static_cast<unsigned>(xs.size()))
        return false;
    // A frequency that cannot be taken keeps the previous one; the
    // spectrum of the samples is still right.
    TakeSamplingFrequency(xs[static_cast<int>(count - 2)], xs[static_cast<int>(count - 1)]);
    return true;
}

void ZDataBundleFFT::TransformAndPublish()
{
    FFTPeak peak;
    // The magnitudes replace the samples in m_buffer, so a second transform needs FillBuffer
    // again. If the transform fails, the spectrum published before stays in place.
    if (RealFFTMagnitudes(m_buffer.get(), m_window.GetSize(), peak))
        PublishSpectrum(peak.magnitude);
}

void ZDataBundleFFT::ClearOutputs()
{
    for (int i : {FrequencyOutput, MagnitudeOutput})
        GetInput(i)->ClearOutput();
}

void ZDataBundleFFT::PublishSpectrum(double peakMagnitude)
{
    if (m_allocationFailed)
        return;
    ZDataInput* frequencies = GetInput(FrequencyOutput);
    ZDataInput* magnitudes = GetInput(MagnitudeOutput);
    m_peakMagnitude = peakMagnitude;
    // Has to be read before ClearOutputs; it decides further down whether the change counts as new
    // rows.
    const unsigned before = frequencies->GetSampleCount();
    ClearOutputs();
    // The raw peak is recorded even with normalization on, so GetInputStatistics can switch
    // between the two lists without a new transform.
    ZDataStatsResult::SetStatisticsEntry(m_magnitudeStats, ZDataStatsResult::Maximum, m_peakMagnitude);
    const unsigned half = m_window.GetSize() / 2;
    // An all-zero window has no peak to divide by: published as it is.
    const bool normalize = m_normalization && m_peakMagnitude != 0.0;
    const double df = m_frequencyResolution;
    // Bin 0, the constant part of the signal, is left out. A size of 1024 gives bins 1 to 510,
    // that is 510 rows. Writing k + 2 <= half avoids an unsigned subtraction that would wrap for
    // tiny sizes.
    for (unsigned k = 1; k + 2 <= half && half > 2; ++k) {
        const double magnitude = m_buffer[k];
        magnitudes->QueueWrite(ZDataValue(normalize ? magnitude / m_peakMagnitude : magnitude));
        // Bin k lands in row k - 1, so row r carries (r + 0.5) * df, the middle of the frequency
        // range that GetDataAtFrequency truncates to r. Changing the shift or the first bin breaks
        // that lookup.
        frequencies->QueueWrite(ZDataValue(k * df - df / 2.0));
    }
    // Both queues are flushed before the sample count is compared and the event raised, so
    // listeners find the complete spectrum.
    frequencies->FlushWriteCache();
    magnitudes->FlushWriteCache();
    // The row counts announced are one past the rows published: what
    // displays have always been told.
    const int lastIndex = static_cast<int>(half) - 1;
    // Going from 254 to 510 rows is reported as RowsAligned; a spectrum of the same or smaller
    // length replaces the old one as PassedThrough.
    const int reason = frequencies->GetSampleCount() > before ? ZData::ZBundleDataChangedEventArgs::RowsAligned
                                                               : ZData::ZBundleDataChangedEventArgs::PassedThrough;
    ZData::ZBundleDataChangedEventArgs changed(0, lastIndex, lastIndex, reason, 1, 3, false);
    RaiseDataChanged(changed);
    ZData::ZDataStatsEventArgs statistics;
    statistics.result.State = 1;
    statistics.result.Count = lastIndex;
    RaiseStatistics(statistics);
}

void ZDataBundleFFT::Recompute()
{
    if (m_allocationFailed || m_sourceBundle == nullptr)
        return;
    if (m_sourceBundle->GetInputUpstream(0) == nullptr || m_sourceBundle->GetInputToken(0).GetEUID().isNull())
        return;
    ZDataValue x;
    ZDataValue y;
    // The return code is not needed: without a first row one of the values is absent, and there is
    // nothing to transform.
    m_sourceBundle->GetPoint(0, x, y);
    if (!x.IsPresent() || !y.IsPresent())
        return;
    if (m_window.GetPosition() == 0)
        m_window.RestorePosition(m_window.GetThreshold());
    // A window larger than its position, for example after the size was doubled, is offered the
    // rows up to the last one, so it can use older samples. FillBuffer still caps the number at
    // the window size.
    if (m_window.GetSize() > m_window.GetPosition())
        m_window.RestorePosition(m_window.GetLastRow());
    if (FillBuffer())
        TransformAndPublish();
}

void ZDataBundleFFT::ResetBuffer()
{
    // Recompute comes first because it may start from the current threshold, which the next call
    // resets.
    Recompute();
    m_window.ResetThreshold();
}

void ZDataBundleFFT::SetNormalization(bool normalize)
{
    m_normalization = normalize;
    // The buffer holds magnitudes rather than samples after a transform, so switching goes through
    // a full recompute. Unlike the size changes, it does so during collection too.
    Recompute();
}

void ZDataBundleFFT::IncreaseFFTSize()
{
    // Increase stands on the left so the size changes during collection as well; the next spectrum
    // from OnSourceDataChanged then uses it.
    if (m_window.Increase() && !IsCollecting())
        Recompute();
}

void ZDataBundleFFT::DecreaseFFTSize()
{
    if (m_window.Decrease() && !IsCollecting())
        Recompute();
}

// ---- Size choice ----

void ZDataBundleFFT::SetXAxisRange(double minimum, double maximum, const ZDataValue& samplingFrequency, bool force)
{
    const double fs = samplingFrequency.ToDouble();
    ZDataStatsResult::SetStatisticsEntry(m_frequencyStats, ZDataStatsResult::Maximum, fs / 2.0);
    // Nothing above half the sampling frequency can be shown, so that limits the span: at 1000, an
    // axis from 0 to 800 gives 500, and one from 100 to 300 gives 200.
    const double span = std::min(fs / 2.0, maximum - minimum);
    unsigned target = 0;
    if (FFTWindow::TargetSize(fs, span, target) && m_window.ChooseSize(target, force) && !IsCollecting()) {
        if (m_fromSelection)
            RecomputeFromSelection();
        else
            Recompute();
    }
    // The axis limits are kept because SetFFTMaximumSampleSize derives its target size from them.
    m_visibleSpan = span;
    m_minimumXAxis = minimum;
    m_maximumXAxis = maximum;
}

void ZDataBundleFFT::SetFFTMaximumSampleSize(unsigned size)
{
    unsigned target = 0;
    // When no target can be derived, the new maximum is still handed to the window, with valid
    // telling it to disregard the target.
    const bool valid = FFTWindow::TargetSize(m_samplingFrequency, m_maximumXAxis - m_minimumXAxis, target);
    if (m_window.SetMaximumSize(size, target, valid) && !IsCollecting())
        Recompute();
}

// ---- Value at a frequency ----

int ZDataBundleFFT::GetDataAtFrequency(double frequency, ZDataValue& x, ZDataValue& y)
{
    x = ZDataValue();
    y = ZDataValue();
    // Size 1024, sampling frequency 1000 and frequency 100 give 102.4, so row 102. A sampling
    // frequency of 0 gives infinity or NaN, which the check below turns into no row.
    const double position = m_window.GetSize() * frequency / m_samplingFrequency;
    // A frequency outside the spectrum (or not a number) names no row.
    const unsigned index = std::isfinite(position) && position >= 0.0 && position < 4294967295.0
                               ? static_cast<unsigned>(position)
                               : std::numeric_limits<unsigned>::max();
    const int size = static_cast<int>(m_window.GetSize());
    qDebug("-GetDataAtFrequency indexFrequency =%f, IndexAtFreq = %d, mSamplingFrequency =%10f, "
           "mFFTIdealSampleRequired =%d",
           frequency, static_cast<int>(index), m_samplingFrequency, size);
    // Returned when no row matches, with x and y left empty. The largest unsigned index becomes -1
    // as an int and so fails the range test.
    int code = 2;
    if (static_cast<int>(index) >= 0 && static_cast<int>(index) < GetAlignedCount()) {
        code = static_cast<int>(GetInput(FrequencyOutput)->GetDependentValue(index, x));
        if (code == 0)
            code = static_cast<int>(GetInput(MagnitudeOutput)->GetDependentValue(index, y));
    }
    qDebug("+GetDataAtFrequency indexFrequency =%f, IndexAtFreq = %d, mSamplingFrequency =%10f, "
           "mFFTIdealSampleRequired =%d",
           frequency, static_cast<int>(index), m_samplingFrequency, size);
    return code;
}

// ---- Statistics ----

void ZDataBundleFFT::ResetStatistics()
{
    m_frequencyStats = ZDataStatsResult::DefaultQuantities();
    m_magnitudeStats = ZDataStatsResult::DefaultQuantities();
    m_normalizedStats = ZDataStatsResult::DefaultQuantities();
    for (QList<ZPhysicalQuantity>* list : {&m_frequencyStats, &m_magnitudeStats, &m_normalizedStats})
        ZDataStatsResult::SetStatisticsEntry(*list, ZDataStatsResult::Minimum, 0.0);
    // Normalized magnitudes are divided by their peak, so their maximum is fixed at 1 and needs no
    // update per spectrum.
    ZDataStatsResult::SetStatisticsEntry(m_normalizedStats, ZDataStatsResult::Maximum, 1.0);
}

ZDataStatsResult ZDataBundleFFT::GetInputStatistics(int i)
{
    ZDataStatsResult result;
    if (i == FrequencyOutput)
        result.Quantities = m_frequencyStats;
    else if (i == MagnitudeOutput)
        result.Quantities = m_normalization ? m_normalizedStats : m_magnitudeStats;
    // After a failed allocation the outputs were never created, so they are not asked for and the
    // state is 0.
    const ZDataInput* frequencies = m_allocationFailed ? nullptr : GetInput(FrequencyOutput);
    result.State = frequencies != nullptr && frequencies->GetSampleCount() > 0 ? 1 : 0;
    return result;
}

int ZDataBundleFFT::GetInputDataExtent(int i, ZDataValue& low, ZDataValue& high, bool& flag)
{
    // For another index the call still returns 0 and leaves low, high and flag untouched.
    if (i != FrequencyOutput && i != MagnitudeOutput)
        return 0;
    // Before the first rows arrive the range is the output's typical one, marked by flag = true.
    // Afterwards it is computed from 0 up to half the sampling frequency, or up to the peak
    // magnitude, which is 1 when normalized.
    if (m_window.GetLastRow() == 0) {
        if (const ZDataInput* output = GetInput(i))
            output->GetTypicalRange(low, high);
        flag = true;
        return 0;
    }
    low = ZDataValue(0.0);
    if (i == FrequencyOutput)
        high = ZDataValue(m_samplingFrequency / 2.0);
    else
        high = ZDataValue(m_normalization ? 1.0 : m_peakMagnitude);
    flag = false;
    return 0;
}
