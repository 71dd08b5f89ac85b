#pragma once

#include <QtCore/QLatin1String>

// Keys of the numbered-name namespaces of the data library and the
// application. Other subsystems may add keys of their own through the name
// factory's SetNameTemplate.
namespace Namespaces::Key {
// QLatin1String's constructor from a pointer measures with strlen, which is
// no constant expression for every compiler; the array size is.
template <int N>
constexpr QLatin1String Literal(const char (&text)[N])
{
    return QLatin1String(text, N - 1);
}

inline constexpr QLatin1String Run = Literal("Run");
inline constexpr QLatin1String Set = Literal("Set");
inline constexpr QLatin1String Trial = Literal("Trial");
inline constexpr QLatin1String Calculation = Literal("Calculation");
inline constexpr QLatin1String CalcConstant = Literal("CalcConstant");
inline constexpr QLatin1String ModelRange = Literal("ModelRange");
inline constexpr QLatin1String RunParameter = Literal("RunParameter");
inline constexpr QLatin1String TrialParameter = Literal("TrialParameter");
inline constexpr QLatin1String WorkbookPage = Literal("WorkbookPage");
inline constexpr QLatin1String UserEnteredData = Literal("UserEnteredData");
inline constexpr QLatin1String TextEntry = Literal("TextEntry");
inline constexpr QLatin1String FFTSnapshot = Literal("FFTSnapshot");
inline constexpr QLatin1String ScopeSnapshot = Literal("ScopeSnapshot");
inline constexpr QLatin1String HistogramSnapshot = Literal("HistogramSnapshot");
inline constexpr QLatin1String SGFreqExp = Literal("SGFreqExp");
inline constexpr QLatin1String SGPhaseExp = Literal("SGPhaseExp");
inline constexpr QLatin1String SGAmplExp = Literal("SGAmplExp");
inline constexpr QLatin1String SGDCVExp = Literal("SGDCVExp");
inline constexpr QLatin1String SGSwitchExp = Literal("SGSwitchExp");
inline constexpr QLatin1String TrackedObject = Literal("TrackedObject");
inline constexpr QLatin1String CalibrationRun = Literal("CalibrationRun");
// The namespace of the default id, which no registry holds.
inline constexpr QLatin1String None = Literal("None");
}  // namespace Namespaces::Key
