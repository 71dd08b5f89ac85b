/*
 * Reacts to the source bundle's selection notices by switching the spectrum between selected rows
 * and the normal window. Added, updated and activated notices lead to ShowSelection, which refills
 * the shared transform buffer through RecomputeFromSelection and then marks the spectrum as coming
 * from a selection. Deactivated and removed notices clear that mark and call Recompute.
 * RecomputeFromSelection does not set the mark itself, so a direct caller leaves it unchanged.
 */
#include "data/bundles/kinds/ZDataBundleFFT.h"

#include "core/events/EventSubscription.h"
#include "core/events/ZDelegate.h"
#include "data/analysis/RealFFTMagnitudes.h"
#include "data/bundles/selections/ZSelectionEventArgs.h"
#include "data/values/ZDataValue.h"

#include <algorithm>

// A spectrum of the selected rows of the signal: the source bundle tells of
// its selections, and the FFT shows the selected rows' spectrum until the
// selections go.

namespace {

using SelectionDelegate =
    ZTwoArgDelegate<ZDataBundleFFT, ZDataBundleFFT, ZData::IDataBundle&, ZData::ZSelectionEventArgs&>;
using UpdateDelegate =
    ZTwoArgDelegate<ZDataBundleFFT, ZDataBundleFFT, ZData::IDataBundle&, ZData::ZSelectionUpdatedEventArgs&>;

bool IsSelected(const ZDataValue& value)
{
    return (value.GetAttributes() & ZDataValue::Selected) != 0;
}

}  // namespace

// Needs a source bundle, as the pointer is dereferenced unchecked. One list serves both
// directions, which keeps subscribing and unsubscribing in step.
void ZDataBundleFFT::SubscribeSelections(bool subscribe)
{
    ZData::IDataBundle& source = *m_sourceBundle;
    SetSubscribed(source.SelectionAdded, SelectionDelegate(this, &ZDataBundleFFT::OnSourceSelection), subscribe);
    SetSubscribed(source.SelectionUpdated, UpdateDelegate(this, &ZDataBundleFFT::OnSourceSelectionUpdated),
                  subscribe);
    SetSubscribed(source.SelectionActivated, SelectionDelegate(this, &ZDataBundleFFT::OnSourceSelection), subscribe);
    SetSubscribed(source.SelectionDeactivated,
                  SelectionDelegate(this, &ZDataBundleFFT::OnSourceSelectionDeactivated), subscribe);
    SetSubscribed(source.SelectionRemoved, SelectionDelegate(this, &ZDataBundleFFT::OnSourceSelectionRemoved),
                  subscribe);
}

// Also serves as the null check for SourceHasSelections, which dereferences the pointer, so it
// must come first in every combined condition.
bool ZDataBundleFFT::IsSourceBundle(ZData::IDataBundle& sender) const
{
    return m_sourceBundle != nullptr && sender.GetBundleId() == m_sourceBundle->GetBundleId();
}

bool ZDataBundleFFT::SourceHasSelections() const
{
    return m_sourceBundle->HasSelections();
}

void ZDataBundleFFT::ShowSelection(ZData::IDataBundle& source)
{
    if (!IsSourceBundle(source) || !SourceHasSelections())
        return;
    RecomputeFromSelection();
    m_fromSelection = true;
}

void ZDataBundleFFT::OnSourceSelection(ZData::IDataBundle& source, ZData::ZSelectionEventArgs&)
{
    ShowSelection(source);
}

void ZDataBundleFFT::OnSourceSelectionUpdated(ZData::IDataBundle& source, ZData::ZSelectionUpdatedEventArgs&)
{
    ShowSelection(source);
}

void ZDataBundleFFT::OnSourceSelectionDeactivated(ZData::IDataBundle& source, ZData::ZSelectionEventArgs&)
{
    if (!IsSourceBundle(source) || !SourceHasSelections())
        return;
    m_fromSelection = false;
    Recompute();
}

void ZDataBundleFFT::OnSourceSelectionRemoved(ZData::IDataBundle& source, ZData::ZSelectionEventArgs&)
{
    // There is no test for remaining selections here, unlike in the deactivated handler. The
    // removed selection may have been the last one, and such a test would then leave its spectrum
    // on display.
    if (!IsSourceBundle(source))
        return;
    m_fromSelection = false;
    Recompute();
}

void ZDataBundleFFT::RecomputeFromSelection()
{
    if (m_allocationFailed || m_sourceBundle == nullptr)
        return;
    // The result can be ignored because the samples and zero padding are written before any
    // return. On false only the sampling frequency was not renewed.
    FillBufferFromSelection();
    TransformAndPublish();
}

bool ZDataBundleFFT::FillBufferFromSelection()
{
    const unsigned n = m_window.GetSize();
    const int rows = m_sourceBundle->GetAlignedCount();
    unsigned taken = 0;
    // Scans from the oldest row and stops after N selected samples. Rows need not be adjacent;
    // their values are packed together.
    for (int j = 0; j < rows && taken < n; ++j) {
        ZDataValue x;
        ZDataValue y;
        m_sourceBundle->GetPoint(static_cast<unsigned>(j), x, y);
        // A row with neither value ends the scan, while a row lacking only its time is skipped.
        if (!x.IsPresent()) {
            if (!y.IsPresent())
                break;
            continue;
        }
        if (y.IsPresent() && (IsSelected(x) || IsSelected(y)))
            m_buffer[taken++] = y.ToDouble();
    }
    // With N = 1024 and 300 selected rows, elements 300 to 1023 become zero, which removes what an
    // earlier transform left in the buffer.
    std::fill(m_buffer.get() + taken, m_buffer.get() + n, 0.0);
    // The time step comes from the window's newest rows, not from the selected ones. Below 2, the
    // unsigned subtraction last - 2 would wrap to a huge row number.
    const unsigned last = m_window.GetLastRow();
    if (last < 2)
        return false;
    ZDataValue olderX;
    ZDataValue newerX;
    ZDataValue y;
    if (m_sourceBundle->GetPoint(last - 2, olderX, y) != 0 || m_sourceBundle->GetPoint(last - 1, newerX, y) != 0)
        return false;
    return TakeSamplingFrequency(olderX, newerX);
}
