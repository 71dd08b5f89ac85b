/*
 * These setters hand the repository the texts it uses for names, one string at a time, without
 * touching existing columns or announcing a change. Texts are stored as given, an empty one
 * included, and the last call wins. Since nothing is renamed afterwards, a text has to be set
 * before the things that are to carry it are named. Two setters pass their text on to a
 * measurement class instead of keeping it in the repository.
 */
#include "data/repository/ZDataRepository.h"

#include "data/measurements/independent/ZTimeMeasurement.h"
#include "data/measurements/entered/ZUserEnteredDataMeasurement.h"

// Each setter only replaces the stored text: what was named before keeps its
// name.

void ZDataRepository::SetIndexName(const QString& text)
{
    m_names.index = text;
}

void ZDataRepository::SetFrequencyName(const QString& text)
{
    m_names.frequency = text;
}

void ZDataRepository::SetClockName(const QString& text)
{
    m_names.clock = text;
}

void ZDataRepository::SetUserEnteredDataName(const QString& text)
{
    m_names.userEnteredData = text;
}

void ZDataRepository::SetSenseAndControlName(const QString& text)
{
    m_names.senseAndControl = text;
}

void ZDataRepository::SetCalculationsName(const QString& text)
{
    m_names.calculations = text;
}

void ZDataRepository::SetExperimentConstantsName(const QString& text)
{
    m_names.experimentConstants = text;
}

void ZDataRepository::SetVideoName(const QString& text)
{
    m_names.video = text;
}

void ZDataRepository::SetSpareName(const QString& text)
{
    m_names.spare = text;
}

void ZDataRepository::SetPreviewDataSetName(const QString& text)
{
    m_names.previewDataSet = text;
}

void ZDataRepository::SetCrossRunName(const QString& text)
{
    m_names.crossRun = text;
}

void ZDataRepository::SetCrossRunStandardDeviationName(const QString& text)
{
    m_names.crossRunStandardDeviation = text;
}

void ZDataRepository::SetCalibrationRunName(const QString& text)
{
    m_names.calibrationRun = text;
}

void ZDataRepository::SetVideoAnalysisName(const QString& text)
{
    m_names.videoAnalysis = text;
}

// The format is stored unparsed, as are the other formats below; its placeholders are not checked
// here.
void ZDataRepository::SetBinsNameFormat(const QString& text)
{
    m_names.binsFormat = text;
}

void ZDataRepository::SetCountsNameFormat(const QString& text)
{
    m_names.countsFormat = text;
}

void ZDataRepository::SetFFTNameFormat(const QString& text)
{
    m_names.fftFormat = text;
}

void ZDataRepository::SetFrequencyNameFormat(const QString& text)
{
    m_names.frequencyFormat = text;
}

void ZDataRepository::SetUserClockTimeNameFormat(const QString& text)
{
    m_names.userClockTimeFormat = text;
}

void ZDataRepository::SetPredictionSetNameFormat(const QString& text)
{
    m_names.predictionSetFormat = text;
}

void ZDataRepository::SetPreparingDataName(const QString& text)
{
    m_names.preparingData = text;
}

// This text goes into m_columnTexts, a separate group from the m_names filled above.
void ZDataRepository::SetTimeText1(const QString& text)
{
    m_columnTexts.time1 = text;
}

void ZDataRepository::SetTimeText2(const QString& text)
{
    m_columnTexts.time2 = text;
}

void ZDataRepository::SetTimeText3(const QString& text)
{
    m_columnTexts.time3 = text;
}

void ZDataRepository::SetTimeText4(const QString& text)
{
    m_columnTexts.time4 = text;
}

void ZDataRepository::SetTimeSymbolText(const QString& text)
{
    m_columnTexts.timeSymbol = text;
}

// Separate from SetFrequencyName and SetFrequencyNameFormat: the three fill different fields, and
// setting one leaves the other two alone.
void ZDataRepository::SetFrequencyText(const QString& text)
{
    m_columnTexts.frequency = text;
}

void ZDataRepository::SetModelName(const QString& text)
{
    m_columnTexts.model = text;
}

void ZDataRepository::SetSetName(const QString& text)
{
    m_columnTexts.set = text;
}

void ZDataRepository::SetRangeName(const QString& text)
{
    m_columnTexts.range = text;
}

// Called on the class and not on an object, so the text is not held per repository.
void ZDataRepository::SetAutoName(const QString& text)
{
    ZTimeMeasurement::SetLiveRunName(text);
}

// Like the live run name, this template is handed to the class itself; no field of the repository
// changes, so reading m_names or m_columnTexts will not show it.
void ZDataRepository::SetRunNameFormat(const QString& text)
{
    ZUserEnteredDataMeasurement::SetRunNameTemplate(text);
}

void ZDataRepository::SetSecondAggregateName(const QString& text)
{
    m_columnTexts.secondAggregate = text;
}
