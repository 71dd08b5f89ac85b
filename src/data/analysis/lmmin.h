#pragma once

#include <QtCore/QString>

// Minimises the sum of squares of m residuals over n parameters by Moré's
// Levenberg-Marquardt method with a forward-difference Jacobian, then
// returns the parameters' standard errors from the covariance of the fit.
// A subclass supplies the residuals by overriding Evaluate. Runs on the
// caller's thread and keeps nothing between calls.
//
// The outer loop is our own (see Lmdif); the QR factorisation, the
// Levenberg-Marquardt step, the Euclidean norm and the covariance are
// cminpack's.
class lmmin {
public:
    struct Control {
        // Relative error wanted in the sum of squares.
        double ftol;
        // Relative error wanted in the parameters.
        double xtol;
        // Orthogonality wanted between the residuals and the Jacobian.
        double gtol;
        // Relative error of the residual function; sets the difference step.
        double epsilon;
        // Factor of the initial step bound.
        double stepbound;
        // At most maxcall * (n + 1) evaluations.
        int maxcall;
        // Non-zero: scale the variables by the Jacobian's column norms.
        int scale_diag;
        // What PrintOut writes: 1 the stage, 2 the parameters, 8 (4 at the
        // end) the residuals; 0 nothing.
        int printflags;
    };

    struct Status {
        double fnorm = 0.0;
        int nfev = 0;
        int info = 0;
    };

    // Outcome codes (Status::info).
    static constexpr int BelowUnderflow = 0;
    static constexpr int SumOfSquaresConverged = 1;
    static constexpr int ParametersConverged = 2;
    static constexpr int BothConverged = 3;
    static constexpr int Degenerate = 4;
    static constexpr int CallLimit = 5;
    static constexpr int NoFurtherReduction = 6;
    static constexpr int NoFurtherImprovement = 7;
    static constexpr int OrthogonalGradient = 8;
    static constexpr int NoMemory = 9;
    static constexpr int InvalidInput = 10;
    static constexpr int UserBreak = 11;

    // The texts of an outcome code; empty outside 0 to 11.
    static QString OutcomeText(int info);
    static QString OutcomeShortText(int info);

    // What the curve fits pass: every tolerance 30 * DBL_EPSILON, step
    // bound 100, scaled, silent.
    static Control DefaultControl(int maxcall = 10000);

    virtual ~lmmin() = default;

    // Minimises from the n parameters given and leaves the solution there.
    // standardErrors (n doubles, may be null) get the unscaled standard
    // errors, from the inverse of JᵀJ, for outcomes 0 to 3; 0 otherwise.
    void Minimize(int n, double* parameters, int m, double* standardErrors, const Control& control, Status& status);

protected:
    // Writes progress to standard output as the flags ask: kind 0 start,
    // 1 Jacobian, 2 trial step, -1 the end (iteration then holds the
    // outcome code).
    virtual void PrintOut(int n, const double* parameters, int m, const double* residuals, int printflags,
                          int kind, int iteration, int evaluations);
    // Fills the m residuals at the parameters; a negative info asks the
    // minimiser to stop. iteration counts the accepted steps.
    virtual void Evaluate(const double* parameters, int m, double* residuals, int& info, int iteration) = 0;

private:
    struct Work;
    void Lmdif(int m, int n, double* x, Work& work, const Control& control, int maxfev, int mode, int& info,
               int& nfev);
};
