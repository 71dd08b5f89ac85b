#pragma once

#include <QtCore/QtGlobal>

#include "data/calculator/tree/ExpressionAnalysis.h"

struct ASTNode;

namespace ZCalcParserLib {

// The semantic check as the parser service runs it over a new tree.
class IExpressionChecker {
public:
    struct Request {
        quint8 option = 1;         // the service's check option byte
        int expectedKind = 0;      // 9 or 10 for a run- or trial-parameter target
        bool targetIsPartner = false;  // the target is a detached copy standing for its partner
    };

    virtual ~IExpressionChecker() = default;
    // Marks the nodes, sets the assigned symbol's type and gives the analysis.
    virtual ExpressionAnalysis Check(ASTNode* root, const Request& request) = 0;
};

}  // namespace ZCalcParserLib
