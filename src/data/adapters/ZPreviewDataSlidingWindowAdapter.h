#pragma once

#include "data/adapters/ZPreviewAdapter.h"

// The preview of a live column: its first head values, then the newest
// values within a window of fixed size after the committed ones. Index i
// past the head reads upstream index i + skip, the skip being how far the
// upstream count has run past the window's end.
class ZPreviewDataSlidingWindowAdapter : public ZPreviewAdapter {
public:
    ZPreviewDataSlidingWindowAdapter(unsigned head, unsigned windowSize);

    unsigned GetWindowSize() const { return m_windowSize; }
    unsigned GetEnd() const { return m_end; }
    unsigned GetSkip() const { return m_skip; }

    unsigned GetSampleCount() const override;
    // Below the head a pending value reads empty.
    ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetDependentValueText(unsigned index, ZStringDataValue& text) const override;
    ZDataResultCode GetIndependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    ZDataResultCode GetIndependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    // An index found below the skip is not in the window: ValueNotFound.
    ZDataResultCode FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                      ZDataValue& dependent) const override;
    ZDataResultCode FindIndexForValueText(const ZDataValue& independent, unsigned& index,
                                          ZStringDataValue& dependent) const override;

    // The head and the window size, each followed by a recount.
    void SetSettingValue1(QVariant value) override;
    void SetSettingValue2(QVariant value) override;
    qint32 GetSettingCount() const override { return 2; }

    void SetUpstream(ZDataAdapter* upstream) override;
    void RaiseDataChanged(ZData::ZDataChangedEventArgs& args) override;

    ZDataAdapter* Clone() const override;
    qint32 GetAdapterType() const override;
    // The head and the window size.
    ZAdapterSettings GetAdapterSettings() const override;
    QString GetDebugText() const override;

private:
    // Takes the upstream's counts and places the window after the committed values.
    void Recount();
    // The upstream read at index below the head, at index + skip past it.
    template <class Out, class Read>
    ZDataResultCode ReadPoint(unsigned index, Out& out, Read read) const;
    // The block read: the head, then the newest values from readFrom on.
    ZDataResultCode ReadBlock(ZDataResultCode (ZData::IDataRead::*read)(unsigned, unsigned&, QVector<ZDataValue>&)
                                  const,
                              unsigned first, unsigned& count, QVector<ZDataValue>& out, bool fromCommitted) const;
    template <class Out, class Find>
    ZDataResultCode FindInWindow(unsigned& index, Out& dependent, Find find) const;

    unsigned m_windowSize;
    unsigned m_committed = 0;
    unsigned m_end = 0;
    unsigned m_skip = 0;
};
