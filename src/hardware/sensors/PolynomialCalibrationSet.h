#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

class QDomElement;
class QuarvoMeasurementMacro;
class ZDatasheetDatabase;

// One named polynomial calibration: P(x) = c0 + c1 x + ..., with x in the
// independent unit and P in the dependent unit (unit ids of the datasheet
// database).
struct PolynomialCalEntry {
    QString name;
    QDateTime dateTime;
    int independentUnit = 0;
    int dependentUnit = 0;
    QList<double> coefficients;
};

// The polynomial calibrations of a measurement whose reading depends on
// another measurement of the same sensor (a reading that drifts with
// temperature, say): a numbered set of which one may be active. The active
// polynomial of the independent measurement's value is subtracted from each
// value of the dependent measurement. Ids 0 to 3 are the sensor's own slots
// and are not saved with the settings; the program's calibrations start at
// 4, new ones at 10.
//
// Used on the sample-processing thread and on the data-engine thread; the
// measurement's callers serialise access, so it has no lock.
class PolynomialCalibrationSet {
public:
    // Coefficients a calibration may have to be applied.
    static constexpr int MaxCoefficients = 7;

    explicit PolynomialCalibrationSet(int independentMeasurementId);

    int GetIndependentMeasurementId() const { return m_independentMeasurementId; }
    // Null until the macro list finds the independent measurement.
    QuarvoMeasurementMacro* GetIndependentMacro() const { return m_independentMacro; }
    void SetIndependentMacro(QuarvoMeasurementMacro* macro) { m_independentMacro = macro; }
    // The macro of the measurement that owns the set.
    QuarvoMeasurementMacro* GetDependentMacro() const { return m_dependentMacro; }
    void SetDependentMacro(QuarvoMeasurementMacro* macro) { m_dependentMacro = macro; }
    // Where the unit conversions come from; the process-wide datasheet
    // database unless set.
    void SetUnitDatabase(const ZDatasheetDatabase* database) { m_units = database; }

    // Stores the entry under the requested id when that is not negative and
    // free; otherwise under the smallest free id from the next free id on.
    // Answers the id used.
    int Add(const PolynomialCalEntry& entry, int requestedId);
    // Null when the id is not stored.
    const PolynomialCalEntry* Find(int id) const;
    // Stores the entry under the id, replacing one stored there.
    bool Set(int id, const PolynomialCalEntry& entry);
    // True when an entry was removed. The active calibration stays in use
    // until another is activated.
    bool Remove(int id);
    const QMap<int, PolynomialCalEntry>& GetEntries() const { return m_entries; }

    // Makes the stored calibration the one applied, with its units scaled
    // to those of the two measurements. False, with none active (active id
    // 0), when the id is not stored, a macro or its measurement is missing,
    // a unit does not convert, or the calibration has more coefficients than
    // can be applied.
    bool Activate(int id);
    int GetActiveId() const { return m_activeId; }
    bool IsUsingRawValues() const { return m_useRawValues; }
    void SetUseRawValues(bool useRaw) { m_useRawValues = useRaw; }

    // value less the dependent scale times the active polynomial of the
    // independent value (in the calibration's unit); the value itself with
    // raw values asked for or no calibration active.
    double Apply(double value, double independentValue) const;

    // One "PolynomialCal" child per calibration from id 4 up, in id order,
    // then the active id and the raw-values flag on the element.
    bool SaveToXml(QDomElement settings) const;
    // Stores every "PolynomialCal" child under its id, then activates the
    // saved active id and takes the raw-values flag, when present.
    bool LoadFromXml(const QDomElement& settings);

private:
    void Deactivate();
    // The factors from the entry's units to the measurements' units.
    bool ComputeScales(const PolynomialCalEntry& entry);

    // As many as a sensor stores; a calibration keeps and saves them all.
    static constexpr int StoredCoefficients = 8;

    int m_nextFreeId = 10;
    int m_activeId = 0;
    bool m_useRawValues = false;
    QMap<int, PolynomialCalEntry> m_entries;
    int m_activeCoefficientCount = 0;
    double m_activeCoefficients[MaxCoefficients] = {};
    double m_dependentScale = 1.0;
    double m_independentScale = 1.0;
    int m_independentMeasurementId;
    QuarvoMeasurementMacro* m_independentMacro = nullptr;
    QuarvoMeasurementMacro* m_dependentMacro = nullptr;
    const ZDatasheetDatabase* m_units = nullptr;
};
