#pragma once

#include "core/events/ZEventHandlerHost.h"
#include "hardware/api/ICalibration.h"
#include "hardware/api/IDataStreamProvider.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>
#include <QtCore/QVector>

#include <memory>

class QDomElement;
class PolynomialCalibrationSet;
class QuarvoMacroSimpleCal;
class QuarvoMeasurementMacro;
class QuarvoTriggerState;
class ZDatasheetDatabase;
struct MacroSamplePair;
struct MeasurementMacroServices;

// One quantity a sensor delivers (temperature, voltage, a constant such as
// the speed of sound), built from its datasheet Measurement element. It owns
// the macro that computes its values, checks the delivered values against
// its warning limits and raises them as NewData; it holds the current value
// of a constant, the selectable values of a range, its digit counts and its
// preferred colour.
class QuarvoMeasurement : public Drosk::IMeasurement,
                          public Drosk::ICalibration,
                          public Drosk::IDataStreamProvider,
                          public ZEventHandlerHost {
public:
    // A fresh uuid; the settings load replaces it.
    explicit QuarvoMeasurement(int id = 0);
    QuarvoMeasurement(const QuarvoMeasurement&) = delete;
    QuarvoMeasurement& operator=(const QuarvoMeasurement&) = delete;
    ~QuarvoMeasurement() override;

    // Builds the measurement and its macro from the element (whose parent is
    // the Sensor element), with the database's units and texts. The sensor,
    // when set before, selects sensor-specific macro behaviour.
    bool LoadFromDatasheet(const QDomElement& element, const ZDatasheetDatabase& database,
                           const MeasurementMacroServices& services, QuarvoTriggerState* triggerState = nullptr);

    // ---- Drosk::IMeasurementInfo ----
    QString GetName() const override { return m_name; }
    QString GetShortName() const override { return m_shortName; }
    QString GetSymbol() const override { return m_symbol; }
    QString GetChannelIdName() const override;
    QString GetDescription() const override { return m_description; }
    QString GetDisplayName() const override { return m_customName.isEmpty() ? m_name : m_customName; }
    bool IsChannelQualified() const override;
    int GetId() const override { return m_id; }
    int GetGenericType() const override { return m_genericType; }
    QString GetGenericTypeName() const override;
    QUuid GetUuid() const override { return m_uuid; }
    Drosk::IDataStreamProvider* GetDataStreamProvider() const override;
    // A new name raises the manager's MeasurementSettingChanged when it has
    // subscribers; the same name nothing.
    void Rename(const QString& name) override;
    // The owning sensor; null until a sensor takes the measurement.
    QuarvoSensor* GetSensor() const override { return m_sensor; }
    int GetUnitType() const override { return m_unitType; }
    int GetIndependentUnitType() const override { return m_independentUnitType; }
    int GetDefaultUnit() const override { return m_defaultUnit; }
    bool GetCompatibleUnits(QVector<int>& units) const override;
    bool IsVisible() const override { return m_visible; }
    bool IsAvailable() const override { return m_available; }
    int GetIndependentVariableType() const override;
    bool IsLive() const override;
    double GetSamplePeriod() const override;
    bool IsDataSetLive() const override;
    double GetSamplePeriodHundredth() const override;
    double GetMinimum() const override { return m_minimum; }
    double GetMaximum() const override { return m_maximum; }
    double GetTypicalMinimum() const override { return m_typicalMinimum; }
    double GetTypicalMaximum() const override { return m_typicalMaximum; }
    // Always 0.000001.
    double GetResolution() const override { return m_resolution; }
    double GetPrecision() const override { return m_precision; }
    double GetAccuracy() const override { return m_accuracy; }
    int GetOutputFormatMode() const override { return m_outputFormatMode; }
    // Kept on the sensor for the sensors that store it, and passed on to
    // range and constant follow-ups; then raised on CurrentValue.
    void SetCurrentValue(double value) override;
    double GetCurrentValue() const override;
    // A constant's "Value" in its sensor's datasheet; otherwise, and when
    // the datasheet does not say, the current value.
    double GetDefaultValue() const override;
    int GetConstantType() const override { return m_constantType; }
    // A sensor that keeps the constant itself is told to reset it.
    void ResetToDefaultValue() override;
    bool GetValueList(QStringList& labels, QVector<double>& values, bool& hasCustom) const override;
    bool IsRange() const override { return m_isRange; }
    // Asks the manager's digital hub, registering it, on every call: a
    // photogate spacing on a 266 or 2055 port comes from the port.
    bool IsValueEditable() const override;
    bool SetAveraging(int n) override;
    void SetDisabled(bool disabled) override { m_disabled = disabled; }
    bool IsEnabled() const override { return !m_disabled; }
    bool IsInternal() const override { return m_internal; }
    bool IsISE() const override { return m_isISE; }
    bool IsDefault() const override { return m_isDefault; }
    bool IsPreferred() const override { return m_isPreferred; }
    bool HasPreferredColor() const override { return m_hasPreferredColor; }
    ColorValue GetPreferredColor() const override { return m_preferredColor; }
    // Only a measurement zeroed by an offset has one.
    double GetZeroOffset() const override;
    // Sets the offset of a measurement zeroed by one that has its linear
    // calibration.
    bool SetZeroOffset(double offset) override;
    int GetMeasType() const override;
    double GetCurrentReading() override;
    Drosk::ICalibrationInfo* GetCalibrationInfo() override { return this; }
    Drosk::IMeasurement* GetPrimaryInputMeasurement() const override;
    bool CanTrigger(bool* fastRate) override;
    bool SupportsTrigger() const override { return m_supportsTrigger; }

    // ---- Drosk::IMeasurement ----
    Drosk::ICalibration* GetCalibration() override { return this; }
    // Replaces label index; false outside the labels.
    bool SetValueLabel(int index, const QString& text);
    // A constant that is not offered for editing.
    bool IsHidden() const { return m_hidden; }

    // ---- Drosk::ICalibration ----
    void SetGenericType(int genericType, const QString& text) override;
    void SetUnit(int unit) override;
    void SetCustomUnit(const QString& text) override;

    // ---- Names, units and flags ----
    int GetOrdinal() const { return m_ordinal; }
    void SetInternal(bool internal) { m_internal = internal; }
    void SetVisible(bool visible) { m_visible = visible; }
    // The name it is made with; a user's new name goes through the settings.
    void SetName(const QString& name) { m_name = name; }
    void SetAvailable(bool available) { m_available = available; }
    void SetDefault(bool isDefault) { m_isDefault = isDefault; }
    void SetPreferred(bool preferred) { m_isPreferred = preferred; }
    bool IsOffsetZero() const { return m_offsetZero; }
    bool HasPolynomialUserCalibration() const;
    bool IsYsiCalibration() const { return m_ysiCalibration; }
    bool IsConstantCalibration() const { return m_constantCalibration; }
    int GetCalibrationId() const { return m_calibrationId; }
    bool HasWarningLimits() const { return m_hasWarningLimits; }
    double GetWarningLimitMin() const { return m_warningLimitMin; }
    double GetWarningLimitMax() const { return m_warningLimitMax; }
    bool HasDeliveredData() const { return m_hasDeliveredData; }
    // A wireless interface starts its measurements afresh outside a run.
    void ClearDeliveredFlag() { m_hasDeliveredData = false; }

    // ---- Values ----
    // -1 unless a range; else the position of the current value in values.
    int GetCurrentValueIndex() const;
    // A range measurement of the sensor changed: its digit count follows.
    void OnRangeChanged(const QuarvoMeasurement* rangeMeasurement, int rangeIndex, double value);
    int GetRangeMeasurementId() const { return m_rangeMeasurementId; }
    const QVector<int>& GetRangeDigitCounts() const { return m_rangeDigitCounts; }

    // ---- Colour ----
    // Each setter raises PreferredColorChanged, also when nothing changed.
    void SetHasPreferredColor(bool hasColor);
    void SetPreferredColor(ColorValue color);
    void SetPreferredColorState(bool hasColor, ColorValue color);

    // ---- Sensor and macro ----
    void SetSensor(QuarvoSensor* sensor) { m_sensor = sensor; }
    QuarvoMeasurementMacro* GetMacro() const { return m_macro.get(); }
    // Takes ownership and names this measurement as the receiver of the
    // macro's delivery buffer.
    void SetMacro(std::unique_ptr<QuarvoMeasurementMacro> macro);
    void EnableMacro(bool enabled);

    // ---- Sampling ----
    // Copies the manager's suppression flag for every measurement and clears
    // has-delivered-data.
    bool ResetForRun(bool suppressDelivery);
    // Reports the first sample outside the warning limits to the sensor,
    // then raises NewData over the records without copying them, unless the
    // measurement is internal, unavailable or disabled, or delivery is
    // suppressed. A raised block is followed by CurrentValue with the
    // macro's latest pair.
    void DeliverSamples(const MacroSamplePair* pairs, int count);

    // ---- Saved settings ----
    // Fills the sensor's Measurement element: identity and name, the ISE
    // state, a constant's value unless the sensor keeps it, the sign change
    // while it is on, and the program's polynomial calibrations. True.
    bool SaveSettings(QDomElement& element) const;
    // Reads that element back; missing attributes leave the measurement as
    // it is, the saved name counts only with localized names. True.
    bool LoadSettings(const QDomElement& element);

    // ---- Calibration kind and two-point calibration ----
    // 0x200 the wireless sensor 2057's measurement 3, 0x100 a constant
    // calibration, 0x80 Ysi, 0x30 polynomial, 0x8 factory two-point, 0x1
    // user two-point, a select's selected measurement's kind, else 0.
    int GetCalibrationKind() const;
    // 0 nothing, 1 offset and slope, 2 offset only, 3 slope only.
    int GetCalibrationMode() const;
    bool GetCalibrationPoint1(double& raw, double& actual) const;
    bool GetCalibrationPoint2(double& raw, double& actual) const;
    // The datasheet's two points.
    bool GetDefaultCalibrationPoints(double& x1, double& y1, double& x2, double& y2) const;
    // Ysi: actual 0 or 100 sends the sensor its calibration command, and the
    // answer is the write's; two-point: the point's parameters.
    bool SetCalibrationPoint1(double raw, double actual);
    bool SetCalibrationPoint2(double raw, double actual);
    // Eight bytes a wireless device keeps beside the calibration; what they
    // mean is the sensor's concern, the interface only moves them.
    double GetCalibrationStamp() const { return m_calibrationStamp; }
    void SetCalibrationStamp(double stamp) { m_calibrationStamp = stamp; }
    // A two-point calibration on sensor 263 or on an interface of interface
    // group 1.
    bool IsUserCalibratable() const;
    Drosk::IMeasurement* GetMeasurement() { return this; }
    // The unit of the input side (the measurement of the macro's first
    // input) or of this measurement; the custom unit gives this
    // measurement's custom text, no unit (or no input) label text D.
    QString GetCalibrationUnitName(bool input) const;
    // Sensor 2087 asks its interface, Ysi sends the probe its restore
    // command, a two-point calibration takes the datasheet's points back
    // (and resets the sensor's own on an interface of group 1).
    bool RestoreFactoryCalibration();
    // A two-point calibration on an interface of group 1 is stored by the
    // interface; otherwise the sensor's measurement 1 writes its block.
    bool SaveCalibrationToSensor();
    // True when there is nothing to reset: no sensor or interface, or an
    // interface outside group 1.
    bool ResetSensorCalibration();

    // ---- A select macro's selected input ----
    bool HasSelectedInputCalibration() const;
    // The label of the selected range among the values of the sensor's
    // first constant measurement; empty when it has none.
    QString GetSelectedRangeLabel() const;
    // The calibration of the selected macro's measurement; null when none.
    Drosk::ICalibration* GetSelectedInputCalibration() const;
    // The measurement whose calibration decides: this one, or the selected
    // input's when it takes the calibration from there (null when that one
    // is missing).
    const QuarvoMeasurement* GetCalibrationInEffect() const;

    // ---- Polynomial calibrations (ids 0 to 3 the sensor's slots) ----
    // Every operation answers false, 0 or empty without a polynomial
    // calibration; changes raise the manager's PolynomialCalibrationChanged
    // (kinds 0 added, 1 deleted, 2 renamed, 3 activated, 5 copied to a slot).
    int GetActivePolynomialCalibrationId() const;
    bool UsesRawValues() const;
    bool EnableRawValues();
    bool DisableRawValues();
    // 0, 1, 2, 3; answers 4.
    int GetSlotCalibrationIds(QVector<int>& ids) const;
    // Stored ids from 4 up, ascending; answers their number.
    int GetProgramCalibrationIds(QVector<int>& ids) const;
    // An empty slot is named by label text E with the slot for "%1".
    bool GetPolynomialCalibrationName(int id, QString& name) const;
    bool GetPolynomialCalibrationCoefficients(int id, QList<double>& coefficients) const;
    bool GetPolynomialCalibrationUnits(int id, int& independentUnit, int& dependentUnit) const;
    bool GetPolynomialCalibrationDateTime(int id, QDateTime& dateTime) const;
    // Under id when it is not negative (replacing), else under the next free
    // id from 10; answers the id, 0 without a polynomial calibration.
    int AddPolynomialCalibration(const QString& name, const QList<double>& coefficients, int independentUnit,
                                 int dependentUnit, const QDateTime& dateTime, bool activate, int id);
    bool SetActivePolynomialCalibration(int id);
    bool RenamePolynomialCalibration(int id, const QString& name);
    // False for the slots; true for a program id, stored or not.
    bool DeletePolynomialCalibration(int id);
    // Source -1 empties the slot; then the block is written to the sensor.
    bool CopyCalibrationToSensorSlot(int sourceId, int slot);

    // ---- The sensor's calibration block ----
    // Reads the block from the sensor's memory into the polynomial slots 0
    // to 3 (and, for sensor 263, the two points of its measurement 4). False
    // without macro, polynomial, sensor or interface, or when the read
    // fails; true, with nothing applied, for a block without signature.
    bool ReadCalibrationBlock();
    // Writes the slots back. A block not yet read from this sensor is read
    // first, so that slots the program never saw are not zeroed; false when
    // that read fails.
    bool WriteCalibrationBlock();

private:
    PolynomialCalibrationSet* Polynomial() const;
    // The macro as a two-point calibration; null when it is none.
    QuarvoMacroSimpleCal* TwoPointMacro() const;
    // A Ysi measurement's fixed point, or the parameters from firstParam.
    bool GetCalibrationPoint(int firstParam, double ysiValue, double& raw, double& actual) const;
    bool SendYsiCalibrationCommand(quint8 command);
    // This measurement's element in the datasheet it was built from; null
    // without sensor, database or element.
    QDomElement OwnDatasheetElement() const;
    // The selected macro's measurement when the macro is a select; null
    // otherwise.
    QuarvoMeasurement* SelectedInputMeasurement() const;
    void RaisePolynomialChanged(int kind, int first, int second);
    // The other measurement of the sensor that sensor 263 keeps its two
    // points for; null without one or without a macro.
    QuarvoMeasurementMacro* SensorTwoPointMacro() const;
    bool HasSensorAndMacro() const { return m_sensor && m_macro; }
    // The sensor's measurement that a calibration constant scales; null
    // without one.
    QuarvoMeasurementMacro* FindCalibratedMacro() const;
    void RaisePreferredColorChanged(bool hadColor, ColorValue oldColor);
    void RaiseCurrentValue(const MacroSamplePair& pair);

    int m_id;
    int m_genericType = 0;
    int m_independentGenericType = 1;
    QUuid m_uuid;
    QString m_name;
    QString m_shortName;
    QString m_symbol;
    QString m_description;
    QString m_customGenericTypeName;
    // The database the measurement was built from; its default value is
    // read there again.
    const ZDatasheetDatabase* m_datasheets = nullptr;
    QString m_customName;
    QuarvoSensor* m_sensor = nullptr;
    std::unique_ptr<QuarvoMeasurementMacro> m_macro;
    int m_ordinal = 0;
    bool m_available = true;
    bool m_isISE = false;
    bool m_isDefault = false;
    bool m_isPreferred = false;
    bool m_internal = false;
    bool m_visible = false;
    bool m_offsetZero = false;
    bool m_disabled = false;
    bool m_hasDeliveredData = false;
    bool m_ysiCalibration = false;
    bool m_constantCalibration = false;
    bool m_hidden = false;
    bool m_isPhotogateSpacing = false;
    bool m_storeValueOnSensor = false;
    double m_minimum = -10.0;
    double m_maximum = 10.0;
    double m_typicalMinimum = -10.0;
    double m_typicalMaximum = 10.0;
    bool m_isRange = false;
    int m_constantType = 0;
    QStringList m_valueLabels;
    QVector<double> m_values;
    QVector<int> m_rangeDigitCounts;
    int m_rangeMeasurementId = -1;
    bool m_hasCustom = false;
    int m_calibrationId = 0;
    double m_calibrationStamp = 0.0;
    double m_resolution = 0.000001;
    double m_accuracy = 1.0;
    int m_precision = 2;
    int m_outputFormatMode = 1;
    int m_unitType = 0;
    int m_independentUnitType = 0;
    int m_defaultUnit = -1;
    QVector<int> m_compatibleUnits;
    QString m_customUnitText;
    bool m_hasPreferredColor = false;
    ColorValue m_preferredColor = kNoColor;
    bool m_hasWarningLimits = false;
    double m_warningLimitMin = -1e+50;
    double m_warningLimitMax = 1e+50;
    bool m_supportsTrigger = false;
    bool m_calibrationBlockRead = false;
};
