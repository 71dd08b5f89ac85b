#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QLoggingCategory>

// Everything the scanner, the grammar, the parser service and the tree dumps
// print for diagnosis goes to this one category. It is off by default, so
// production parses print nothing; enable it with the rule
// "kelvane.calculator.formula.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcFormulaDebug)

// The longest text one report may carry, terminating NUL included; a longer
// text is cut there.
constexpr int kFormulaReportBytes = 1024;

// Formats at most kFormulaReportBytes - 1 bytes and sends them to the
// category. With line above 0 the text is prefixed by "<line>: error: ".
// The format is always one of ours: user text only ever goes in as an
// argument. Returns true.
bool ReportError(int line, const char* format, ...) __attribute__((format(printf, 2, 3)));

// "%<width>.<precision>g" with a decimal point whatever the C locale says.
QByteArray FormatGeneral(double value, int width, int precision);
