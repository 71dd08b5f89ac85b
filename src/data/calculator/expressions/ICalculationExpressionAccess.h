#pragma once

#include <QtCore/QChar>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include "core/events/ZEvent.h"
#include "data/calculator/expressions/ExpressionSettings.h"
#include "data/calculator/expressions/ZCalculationExpressionEventArgs.h"

struct CalcSymbol;

namespace ZCalculationSupport {
class ICalculationExpression;
}

namespace ZCalcParserLib {

// A formula as the calculator's own parts see it: where it stands in its
// scope, its printed forms, its analysis and its use count. The object that
// answers it also answers the columns' ICalculationExpression face.
class ICalculationExpressionAccess {
public:
    virtual ~ICalculationExpressionAccess() = default;

    ICalculationExpressionAccess(const ICalculationExpressionAccess&) = delete;
    ICalculationExpressionAccess& operator=(const ICalculationExpressionAccess&) = delete;

    // The operations below stand in the face's slot order.

    // The formula's row among its container's formulas, -1 when absent;
    // scopeId receives the container's scope.
    virtual int GetPosition(int& scopeId) const = 0;
    // The assigned name (quoted when it needs quotes), else the plain text.
    virtual QString GetTargetName(bool quoted) = 0;
    // Printed infix text; option bits: 0x1 markup, 0x2 omit the target,
    // 0x4 label measurement references, 0x8 direction marks, 0x10 EUID
    // references, 0x20 plain reference names.
    virtual QString GetText(int options) = 0;
    virtual QString GetTextByFlags(bool markup, bool omitTarget, bool labelReferences, bool directionMarks) = 0;
    // MathML; option bits 0x1000 table row, 0x2000 append value, 0x4000
    // plain (never cached).
    virtual QString GetMathML(int options) = 0;
    virtual QString GetMathMLByFlags(bool tableRow, bool appendValue, bool plain) = 0;
    // The assigned symbol of an assignment or bad assignment; null otherwise.
    virtual CalcSymbol* GetTargetSymbol() const = 0;
    virtual ExpressionSettings* GetSettings() const = 0;
    virtual QUuid GetTargetEUID() const = 0;
    virtual int GetIndependentVariableType() const = 0;
    virtual int GetKind() const = 0;
    // The check code (3: not checked).
    virtual int GetValidity() const = 0;
    virtual double GetConstantValue() const = 0;
    virtual QChar GetUnknownCharacter() const = 0;
    virtual QString GetAnalysisText() const = 0;
    // The function whose call failed the check; false when no call failed.
    virtual bool GetFailingFunctionId(int& id) const = 0;
    virtual void AddUser() = 0;
    virtual void ReleaseUser() = 0;
    virtual int GetUserCount() const = 0;
    // Upgrades of older formulas: smoothing widths made odd and in range;
    // integral and derivative calls given their independent argument. True
    // when the formula changed.
    virtual bool NormaliseSmoothingWidths() = 0;
    virtual bool AddMissingIndependentArguments(QStringList& sourceNames, QStringList& newNames) = 0;
    virtual void SetIndex(int index) = 0;
    virtual int GetIndex() const = 0;
    virtual ZCalculationSupport::ICalculationExpression* AsCalculationExpression() = 0;

    ZEvent<ICalculationExpressionAccess&, ZExpressionMorphedEventArgs&> ExpressionMorphed;
    ZEvent<ICalculationExpressionAccess&, ZExpressionRemovedEventArgs&> ExpressionRemoved;

protected:
    ICalculationExpressionAccess() = default;
};

}  // namespace ZCalcParserLib
