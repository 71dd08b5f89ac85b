#pragma once

#include <QtCore/QString>

// The names a quick-calculated column is shown with. Only the naming is here
// so far; the adapter itself joins it with the quick calculations.
class ZQuickCalcAdapter {
public:
    static constexpr int InverseType = 4;
    static constexpr int NegationType = 6;
    static constexpr int NaturalLogType = 7;

    // The template registered for the type with every "%1" replaced by the
    // text; the text unchanged for a type without one. In unit form (a
    // unit text) negation keeps the unit, the logarithm has none, and an
    // empty unit stays empty.
    static QString DecorateName(int type, const QString& text, bool unitForm);
};
