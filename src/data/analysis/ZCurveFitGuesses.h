#pragma once

#include "data/analysis/ZCurveFitParameter.h"

#include <QtCore/QVector>

// What the start values are guessed from: the accepted points of a fit
// and their statistics.
struct ZCurveFitPoints {
    const double* x = nullptr;
    const double* y = nullptr;
    unsigned count = 0;
    double xMinimum = 0.0;
    double xMaximum = 0.0;
    double yMinimum = 0.0;
    double yMaximum = 0.0;
    double meanX = 0.0;
    double meanY = 0.0;
    // (maximum − minimum) · 0.5 + minimum.
    double middleY = 0.0;
    // Sample standard deviation of x.
    double spreadX = 0.0;
};

// The start values a fit gives the parameters whose guess flag is set,
// before each fit: simple statistics of the points for most types, an FFT
// frequency estimate and a phase read from the shape of the data for the
// periodic ones.
class ZCurveFitGuesses {
public:
    struct PhaseEstimate {
        double phase = 0.0;
        double angularFrequency = 0.0;
    };

    // Only parameters whose guess flag is set change; types without rules
    // change nothing.
    static void GuessInitialParameters(int type, QVector<ZCurveFitParameter>& parameters,
                                       const ZCurveFitPoints& points);
    // Offset, amplitude, frequency p2 and phase p3 of a sine (p0, p1) or a
    // damped sine (p4, p0).
    static void GuessSineParameters(QVector<ZCurveFitParameter>& parameters, int offset, int amplitude,
                                    const ZCurveFitPoints& points);
    // 2π·bin / (N·spacing) of the strongest line of the first N values, N
    // the largest power of two not above count and at most 4096; 0 for N
    // below 4, no values or no spacing.
    static double EstimateAngularFrequency(const double* y, unsigned count, double spacing);
    // Walks the points from one end of the x range to the other looking for
    // a return to the start value (a period), a peak and a middle crossing;
    // the phase is measured from the walk's first point. Without results
    // the phase is 0 and the frequency the one given.
    static PhaseEstimate EstimatePhase(const ZCurveFitPoints& points, double givenAngularFrequency);
};
