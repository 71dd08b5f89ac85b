#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include "core/events/ZEvent.h"
#include "core/events/ZEventArgs.h"
#include "core/support/ISavable.h"

class FunctionTable;
class SourceProvider;
class ZCalcParser;
class ZDataToken;
struct CalcSymbol;

namespace ZCalculationSupport {
class ICalculationExpression;
class ICalculationServices;
class IUserCurveFitExpression;
}  // namespace ZCalculationSupport

namespace ZCalcParserLib {

class ICalculationExpressionAccess;
class ICalculationManager;
class ICalculationParser;
class ICalculationScopeContainer;
class ICalculationParserTester;
class ICalculationTransactionInfo;
class IUserCurveFitExpressionAccess;

// A formula was re-created by an undo: the engine rebinds what showed it.
class ZExpressionRestoredEventArgs : public ZEventArgs {
public:
    ZExpressionRestoredEventArgs(ICalculationExpressionAccess* expression, const QUuid& targetEuid, int scope)
        : m_expression(expression), m_targetEuid(targetEuid), m_scope(scope)
    {
    }
    ICalculationExpressionAccess* GetExpression() const { return m_expression; }
    const QUuid& GetTargetEUID() const { return m_targetEuid; }
    int GetScope() const { return m_scope; }

private:
    ICalculationExpressionAccess* m_expression;
    QUuid m_targetEuid;
    int m_scope;
};

// The calculator as the rest of the program sees it: the parser, the scope
// containers, sandboxes, the internal smoothing formulas, display texts,
// outside source providers and the function vocabulary. Data-engine thread.
class ICalculationManager : public ISavable {
public:
    ~ICalculationManager() override = default;

    virtual void Reset() = 0;
    // The parser's configuration face; null when there is none.
    virtual ZCalcParser* GetParser() = 0;
    virtual ICalculationParser* GetCalculationParser() = 0;
    // Null for a scope without a container (5 unless a sandbox is open).
    virtual ICalculationScopeContainer* GetScopeContainer(int scope) = 0;
    virtual ICalculationExpressionAccess* FindDefiningExpression(CalcSymbol* symbol) = 0;
    // The formula of a computed column (101, 1005, 1007, 1016, 1017).
    virtual ICalculationExpressionAccess* GetSourceExpression(const QUuid& euid) = 0;
    virtual ICalculationParserTester* GetParserTester() = 0;

    // ---- Sandboxes (scope 5) ----
    // Fails while one is open or when scope has no container.
    virtual bool BeginSandbox(int scope, bool copyScope, bool ownsDataSources) = 0;
    virtual bool CommitSandbox(const QList<QUuid>& euids, QMap<int, QUuid>& originToEuid) = 0;
    virtual bool CancelSandbox() = 0;

    virtual bool RemoveExpressionByAccess(ICalculationExpressionAccess* expression, bool keepTarget) = 0;
    // The caller deletes the record.
    virtual ICalculationTransactionInfo* CreateTransactionInfo(int kind) = 0;
    // 1 a data-source name (euid set), 4 a function name (functionId set), 0 otherwise.
    virtual int IdentifyName(const QString& name, QUuid& euid, int& functionId) = 0;
    virtual bool GetSeparatorFlags(bool& decimalIsComma, bool& listIsComma) = 0;
    // The symbol of the function in the locale's language, when the parser has one.
    virtual CalcSymbol* SelectLocalizedFunction(int functionId, CalcSymbol* symbol) = 0;

    // ---- Internal smoothing formulas ----
    virtual ICalculationExpressionAccess* AddSmoothedSourceExpression(int points, const ZDataToken& source,
                                                                      const QUuid& euid) = 0;
    virtual void SetSmoothingPoints(ICalculationExpressionAccess* expression, int points) = 0;
    virtual void RemoveSmoothedSourceExpression(ICalculationExpressionAccess* expression) = 0;

    // ---- Display texts ----
    virtual void SetDisplayText(int key, const QString& text) = 0;
    // Empty for a key never set.
    virtual QString GetDisplayText(int key) const = 0;

    // ---- Outside source providers (not owned) ----
    virtual int AddSourceProvider(SourceProvider* provider) = 0;
    virtual int RemoveSourceProvider(SourceProvider* provider) = 0;
    virtual const QVector<SourceProvider*>& GetSourceProviders() const = 0;

    // ---- Function vocabulary ----
    virtual FunctionTable* GetFunctionTable() = 0;
    virtual void RegisterBuiltInFunctions() = 0;
    virtual void SetUseLocalizedNames(bool on, bool includeExtraNames) = 0;
    virtual void SetFunctionDisabled(int functionId, bool disabled) = 0;

    virtual ZCalculationSupport::ICalculationServices* GetCalculationServices() = 0;
    virtual ICalculationExpressionAccess* ToExpressionAccess(ZCalculationSupport::ICalculationExpression* expression) = 0;
    virtual IUserCurveFitExpressionAccess* ToUserCurveFitExpressionAccess(
        ZCalculationSupport::IUserCurveFitExpression* expression) = 0;
    // Raised only with a formula and a subscriber; the sender is the manager.
    virtual void RaiseExpressionRestored(ICalculationExpressionAccess* expression, int scope) = 0;

    ZEvent<ICalculationManager&, ZExpressionRestoredEventArgs&> ExpressionRestored;
};

}  // namespace ZCalcParserLib
