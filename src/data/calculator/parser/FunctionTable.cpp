#include "data/calculator/parser/FunctionTable.h"

#include <cstring>

#include <QtCore/QByteArray>


namespace {

// id, category, argument count, argument types, result type, name, MathML text.
const FunctionTableEntry kFunctions[FunctionTable::kFunctionCount] = {
    {0, 1, 2, {3, 3, 0, 0}, 3, "+", ""},
    {1, 1, 2, {3, 3, 0, 0}, 3, "-", ""},
    {2, 1, 2, {3, 3, 0, 0}, 3, "*", ""},
    {3, 1, 2, {3, 3, 0, 0}, 3, "/", ""},
    {4, 1, 2, {3, 3, 0, 0}, 3, "<", "&lt;"},
    {5, 1, 2, {3, 3, 0, 0}, 3, ">", "&gt;"},
    {6, 1, 2, {3, 3, 0, 0}, 3, "<=", "&le;"},
    {7, 1, 2, {3, 3, 0, 0}, 3, ">=", "&GreaterEqual;"},
    {8, 1, 2, {3, 3, 0, 0}, 3, "==", "&equiv;"},
    {9, 1, 2, {3, 3, 0, 0}, 3, "<>", "&NotEqual;"},
    {10, 1, 2, {3, 3, 0, 0}, 3, "^", ""},
    {11, 1, 1, {3, 0, 0, 0}, 3, "sin", ""},
    {12, 1, 1, {3, 0, 0, 0}, 3, "cos", ""},
    {13, 1, 1, {3, 0, 0, 0}, 3, "tan", ""},
    {14, 1, 1, {3, 0, 0, 0}, 3, "arcsin", ""},
    {15, 1, 1, {3, 0, 0, 0}, 3, "arccos", ""},
    {16, 1, 1, {3, 0, 0, 0}, 3, "arctan", ""},
    {17, 1, 1, {3, 0, 0, 0}, 3, "exp", ""},
    {18, 1, 1, {3, 0, 0, 0}, 3, "10^", ""},
    {19, 1, 2, {3, 3, 0, 0}, 3, "pow", ""},
    {20, 1, 1, {3, 0, 0, 0}, 3, "^(-1)", ""},
    {21, 1, 1, {3, 0, 0, 0}, 3, "abs", ""},
    {22, 1, 1, {3, 0, 0, 0}, 3, "^2", ""},
    {23, 1, 1, {3, 0, 0, 0}, 3, "ln", ""},
    {24, 1, 1, {3, 0, 0, 0}, 3, "log", ""},
    {25, 1, 1, {3, 0, 0, 0}, 3, "sqrt", "&Sqrt;"},
    {26, 1, 1, {3, 0, 0, 0}, 3, "factorial", ""},
    {28, 1, 1, {3, 0, 0, 0}, 3, "not", "&not;"},
    {29, 1, 2, {3, 3, 0, 0}, 3, "and", "&and;"},
    {30, 1, 2, {3, 3, 0, 0}, 3, "or", "&or;"},
    {31, 1, 2, {3, 3, 0, 0}, 3, "xor", ""},
    {32, 1, 2, {3, 3, 0, 0}, 3, "nand", ""},
    {33, 1, 2, {3, 3, 0, 0}, 3, "nor", ""},
    {34, 3, 1, {2, 0, 0, 0}, 2, "min", ""},
    {35, 3, 1, {2, 0, 0, 0}, 2, "max", ""},
    {36, 3, 1, {2, 0, 0, 0}, 2, "avg", ""},
    {37, 3, 1, {2, 0, 0, 0}, 2, "stddev", ""},
    {38, 3, 1, {2, 0, 0, 0}, 2, "count", ""},
    {39, 3, 1, {2, 0, 0, 0}, 2, "sum", ""},
    {40, 4, 2, {2, 8, 0, 0}, 2, "integral", "&int;"},
    {41, 4, 3, {6, 2, 8, 0}, 2, "derivative", "&dd;"},
    {42, 3, 1, {2, 0, 0, 0}, 2, "first", ""},
    {43, 4, 2, {5, 2, 0, 0}, 2, "previous", ""},
    {44, 7, 4, {4, 4, 4, 2}, 1, "period", ""},
    {45, 7, 4, {4, 4, 4, 2}, 1, "amplitude", ""},
    {46, 6, 2, {4, 2, 0, 0}, 2, "peakamp", ""},
    {47, 2, 3, {4, 4, 2, 0}, 2, "limit", ""},
    {48, 5, 3, {4, 4, 2, 0}, 2, "filter", ""},
    {49, 8, 2, {7, 2, 0, 0}, 2, "smooth", ""},
    {50, 7, 2, {6, 2, 0, 0}, 2, "avgfilter", ""},
    {51, 6, 2, {4, 2, 0, 0}, 2, "chgfilter", ""},
    {52, 5, 2, {4, 2, 0, 0}, 2, "timefilter", ""},
    {53, 1, 0, {0, 0, 0, 0}, 1, "random", ""},
    {54, 1, 2, {3, 3, 0, 0}, 3, "mod", ""},
    {55, 2, 3, {4, 4, 2, 0}, 2, "inrange", ""},
    {56, 2, 1, {2, 0, 0, 0}, 2, "timeof", ""},
    {57, 5, 2, {5, 2, 0, 0}, 2, "valueAt", ""},
    {58, 5, 2, {5, 2, 0, 0}, 2, "timeAt", ""},
    {59, 5, 2, {2, 4, 0, 0}, 2, "timeAtValue", ""},
    {60, 0, 1, {3, 0, 0, 0}, 3, "outputswitch", ""},
    {61, 0, 1, {3, 0, 0, 0}, 3, "outputvoltage", ""},
    {62, 0, 3, {1, 1, 3, 0}, 3, "outputstate", ""},
    {63, 0, 1, {3, 0, 0, 0}, 3, "neg", ""},
    {64, 4, 2, {5, 2, 0, 0}, 2, "diff", ""},
    {65, 9, 1, {2, 0, 0, 0}, 1, "finalValue", ""},
    {66, 9, 1, {2, 0, 0, 0}, 1, "singleMin", ""},
    {67, 9, 1, {2, 0, 0, 0}, 1, "singleMax", ""},
    {68, 9, 1, {2, 0, 0, 0}, 1, "singleAvg", ""},
    {69, 9, 1, {2, 0, 0, 0}, 1, "singleStddev", ""},
    {70, 9, 1, {2, 0, 0, 0}, 1, "singleCount", ""},
    {71, 9, 1, {2, 0, 0, 0}, 1, "singleSum", ""},
};

struct GreekLetterNames {
    const char* ascii;
    const char* lower;
    const char* upper;
};

const GreekLetterNames kGreekLetters[FunctionTable::kGreekLetterCount] = {
    {"alpha", "\u03B1", "\u0391"},   {"beta", "\u03B2", "\u0392"},    {"gamma", "\u03B3", "\u0393"},
    {"delta", "\u03B4", "\u0394"},   {"epsilon", "\u03B5", "\u0395"}, {"zeta", "\u03B6", "\u0396"},
    {"eta", "\u03B7", "\u0397"},     {"theta", "\u03B8", "\u0398"},   {"iota", "\u03B9", "\u0399"},
    {"kappa", "\u03BA", "\u039A"},   {"lambda", "\u03BB", "\u039B"},  {"mu", "\u03BC", "\u039C"},
    {"nu", "\u03BD", "\u039D"},      {"xi", "\u03BE", "\u039E"},      {"omicron", "\u03BF", "\u039F"},
    {"pi", "\u03C0", "\u03A0"},      {"rho", "\u03C1", "\u03A1"},     {"sigma", "\u03C3", "\u03A3"},
    {"tau", "\u03C4", "\u03A4"},     {"upsilon", "\u03C5", "\u03A5"}, {"phi", "\u03C6", "\u03A6"},
    {"chi", "\u03C7", "\u03A7"},     {"psi", "\u03C8", "\u03A8"},     {"omega", "\u03C9", "\u03A9"},
};

}  // namespace

FunctionTable::FunctionTable()
{
    for (int i = 0; i < kGreekLetterCount; ++i)
        m_greekLetters[i] = {i, kGreekLetters[i].ascii, nullptr, kGreekLetters[i].lower, kGreekLetters[i].upper};
}

FunctionTable::~FunctionTable()
{
    for (GreekLetterEntry& letter : m_greekLetters)
        delete[] letter.overrideName;
}

const FunctionTableEntry* FunctionTable::EntryAt(int row) const
{
    return row >= 0 && row < kFunctionCount ? &kFunctions[row] : nullptr;
}

const FunctionTableEntry* FunctionTable::EntryOfId(int id) const
{
    return EntryAt(IndexOfId(id));
}

const char* FunctionTable::NameOf(const FunctionTableEntry& entry) const
{
    const auto localized = m_localizedNames.constFind(entry.id);
    return localized != m_localizedNames.constEnd() ? localized->constData() : entry.name;
}

int FunctionTable::GetIdAt(int row) const
{
    const FunctionTableEntry* entry = EntryAt(row);
    return entry ? entry->id : kAbsentId;
}

int FunctionTable::IndexOfId(int id) const
{
    for (int row = 0; row < kFunctionCount; ++row) {
        if (kFunctions[row].id == id)
            return row;
    }
    return kFunctionCount;
}

int FunctionTable::GetArgumentCount(int row) const
{
    const FunctionTableEntry* entry = EntryAt(row);
    return entry ? entry->argumentCount : 0;
}

int FunctionTable::GetArgumentCountOfId(int id) const
{
    return GetArgumentCount(IndexOfId(id));
}

int FunctionTable::GetArgumentType(int row, int argument) const
{
    const FunctionTableEntry* entry = EntryAt(row);
    if (!entry || argument < 0 || argument >= entry->argumentCount)
        return NoArgument;
    return entry->argumentTypes[argument];
}

int FunctionTable::GetResultType(int row) const
{
    const FunctionTableEntry* entry = EntryAt(row);
    return entry ? entry->resultType : 0;
}

int FunctionTable::GetCategory(int row) const
{
    const FunctionTableEntry* entry = EntryAt(row);
    return entry ? entry->category : 0;
}

bool FunctionTable::IsTransformFunction(int row) const
{
    const int category = GetCategory(row);
    return EntryAt(row) && category >= RangeTestCategory && category <= SingleValueCategory;
}

bool FunctionTable::IsSingleValueFunctionId(int id)
{
    return id >= 65 && id <= 71;
}

const char* FunctionTable::GetNameAt(int row) const
{
    const FunctionTableEntry* entry = EntryAt(row);
    return entry ? NameOf(*entry) : nullptr;
}

const char* FunctionTable::GetNameOfId(int id) const
{
    return GetNameAt(IndexOfId(id));
}

const char* FunctionTable::GetMathMLTextOfId(int id) const
{
    const FunctionTableEntry* entry = EntryOfId(id);
    if (!entry)
        return nullptr;
    return entry->mathMLText[0] ? entry->mathMLText : NameOf(*entry);
}

const char* FunctionTable::GetLocalizedName(int id) const
{
    const auto localized = m_localizedNames.constFind(id);
    if (localized == m_localizedNames.constEnd())
        return nullptr;
    m_nameBuffer = *localized;
    return m_nameBuffer.constData();
}

void FunctionTable::SetLocalizedName(int id, const QString& text)
{
    m_localizedNames.insert(id, text.toUtf8());
}

const char* FunctionTable::GreekLetterFromName(const char* text) const
{
    if (!text)
        return nullptr;
    for (const GreekLetterEntry& letter : m_greekLetters) {
        const char* name = letter.overrideName ? letter.overrideName : letter.asciiName;
        if (std::strcmp(name, text) == 0)
            return letter.lowerCase;
        if (QByteArray(name).compare(QByteArray(text), Qt::CaseInsensitive) == 0)
            return letter.upperCase;
    }
    return nullptr;
}
