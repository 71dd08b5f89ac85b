#include "core/numerics/SavitzkyGolay.h"

#include <algorithm>
#include <climits>

#include <QtCore/QDebug>

namespace {

using PowerSums = std::array<double, 2 * kMaxSavitzkyGolayOrder + 1>;

// Sums of offset^p over the window -nl..nr, for p = 0..2 order: the cells of
// the normal matrix of the fit.
PowerSums WindowPowerSums(int nl, int nr, int order)
{
    PowerSums sums{};
    sums[0] = 1.0;
    const int reach = std::max(nl, nr);
    for (int k = 1; k <= reach; ++k) {
        double power = 1.0;
        for (int p = 0; p <= 2 * order; ++p) {
            if (k <= nr)
                sums[p] += power;
            if (k <= nl)
                sums[p] += (p % 2 == 0) ? power : -power;
            power *= k;
        }
    }
    return sums;
}

double EvaluatePolynomial(const LuVector& coefficients, int order, int offset)
{
    double value = coefficients[order + 1];
    for (int i = order; i >= 1; --i)
        value = value * offset + coefficients[i];
    return value;
}

}  // namespace

int ComputeSavitzkyGolayCoefficients(std::span<double> c, int np, int nl, int nr, int ld, int m)
{
    if (nl < 0 || nr < 0 || ld < 0 || m < 0 || m > kMaxSavitzkyGolayOrder) {
        qWarning().noquote()
            << QStringLiteral("ComputeSavitzkyGolayCoefficients: invalid window %1/%2, "
                              "derivative %3 or order %4")
                   .arg(nl)
                   .arg(nr)
                   .arg(ld)
                   .arg(m);
        return -1;
    }
    const long long windowPoints = 1LL + nl + nr;
    if (np < windowPoints)
        return static_cast<int>(std::min<long long>(windowPoints, INT_MAX));
    if (c.size() <= static_cast<std::size_t>(np)) {
        qWarning().noquote()
            << QStringLiteral("ComputeSavitzkyGolayCoefficients: %1 weights do not fit in %2 "
                              "doubles")
                   .arg(np)
                   .arg(c.size());
        return -1;
    }

    std::fill(c.begin() + 1, c.begin() + np + 1, 0.0);
    const int order = static_cast<int>(std::min<long long>(m, windowPoints - 1));
    // The fitted polynomial has no term of a higher power.
    if (ld > order)
        return 0;

    const PowerSums sums = WindowPowerSums(nl, nr, order);
    const int size = order + 1;
    LuMatrix normal{};
    for (int i = 1; i <= size; ++i) {
        for (int j = 1; j <= size; ++j)
            normal[i][j] = sums[i + j - 2];
    }
    LuPivots pivots{};
    double parity = 1.0;
    LUDecompose(normal, size, pivots, parity);
    LuVector solution{};
    solution[ld + 1] = 1.0;
    LUBackSubstitute(normal, size, pivots, solution);

    for (int k = -nl; k <= nr; ++k)
        c[((np - k) % np) + 1] = EvaluatePolynomial(solution, order, k);
    return 0;
}
