// Function names, name resolution, references and number literals of the
// parser service.
#include <QtCore/QByteArray>
#include <QtCore/QUuid>

#include <charconv>
#include <cstring>
#include <system_error>

// newlocale and strtod_l (POSIX)
#include <locale.h>
#include <stdlib.h>

#include "core/text/ZLocaleSettings.h"
#include "core/text/ZNumberFormatter.h"
#include "data/calculator/parser/FormulaCharacters.h"
#include "data/calculator/parser/FunctionTable.h"
#include "data/calculator/parser/IParserScopes.h"
#include "data/calculator/parser/ParserCodes.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/tree/FormulaText.h"

namespace {

constexpr int kEditingSandboxScope = 5;
constexpr int kCurveFitScope = 3;
// Counts the two brackets as well, so a name may have 255 bytes between them.
constexpr int kMaxSandboxReferenceBytes = 257;
// 32 hexadecimal digits, four hyphens and two braces.
constexpr int kBracedUuidLength = 38;
constexpr char kEncodedMark = '\x1A';
constexpr char kUnitNumberMark = '\x1B';
constexpr char kUnitNameMark = '\x1C';
constexpr char kDataGroupMark = '\x1D';

// Digits, signs, points, commas, exponent letters, semicolons and degree
// signs only: the literal reads as it is.
bool IsPlainNumberText(const QByteArray& text)
{
    for (int i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == ',' || c == 'e' || c == 'E' ||
            c == ';')
            continue;
        // The degree sign is two bytes in UTF-8; both must match, and the extra increment steps
        // over the second.
        if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xB0') {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

// Native digits to ASCII and U+066B to a point; every other character stays.
QByteArray ToAsciiDigits(const QByteArray& text)
{
    QByteArray ascii;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.constData());
    std::size_t remaining = static_cast<std::size_t>(text.size());
    while (remaining > 0) {
        // Each pass moves on by the decoded length, so the loop ends only if DecodeCharacter
        // reports at least one byte and no more than remain.
        const DecodedCharacter character = DecodeCharacter(bytes, remaining);
        if (character.codePoint == 0x066B)
            ascii += '.';
        else if (character.codePoint > 0x7F && IsFormulaDigit(character.codePoint))
            ascii += static_cast<char>('0' + DigitValue(character.codePoint));
        else
            ascii.append(reinterpret_cast<const char*>(bytes), character.length);
        bytes += character.length;
        remaining -= static_cast<std::size_t>(character.length);
    }
    return ascii;
}

// The C reading of a number, stopping at the first character that is not
// part of it, in the C locale whatever LC_NUMERIC says.
double ReadNumber(const QByteArray& text)
{
    const char* begin = text.constData();
    const char* end = begin + text.size();
    // std::from_chars accepts a leading minus but no plus; without this step "+1.5" would read as
    // 0.
    if (begin != end && *begin == '+')
        ++begin;
    double value = 0.0;
    // Text that does not start with a number leaves the value at 0, and "12;5" gives 12. Only a
    // range error, as for "1e400", goes on to strtod_l.
    if (std::from_chars(begin, end, value, std::chars_format::general).ec != std::errc::result_out_of_range)
        return value;
    // Out of range, from_chars leaves the value alone; the C reading gives
    // an infinity for a number too large and 0 for one too small.
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return cLocale ? strtod_l(begin, nullptr, cLocale) : value;
}

QByteArray Closed(const QByteArray& name)
{
    return name + ']';
}

QByteArray WithoutTrailingBlank(QByteArray text)
{
    while (text.endsWith(' '))
        text.chop(1);
    return text;
}

}  // namespace

// ---- Function names ----

bool ZCalcParser::AddFunctionSymbol(const char* name, int functionId, int argumentCount, quint16 languageId)
{
    // The created flag is not consulted: a name already in the table has its id, argument count
    // and language overwritten. Callers that must not replace an entry look for it first, as
    // AddFunctionAlias does.
    bool created = false;
    CalcSymbol* symbol = m_functionSymbols.Lookup(name, true, created);
    if (!symbol)
        return false;
    symbol->stype = BuiltInFunctionSymbol;
    symbol->scope = -1;
    symbol->ftype = functionId;
    symbol->parameterCount = argumentCount;
    symbol->langId = languageId;
    return true;
}

bool ZCalcParser::AddDataSourceSymbol(const char* name, const QUuid& euid)
{
    return m_scopes && name && m_scopes->AddDataSourceSymbol(name, euid);
}

void ZCalcParser::RegisterFunctions()
{
    for (int row = 0; row < FunctionTable::kFunctionCount; ++row) {
        const int id = m_functionTable.GetIdAt(row);
        const char* localized = m_functionTable.GetLocalizedName(id);
        const QByteArray name(localized ? localized : m_functionTable.GetNameAt(row));
        const int arguments = m_functionTable.GetArgumentCount(row);
        AddFunctionSymbol(name.constData(), id, arguments, m_functionTable.GetLanguageId());
        // FindSymbol falls back on the lower-case entry to match other spellings. It is added only
        // where the name is free, so it does not displace an earlier row's entry.
        const QByteArray lower = name.toLower();
        if (!m_functionSymbols.Find(lower.constData()))
            AddFunctionSymbol(lower.constData(), id, arguments, m_functionTable.GetLanguageId());
    }
}

CalcSymbol* ZCalcParser::FunctionSymbolNamed(const char* name) const
{
    CalcSymbol* symbol = name ? m_functionSymbols.Find(name) : nullptr;
    return symbol && symbol->stype == BuiltInFunctionSymbol ? symbol : nullptr;
}

bool ZCalcParser::AddFunctionAlias(const char* name, quint16 language, const char* alias)
{
    const CalcSymbol* function = FunctionSymbolNamed(name);
    // A taken alias is refused, because AddFunctionSymbol would otherwise turn the existing name
    // into another function.
    if (!function || !alias || m_functionSymbols.Find(alias))
        return false;
    const int id = function->ftype;
    return AddFunctionSymbol(alias, id, m_functionTable.GetArgumentCountOfId(id), language);
}

bool ZCalcParser::AddFunctionAliases(const char* name, const QList<quint16>& languages,
                                     const QList<QByteArray>& aliases)
{
    bool added = false;
    // The call stands before "|| added" so that it still runs after an earlier success. Surplus
    // entries in the longer list are ignored.
    for (int i = 0; i < aliases.size() && i < languages.size(); ++i)
        added = AddFunctionAlias(name, languages.at(i), aliases.at(i).constData()) || added;
    return added;
}

// The id must match as well as the name, so a name that now stands for another function is left
// alone.
bool ZCalcParser::RemoveFunctionAlias(const char* name, int functionId)
{
    CalcSymbol* symbol = FunctionSymbolNamed(name);
    if (!symbol || symbol->ftype != functionId)
        return false;
    m_functionSymbols.Remove(symbol, false);
    return true;
}

// The entry removed is the one for newName, and only when both names stand for the same function;
// oldName stays.
bool ZCalcParser::RemoveRenamedAlias(const char* oldName, const char* newName)
{
    if (!oldName || !newName || std::strcmp(oldName, newName) == 0)
        return false;
    const CalcSymbol* old = FunctionSymbolNamed(oldName);
    return old && RemoveFunctionAlias(newName, old->ftype);
}

bool ZCalcParser::RemoveOtherAliases(const char* name, const QList<QByteArray>& names)
{
    const CalcSymbol* function = FunctionSymbolNamed(name);
    if (!function)
        return false;
    const int id = function->ftype;
    bool removed = false;
    // Names in the list that belong to other functions survive, because RemoveFunctionAlias checks
    // the id.
    for (const QByteArray& other : names) {
        if (other != name)
            removed = RemoveFunctionAlias(other.constData(), id) || removed;
    }
    return removed;
}

// Removing first keeps at most one entry per id, however often a function is disabled. The symbols
// stay in the table; FindSymbol hides them.
void ZCalcParser::SetFunctionDisabled(int functionId, bool disabled)
{
    m_disabledFunctionIds.removeAll(functionId);
    if (disabled)
        m_disabledFunctionIds.append(functionId);
}

// Also true for user functions visible in the current scope, and false for disabled built-ins.
// Although const, the call can add a spelling to the function table through FindSymbol.
bool ZCalcParser::IsFunctionName(const char* name) const
{
    return const_cast<ZCalcParser*>(this)->FindSymbol(name) != nullptr;
}

// ---- Names ----

CalcSymbol* ZCalcParser::FindSymbol(const char* text)
{
    if (!text)
        return nullptr;
    CalcSymbol* symbol = m_functionSymbols.Find(text);
    if (!symbol) {
        // With "sum" in the table, "Sum" misses above, is found here in lower case and gets an
        // entry of its own with the same id, so the next lookup succeeds at once.
        const QByteArray lower = QByteArray(text).toLower();
        if (const CalcSymbol* written = m_functionSymbols.Find(lower.constData())) {
            AddFunctionSymbol(text, written->ftype, written->parameterCount, written->langId);
            symbol = m_functionSymbols.Find(text);
            symbol->stype = written->stype;
            symbol->scope = written->scope;
        }
    }
    // A scope can hold symbols of other kinds under this name; just user functions count here, so
    // a plain variable does not pass for a function.
    if (!symbol && m_scopes) {
        symbol = m_scopes->Lookup(text, m_currentScope);
        if (symbol && symbol->stype != UserFunctionSymbol)
            symbol = nullptr;
    }
    // Checked last and by id, so a disabled function is hidden under every spelling, including one
    // added just above. User functions are not affected.
    if (symbol && symbol->stype == BuiltInFunctionSymbol && m_disabledFunctionIds.contains(symbol->ftype))
        return nullptr;
    return symbol;
}

CalcSymbol* ZCalcParser::FindOrCreateName(const char* text, int scope, bool bracket)
{
    if (!text || !m_scopes)
        return nullptr;
    QByteArray stored;
    int nameClass = 0;
    // A spelled-out Greek letter is looked up and stored as the letter itself; the typed spelling
    // is kept in m_spelledNames below. Text that cannot be normalised is used as written.
    const char* letter = m_functionTable.GreekLetterFromName(text);
    if (letter)
        stored = letter;
    else if (!NormaliseName(text, this, stored, nameClass))
        stored = text;
    CalcSymbol* symbol = m_scopes->Lookup(stored.constData(), scope);
    // Curve fitting also sees the constants, but a symbol of its own scope wins.
    if (!symbol && scope == kCurveFitScope)
        symbol = m_scopes->FindContainerSymbol(kConstantsScope, stored.constData());
    if (!symbol && scope >= 0 && scope <= kConstantsScope) {
        symbol = m_scopes->FindDataSourceSymbolByName(stored.constData());
        // The closing bracket is part of the key: the stored name Price is tried as "[Price]".
        if (!symbol && bracket)
            symbol = m_scopes->FindDataSourceSymbol(Closed('[' + stored).constData());
    }
    // Creation comes last, so a new name cannot hide an existing constant or data-source symbol
    // that the steps above would find.
    if (!symbol)
        symbol = m_scopes->CreateName(stored.constData(), scope);
    if (!symbol)
        return nullptr;
    if (letter)
        m_spelledNames.insert(symbol, QByteArray(text));
    // Set on found symbols too, so the latest use of a name decides its class.
    symbol->nameClass = letter ? 0 : nameClass;
    return symbol;
}

CalcSymbol* ZCalcParser::NameInCurrentScope(const char* name)
{
    return m_scopes ? m_scopes->CreateName(name, m_currentScope) : nullptr;
}

CalcSymbol* ZCalcParser::FindDataSourceSymbol(const char* bracketedName)
{
    return m_scopes && bracketedName ? m_scopes->FindDataSourceSymbol(bracketedName) : nullptr;
}

bool ZCalcParser::DescribeDataGroup(const QUuid& dataGroupId, int& type, int& number)
{
    return m_scopes && m_scopes->DescribeDataGroup(dataGroupId, type, number);
}

// ---- References ----

bool ZCalcParser::ResolveEncodedReference(const QByteArray& text, ResolvedReference& record)
{
    // The encoded form is a bracket, the encoded mark, a braced UUID, an optional unit part, an
    // optional data group mark with its braced UUID, the encoded mark and a bracket. Four bytes is
    // the least that holds both marks and both brackets. False tells ResolveReference to try the
    // text as a name; true ends the search even when no symbol is found.
    if (text.size() < 4 || text[1] != kEncodedMark || text[text.size() - 2] != kEncodedMark)
        return false;
    const QByteArray inside = text.mid(2, text.size() - 4);
    const QUuid euid(QString::fromLatin1(inside.left(kBracedUuidLength)));
    record.symbol = euid.isNull() || !m_scopes ? nullptr : m_scopes->FindDataSourceSymbolByEUID(euid);
    int at = kBracedUuidLength;
    const int groupMark = inside.indexOf(kDataGroupMark, at);
    // The unit part lies between the UUID and the group mark, or runs to the end without one. It
    // starts with its own mark, which says whether a number or a name follows.
    const QByteArray unitPart = inside.mid(at, groupMark < 0 ? -1 : groupMark - at);
    if (unitPart.startsWith(kUnitNumberMark)) {
        bool ok = false;
        const int unit = unitPart.mid(1).toInt(&ok);
        record.unit = ok ? unit : -1;
    } else if (unitPart.startsWith(kUnitNameMark) && record.symbol) {
        record.unit = m_scopes->GetUnitByName(record.symbol, unitPart.mid(1).constData());
    }
    if (groupMark >= 0)
        record.dataGroupId = QUuid(QString::fromLatin1(inside.mid(groupMark + 1, kBracedUuidLength)));
    // The default unit applies only when no unit was written; an unreadable unit number stays -1.
    if (record.symbol && unitPart.isEmpty())
        record.unit = m_scopes->GetDefaultUnit(record.symbol);
    return true;
}

bool ZCalcParser::SplitReference(const QByteArray& text, ResolvedReference& record)
{
    // text is "[...]"; the parts are looked for inside it.
    const QByteArray body = text.left(text.size() - 1);
    // The comma is sought from the last opening parenthesis, so one earlier in the name does not
    // start a group. "[Price (USD), Group 1]" has its parenthesis at 7 and its comma at 12, giving
    // "[Price]", unit "USD" and group "Group 1".
    const int lastOpen = body.lastIndexOf('(');
    const int comma = body.indexOf(", ", lastOpen < 0 ? 0 : lastOpen);
    int unitOpen = -1;
    int unitClose = -1;
    if (lastOpen >= 0) {
        const int close = body.indexOf(')', lastOpen);
        if (close >= 0) {
            unitOpen = lastOpen;
            unitClose = close;
            // Two closing parentheses in a row mean a nested unit, so the opening moves one back.
            // "[Speed (m(s))]" gives the unit "m(s)" instead of "s". The body starts with a
            // bracket, so lastOpen is at least 1 and the backward search never starts at -1, which
            // Qt counts from the end.
            if (close + 1 < body.size() && body[close + 1] == ')') {
                const int earlier = body.lastIndexOf('(', lastOpen - 1);
                if (earlier >= 0) {
                    unitOpen = earlier;
                    unitClose = close + 1;
                }
            }
        }
    }
    const bool hasUnit = unitOpen >= 0;
    const bool hasGroup = comma >= 0;
    if (!hasUnit && !hasGroup)
        return false;
    QByteArray name;
    QByteArray unitText;
    // With both parts present, the parentheses may belong to the name. If "[Price (net)]" is a
    // known symbol, "[Price (net), Group 1]" means that symbol with its default unit, not
    // "[Price]" with the unit "net".
    if (hasUnit && hasGroup && m_scopes->FindDataSourceSymbol(Closed(WithoutTrailingBlank(body.left(comma))))) {
        name = Closed(WithoutTrailingBlank(body.left(comma)));
    } else if (hasUnit) {
        name = Closed(WithoutTrailingBlank(body.left(unitOpen)));
        unitText = body.mid(unitOpen + 1, unitClose - unitOpen - 1);
    } else {
        name = Closed(WithoutTrailingBlank(body.left(comma)));
    }
    record.symbol = m_scopes->FindDataSourceSymbol(name.constData());
    // True means that the text had a unit or group part, not that the name was found;
    // ResolveReference checks the symbol itself.
    if (!record.symbol)
        return true;
    if (!unitText.isEmpty())
        record.unit = m_scopes->GetUnitByName(record.symbol, unitText.constData());
    else
        record.unit = m_scopes->GetDefaultUnit(record.symbol);
    if (hasGroup)
        record.dataGroupId = m_scopes->GetDataGroupId(record.symbol, body.mid(comma + 2).constData());
    return true;
}

std::unique_ptr<ResolvedReference> ZCalcParser::ResolveReference(const char* text)
{
    // The result is never null. Without a symbol it carries the written text instead, also when
    // the scope set is missing or the brackets are incomplete.
    auto record = std::make_unique<ResolvedReference>();
    const QByteArray written(text ? text : "");
    if (m_scopes && written.startsWith('[') && written.endsWith(']') && !ResolveEncodedReference(written, *record)) {
        // The whole text is tried before it is split, so a symbol whose name contains parentheses
        // or a comma is found under its full name.
        record->symbol = m_scopes->FindDataSourceSymbol(written.constData());
        if (record->symbol)
            record->unit = m_scopes->GetDefaultUnit(record->symbol);
        else
            SplitReference(written, *record);
        // The last resort, for the editing sandbox only: its names are looked up without the
        // brackets.
        if (!record->symbol && m_currentScope == kEditingSandboxScope &&
            written.size() <= kMaxSandboxReferenceBytes) {
            record->symbol = m_scopes->Lookup(written.mid(1, written.size() - 2).constData(), kEditingSandboxScope);
            if (record->symbol)
                record->unit = m_scopes->GetDefaultUnit(record->symbol);
        }
    }
    if (!record->symbol)
        record->text = written;
    return record;
}

// ---- Literals ----

double ZCalcParser::ConvertNumber(const char* text, bool exponent, QByteArray& storedText)
{
    QByteArray readable(text ? text : "");
    // Kept as typed, before any digits or commas are changed for reading.
    storedText = readable;
    if (!IsPlainNumberText(readable))
        readable = ToAsciiDigits(readable);
    // With a decimal comma "1,5" reads as 1.5; without it ReadNumber stops at the comma and gives
    // 1.
    if (m_decimalComma)
        readable.replace(',', '.');
    const double value = ReadNumber(readable);
    // The stored text is rewritten in native digits only for a locale without Latin digits, a
    // literal without exponent and typed text with a non-numeric character. It is built from the
    // readable form, so decimal commas have already become points. If the conversion fails, the
    // typed text stays.
    if (!ZLocaleSettings::Instance().UsesLatinDigits() && !exponent &&
        ZNumberFormatter::HasNonNumericCharacter(storedText.constData())) {
        std::unique_ptr<char[]> native;
        if (ZNumberFormatter::ToNativeDigitsCString(readable.constData(), &native))
            storedText = native.get();
    }
    return value;
}

QByteArray ZCalcParser::ConvertSuperscript(const char* text)
{
    return SuperscriptToAscii(text);
}
