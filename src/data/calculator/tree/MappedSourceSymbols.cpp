#include "data/calculator/tree/MappedSourceSymbols.h"

QByteArray MappedSourceSymbols::NameOf(const CalcSymbol* symbol)
{
    return symbol && symbol->name ? QByteArray(symbol->name) : QByteArray();
}

CalcSymbol* MappedSourceSymbols::Insert(const QUuid& euid, CalcSymbol* symbol)
{
    CalcSymbol* previous = nullptr;
    const auto at = m_byEuid.lowerBound(euid);
    if (at != m_byEuid.end() && at.key() == euid) {
        previous = at.value();
        at.value() = symbol;
        m_euidsByName.remove(m_nameOfEuid.value(euid), euid);
    } else {
        // The lower bound is the hint that makes the insertion take no second descent.
        m_byEuid.insert(at, euid, symbol);
    }
    const QByteArray name = NameOf(symbol);
    m_euidsByName.insert(name, euid);
    m_nameOfEuid.insert(euid, name);
    return previous;
}

void MappedSourceSymbols::Remove(const QUuid& euid)
{
    Take(euid);
}

CalcSymbol* MappedSourceSymbols::Take(const QUuid& euid)
{
    const auto found = m_byEuid.find(euid);
    if (found == m_byEuid.end())
        return nullptr;
    CalcSymbol* symbol = found.value();
    m_byEuid.erase(found);
    m_euidsByName.remove(m_nameOfEuid.take(euid), euid);
    return symbol;
}

void MappedSourceSymbols::Clear()
{
    m_byEuid.clear();
    m_euidsByName.clear();
    m_nameOfEuid.clear();
}
