#pragma once

#include <QtCore/QString>

#include <memory>

class QuarvoMacroOperation;

// The operators and functions of the equation language.
struct MacroNodeKind {
    const char* text;
    // The arguments the node reads; an equation giving fewer is refused.
    int minimumArguments;
    std::unique_ptr<QuarvoMacroOperation> (*create)();
};

// The kind an operator names exactly, or a function names in any letter
// case; null for any other text.
const MacroNodeKind* FindMacroNodeKind(const QString& text, bool isOperator);
