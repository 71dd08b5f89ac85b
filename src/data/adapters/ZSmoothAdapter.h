#pragma once

#include "data/adapters/ZDataAdapter.h"
#include "data/calculator/evaluation/SmoothingFilter.h"
#include "data/calculator/evaluation/SmoothingValueWindow.h"

#include <QtCore/QVector>

#include <mutex>

// Replaces each dependent value by its Savitzky-Golay smoothed value over a
// window of neighbouring values, read from upstream and kept in a sliding
// window so that reading rows in order reads each upstream value about once.
// Columns of fewer than 3 values pass unsmoothed; texts and independent
// values always do. A change notice is widened by the half width on both
// sides. Smoothed reads and SetSmoothPoints are serialised under a lock.
class ZSmoothAdapter : public ZDataAdapter {
public:
    // 5 points.
    explicit ZSmoothAdapter(qint32 rank);
    // Waits, without a time limit, for a read in progress.
    ~ZSmoothAdapter() override;

    // The window width becomes n made odd (n | 1); 0 and 1 change nothing,
    // nor does a width the filter refuses.
    void SetSmoothPoints(unsigned n);
    unsigned GetSmoothPoints() const;
    unsigned GetHalfWidth() const;

    ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    ZDataResultCode FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                      ZDataValue& dependent) const override;
    // UndefinedResult for an empty column.
    ZDataResultCode GetLastDependentValue(ZDataValue& value) const override;

    void RaiseDataChanged(ZData::ZDataChangedEventArgs& args) override;

    qint32 GetAdapterType() const override;
    // First the points.
    ZAdapterSettings GetAdapterSettings() const override;
    qint32 GetSettingCount() const override;
    // The points, when the value reads as an unsigned number.
    void SetSettingValue1(QVariant value) override;
    bool PassesLiveData() const override;

    // The rank and "Count".
    void SaveToXml(QDomElement& element) const override;
    bool LoadFromXml(const QDomElement& element) override;

private:
    static constexpr unsigned MinimumCount = 3;

    // Smooths the raw value read at row of a column of count values, the
    // lock held; the raw value stays when the data are shorter than the
    // window. An upstream read error is answered.
    ZDataResultCode SmoothAt(unsigned row, unsigned count, ZDataValue& value) const;
    // Reads the rows first..last into the window, reusing what it holds.
    ZDataResultCode FillWindow(int first, int last) const;
    // Smooths a block read from first in place, the lock held: the rows
    // that the windows of the block reach beyond it are read once, so the
    // block's rows are not read again one by one.
    ZDataResultCode SmoothBlock(unsigned first, unsigned count, QVector<ZDataValue>& values) const;
    // Appends the upstream rows first..first+count-1 to the span.
    ZDataResultCode AppendRows(unsigned first, unsigned count) const;

    unsigned m_points = 5;
    unsigned m_halfWidth = 2;
    mutable std::mutex m_lock;
    mutable SmoothingFilter m_filter;
    mutable SmoothingValueWindow m_window;
    // The rows read into the window, and the rows of a block's windows,
    // kept so that reading allocates once.
    mutable QVector<ZDataValue> m_read;
    mutable QVector<ZDataValue> m_span;
};
