/*
 * Fits parameters by damped least squares and reports the outcome as a code from a table of texts.
 * Minimize sizes the work arrays, turns the control values into a call limit and a scaling mode,
 * and runs Lmdif, which alternates an outer loop (Jacobian, factorisation) with an inner loop of
 * trial steps. Lmdif leaves its residuals, the triangular factor and the pivots in Work, from
 * which Minimize then derives the norm and the standard errors. The residuals come from the
 * subclass through Evaluate, and a negative info from it ends the run at once.
 */
#include "data/analysis/lmmin.h"

#include <cminpack.h>

#include <algorithm>
#include <limits>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct LmminOutcomeTexts {
    const char* longText;
    const char* shortText;
};

// Indexed by outcome code, so the order must follow the constants from BelowUnderflow (0) to
// UserBreak (11).
constexpr LmminOutcomeTexts LmminOutcomes[] = {
    {"success (sum of squares below underflow limit)", "success (0)"},
    {"success (the relative error in the sum of squares is at most tol)", "success (f)"},
    {"success (the relative error between x and the solution is at most tol)", "success (p)"},
    {"success (both errors are at most tol)", "success (f,p)"},
    {"trapped by degeneracy (fvec is orthogonal to the columns of the jacobian)", "degenerate"},
    {"timeout (number of calls to fcn has reached maxcall*(n+1))", "call limit"},
    {"failure (ftol<tol: cannot reduce sum of squares any further)", "failed (f)"},
    {"failure (xtol<tol: cannot improve approximate solution any further)", "failed (p)"},
    {"failure (gtol<tol: cannot improve approximate solution any further)", "failed (o)"},
    {"exception (not enough memory)", "no memory"},
    {"fatal coding error (improper input parameters)", "invalid input"},
    {"exception (break requested within function evaluation)", "user break"},
};

// Relative to the first diagonal element of R: covar treats columns whose diagonal is not above
// this share of it as linearly dependent.
constexpr double LmminCovarianceTolerance = 1e-14;

double Squared(double v)
{
    return v * v;
}

}  // namespace

// The work arrays of one minimisation. cminpack's pivot indices count from 1.
struct lmmin::Work {
    // The Jacobian is stored by columns, m entries each, and the product is formed in size_t so
    // that it cannot overflow an int. diag starts at 1 because the unscaled mode uses it
    // unchanged. The zeros in ipvt are not valid pivots and so show that no factorisation has run.
    Work(int m, int n)
        : fvec(m), diag(n, 1.0), qtf(n), fjac(static_cast<size_t>(n) * m), wa1(n), wa2(n), wa3(n), wa4(m), ipvt(n, 0)
    {}

    std::vector<double> fvec;
    std::vector<double> diag;
    std::vector<double> qtf;
    std::vector<double> fjac;
    std::vector<double> wa1;
    std::vector<double> wa2;
    std::vector<double> wa3;
    std::vector<double> wa4;
    std::vector<int> ipvt;
};

QString lmmin::OutcomeText(int info)
{
    // The bounds check keeps the table index valid; a new code after UserBreak needs both a table
    // row and a wider check.
    return info >= 0 && info <= UserBreak ? QString::fromLatin1(LmminOutcomes[info].longText) : QString();
}

QString lmmin::OutcomeShortText(int info)
{
    return info >= 0 && info <= UserBreak ? QString::fromLatin1(LmminOutcomes[info].shortText) : QString();
}

lmmin::Control lmmin::DefaultControl(int maxcall)
{
    constexpr double tolerance = 30 * DBL_EPSILON;
    return Control{tolerance, tolerance, tolerance, tolerance, 100.0, maxcall, 1, 0};
}

void lmmin::Minimize(int n, double* parameters, int m, double* standardErrors, const Control& control,
                     Status& status)
{
    // Negative sizes are clamped only for the allocations and the fill; Lmdif gets the original n
    // and m and rejects them as InvalidInput.
    const int count = std::max(n, 0);
    Work work(std::max(m, 0), count);
    // Zeroed before the run, so that each early return below leaves defined values.
    if (standardErrors != nullptr)
        std::fill(standardErrors, standardErrors + count, 0.0);

    int info = 0;
    int nfev = 0;
    // Mode 1 takes the scale from the Jacobian's column norms, mode 2 keeps the ones in diag.
    const int mode = control.scale_diag != 0 ? 1 : 2;
    // In 64 bits: a large limit times n + 1 would overflow an int; the
    // evaluation count is an int, so more than its largest cannot be made.
    const std::int64_t calls = static_cast<std::int64_t>(control.maxcall) * (static_cast<std::int64_t>(count) + 1);
    // With maxcall 10000 and 3 parameters the limit is 40000.
    const int maxfev = static_cast<int>(std::min<std::int64_t>(calls, std::numeric_limits<int>::max()));
    Lmdif(m, n, parameters, work, control, maxfev, mode, info, nfev);
    PrintOut(n, parameters, m, work.fvec.data(), control.printflags, -1, info, nfev);

    // This is the norm itself, not the sum of squares: residuals 3 and 4 give 5.
    status.fnorm = m > 0 ? enorm(m, work.fvec.data()) : 0.0;
    status.nfev = nfev;
    // A subclass may stop with any negative number; callers see the single code UserBreak, which
    // also has a text.
    status.info = info < 0 ? UserBreak : info;

    // A start already at the underflow limit succeeds before qrfac has run. Its pivots are still
    // 0, and covar would use them as indices from 1.
    const bool factorised = count > 0 && std::all_of(work.ipvt.begin(), work.ipvt.end(),
                                                     [count](int pivot) { return pivot >= 1 && pivot <= count; });
    if (status.info > BothConverged || !factorised)
        return;
    // Overwrites the factor R in fjac with the covariance, in the original parameter order. R
    // belongs to the last Jacobian formed, which was taken before the final accepted step.
    covar(n, work.fjac.data(), m, work.ipvt.data(), LmminCovarianceTolerance, work.wa1.data());
    if (standardErrors == nullptr)
        return;
    for (int j = 0; j < n; ++j) {
        // Element (j, j) of a matrix whose columns lie m apart. The test below gives 0 rather than
        // the root of a negative or NaN variance.
        const double variance = work.fjac[static_cast<size_t>(j) * m + j];
        standardErrors[j] = variance > 0 ? std::sqrt(variance) : 0.0;
    }
}

// MINPACK's lmdif outer loop as lmfit 3 has it. Four of its rules cannot be
// had by calling cminpack's lmdif: the difference step never falls to 0 at
// x = 0, the step bound is capped by the first trial's length only, the
// stringent tests are taken in the order 5, 6, 7, 8 with the first winning,
// and a step to a norm at the underflow limit ends with success (0).
// cminpack's enorm sums small and large components at MINPACK's own
// thresholds rather than √DBL_MIN and √DBL_MAX / n; the two differ only in
// rounding.
void lmmin::Lmdif(int m, int n, double* x, Work& w, const Control& control, int maxfev, int mode, int& info,
                  int& nfev)
{
    constexpr double p1 = 0.1;
    constexpr double p5 = 0.5;
    constexpr double p25 = 0.25;
    constexpr double p75 = 0.75;
    constexpr double p0001 = 1.0e-4;
    const double factor = control.stepbound;

    nfev = 0;
    info = 0;
    // Fewer residuals than parameters cannot determine the fit, and a step bound of zero or less
    // would leave no room for a first step.
    if (n <= 0 || m < n || control.ftol < 0 || control.xtol < 0 || control.gtol < 0 || maxfev <= 0 || factor <= 0) {
        info = InvalidInput;
        return;
    }
    if (mode == 2 && std::any_of(w.diag.begin(), w.diag.end(), [](double d) { return d <= 0; })) {
        info = InvalidInput;
        return;
    }

    double* fvec = w.fvec.data();
    double* fjac = w.fjac.data();
    double* diag = w.diag.data();
    double* qtf = w.qtf.data();
    double* wa1 = w.wa1.data();
    double* wa2 = w.wa2.data();
    double* wa3 = w.wa3.data();
    double* wa4 = w.wa4.data();
    int* ipvt = w.ipvt.data();
    const auto column = [m, fjac](int j) { return fjac + static_cast<size_t>(j) * m; };

    int iter = 0;
    Evaluate(x, m, fvec, info, 0);
    ++nfev;
    PrintOut(n, x, m, fvec, control.printflags, 0, 0, nfev);
    if (info < 0)
        return;
    // Later steps divide by fnorm, so a norm this small must end the run here.
    double fnorm = enorm(m, fvec);
    if (fnorm <= DBL_MIN) {
        info = BelowUnderflow;
        return;
    }

    // A relative step near the square root of the function's error balances truncation against
    // rounding. The default epsilon of 30 * DBL_EPSILON gives about 8.2e-8.
    const double eps = std::sqrt(std::max(control.epsilon, DBL_EPSILON));
    double par = 0.0;
    double delta = 0.0;
    double xnorm = 0.0;
    for (;;) {
        // Forward-difference Jacobian.
        for (int j = 0; j < n; ++j) {
            const double temp = x[j];
            // The floor eps * eps keeps the divisor above 0 when the parameter is 0; at 2 the
            // default step is about 1.6e-7.
            const double step = std::max(eps * eps, eps * std::fabs(temp));
            x[j] = temp + step;
            info = 0;
            Evaluate(x, m, wa4, info, iter);
            ++nfev;
            PrintOut(n, x, m, wa4, control.printflags, 1, iter, nfev);
            if (info < 0)
                return;
            double* fj = column(j);
            for (int i = 0; i < m; ++i)
                fj[i] = (wa4[i] - fvec[i]) / step;
            x[j] = temp;
        }

        // Factorises with column pivoting. The part of fjac above the diagonal becomes R and the
        // rest the Householder vectors; wa1 receives R's diagonal and wa2 the column norms of the
        // Jacobian.
        qrfac(m, n, fjac, m, 1, ipvt, n, wa1, wa2, wa3);

        if (iter == 0) {
            if (mode != 2) {
                // A zero column would give a zero scale, so it gets 1 instead.
                for (int j = 0; j < n; ++j)
                    diag[j] = wa2[j] == 0 ? 1.0 : wa2[j];
            }
            for (int j = 0; j < n; ++j)
                wa3[j] = diag[j] * x[j];
            xnorm = enorm(n, wa3);
            // The bound is relative to the scaled start: a scaled norm of 5 with factor 100 gives
            // 500. A start at the origin uses the factor itself.
            delta = factor * xnorm;
            if (delta == 0)
                delta = factor;
        }

        // qtf = Qᵀ·fvec; the diagonal of R goes back into fjac.
        std::copy(fvec, fvec + m, wa4);
        for (int j = 0; j < n; ++j) {
            double* fj = column(j);
            // Applies column j's reflection to wa4. A zero here means that there is no reflection
            // to apply. The vector must be used before the diagonal of R replaces its first
            // element below.
            if (fj[j] != 0) {
                double sum = 0.0;
                for (int i = j; i < m; ++i)
                    sum += fj[i] * wa4[i];
                const double temp = -sum / fj[j];
                for (int i = j; i < m; ++i)
                    wa4[i] += fj[i] * temp;
            }
            fj[j] = wa1[j];
            qtf[j] = wa4[j];
        }

        double gnorm = 0.0;
        for (int j = 0; j < n; ++j) {
            // Column j of R belongs to original column l, and wa2 is in original order. gnorm
            // becomes the largest cosine between the residuals and a Jacobian column.
            const int l = ipvt[j] - 1;
            if (wa2[l] == 0)
                continue;
            const double* fj = column(j);
            double sum = 0.0;
            for (int i = 0; i <= j; ++i)
                sum += fj[i] * (qtf[i] / fnorm);
            gnorm = std::max(gnorm, std::fabs(sum / wa2[l]));
        }
        if (gnorm <= control.gtol) {
            info = Degenerate;
            return;
        }
        // The scales may only grow, so a column that shrinks for a while does not loosen the bound
        // on its parameter. The first iteration has just set them.
        if (iter != 0 && mode != 2) {
            for (int j = 0; j < n; ++j)
                diag[j] = std::max(diag[j], wa2[j]);
        }

        double ratio = 0.0;
        // A rejected step repeats only this loop, with a smaller bound and the same factorisation;
        // a new Jacobian is formed once a step is accepted.
        do {
            // Puts the solution in wa1, to be negated into the step, and updates par, whose
            // previous value is the starting guess. wa2, wa3 and wa4 are overwritten as work
            // space.
            lmpar(n, fjac, m, ipvt, diag, qtf, delta, &par, wa1, wa2, wa3, wa4);
            for (int j = 0; j < n; ++j) {
                wa1[j] = -wa1[j];
                wa2[j] = x[j] + wa1[j];
                wa3[j] = diag[j] * wa1[j];
            }
            const double pnorm = enorm(n, wa3);
            // True for the first trial only: by then there has been one evaluation at the start
            // and n for the Jacobian.
            if (nfev <= 1 + n)
                delta = std::min(delta, pnorm);

            info = 0;
            // The trial goes to wa2 and wa4, so x and fvec still hold the last accepted point if
            // it is rejected or stopped.
            Evaluate(wa2, m, wa4, info, iter);
            ++nfev;
            PrintOut(n, wa2, m, wa4, control.printflags, 2, iter, nfev);
            if (info < 0)
                return;
            const double fnorm1 = enorm(m, wa4);

            // Relative fall of the sum of squares: a norm going from 2 to 1 gives 0.75. A norm ten
            // times larger or more, or NaN, counts as -1.
            const double actred = p1 * fnorm1 < fnorm ? 1 - Squared(fnorm1 / fnorm) : -1.0;
            for (int j = 0; j < n; ++j) {
                wa3[j] = 0;
                // Undoes the pivoting, so that wa3 becomes R times the permuted step, the linear
                // model's change in the residuals.
                const double temp = wa1[ipvt[j] - 1];
                const double* fj = column(j);
                for (int i = 0; i <= j; ++i)
                    wa3[i] += fj[i] * temp;
            }
            const double temp1 = enorm(n, wa3) / fnorm;
            const double temp2 = std::sqrt(par) * pnorm / fnorm;
            // With squared terms 0.5 and 0.1 the predicted reduction is 0.7 and the directional
            // derivative -0.6.
            const double prered = Squared(temp1) + Squared(temp2) / p5;
            const double dirder = -(Squared(temp1) + Squared(temp2));
            ratio = prered != 0 ? actred / prered : 0.0;

            if (ratio <= p25) {
                // Shrinks by half if the sum did not grow, otherwise by the minimum of a fitted
                // parabola but to no less than a tenth: dirder -0.6 and actred -0.5 give about
                // 0.35. Dividing par by the same factor raises the damping.
                double temp = actred >= 0 ? p5 : p5 * dirder / (dirder + p5 * actred);
                if (p1 * fnorm1 >= fnorm || temp < p1)
                    temp = p1;
                delta = temp * std::min(delta, pnorm / p1);
                par /= temp;
            } else if (par == 0 || ratio >= p75) {
                // The model predicted well or the step was undamped, so the bound becomes twice
                // the step length and the damping is halved.
                delta = pnorm / p5;
                par *= p5;
            }

            if (ratio >= p0001) {
                for (int j = 0; j < n; ++j) {
                    // x must take the trial value before wa2 is reused for the scaled parameters.
                    x[j] = wa2[j];
                    wa2[j] = diag[j] * x[j];
                }
                std::copy(wa4, wa4 + m, fvec);
                xnorm = enorm(n, wa2);
                fnorm = fnorm1;
                ++iter;
            }

            if (fnorm <= DBL_MIN) {
                info = BelowUnderflow;
                return;
            }
            info = 0;
            // The codes add up: 1 for the sum of squares and 2 for the parameters make
            // BothConverged, 3.
            if (std::fabs(actred) <= control.ftol && prered <= control.ftol && p5 * ratio <= 1)
                info = SumOfSquaresConverged;
            if (delta <= control.xtol * xnorm)
                info += ParametersConverged;
            if (info != 0)
                return;
            // Tested after a trial step only, so a Jacobian under way is completed first.
            // Convergence on the last call takes precedence.
            if (nfev >= maxfev) {
                info = CallLimit;
                return;
            }
            // The same tests at machine precision: tolerances smaller than this cannot be met, so
            // going on would not help.
            if (std::fabs(actred) <= DBL_EPSILON && prered <= DBL_EPSILON && p5 * ratio <= 1) {
                info = NoFurtherReduction;
                return;
            }
            if (delta <= DBL_EPSILON * xnorm) {
                info = NoFurtherImprovement;
                return;
            }
            if (gnorm <= DBL_EPSILON) {
                info = OrthogonalGradient;
                return;
            }
        } while (ratio < p0001);
    }
}

void lmmin::PrintOut(int n, const double* parameters, int m, const double* residuals, int printflags, int kind,
                     int iteration, int evaluations)
{
    if (printflags == 0)
        return;
    if (printflags & 1) {
        // The stage texts are padded to one width, so that the parameters after them line up.
        switch (kind) {
        case 2: std::printf("trying step in gradient direction  "); break;
        case 1: std::printf("determining gradient (iteration %2d)", iteration); break;
        case 0: std::printf("starting minimization              "); break;
        case -1: std::printf("terminated after %3d evaluations   ", evaluations); break;
        default: break;
        }
    }
    if (printflags & 2) {
        std::printf("  par: ");
        for (int i = 0; i < n; ++i)
            std::printf(" %18.11g", parameters[i]);
        std::printf(" => norm: %18.11g", m > 0 ? enorm(m, residuals) : 0.0);
    }
    if (printflags & 3)
        std::printf("\n");
    // Bit 8 lists the residuals at every call, bit 4 only at the end.
    if ((printflags & 8) || ((printflags & 4) && kind == -1)) {
        std::printf("  residuals:\n");
        for (int i = 0; i < m; ++i)
            std::printf("    fvec[%2d]=%12g\n", i, residuals[i]);
    }
}
