#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

// How the checker and the evaluator treat a function. Categories 2 to 9 are
// the transform functions.
enum FunctionCategory : int {
    OutputControlCategory = 0,
    ScalarCategory = 1,
    RangeTestCategory = 2,
    AggregateCategory = 3,
    RunningCategory = 4,
    FilterCategory = 5,
    PeakCategory = 6,
    PeriodCategory = 7,
    SmoothCategory = 8,
    SingleValueCategory = 9,
};

// What an argument of a function must be.
enum ArgumentType : int {
    NoArgument = 0,
    NumberArgument = 1,
    MeasurementArgument = 2,
    NumberOrMeasurementArgument = 3,
    NumberLiteralArgument = 4,
    IntegerAtLeast1Argument = 5,
    IntegerAtLeast2Argument = 6,
    OddIntegerAtLeast3Argument = 7,
    MeasurementReferenceArgument = 8,
};

// One built-in operator or function.
struct FunctionTableEntry {
    int id;
    int category;
    int argumentCount;
    int argumentTypes[4];
    int resultType;  // 1 number, 2 measurement, 3 the operands' kind
    const char* name;
    const char* mathMLText;  // empty where the name itself is printed
};

// A Greek letter that formulas may spell out by name.
struct GreekLetterEntry {
    int index;
    const char* asciiName;
    char* overrideName;  // heap UTF-8, null unless set
    const char* lowerCase;
    const char* upperCase;
};

// The vocabulary of the formula language: the 71 operators and functions
// (ids 0 to 71 without 27) with localized names, and the Greek letters.
class FunctionTable {
public:
    static constexpr int kFunctionCount = 71;
    static constexpr int kGreekLetterCount = 24;
    static constexpr int kAbsentId = 72;

    FunctionTable();
    FunctionTable(const FunctionTable&) = delete;
    FunctionTable& operator=(const FunctionTable&) = delete;
    ~FunctionTable();

    // Rows are 0 to 70. Out-of-range rows and absent ids give 0, null, 72
    // (GetIdAt) or the row count (IndexOfId).
    int GetIdAt(int row) const;
    int IndexOfId(int id) const;
    int GetArgumentCount(int row) const;
    int GetArgumentCountOfId(int id) const;
    int GetArgumentType(int row, int argument) const;
    int GetResultType(int row) const;
    int GetCategory(int row) const;
    bool IsTransformFunction(int row) const;
    static bool IsSingleValueFunctionId(int id);
    // The localized name when one is set, else the table name.
    const char* GetNameAt(int row) const;
    const char* GetNameOfId(int id) const;
    const char* GetMathMLTextOfId(int id) const;
    // The localized name copied into a buffer shared by all calls; null
    // without one. Copy it before the next call.
    const char* GetLocalizedName(int id) const;
    void SetLocalizedName(int id, const QString& text);

    // The letter for a spelled-out name: the exact name gives the small
    // letter, another capitalisation the capital one; null otherwise.
    const char* GreekLetterFromName(const char* text) const;

    quint16 GetLanguageId() const { return m_languageId; }
    void SetLanguageId(quint16 languageId) { m_languageId = languageId; }
    int GetFunctionCount() const { return m_functionCount; }
    int GetAliasCount() const { return m_aliasCount; }
    int GetGreekLetterCount() const { return m_greekLetterCount; }

private:
    const FunctionTableEntry* EntryAt(int row) const;
    const FunctionTableEntry* EntryOfId(int id) const;
    const char* NameOf(const FunctionTableEntry& entry) const;

    quint16 m_languageId = 0;
    int m_functionCount = kFunctionCount;
    int m_aliasCount = 1;
    int m_greekLetterCount = kGreekLetterCount;
    // Holds the last localized name handed out; grows for long names.
    mutable QByteArray m_nameBuffer;
    // UTF-8 forms, so that the name operations can hand out C texts.
    QHash<int, QByteArray> m_localizedNames;
    GreekLetterEntry m_greekLetters[kGreekLetterCount];
};
