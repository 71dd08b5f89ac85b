#pragma once

#include <QtCore/QUuid>

struct ASTNode;
class ZNumberFormatter;

// Gives the number formatter of the data source a constant symbol stands for.
class ISymbolFormatterSource {
public:
    virtual ~ISymbolFormatterSource() = default;
    virtual bool CopyNumberFormatter(const QUuid& euid, ZNumberFormatter& formatter) const = 0;
};

// Widens the formatter to the precision of the formula's literals and of the
// constants it references (through sources, which may be null); a formula
// that divides, calls a function or takes a fractional power gets at least
// three decimals unless it folds to an integer. False, and the formatter
// unchanged, when nothing in the formula carries precision.
bool PrecisionHint(const ASTNode* root, ZNumberFormatter& formatter, const ISymbolFormatterSource* sources);
