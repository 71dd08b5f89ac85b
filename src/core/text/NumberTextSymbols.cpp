/*
 * Provides the single shared set of number texts and the library's own values for it. Readers and
 * writers get a reference to the same object, so an assignment shows in every later read.
 */
#include "core/text/NumberTextSymbols.h"

NumberTextSymbols& NumberTextSymbols::Shared()
{
    static NumberTextSymbols symbols;
    return symbols;
}

// Overwrites the signs already held, even those from a string table, and leaves the decimal
// separator and the superscript signs alone.
void NumberTextSymbols::AssignLibraryTexts()
{
    const QChar infinity(0x221E);
    plusText = QStringLiteral("+");
    minusText = QStringLiteral("-");
    exponentMark = QStringLiteral("E");
    timesMark = QStringLiteral("x");
    starTimesMark = QStringLiteral("*");
    caret = QStringLiteral("^");
    exponentTemplate = QStringLiteral("%1E%2");
    starExponentTemplate = QStringLiteral("%1*10%2");
    timesExponentTemplate = QStringLiteral("%1x10%2");
    infinityText = QString(infinity);
    // Built from the plain "-", whatever the language's minus text is.
    minusInfinityText = QStringLiteral("-") + infinity;
    notANumberText = QStringLiteral("NAN");
}

const QString& SuperscriptCharactersText()
{
    static const QString text = [] {
        // Listed singly because superscript 1, 2 and 3 lie outside the 0x2070 range, so adding the
        // digit to 0x2070 would miss them.
        const char16_t codes[] = {0x2070, 0x00B9, 0x00B2, 0x00B3, 0x2074, 0x2075,
                                  0x2076, 0x2077, 0x2078, 0x2079, 0x207A, 0x207B};
        QString characters;
        for (const char16_t code : codes) {
            characters.append(QChar(code));
        }
        return characters;
    }();
    return text;
}
