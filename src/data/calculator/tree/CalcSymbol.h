#pragma once

#include <QtCore/QUuid>
#include <QtCore/QtGlobal>

#include <atomic>
#include <vector>

struct ASTNode;
struct CalcSymbol;

// What a name of a formula stands for.
enum SymbolType : int {
    UnknownSymbol = 0,       // made by a creating lookup; nothing known yet
    UndefinedSymbol = 1,     // assigned by a formula that is not valid
    NumberSymbol = 2,
    VariableSymbol = 3,      // value read from the symbol at evaluation
    ParameterSymbol = 4,     // value read from the parameter vector at index `value`
    FirstMeasurementSymbol = 5,
    ModelRangeSymbol = 6,
    SensorSymbol = 7,
    TimeSymbol = 8,
    CalculationSymbol = 9,
    UserEnteredSymbol = 10,
    MeasurementSymbol = 11,
    LastMeasurementSymbol = 11,
    BuiltInFunctionSymbol = 12,
    UserFunctionSymbol = 13,
    DeletingSymbol = 14,     // its dependants are being re-examined; a reference to it is an error
    RunParameterSymbol = 15,
    TrialParameterSymbol = 16,
};

// One link of a symbol's dependency list; the symbol it points to is not owned.
struct SymbolDependency {
    CalcSymbol* symbol = nullptr;
    SymbolDependency* next = nullptr;
};

// A name a formula can use. A plain heap record: the table that holds it owns
// it, syntax-tree nodes only point to it.
struct CalcSymbol {
    int stype = UnknownSymbol;
    int scope = -1;                // 0..3 and 5 scope containers, 4 data sources, -1 unknown
    int nameClass = 0;             // 0 plain, 1 needs double quotes, 2 holds operator characters
    char* name = nullptr;          // owned UTF-8, the table key
    quint16 langId = 0;            // language of a built-in function name
    quint8 isSourceAlias = 0;      // the bracketed symbol of a repository data source
    // Some dependency list has named the symbol. Never cleared (lists are
    // freed without telling the symbols they name), so false proves that no
    // symbol depends on this one: an edit of a fresh name skips the walks.
    quint8 isListed = 0;
    CalcSymbol* partner = nullptr; // data-source symbol <-> the scope symbol that computes it
    double value = 0.0;
    ASTNode* definition = nullptr; // types 1-4 and 13; owned unless isSourceAlias
    int ftype = 0;                 // built-in functions: the function id
    SymbolDependency* dependencies = nullptr; // every type but built-in functions
    int parameterCount = 0;        // built-in functions
    QUuid euid;
};

using CalcSymbolVector = std::vector<CalcSymbol*>;

bool IsMeasurementSymbolType(int stype);

// Calculation threads read the values of constants and single-value columns
// while the data-engine thread may write them: every read and write of a
// value that a worker can see goes through these (plain moves on common
// processors, so the row path pays nothing).
inline double LoadSymbolValue(const CalcSymbol& symbol)
{
    return std::atomic_ref<double>(const_cast<double&>(symbol.value)).load(std::memory_order_relaxed);
}
inline void StoreSymbolValue(CalcSymbol& symbol, double value)
{
    std::atomic_ref<double>(symbol.value).store(value, std::memory_order_relaxed);
}

// A new record holding a copy of the name, with the creation values; not in
// any table. A null name gives a symbol without name.
CalcSymbol* NewSymbol(const char* name);
// Writes the creation values and a copy of the name into an existing record;
// whatever the record held before is not released.
void InitSymbol(CalcSymbol* symbol, const char* name);
// Frees what the record owns (by its type) and its name, and unlinks a
// partner that points back. The record itself stays.
void ReleaseSymbol(CalcSymbol* symbol);
// ReleaseSymbol, then the record.
void FreeSymbol(CalcSymbol* symbol);

// ---- Dependency lists ----

// Puts other at the front unless it is the symbol itself or already listed.
void AddDependency(CalcSymbol* symbol, CalcSymbol* other);
// Unlinks the first link holding other (never the symbol itself).
void RemoveDependency(CalcSymbol* symbol, CalcSymbol* other);
SymbolDependency* CopyDependencies(const SymbolDependency* head);
void FreeDependencies(SymbolDependency* head);
// The first listed symbol of that type; FirstMeasurementSymbol means any of 5..11.
CalcSymbol* FirstDependencyOfType(const CalcSymbol* symbol, int stype);
// Whether symbol's definition uses other, directly or (unless directOnly)
// through the definitions it uses; a data-source alias is followed through
// its partner. A symbol never depends on itself this way.
bool DependsOn(const CalcSymbol* symbol, const CalcSymbol* other, bool directOnly);
// Whether a definition of target that references the given symbols would be
// circular.
bool IsCircular(const CalcSymbolVector& symbols, const CalcSymbol* target, bool directOnly);

// ---- Vectors of symbols ----

// Whether the dependency walks follow the symbol: every symbol but a built-in
// function.
inline bool IsWalked(const CalcSymbol* symbol)
{
    return symbol && symbol->stype != BuiltInFunctionSymbol;
}

// Frees every symbol, last first, and empties the vector.
void FreeSymbolVector(CalcSymbolVector& symbols);
CalcSymbol* FirstSymbolOfType(const CalcSymbolVector& symbols, int stype);
SymbolDependency* DependenciesFromVector(const CalcSymbolVector& symbols);
bool DependenciesEqualVector(const SymbolDependency* head, const CalcSymbolVector& symbols);
bool PrependSymbol(CalcSymbolVector& symbols, CalcSymbol* symbol);
bool RemoveSymbolNamed(CalcSymbolVector& symbols, const char* name);
bool ReplaceSymbol(CalcSymbolVector& symbols, CalcSymbol* oldSymbol, CalcSymbol* newSymbol);
