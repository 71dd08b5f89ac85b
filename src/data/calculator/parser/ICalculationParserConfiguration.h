#pragma once

#include <QtCore/QtGlobal>

#include "data/calculator/expressions/ExpressionSettings.h"

namespace ZCalcParserLib {

// The settings of the parser service that new formulas take.
class ICalculationParserConfiguration {
public:
    virtual ~ICalculationParserConfiguration() = default;
    virtual bool GetDecimalComma() const = 0;
    virtual void SetDecimalComma(bool decimalComma) = 0;
    // The degrees setting of new formulas.
    virtual bool GetFlagA() const = 0;
    virtual void SetFlagA(bool flag) = 0;
    // The row-index setting of new formulas.
    virtual bool GetFlagB() const = 0;
    virtual void SetFlagB(bool flag) = 0;
    // Degrees, decimal comma and row index, in this order.
    virtual void GetFlags(ExpressionSettings& settings) const = 0;
    virtual void SetCheckOption(quint8 option) = 0;
    virtual quint8 GetCheckOption() const = 0;
};

}  // namespace ZCalcParserLib
