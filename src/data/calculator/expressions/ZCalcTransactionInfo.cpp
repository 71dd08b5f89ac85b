/*
 * Fills and searches the paired lists of a transaction record. Each replacement or symbol target
 * is appended to two lists at once, so one index serves both, and the Add methods return the index
 * of the new entry. Look-ups scan from the front and give a null id when nothing matches.
 */
#include "data/calculator/expressions/ZCalcTransactionInfo.h"

int ZCalcTransactionInfo::AddTargetReplacement(const QUuid& oldEuid, const QUuid& newEuid)
{
    m_replacedEuids.append(oldEuid);
    m_replacementEuids.append(newEuid);
    return m_replacedEuids.size() - 1;
}

int ZCalcTransactionInfo::AddSymbolTarget(CalcSymbol* symbol, const QUuid& euid)
{
    m_symbols.append(symbol);
    m_symbolEuids.append(euid);
    return m_symbols.size() - 1;
}

int ZCalcTransactionInfo::AddNewVariable(const QUuid& euid)
{
    m_newVariables.append(euid);
    return m_newVariables.size() - 1;
}

QUuid ZCalcTransactionInfo::MapEuid(const QUuid& euid) const
{
    // After AddTargetReplacement(A, B), MapEuid(A) gives B in an ordinary transaction, while in a
    // restoring one MapEuid(B) gives A.
    const QList<QUuid>& from = IsRestore() ? m_replacementEuids : m_replacedEuids;
    const QList<QUuid>& to = IsRestore() ? m_replacedEuids : m_replacementEuids;
    const int at = from.indexOf(euid);
    return at >= 0 ? to.at(at) : QUuid();
}

QUuid ZCalcTransactionInfo::FindSymbolTarget(const CalcSymbol* symbol) const
{
    const int at = m_symbols.indexOf(const_cast<CalcSymbol*>(symbol));
    return at >= 0 ? m_symbolEuids.at(at) : QUuid();
}
