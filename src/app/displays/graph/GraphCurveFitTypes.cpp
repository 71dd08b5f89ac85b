/*
 * Turns the page's curve-fit number into a fit model, its start values and the parameter held
 * fixed, by position in one constant table.
 */
#include "app/displays/graph/GraphCurveFitTypes.h"

#include "data/analysis/ZCurveFitFunctions.h"

#include <iterator>

namespace {

// By page type, from 1 on.
const GraphCurveFitType kGraphCurveFitTypes[] = {
    {ZCurveFitType::Polynomial, {0}, -1},                  // 1 constant
    {ZCurveFitType::Polynomial, {0, 1}, -1},               // 2 line
    {ZCurveFitType::Polynomial, {0, 0, 1}, -1},            // 3 quadratic
    {ZCurveFitType::Polynomial, {0, 0, 0, 0}, -1},         // 4 cubic
    {ZCurveFitType::Power, {0, 0, 0, 3}, 2},               // 5
    {ZCurveFitType::Inverse, {0, 1, 0}, 2},                // 6
    {ZCurveFitType::InverseSquare, {0, 1, 0}, 2},          // 7
    {ZCurveFitType::InverseNth, {0, 0, 0, 0}, -1},         // 8
    {ZCurveFitType::Exponential, {0, 0, 0, 0, 0}, -1},     // 9
    {ZCurveFitType::LogNatural, {1, 1, 0, 0}, 3},          // 10
    {ZCurveFitType::ExponentialBase10, {0, 0, 0}, -1},     // 11
    {ZCurveFitType::LogBase10, {0, 0, 0, 0}, -1},          // 12
    {ZCurveFitType::InverseExponential, {0, 0, 0, 0}, -1}, // 13
    {ZCurveFitType::Sine, {0, 1, 1, 0}, -1},               // 14
    {ZCurveFitType::Sine, {0, 0, 0, 0}, -1},               // 15
    {ZCurveFitType::Gaussian, {1, 1, 1, 0}, -1},           // 16
    {ZCurveFitType::CosineSquared, {0, 1, 1, 0}, -1},      // 17
    {ZCurveFitType::ExponentialNatural, {0, 1, 0.1}, -1},  // 18
};

}  // namespace

std::optional<GraphCurveFitType> GraphCurveFitTypeOf(int pageType)
{
    // The table's size sets the upper bound, so a row appended at the end is reachable without a
    // change here. A row inserted in the middle would shift the meaning of every later page type.
    if (pageType < 1 || pageType > static_cast<int>(std::size(kGraphCurveFitTypes)))
        return std::nullopt;
    // Page types count from 1 and rows from 0: type 14 reads row 13, a sine starting at 0, 1, 1,
    // 0, while type 15 reads the same model with all zeros. The caller gets a copy.
    return kGraphCurveFitTypes[pageType - 1];
}
