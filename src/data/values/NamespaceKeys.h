#pragma once

#include <QtCore/QLatin1String>

// Keys of the numbered-name namespaces of the data library and the
// application. Other subsystems may add keys of their own through the name
// factory's SetNameTemplate.
namespace Namespaces::Key {
inline constexpr QLatin1String Run{"Run"};
inline constexpr QLatin1String Set{"Set"};
inline constexpr QLatin1String Trial{"Trial"};
inline constexpr QLatin1String Calculation{"Calculation"};
inline constexpr QLatin1String CalcConstant{"CalcConstant"};
inline constexpr QLatin1String ModelRange{"ModelRange"};
inline constexpr QLatin1String RunParameter{"RunParameter"};
inline constexpr QLatin1String TrialParameter{"TrialParameter"};
inline constexpr QLatin1String WorkbookPage{"WorkbookPage"};
inline constexpr QLatin1String UserEnteredData{"UserEnteredData"};
inline constexpr QLatin1String TextEntry{"TextEntry"};
inline constexpr QLatin1String FFTSnapshot{"FFTSnapshot"};
inline constexpr QLatin1String ScopeSnapshot{"ScopeSnapshot"};
inline constexpr QLatin1String HistogramSnapshot{"HistogramSnapshot"};
inline constexpr QLatin1String SGFreqExp{"SGFreqExp"};
inline constexpr QLatin1String SGPhaseExp{"SGPhaseExp"};
inline constexpr QLatin1String SGAmplExp{"SGAmplExp"};
inline constexpr QLatin1String SGDCVExp{"SGDCVExp"};
inline constexpr QLatin1String SGSwitchExp{"SGSwitchExp"};
inline constexpr QLatin1String TrackedObject{"TrackedObject"};
inline constexpr QLatin1String CalibrationRun{"CalibrationRun"};
// The namespace of the default id, which no registry holds.
inline constexpr QLatin1String None{"None"};
}  // namespace Namespaces::Key
