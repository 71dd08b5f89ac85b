#pragma once

#include "data/calculator/printers/ZCalcPrinter.h"

class FunctionTable;

// The function table that formulas are checked and printed with when their
// owner gives no other: one per process, made on first use, never changed.
const FunctionTable& SharedFunctionTable();
// Prints with the shared table and the look-ups of the process's repository
// and calculation manager.
FormulaPrintEnvironment DefaultPrintEnvironment();
