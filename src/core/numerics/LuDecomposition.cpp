#include "core/numerics/LuDecomposition.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QtCore/QDebug>

namespace {

// The single-precision tiny pivot the decomposition has always used, so that
// results of a singular system stay what they were.
const double kTinyPivot = static_cast<double>(1.0e-20f);

bool IsValidSize(int n)
{
    return n >= 1 && n <= kLuMaxSize;
}

}  // namespace

bool LUDecompose(LuMatrix& a, int n, LuPivots& indx, double& parity)
{
    if (!IsValidSize(n)) {
        qWarning().noquote() << QStringLiteral("LUDecompose: size %1 is outside 1..%2")
                                    .arg(n)
                                    .arg(kLuMaxSize);
        return false;
    }

    LuVector scale{};
    parity = 1.0;
    for (int i = 1; i <= n; ++i) {
        double big = 0.0;
        for (int j = 1; j <= n; ++j)
            big = std::max(big, std::fabs(a[i][j]));
        if (big == 0.0)
            qDebug().noquote() << QStringLiteral("Singular matrix in routine LUDCMP");
        scale[i] = 1.0 / big;
    }

    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i < j; ++i) {
            double sum = a[i][j];
            for (int k = 1; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        // A zero row scales to infinity times zero, which never wins; the
        // diagonal row stays the pivot then.
        int pivotRow = j;
        double big = 0.0;
        for (int i = j; i <= n; ++i) {
            double sum = a[i][j];
            for (int k = 1; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const double merit = scale[i] * std::fabs(sum);
            if (merit >= big) {
                big = merit;
                pivotRow = i;
            }
        }
        if (pivotRow != j) {
            std::swap(a[pivotRow], a[j]);
            parity = -parity;
            scale[pivotRow] = scale[j];
        }
        indx[j] = pivotRow;
        if (a[j][j] == 0.0)
            a[j][j] = kTinyPivot;
        if (j < n) {
            for (int i = j + 1; i <= n; ++i)
                a[i][j] /= a[j][j];
        }
    }
    return true;
}

bool LUBackSubstitute(const LuMatrix& a, int n, const LuPivots& indx, LuVector& b)
{
    if (!IsValidSize(n))
        return false;
    for (int i = 1; i <= n; ++i) {
        if (indx[i] < 1 || indx[i] > n)
            return false;
    }

    // Forward substitution in pivot order; the sums start at the first
    // non-zero entry, which spares the leading zeros of a unit vector.
    int firstNonZero = 0;
    for (int i = 1; i <= n; ++i) {
        const int pivotRow = indx[i];
        double sum = b[pivotRow];
        b[pivotRow] = b[i];
        if (firstNonZero != 0) {
            for (int j = firstNonZero; j < i; ++j)
                sum -= a[i][j] * b[j];
        } else if (sum != 0.0) {
            firstNonZero = i;
        }
        b[i] = sum;
    }
    for (int i = n; i >= 1; --i) {
        double sum = b[i];
        for (int j = i + 1; j <= n; ++j)
            sum -= a[i][j] * b[j];
        b[i] = sum / a[i][i];
    }
    return true;
}
