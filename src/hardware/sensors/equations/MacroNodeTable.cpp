/*
 * Maps the text of an operator or function token to the factory for its node. FindMacroNodeKind
 * searches one of two constant tables, chosen by the caller's isOperator flag, and returns a
 * pointer into it. That pointer stays valid for the whole run and must not be deleted. The
 * argument minimum is only stored here; checking it is left to the caller.
 */
#include "hardware/sensors/equations/MacroNodeTable.h"

#include "hardware/sensors/equations/MacroArithmeticNodes.h"
#include "hardware/sensors/equations/MacroBloodPressureNodes.h"
#include "hardware/sensors/equations/MacroDeviceNodes.h"
#include "hardware/sensors/equations/MacroPhysiologyNodes.h"
#include "hardware/sensors/equations/MacroSignalNodes.h"
#include "hardware/sensors/equations/MacroWeatherNodes.h"
#include "hardware/sensors/equations/QuarvoMacroOpSmooth.h"

namespace {

// Gives each node class a plain function of the same signature, which is what a table row can
// point to. Every call makes a new node, so two uses of sum in one equation keep separate totals.
template <class Node>
std::unique_ptr<QuarvoMacroOperation> MakeMacroNode()
{
    return std::make_unique<Node>();
}

// Two operands each, matching the two children that BuildFromInfix gives an operator when it
// combines it.
const MacroNodeKind MacroOperators[] = {
    {"+", 2, MakeMacroNode<QuarvoMacroOpAdd>},
    {"-", 2, MakeMacroNode<QuarvoMacroOpSubtract>},
    {"*", 2, MakeMacroNode<QuarvoMacroOpMultiply>},
    {"/", 2, MakeMacroNode<QuarvoMacroOpDivide>},
    {"^", 2, MakeMacroNode<QuarvoMacroOpPower>},
    {"%", 2, MakeMacroNode<QuarvoMacroOpMod>},
};

// The number is a minimum, not an exact count: diff accepts a third argument and combine any
// number. The first match wins, so names must differ by more than letter case.
const MacroNodeKind MacroFunctions[] = {
    {"sqrt", 1, MakeMacroNode<QuarvoMacroOpSquareRoot>},
    {"log", 1, MakeMacroNode<QuarvoMacroOpLog>},
    {"ln", 1, MakeMacroNode<QuarvoMacroOpLn>},
    {"sin", 1, MakeMacroNode<QuarvoMacroOpSin>},
    {"cos", 1, MakeMacroNode<QuarvoMacroOpCos>},
    {"tan", 1, MakeMacroNode<QuarvoMacroOpTan>},
    {"asin", 1, MakeMacroNode<QuarvoMacroOpASin>},
    {"acos", 1, MakeMacroNode<QuarvoMacroOpACos>},
    {"atan", 1, MakeMacroNode<QuarvoMacroOpATan>},
    {"atan2", 2, MakeMacroNode<QuarvoMacroOpATan2>},
    {"deriv", 1, MakeMacroNode<QuarvoMacroOpDerivative>},
    {"combine", 1, MakeMacroNode<QuarvoMacroOpCombine>},
    {"chgfilter", 2, MakeMacroNode<QuarvoMacroOpChgFilter>},
    {"filter", 3, MakeMacroNode<QuarvoMacroOpFilter>},
    {"sum", 1, MakeMacroNode<QuarvoMacroOpSum>},
    {"last", 2, MakeMacroNode<QuarvoMacroOpLast>},
    {"cache", 1, MakeMacroNode<QuarvoMacroOpCache>},
    {"limit", 3, MakeMacroNode<QuarvoMacroOpLimit>},
    {"smooth", 2, MakeMacroNode<QuarvoMacroOpSmooth>},
    {"diff", 2, MakeMacroNode<QuarvoMacroOpDiff>},
    {"count", 2, MakeMacroNode<QuarvoMacroOpCount>},
    {"dewpoint", 2, MakeMacroNode<QuarvoMacroOpDewPoint>},
    {"windchill", 2, MakeMacroNode<QuarvoMacroOpWindChill>},
    {"heatindex", 2, MakeMacroNode<QuarvoMacroOpHeatIndex>},
    {"bloodpressure", 1, MakeMacroNode<QuarvoMacroOpBloodPressure>},
    {"bpmap", 1, MakeMacroNode<QuarvoMacroOpBPMAP>},
    {"systolic", 1, MakeMacroNode<QuarvoMacroOpSystolic>},
    {"diastolic", 1, MakeMacroNode<QuarvoMacroOpDiastolic>},
    {"bppulse", 1, MakeMacroNode<QuarvoMacroOpBPPulse>},
    {"bppeak", 1, MakeMacroNode<QuarvoMacroOpBPPeak>},
    {"usound", 2, MakeMacroNode<QuarvoMacroOpUSound>},
    {"bitpodpos", 3, MakeMacroNode<QuarvoMacroOpBitpodPos>},
    {"integral", 1, MakeMacroNode<QuarvoMacroOpIntegral>},
    {"max", 1, MakeMacroNode<QuarvoMacroOpMax>},
    // The value; the breakpoints that follow are checked as they are read.
    {"table", 1, MakeMacroNode<QuarvoMacroOpTable>},
    {"timestamp", 2, MakeMacroNode<QuarvoMacroOpTimestamp>},
    {"ekgbeat", 2, MakeMacroNode<QuarvoMacroOpEKGBeat>},
    {"perbreathvolume", 3, MakeMacroNode<QuarvoMacroOpPerBreathVolume>},
    {"gmIntervalCount", 1, MakeMacroNode<QuarvoMacroOpGMIntervalCount>},
};

}  // namespace

// The two tables are kept apart: an operator that is not found gives null without a look at the
// functions.
const MacroNodeKind* FindMacroNodeKind(const QString& text, bool isOperator)
{
    if (isOperator) {
        for (const MacroNodeKind& kind : MacroOperators) {
            if (text == QLatin1String(kind.text))
                return &kind;
        }
        return nullptr;
    }
    for (const MacroNodeKind& kind : MacroFunctions) {
        // The whole text has to match, so "SQRT" finds sqrt, but "atan" does not stop at atan2.
        if (text.compare(QLatin1String(kind.text), Qt::CaseInsensitive) == 0)
            return &kind;
    }
    return nullptr;
}
