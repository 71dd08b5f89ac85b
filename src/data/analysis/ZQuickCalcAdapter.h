#pragma once

#include "data/adapters/ZDataAdapter.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

// A column shown through one fixed operation (square, cube, square root,
// reciprocal, reciprocal square, negation, natural logarithm or one of the
// stress-strain calibration factors), chosen by its quick-calculation type
// code. Here is what the bundles rely on: the type as the adapter's setting,
// its "DataAdapter" element and the decorated names. The operations on the
// values are not built yet: reads and writes pass through unchanged.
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

    int GetQuickCalcType() const { return m_type; }
    // The type becomes the value read as an integer.
    void SetQuickCalcType(const QVariant& type);
    // The codes that name an operation: 1 to 7, 9 and 10.
    static bool IsKnownType(int type);

    // The same rank and type, unlinked; an unknown type is copied as none.
    ZDataAdapter* Clone() const override;
    qint32 GetAdapterType() const override;
    // First the type code, then 0.0 and nothing.
    ZAdapterSettings GetAdapterSettings() const override;
    qint32 GetSettingCount() const override;
    void SetSettingValue1(QVariant value) override;
    // The source's live value is not what this column shows.
    bool PassesLiveData() const override;

    // The rank, then "QuickCalcType".
    void SaveToXml(QDomElement& element) const override;
    // A missing or unreadable "QuickCalcType" gives type 0.
    bool LoadFromXml(const QDomElement& element) override;

    // The template registered for the type with every "%1" replaced by the
    // text; the text unchanged for a type without one. In unit form (a
    // unit text) negation keeps the unit, the logarithm has none, and an
    // empty unit stays empty.
    static QString DecorateName(int type, const QString& text, bool unitForm);

private:
    int m_type;
};
