#include "data/calculator/expressions/CalculatorFunctions.h"

#include "data/calculator/parser/FunctionTable.h"
#include "data/calculator/printers/RepositoryPrintLookups.h"

const FunctionTable& SharedFunctionTable()
{
    static const FunctionTable table;
    return table;
}

FormulaPrintEnvironment DefaultPrintEnvironment()
{
    FormulaPrintEnvironment environment;
    environment.functions = &SharedFunctionTable();
    environment.lookups = &RepositoryPrintLookups::OfProcess();
    return environment;
}
