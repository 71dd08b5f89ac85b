#pragma once

#include <QtCore/QString>

// The localisable names and name formats of the repository's built-in
// sources; each format's %1 stands for a number or a column name. The
// defaults are the reserved names that the interface language replaces.
struct BuiltInNames {
    QString senseAndControl = QStringLiteral("!SenseAndControl!");
    QString index = QStringLiteral("!Index!");
    QString frequency = QStringLiteral("!Frequency!");
    // Has no closing mark: saved workbooks carry it so.
    QString clock = QStringLiteral("!Clock");
    QString userEnteredData = QStringLiteral("!User Entered Data!");
    QString calculations = QStringLiteral("!Calculations!");
    QString experimentConstants = QStringLiteral("!Experiment Constants!");
    QString video = QStringLiteral("!Video!");
    QString spare;
    QString previewDataSet = QStringLiteral("!PreviewDataSet!");
    QString crossRun = QStringLiteral("!CrossRun!");
    QString crossRunStandardDeviation = QStringLiteral("!CrossRunStandardDeviation!");
    QString calibrationRun = QStringLiteral("!CalibrationRun!");
    QString videoAnalysis = QStringLiteral("!Video Analysis!");
    QString histogram = QStringLiteral("!Histogram!");
    QString binsFormat = QStringLiteral("!%1 Bins!");
    QString countsFormat = QStringLiteral("!%1 Counts!");
    QString fftFormat = QStringLiteral("!FFT %1!");
    QString frequencyFormat = QStringLiteral("!%1 Frequency!");
    QString userClockTimeFormat = QStringLiteral("!UserClockTime %1!");
    QString predictionSetFormat = QStringLiteral("!Prediction Set #%1!");
    QString preparingData = QStringLiteral("!Preparing Data!");
};

// Texts kept for column kinds that read them elsewhere or not at all: the
// time columns' texts (stored only), and the names calculated and
// model-range columns give their data sets.
struct ColumnTexts {
    QString time1 = QStringLiteral("!Time!");
    QString time2 = QStringLiteral("!Time!");
    QString time3 = QStringLiteral("!Time!");
    QString time4 = QStringLiteral("!Time!");
    QString timeSymbol = QStringLiteral("!t!");
    QString frequency = QStringLiteral("!Frequency!");
    QString model = QStringLiteral("!Model!");
    QString set = QStringLiteral("!Set!");
    QString range = QStringLiteral("!Range!");
    QString secondAggregate = QStringLiteral("!All Trials!");
};
