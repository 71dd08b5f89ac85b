#pragma once

// The formula-language settings a formula is parsed and evaluated with.
struct ExpressionSettings {
    bool UsesDeg = false;  // trigonometric functions in degrees
    bool UsesDC = false;   // numbers written with a decimal comma
    bool UsesTM = false;   // a calculated column takes the row index as its independent variable
};
