#pragma once

#include <QtCore/QChar>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace ZCalcParserLib {

// Setting up a user-defined fit function: its text, the choice of the
// independent variable and the parameter names.
class IUserCurveFitExpressionAccess {
public:
    virtual ~IUserCurveFitExpressionAccess() = default;
    // Starts over with the text as the only formula, every name a parameter.
    virtual void SetFormula(const QString& text) = 0;
    virtual QString GetText(bool markup) = 0;
    // The formula with "%1" where the independent variable's name stands.
    virtual QString GetTextTemplate() = 0;
    // The check code (3 without a formula); unknownCharacter for code 32.
    virtual int GetValidity(QChar& unknownCharacter) = 0;
    virtual int GetParameterCount(bool includeIndependent) const = 0;
    // True when the formula has any names.
    virtual bool GetParameterNames(bool includeIndependent, QStringList& names) const = 0;
    // The variable's position among the names; -1 when the formula has no such name.
    virtual int SetIndependentVariable(const QString& name) = 0;
    virtual int RenameIndependentVariable(const QString& currentName, const QString& newName) = 0;
};

}  // namespace ZCalcParserLib
