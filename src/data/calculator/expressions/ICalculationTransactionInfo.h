#pragma once

#include <QtCore/QUuid>

struct CalcSymbol;

// The kind of the editing step that restores formulas after a rename.
constexpr int kRestoreKind = 3;

namespace ZCalcParserLib {

// What one editing step of a scope container takes in (its kind and how to
// treat target columns) and gives back (where the formula went, which
// columns were replaced by which, which symbols kept which column, which
// variables the step made). Kind 3 restores formulas after a rename.
class ICalculationTransactionInfo {
public:
    virtual ~ICalculationTransactionInfo() = default;

    // The operations below stand in the face's slot order.
    virtual void SetKind(int kind) = 0;
    virtual void SetRenameReferences(int renameReferences) = 0;
    virtual void SetScope(int scope) = 0;
    virtual void SetSkipTargetCreation(bool skip) = 0;
    virtual void SetRow(int row) = 0;
    virtual void SetAdoptExistingTarget(bool adopt) = 0;
    virtual void SetEuidRestored(bool restored) = 0;
    virtual void SetKeepTargetName(bool keep) = 0;
    virtual void SetDependentsChanged(bool changed) = 0;
    // Each returns the index of the pair or EUID it appended.
    virtual int AddTargetReplacement(const QUuid& oldEuid, const QUuid& newEuid) = 0;
    virtual int AddSymbolTarget(CalcSymbol* symbol, const QUuid& euid) = 0;
    virtual int AddNewVariable(const QUuid& euid) = 0;
    virtual int GetKind() const = 0;
    virtual int GetRenameReferences() const = 0;
    virtual int GetScope() const = 0;
    virtual bool GetSkipTargetCreation() const = 0;
    virtual int GetRow() const = 0;
    virtual bool GetAdoptExistingTarget() const = 0;
    virtual bool GetEuidRestored() const = 0;
    virtual bool GetKeepTargetName() const = 0;
    virtual bool GetDependentsChanged() const = 0;
    virtual bool IsRestore() const = 0;
    virtual int GetReplacementCount() const = 0;
    // Null outside the pairs.
    virtual QUuid GetReplacedEuid(int i) const = 0;
    virtual QUuid GetReplacementEuid(int i) const = 0;
    // The new column of the first pair whose old one is euid; a restoring
    // step maps backwards. Null when no pair matches.
    virtual QUuid MapEuid(const QUuid& euid) const = 0;
    virtual int GetSymbolTargetCount() const = 0;
    virtual QUuid FindSymbolTarget(const CalcSymbol* symbol) const = 0;
    virtual int GetNewVariableCount() const = 0;
    virtual bool IsNewVariable(const QUuid& euid) const = 0;

protected:
    ICalculationTransactionInfo() = default;
};

}  // namespace ZCalcParserLib
