#pragma once

// A number written in or computed by a formula, as a whole count: truncated
// and held within 0..largest, NaN as 0. Every conversion of a formula value
// to an integer goes through here, because a double outside the integer's
// range (1e300, infinity, NaN) does not convert.
constexpr int WholeCountWithin(double number, int largest)
{
    if (!(number > 0.0))
        return 0;
    if (number >= static_cast<double>(largest))
        return largest;
    return static_cast<int>(number);
}
