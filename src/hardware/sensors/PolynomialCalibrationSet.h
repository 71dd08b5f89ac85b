#pragma once

class QuarvoMeasurementMacro;

// The polynomial calibrations of a measurement, as far as its macro uses
// them: the independent measurement whose value the active polynomial reads,
// its macro (resolved when the sensor's macro list is linked) and the
// correction itself. The stored calibrations, their activation and their
// settings build on this class.
class PolynomialCalibrationSet {
public:
    explicit PolynomialCalibrationSet(int independentMeasurementId)
        : m_independentMeasurementId(independentMeasurementId)
    {
    }

    int GetIndependentMeasurementId() const { return m_independentMeasurementId; }
    // Null until the macro list finds the independent measurement.
    QuarvoMeasurementMacro* GetIndependentMacro() const { return m_independentMacro; }
    void SetIndependentMacro(QuarvoMeasurementMacro* macro) { m_independentMacro = macro; }

    // v less the dependent scale times the active polynomial of x; v itself
    // with raw values asked for or no usable calibration active.
    double Apply(double value, double independentValue) const;

private:
    static constexpr int MaxCoefficients = 8;

    bool m_useRawValues = false;
    int m_activeCoefficientCount = 0;
    double m_activeCoefficients[MaxCoefficients] = {};
    double m_dependentScale = 1.0;
    double m_independentScale = 1.0;
    int m_independentMeasurementId;
    QuarvoMeasurementMacro* m_independentMacro = nullptr;
};
