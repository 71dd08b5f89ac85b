#pragma once

#include <QtCore/QString>

// The process-wide texts that every number formatter and the number parser
// read. They start empty, except the two superscript signs; the data engine's
// start-up assigns the signs, marks and templates, and the first formatter of
// the process captures the decimal separator (ZNumberFormatter::SetDefaults).
// Written without a lock at start-up and on a language change, read on the
// data-engine thread.
struct NumberTextSymbols {
    QString plusText;
    QString minusText;
    QString exponentMark;            // "E"
    QString timesMark;               // "x", as in "2.5x10^3"
    QString starTimesMark;           // "*", as in "2.5*10^3"
    QString caret;                   // "^"
    QString exponentTemplate;        // "%1E%2", exponent format 0
    QString starExponentTemplate;    // "%1*10%2", exponent format 1
    QString timesExponentTemplate;   // "%1x10%2", exponent format 2
    QString infinityText;
    QString minusInfinityText;
    QString notANumberText;
    QString superscriptMinus = QString(QChar(0x207B));
    QString superscriptPlus = QString(QChar(0x207A));
    QString decimalSeparator;

    static NumberTextSymbols& Shared();

    // The library's own texts: plain signs, "E", "x" and "*", the infinity
    // sign, "NAN", the three exponent templates and the caret. The data
    // engine's library shim assigns them when it is created.
    void AssignLibraryTexts();
};

// Put before a minus-signed number in right-to-left text so that the sign
// stays on the left of the digits.
inline constexpr QChar kLeftToRightMark(0x200E);

// The superscript digits 0 to 9 (index = digit), then the superscript plus
// and the superscript minus: twelve characters.
const QString& SuperscriptCharactersText();
