#pragma once

#include <array>
#include <optional>

// The page's curve-fit types: which model of the fit factory each one makes
// and the parameters it starts from.
struct GraphCurveFitType {
    // The fit factory's model code.
    int model = 0;
    // Start values p0, p1 ...; parameters past the model's count are not
    // used.
    std::array<double, 5> startValues{};
    // The one parameter the fit holds at its start value; -1 none.
    int fixedParameter = -1;
};

// Types 1 to 18; none for 0 (no fit) and for every other number.
std::optional<GraphCurveFitType> GraphCurveFitTypeOf(int pageType);
