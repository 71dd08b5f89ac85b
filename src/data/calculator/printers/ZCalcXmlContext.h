#pragma once

#include <QtCore/QChar>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QVector>

#include <functional>

#include "data/calculator/tree/CalcSymbol.h"

class CalcScopeSet;
class QDomElement;
class ZCalcDataSourceManager;
class ZCalcParser;
class ZCalcScopedExpression;
struct ASTNode;

// What one save or one load of a scope container's formulas shares. For a
// load: the symbols names are resolved in (the scope set with its parser and
// data-source symbols), the container's scope, the file's rules version and
// how number texts change their decimal separator; and the bookkeeping with
// which the container, after reading all its formulas, evaluates them in
// dependency order. A save only passes it along. The context never owns
// symbols or nodes. Data-engine thread only.
class ZCalcXmlContext {
public:
    // Replaces a function symbol read by name with that of the current
    // language for the function id; the calculation manager provides it.
    using FunctionLocalizer = std::function<CalcSymbol*(int functionId, CalcSymbol* symbol)>;

    // Decimal modes: number texts stay, or their first '.' becomes ',', or
    // their first ',' becomes '.'.
    enum DecimalMode : int { KeepSeparator = 0, PointToComma = 1, CommaToPoint = 2 };

    static constexpr double kOlderRulesVersion = 1.0;
    static constexpr double kRulesVersion = 1.1;

    // Without a scope set, or one without a parser, no name finds a symbol.
    // The names of the constants are taken now, for every scope but 2.
    ZCalcXmlContext(CalcScopeSet* scopes, int scopeIndex, double rulesVersion);
    ZCalcXmlContext(const ZCalcXmlContext&) = delete;
    ZCalcXmlContext& operator=(const ZCalcXmlContext&) = delete;
    ~ZCalcXmlContext();

    CalcScopeSet* GetScopes() const { return m_scopes; }
    ZCalcParser* GetParser() const;
    ZCalcDataSourceManager* GetDataSources() const;
    int GetScopeIndex() const { return m_scopeIndex; }
    double GetRulesVersion() const { return m_rulesVersion; }
    const QStringList& GetConstantNames() const { return m_constantNames; }

    void SetFunctionLocalizer(FunctionLocalizer localizer) { m_localizer = std::move(localizer); }
    // The symbol itself while no localizer is set.
    CalcSymbol* LocalizeFunction(int functionId, CalcSymbol* symbol) const;

    // ---- Reading ----
    void SetDecimalMode(bool fileUsesComma, bool currentUsesComma);
    int GetDecimalMode() const { return m_decimalMode; }
    // The first "ASTNode" child of the element as a new tree the caller
    // owns; null when there is none or it is not readable.
    ASTNode* LoadTree(const QDomElement& element);

    // ---- What a row's element carried, for the post-load pass ----
    void SetValidity(const ZCalcScopedExpression* expression, int value);
    bool GetValidity(const ZCalcScopedExpression* expression, int& out) const;
    void SetUnknownChar(const ZCalcScopedExpression* expression, QChar character);
    bool GetUnknownChar(const ZCalcScopedExpression* expression, QChar& out) const;

    // ---- Dependency order ----
    // The expression at index waits for these symbols (a copy replaces an
    // earlier list; an empty list waits for nothing).
    void SetPendingDependencies(int index, const CalcSymbolVector& symbols);
    // Takes out every symbol already recorded as defined.
    void RemoveDefined(CalcSymbolVector& symbols) const;
    // Records the symbol (and its partner) as defined and releases the
    // expressions that waited for it; true when some are ready.
    bool SymbolDefined(CalcSymbol* symbol);
    int ReadyCount() const { return m_ready.size(); }
    // The index made ready last; -1 when none is.
    int PopReady();
    // Links the symbol with the column of its EUID or name.
    void LinkSymbolToSource(CalcSymbol* symbol);
    void Clear();

private:
    void Release(CalcSymbol* symbol);

    CalcScopeSet* m_scopes;
    int m_scopeIndex;
    double m_rulesVersion;
    QMap<int, CalcSymbolVector> m_pending;
    // Which indexes wait for a symbol, so that a definition costs only its
    // own waiters.
    QHash<const CalcSymbol*, QVector<int>> m_waiters;
    QMap<const ZCalcScopedExpression*, QChar> m_unknownCharacters;
    QMap<const ZCalcScopedExpression*, int> m_validities;
    QVector<int> m_ready;
    QStringList m_constantNames;
    QSet<const CalcSymbol*> m_defined;
    int m_decimalMode = KeepSeparator;
    FunctionLocalizer m_localizer;
};
