/*
 * Carries the options and id changes of one calculator transaction behind the
 * ICalculationTransactionInfo interface. The setters store their values unchecked, and the Add
 * methods append to lists that are read back by index or by search. The kind decides the direction
 * of reading: the same recorded replacements map old ids to new ones, or new to old when
 * restoring.
 */
#pragma once

#include <QtCore/QList>

#include "data/calculator/expressions/ICalculationTransactionInfo.h"

// A plain value holder for one editing step; the lists only grow and
// look-ups find the first match. The symbols are not owned.
class ZCalcTransactionInfo final : public ZCalcParserLib::ICalculationTransactionInfo {
public:
    explicit ZCalcTransactionInfo(int kind) : m_kind(kind) {}

    // Changing the kind leaves the recorded lists as they are; it only affects IsRestore and,
    // through it, the direction of MapEuid.
    void SetKind(int kind) override { m_kind = kind; }
    void SetRenameReferences(int renameReferences) override { m_renameReferences = renameReferences; }
    void SetScope(int scope) override { m_scope = scope; }
    void SetSkipTargetCreation(bool skip) override { m_skipTargetCreation = skip; }
    void SetRow(int row) override { m_row = row; }
    void SetAdoptExistingTarget(bool adopt) override { m_adoptExistingTarget = adopt; }
    void SetEuidRestored(bool restored) override { m_euidRestored = restored; }
    void SetKeepTargetName(bool keep) override { m_keepTargetName = keep; }
    void SetDependentsChanged(bool changed) override { m_dependentsChanged = changed; }
    int AddTargetReplacement(const QUuid& oldEuid, const QUuid& newEuid) override;
    int AddSymbolTarget(CalcSymbol* symbol, const QUuid& euid) override;
    int AddNewVariable(const QUuid& euid) override;
    int GetKind() const override { return m_kind; }
    int GetRenameReferences() const override { return m_renameReferences; }
    int GetScope() const override { return m_scope; }
    bool GetSkipTargetCreation() const override { return m_skipTargetCreation; }
    int GetRow() const override { return m_row; }
    bool GetAdoptExistingTarget() const override { return m_adoptExistingTarget; }
    bool GetEuidRestored() const override { return m_euidRestored; }
    bool GetKeepTargetName() const override { return m_keepTargetName; }
    bool GetDependentsChanged() const override { return m_dependentsChanged; }
    // Kind 3 is the restoring kind, and MapEuid depends on this test.
    bool IsRestore() const override { return m_kind == 3; }
    int GetReplacementCount() const override { return m_replacedEuids.size(); }
    // QList::value returns a null id for an index outside the list, so a wrong index looks the
    // same as a recorded null id.
    QUuid GetReplacedEuid(int i) const override { return m_replacedEuids.value(i); }
    QUuid GetReplacementEuid(int i) const override { return m_replacementEuids.value(i); }
    QUuid MapEuid(const QUuid& euid) const override;
    int GetSymbolTargetCount() const override { return m_symbols.size(); }
    QUuid FindSymbolTarget(const CalcSymbol* symbol) const override;
    int GetNewVariableCount() const override { return m_newVariables.size(); }
    bool IsNewVariable(const QUuid& euid) const override { return m_newVariables.contains(euid); }

private:
    int m_kind;
    int m_renameReferences = 0;
    // Stays -1 until SetScope is called, as m_row does until SetRow.
    int m_scope = -1;
    bool m_skipTargetCreation = false;
    int m_row = -1;
    bool m_adoptExistingTarget = false;
    bool m_euidRestored = false;
    bool m_keepTargetName = false;
    bool m_dependentsChanged = false;
    // Entry i belongs to entry i of m_replacementEuids, so the two lists must grow together.
    // Duplicates are kept: after A to B and then A to C, an ordinary MapEuid(A) still gives B.
    QList<QUuid> m_replacedEuids;
    QList<QUuid> m_replacementEuids;
    // Paired by index with m_symbolEuids. Symbols are matched by address, so two symbols with
    // equal names are different entries.
    QList<CalcSymbol*> m_symbols;
    QList<QUuid> m_symbolEuids;
    QList<QUuid> m_newVariables;
};
