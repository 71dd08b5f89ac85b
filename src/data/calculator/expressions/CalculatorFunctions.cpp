#include "data/calculator/expressions/CalculatorFunctions.h"

#include "data/calculator/parser/FunctionTable.h"

const FunctionTable& SharedFunctionTable()
{
    static const FunctionTable table;
    return table;
}

FormulaPrintEnvironment DefaultPrintEnvironment()
{
    FormulaPrintEnvironment environment;
    environment.functions = &SharedFunctionTable();
    return environment;
}
