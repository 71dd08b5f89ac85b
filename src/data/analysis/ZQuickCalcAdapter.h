#pragma once

#include "data/adapters/ZDataAdapter.h"
#include "data/analysis/ZQuickCalcProcessor.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

// A column shown through one fixed operation (square, cube, square root,
// reciprocal, reciprocal square, negation, natural logarithm or one of the
// stress-strain calibration factors), chosen by its quick-calculation type
// code. Reads apply the operation to the dependent values the upstream
// gives; writes apply its inverse before passing the values on. Independent
// values, counts, texts and the other edits pass through unchanged. A code
// without an operation (8, 11, ...) changes nothing, but its single-value
// reads answer InvalidValue (12).
class ZQuickCalcAdapter : public ZDataAdapter {
public:
    static constexpr qint32 DefaultRank = 75;
    // The type of an adapter made before its settings are known.
    static constexpr int NoType = -1;
    static constexpr int InverseType = 4;
    static constexpr int NegationType = 6;
    static constexpr int NaturalLogType = 7;

    // Rank 75 and no type: what a saved element is loaded into.
    ZQuickCalcAdapter();
    ZQuickCalcAdapter(qint32 rank, int type);
    ~ZQuickCalcAdapter() override;

    int GetQuickCalcType() const { return m_type; }
    // The type becomes the value read as an integer, with its operation.
    void SetQuickCalcType(const QVariant& type);
    // A new processor for the type; the shared default (never deleted) for
    // a code without an operation.
    static ZQuickCalcProcessor* CreateProcessor(int type);
    const ZQuickCalcProcessor& GetProcessor() const { return *m_processor; }

    // The same rank and the processor's type, unlinked.
    ZDataAdapter* Clone() const override;
    qint32 GetAdapterType() const override;
    // First the type code, then 0.0 and nothing.
    ZAdapterSettings GetAdapterSettings() const override;
    qint32 GetSettingCount() const override;
    void SetSettingValue1(QVariant value) override;
    // The source's live value is not what this column shows.
    bool PassesLiveData() const override;
    // How the adapter presents itself to the bundle: not written through,
    // one value per index.
    bool IsReadOnly() const { return true; }
    int GetIndexMode() const { return 1; }

    // ---- Reads: the upstream's values, transformed when it answered 0 ----
    ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    ZDataResultCode FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                      ZDataValue& dependent) const override;
    ZDataResultCode GetLastDependentValue(ZDataValue& value) const override;
    ZDataResultCode LookUpValue(const ZDataValue& key, ZDataValue& value) const override;
    // Transformed even without an upstream.
    void TransformValue(ZDataValue& value) const override;

    // ---- Writes: the inverse applied first ----
    ZDataResultCode WritePoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent) override;
    ZDataResultCode WritePointAtValue(const ZDataValue& independent, const ZDataValue& dependent) override;
    ZDataResultCode AppendPoint(const ZDataValue& independent, const ZDataValue& dependent) override;
    ZDataResultCode InsertPoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent) override;
    ZDataResultCode SetPoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent) override;
    ZDataResultCode AppendPoints(const QVector<ZDataValue>& independent, const QVector<ZDataValue>& dependent) override;
    ZDataResultCode InsertPoints(unsigned index, const QVector<ZDataValue>& independent,
                                 const QVector<ZDataValue>& dependent) override;
    ZDataResultCode SetPoints(unsigned start, const QVector<ZDataValue>& independent,
                              const QVector<ZDataValue>& dependent) override;
    ZDataResultCode SetDependentValues(unsigned start, const QVector<ZDataValue>& dependent) override;

    // The rank, then "QuickCalcType".
    void SaveToXml(QDomElement& element) const override;
    // A missing or unreadable "QuickCalcType" gives type 0.
    bool LoadFromXml(const QDomElement& element) override;

    // The template registered for the type with every "%1" replaced by the
    // text; the text unchanged for a type without one. In unit form (a
    // unit text) negation keeps the unit, the logarithm has none, and an
    // empty unit stays empty.
    static QString DecorateName(int type, const QString& text, bool unitForm);
    // The template of a type's names, replacing an earlier one. Registered
    // at the data engine's start, on its thread.
    static void RegisterNameTemplate(int type, const QString& nameTemplate);

private:
    void ReplaceProcessor(int type);
    ZDataResultCode Transformed(ZDataResultCode upstream, ZDataValue& value) const;
    QVector<ZDataValue> Unapplied(const QVector<ZDataValue>& values) const;
    ZDataValue Unapplied(const ZDataValue& value) const;

    int m_type;
    // Owned unless it is the shared default.
    ZQuickCalcProcessor* m_processor;
};
