#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QMultiHash>
#include <QtCore/QUuid>

#include "data/calculator/tree/CalcSymbol.h"

// The data-source symbols by the EUID of their column, in EUID order, with
// an index of the names they had when mapped: when a column goes, the
// question "which other column has this name" reads only the columns of that
// name instead of every mapped column.
class MappedSourceSymbols {
public:
    using Map = QMap<QUuid, CalcSymbol*>;

    const Map& Entries() const { return m_byEuid; }
    Map::const_iterator begin() const { return m_byEuid.cbegin(); }
    Map::const_iterator end() const { return m_byEuid.cend(); }
    int Size() const { return m_byEuid.size(); }

    CalcSymbol* Value(const QUuid& euid) const { return m_byEuid.value(euid); }
    // Maps the EUID to the symbol and answers the symbol it replaced (null
    // when there was none), finding the entry with one descent of the map.
    CalcSymbol* Insert(const QUuid& euid, CalcSymbol* symbol);
    void Remove(const QUuid& euid);
    CalcSymbol* Take(const QUuid& euid);
    void Clear();

    // The symbol of the lowest EUID whose name is the given one, other than
    // the excepted symbol and accepted by the test: what a walk over the
    // entries in order would find first.
    template <class Accept>
    CalcSymbol* FirstOtherNamed(const char* name, const CalcSymbol* except, Accept accept) const;

private:
    static QByteArray NameOf(const CalcSymbol* symbol);

    Map m_byEuid;
    QMultiHash<QByteArray, QUuid> m_euidsByName;
    // The name each entry was indexed under (a released symbol has none).
    QHash<QUuid, QByteArray> m_nameOfEuid;
};

template <class Accept>
CalcSymbol* MappedSourceSymbols::FirstOtherNamed(const char* name, const CalcSymbol* except, Accept accept) const
{
    const QUuid* first = nullptr;
    CalcSymbol* found = nullptr;
    for (auto entry = m_euidsByName.constFind(QByteArray(name)); entry != m_euidsByName.cend() && entry.key() == name;
         ++entry) {
        CalcSymbol* other = m_byEuid.value(entry.value());
        if (!other || other == except || !other->name || qstrcmp(other->name, name) != 0 || !accept(other))
            continue;
        if (!first || entry.value() < *first) {
            first = &entry.value();
            found = other;
        }
    }
    return found;
}
