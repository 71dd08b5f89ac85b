/*
 * Filters text down to identifier characters and answers small questions about QString content,
 * one UTF-16 code unit at a time.
 */
#include "core/support/TextHelpers.h"

namespace {

bool IsSubscriptCharacter(QChar c)
{
    const ushort code = c.unicode();
    return (code >= 0x2080 && code <= 0x2094) || (code >= 0x1D62 && code <= 0x1D6A);
}

bool MayFollowInIdentifier(QChar c)
{
    return c.isLetter() || c.isDigit() || c == QLatin1Char('_') || c == QLatin1Char('.')
           || IsSubscriptCharacter(c);
}

}  // namespace

bool SanitizeIdentifier(const QString& input, QString& output)
{
    bool dropped = false;
    for (int i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        // The letter rule goes by the position in the input, not in the output: "1ab" loses "1"
        // and gives "ab".
        const bool keep = i == 0 ? c.isLetter() : MayFollowInIdentifier(c);
        if (keep)
            output.append(c);
        else
            dropped = true;
    }
    return dropped;
}

bool ContainsDigit(const QString& text)
{
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return true;
    }
    return false;
}

qint64 QStringByteSize(const QString& text)
{
    // size() counts UTF-16 units, so a character stored as a surrogate pair adds four bytes.
    return static_cast<qint64>(text.size()) * 2;
}
