/*
 * Notes symbol-related calls on a scope container in a log that containers of different levels can
 * share, so that one list shows the order across levels. Forgetting, retargeting and renaming are
 * logged and then passed to the base class, which does the real work; the other three overrides
 * stop at the log and leave the rows as they are.
 */
#pragma once

#include <QtCore/QStringList>

#include "data/calculator/scopes/ZCalcScopeContainer.h"

namespace CalculatorTest {

// A scope container that writes the re-examining and renaming calls it gets
// into a shared log, "<level> <operation> <symbol name>", in call order.
class RecordingContainer final : public ZCalcScopeContainer {
public:
    RecordingContainer(int level, QStringList& log) : ZCalcScopeContainer(level, 0), m_log(log) {}

    void ForgetSymbol(CalcSymbol* symbol) override
    {
        Log("forget", symbol);
        ZCalcScopeContainer::ForgetSymbol(symbol);
    }
    void PropagateDefinitionChange(CalcSymbol* symbol, int reason,
                                   ZCalcParserLib::ICalculationTransactionInfo*) override
    {
        Log(QStringLiteral("propagate%1").arg(reason), symbol);
    }
    void OnSymbolDefinitionChanged(CalcSymbol* symbol, bool kept) override
    {
        // The flag prints as a digit: level 1, kept true and stype 5 for a symbol a give "1
        // changed1 stype5 a".
        Log(QStringLiteral("changed%1 stype%2").arg(kept).arg(symbol->stype), symbol);
    }
    bool RetargetReferences(CalcSymbol* from, CalcSymbol* to) override
    {
        Log(QStringLiteral("retarget->%1").arg(QString::fromUtf8(to->name)), from);
        return ZCalcScopeContainer::RetargetReferences(from, to);
    }
    int RenameSymbolReferences(CalcSymbol* from, CalcSymbol* to, bool reparse, bool skipAssignmentTargets) override
    {
        Log(QStringLiteral("rename%1->%2").arg(reparse).arg(QString::fromUtf8(to->name)), from);
        return ZCalcScopeContainer::RenameSymbolReferences(from, to, reparse, skipAssignmentTargets);
    }
    void MarkRowsUsingDataSet(const ZDataToken& token) override
    {
        m_log << QStringLiteral("%1 dataset %2").arg(GetLevel()).arg(token.GetDataSetID().toString());
    }

private:
    void Log(const QString& operation, const CalcSymbol* symbol)
    {
        m_log << QStringLiteral("%1 %2 %3").arg(GetLevel()).arg(operation).arg(QString::fromUtf8(symbol->name));
    }

    // Held by reference, so the list must outlive the container.
    QStringList& m_log;
};

}  // namespace CalculatorTest
