#include "data/calculator/tree/PrecisionHint.h"

#include <QtCore/QString>

#include <algorithm>
#include <cmath>

#include "core/text/ZNumberFormatter.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/NodeKindClasses.h"
#include "data/calculator/tree/TreeOperations.h"

namespace {

constexpr double kIntegerTolerance = 2.220446049250313e-16;
constexpr int kMinimumDecimalsWhenInexact = 3;

class PrecisionWalk {
public:
    PrecisionWalk(ZNumberFormatter& formatter, const ISymbolFormatterSource* sources)
        : m_formatter(formatter), m_sources(sources)
    {
    }

    bool Walk(const ASTNode* node)
    {
        bool found = false;
        for (; node; node = RightChild(node)) {
            if (node->kind == ModelRange)
                return ModelRangeRule(node) || found;
            found = OwnRule(node) || found;
            if (LeftIsNode(node))
                found = Walk(node->left.node) || found;
        }
        return found;
    }

    bool NeedsMoreDigits() const { return m_needsMoreDigits; }

    bool LiteralRule(const QString& text)
    {
        int32_t decimals = 0;
        bool scientific = false;
        int32_t digits = 0;
        ZNumberFormatter::ParseNumberLocal(text, nullptr, &decimals, nullptr, &scientific, &digits);
        const bool fixed = m_formatter.GetOutputFormatMode() == ZNumberFormatter::kFixedDecimals;
        if (scientific) {
            if (fixed)
                m_formatter.SetOutputFormatMode(ZNumberFormatter::kScientific);
            if (digits > m_formatter.GetScientificDigits())
                m_formatter.SetScientificDigits(digits);
        } else if (fixed && decimals > m_formatter.GetFixedDecimals()) {
            m_formatter.SetFixedDecimals(decimals);
        }
        return true;
    }

private:
    // Kept out of Walk, so that the recursion's frames stay small.
    [[gnu::noinline]] bool OwnRule(const ASTNode* node)
    {
        switch (node->kind) {
        case Number:
        case NumberDegrees:
        case Infinity:
            return node->right.text && LiteralRule(QString::fromUtf8(node->right.text));
        case Reference:
            return ReferenceRule(node);
        case Divide:
        case FunctionCall:
            m_needsMoreDigits = true;
            return false;
        case Power:
        case PowerSuperscript: {
            const ASTNode* exponent = node->right.node;
            if (!exponent || exponent->status != Folded || exponent->cache.value < 1.0)
                m_needsMoreDigits = true;
            return false;
        }
        default:
            return false;
        }
    }

    bool ReferenceRule(const ASTNode* node)
    {
        const CalcSymbol* symbol = node->left.symbol;
        if (!symbol || symbol->stype < NumberSymbol || symbol->stype > ParameterSymbol || !m_sources)
            return false;
        ZNumberFormatter source;
        if (!m_sources->CopyNumberFormatter(symbol->euid, source))
            return false;
        if (source.GetFixedDecimals() > m_formatter.GetFixedDecimals())
            m_formatter.SetFixedDecimals(source.GetFixedDecimals());
        return true;
    }

    [[gnu::noinline]] bool ModelRangeRule(const ASTNode* node)
    {
        const bool range = Walk(node->left.node);
        const ASTNode* count = node->right.node;
        if (count && (count->kind == UnaryPlus || count->kind == UnaryMinus))
            return Walk(count) || range;
        double from = 0.0;
        double to = 0.0;
        int steps = 0;
        if (!count || !node->left.node || !ModelRangeParameters(node, from, to, steps) || steps == 0)
            return range;
        return LiteralRule(QString::number((to - from) / steps, 'g', 6));
    }

    ZNumberFormatter& m_formatter;
    const ISymbolFormatterSource* m_sources;
    bool m_needsMoreDigits = false;
};

bool FoldsToInteger(const ASTNode* root)
{
    if (root->status != Folded)
        return false;
    const double value = root->cache.value;
    return std::fabs(value - std::round(value)) <= kIntegerTolerance;
}

}  // namespace

bool PrecisionHint(const ASTNode* root, ZNumberFormatter& formatter, const ISymbolFormatterSource* sources)
{
    if (!root)
        return false;
    PrecisionWalk walk(formatter, sources);
    const bool found = walk.Walk(root);
    if (found && walk.NeedsMoreDigits() && !FoldsToInteger(root) &&
        formatter.GetFixedDecimals() < kMinimumDecimalsWhenInexact)
        formatter.SetFixedDecimals(kMinimumDecimalsWhenInexact);
    return found;
}
