/*
 * Builds the macro that an XML element describes and returns it ready for its measurement. An
 * element with a timer test or an equation gets a general macro carrying those parts; otherwise
 * the Type attribute selects a macro class along with its class code and data size. Settings that
 * belong to one type are applied while that macro is created, and inputs, parameters and limits
 * are read afterwards in one place for all types. Some choices depend on the sensor's id, so the
 * measurement should already have its sensor when the macro is created.
 */
#include "hardware/sensors/MeasurementMacroFactory.h"

#include "hardware/sensors/CustomTimerTestSet.h"
#include "hardware/sensors/QuarvoConversionMacros.h"
#include "hardware/sensors/QuarvoDerivedMacros.h"
#include "hardware/sensors/QuarvoMacroCalc.h"
#include "hardware/sensors/QuarvoMacroCustomTimer.h"
#include "hardware/sensors/QuarvoMacroDerivative.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoRawMacros.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <QtCore/QDebug>
#include <QtCore/QStringList>
#include <QtXml/QDomElement>

#include <array>

namespace {

// Class codes of the kinds.
constexpr int DirectClass = 0;
constexpr int RawAnalogClass = 1;
constexpr int RawDigitalClass = 2;
constexpr int FactoryCalibrationClass = 3;
constexpr int SingleInputClass = 4;
constexpr int UserCalibrationClass = 7;
constexpr int MultiInputClass = 8;
constexpr int EquationClass = -1;

// Sensors whose user calibration lags one sample and whose rotary counts
// come only while they move.
constexpr int DelayedCalibrationSensors[] = {207, 21013};
constexpr int ZeroSuppressingRotarySensors[] = {207, 21013, 2050};

// What a Type resolves to before the common settings are applied. A default-constructed value has
// a null macro, which is how KindOfType reports an unknown Type.
struct MacroKind {
    std::unique_ptr<QuarvoMeasurementMacro> macro;
    int classCode = SingleInputClass;
    int dataSize = 0;
};

// A missing attribute reads as an empty string, so the callers cannot tell it from an empty one.
QString Attribute(const QDomElement& element, const char* name)
{
    return element.attribute(QString::fromLatin1(name));
}

// Missing or malformed text gives 0, which makes 0 the default of the attributes read this way.
int IntAttribute(const QDomElement& element, const char* name)
{
    return Attribute(element, name).toInt();
}

// Empty entries are skipped, so later ones move up: "1,,2" gives two entries with 2 at index 1. A
// missing attribute gives an empty list.
QStringList ListAttribute(const QDomElement& element, const char* name)
{
    return Attribute(element, name).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// N is deduced from the array, so an id list can grow without a separate count. With no
// measurement or no sensor the answer is false, and the macro then gets the ordinary behaviour.
template <size_t N>
bool SensorIsOneOf(const QuarvoMeasurement* measurement, const int (&ids)[N])
{
    const QuarvoSensor* sensor = measurement ? measurement->GetSensor() : nullptr;
    if (!sensor)
        return false;
    for (int id : ids) {
        if (sensor->GetId() == id)
            return true;
    }
    return false;
}

// Uses the base macro class itself, with the behaviour coming from the attached equation, the test
// set or both. Inputs, Params and Limits are not read on this path.
std::unique_ptr<QuarvoMeasurementMacro> CreateEquationMacro(const QDomElement& element, QuarvoMeasurement* measurement)
{
    auto macro = std::make_unique<QuarvoMeasurementMacro>();
    macro->SetMeasurement(measurement);
    macro->SetDataSize(0);
    macro->SetClassCode(EquationClass);
    const QString equationText = Attribute(element, "Equation");
    if (!equationText.isEmpty()) {
        auto equation = std::make_unique<QuarvoMacroCalc>();
        // The sensor is set before Parse, so it is already known while the text is being parsed.
        equation->SetSensor(measurement ? measurement->GetSensor() : nullptr);
        // Ownership passes to the macro only after a successful parse. On failure the equation is
        // destroyed here and the macro is still returned, without one.
        if (equation->Parse(equationText))
            macro->SetEquation(std::move(equation));
        else
            qDebug().noquote() << QStringLiteral("Failed to parse macro equation '") + equationText
                                      + QStringLiteral("'");
    }
    const QString timerTest = Attribute(element, "TimerTest");
    if (!timerTest.isEmpty()) {
        // The set receives its owner at construction because ResolveSources reaches the channels
        // through it. SetTests leaves the new tests unbound.
        auto testSet = std::make_unique<CustomTimerTestSet>(measurement);
        testSet->SetTests(timerTest);
        macro->SetTestSet(std::move(testSet));
    }
    return macro;
}

// Only sizes 1, 2 and 4 have a reader. Another size, such as 3 or the 0 of a missing DataSize,
// gets QuarvoMacroNone but keeps its class code and the size as given.
MacroKind RawAnalogKind(int dataSize)
{
    MacroKind kind{nullptr, RawAnalogClass, dataSize};
    switch (dataSize) {
    case 1: kind.macro = std::make_unique<QuarvoMacroRawAnalog1>(); break;
    case 2: kind.macro = std::make_unique<QuarvoMacroRawAnalog2>(); break;
    case 4: kind.macro = std::make_unique<QuarvoMacroRawAnalog4>(); break;
    default: kind.macro = std::make_unique<QuarvoMacroNone>(); break;
    }
    return kind;
}

// Unlike the analog kind, size 0 has a macro of its own here, so an element without DataSize ends
// up with QuarvoMacroRawDigital0. The twosComplement flag matters for size 2 only and is ignored
// for the others.
MacroKind RawDigitalKind(int dataSize, bool twosComplement)
{
    MacroKind kind{nullptr, RawDigitalClass, dataSize};
    switch (dataSize) {
    case 0: kind.macro = std::make_unique<QuarvoMacroRawDigital0>(); break;
    case 1: kind.macro = std::make_unique<QuarvoMacroRawDigital1>(); break;
    case 2:
        if (twosComplement)
            kind.macro = std::make_unique<QuarvoMacroRaw2sComp2>();
        else
            kind.macro = std::make_unique<QuarvoMacroRawDigital2>();
        break;
    case 4: kind.macro = std::make_unique<QuarvoMacroRawDigital4>(); break;
    // Size 5 is how datasheets name a 4-byte float.
    case 5:
        kind.macro = std::make_unique<QuarvoMacroRawFloat4>();
        kind.dataSize = 4;
        break;
    case 8: kind.macro = std::make_unique<QuarvoMacroRawFloat8>(); break;
    default: kind.macro = std::make_unique<QuarvoMacroNone>(); break;
    }
    return kind;
}

std::unique_ptr<QuarvoMeasurementMacro> UserCalibrationMacro(const QDomElement& element,
                                                              const QuarvoMeasurement* measurement)
{
    auto macro = std::make_unique<QuarvoMacroSimpleCal>();
    const QStringList flags = ListAttribute(element, "CalFlags");
    // The flags count only as a complete set of four. "1,0,1" is ignored, and so is "1,,0,1",
    // because the empty entry is skipped; the macro then keeps the flags it was created with.
    if (flags.size() == 4) {
        std::array<bool, 4> calibrationFlags = {};
        for (int i = 0; i < 4; ++i)
            calibrationFlags[i] = flags[i].toInt() != 0;
        macro->SetCalibrationFlags(calibrationFlags);
    }
    // Set explicitly in both cases, so the delay depends on the sensor id alone.
    macro->SetOneSampleDelay(SensorIsOneOf(measurement, DelayedCalibrationSensors));
    return macro;
}

// The shared settings go in through the constructor, and the calculator's algorithm, span and
// adaptive mode are then set here for each derivative macro.
std::unique_ptr<QuarvoMeasurementMacro> DerivativeMacro(const QDomElement& element,
                                                         const MeasurementMacroServices& services)
{
    auto macro = std::make_unique<QuarvoMacroDerivative>(services.derivativeSettings);
    ZDerivativeCalculator& calculator = macro->GetCalculator();
    calculator.SetAlgorithm(0);
    calculator.SetSpan(3);
    calculator.SetAdaptive(true);
    // Acceleration is the second derivative of position, hence order 2. The match is a
    // case-sensitive search within MeasType; for other types the calculator keeps its own order.
    if (Attribute(element, "MeasType").contains(QLatin1String("Acceleration")))
        calculator.SetOrder(2);
    return macro;
}

// The kind a Type names, with its class code and data size; a null macro
// for a Type nobody knows.
MacroKind KindOfType(const QString& type, const QDomElement& element, const QuarvoMeasurement* measurement,
                     const MeasurementMacroServices& services)
{
    // Type names are compared exactly and with case, so "direct" would not match. No two branches
    // share a name, which means their order does not affect the result.
    if (type == QLatin1String("Direct"))
        return {std::make_unique<QuarvoMacroDirect4>(), DirectClass, 4};
    if (type == QLatin1String("RawAnalog"))
        return RawAnalogKind(IntAttribute(element, "DataSize"));
    if (type == QLatin1String("RawDigital"))
        return RawDigitalKind(IntAttribute(element, "DataSize"), IntAttribute(element, "TwosComp") != 0);
    if (type == QLatin1String("UserCal"))
        return {UserCalibrationMacro(element, measurement), UserCalibrationClass, 0};
    // Shares its macro class with UserCal; the factory flag and the class code tell them apart.
    // CalFlags and the one-sample delay are not applied here.
    if (type == QLatin1String("FactoryCal")) {
        auto macro = std::make_unique<QuarvoMacroSimpleCal>();
        macro->SetFactoryCalibration(true);
        return {std::move(macro), FactoryCalibrationClass, 0};
    }
    if (type == QLatin1String("Rate"))
        return {std::make_unique<QuarvoMacroRate>(), SingleInputClass, 0};
    if (type == QLatin1String("USoundPos"))
        return {std::make_unique<QuarvoMacroUSoundPos>(), SingleInputClass, 0};
    if (type == QLatin1String("RotaryPos")) {
        auto macro = std::make_unique<QuarvoMacroRotaryPos>();
        macro->SetSuppressZeroCounts(SensorIsOneOf(measurement, ZeroSuppressingRotarySensors));
        return {std::move(macro), SingleInputClass, 0};
    }
    if (type == QLatin1String("Derivative")) {
        // A hidden derivative gets the placeholder macro instead of a calculator. A missing
        // Visible counts as 1, whereas an empty or non-numeric value converts to 0 and so counts
        // as hidden.
        if (element.attribute(QStringLiteral("Visible"), QStringLiteral("1")).toInt() == 0)
            return {std::make_unique<QuarvoMacroNone>(), SingleInputClass, 0};
        return {DerivativeMacro(element, services), SingleInputClass, 0};
    }
    if (type == QLatin1String("Absorbance"))
        return {std::make_unique<QuarvoMacroAbsorbance>(), SingleInputClass, 0};
    if (type == QLatin1String("LinearConv"))
        return {std::make_unique<QuarvoMacroLinearConv>(), SingleInputClass, 0};
    if (type == QLatin1String("Temperature")) {
        auto macro = std::make_unique<QuarvoMacroTemperature>();
        const QStringList params = ListAttribute(element, "Params");
        // The first entry of Params is used as the full scale, or 0.0 if there is none.
        // ReadCommonAttributes later stores the same entry as parameter 0 as well.
        macro->SetFullScale(params.isEmpty() ? 0.0 : params.front().toDouble());
        return {std::move(macro), SingleInputClass, 0};
    }
    if (type == QLatin1String("JxTemperature"))
        return {std::make_unique<QuarvoMacroJxTemperature>(), SingleInputClass, 0};
    if (type == QLatin1String("Period"))
        return {std::make_unique<QuarvoMacroPeriod>(), SingleInputClass, 0};
    if (type == QLatin1String("TwoInputCombo"))
        return {std::make_unique<QuarvoMacro2InCombo>(), MultiInputClass, 0};
    if (type == QLatin1String("TwoInputVector"))
        return {std::make_unique<QuarvoMacro2InVector>(), MultiInputClass, 0};
    if (type == QLatin1String("ThreeInputVector"))
        return {std::make_unique<QuarvoMacro3InVector>(), MultiInputClass, 0};
    if (type == QLatin1String("CustomTimer"))
        return {std::make_unique<QuarvoMacroCustomTimer>(), SingleInputClass, 0};
    if (type == QLatin1String("Select")) {
        auto macro = std::make_unique<QuarvoMacroSelect>();
        // The default "0" makes a missing attribute select range index 0.
        const QString rangeIndex = element.attribute(QStringLiteral("AssociatedRangeIndex"), QStringLiteral("0"));
        macro->SetAssociatedRangeIndex(rangeIndex.toInt());
        return {std::move(macro), SingleInputClass, 0};
    }
    if (type == QLatin1String("Constant")) {
        auto macro = std::make_unique<QuarvoMacroConstant>();
        // A missing or malformed Value gives a constant of 0.0.
        macro->SetValue(Attribute(element, "Value").toDouble());
        return {std::move(macro), SingleInputClass, 0};
    }
    return {};
}

// Runs for each macro chosen by Type, the placeholder included. Entries that are not numbers are
// stored as 0 rather than skipped, so the remaining ones keep their positions.
void ReadCommonAttributes(const QDomElement& element, QuarvoMeasurementMacro& macro)
{
    for (const QString& input : ListAttribute(element, "Inputs"))
        macro.AddInputId(input.toInt());
    const QStringList params = ListAttribute(element, "Params");
    if (params.size() > QuarvoMeasurementMacro::ParamCount) {
        qDebug().noquote() << QStringLiteral("CreateMeasurementMacro: %1 Params given, the first %2 are kept")
                                  .arg(params.size())
                                  .arg(QuarvoMeasurementMacro::ParamCount);
    }
    // Both bounds are needed: a short list leaves the remaining parameters as the macro has them,
    // and a long one is cut at ParamCount.
    for (int i = 0; i < params.size() && i < QuarvoMeasurementMacro::ParamCount; ++i)
        macro.SetParam(i, params[i].toDouble());
    const QStringList limits = ListAttribute(element, "Limits");
    // Limits apply only as a pair. A single entry is ignored, and entries after the second are not
    // read.
    if (limits.size() >= 2)
        macro.SetLimits(limits[0].toDouble(), limits[1].toDouble());
}

}  // namespace

// Never returns null: an unknown Type is logged and replaced by QuarvoMacroNone, so callers always
// get an object. The caller owns the result.
std::unique_ptr<QuarvoMeasurementMacro> CreateMeasurementMacro(const QDomElement& element,
                                                                QuarvoMeasurement* measurement,
                                                                const MeasurementMacroServices& services)
{
    const QString type = Attribute(element, "Type");
    // These attributes take precedence over Type. An element with Type "CustomTimer" and a
    // TimerTest therefore gets the general macro, not a QuarvoMacroCustomTimer.
    if (!Attribute(element, "TimerTest").isEmpty() || !Attribute(element, "Equation").isEmpty())
        return CreateEquationMacro(element, measurement);

    MacroKind kind = KindOfType(type, element, measurement, services);
    if (!kind.macro) {
        qDebug().noquote() << QStringLiteral("Unrecognized measurement type '%1'").arg(type);
        kind = {std::make_unique<QuarvoMacroNone>(), SingleInputClass, 0};
    }
    // The reference is taken only after the fallback above may have replaced the macro; taken
    // earlier, it could refer to nothing.
    QuarvoMeasurementMacro& macro = *kind.macro;
    macro.SetClassCode(kind.classCode);
    macro.SetDataSize(kind.dataSize);
    macro.SetMeasurement(measurement);
    // A custom timer carries its own test set, which needs the owner to find the sensor's channels
    // when its tests are resolved.
    if (auto* timer = dynamic_cast<QuarvoMacroCustomTimer*>(&macro))
        timer->GetTestSet()->SetOwner(measurement);
    ReadCommonAttributes(element, macro);
    // The explicit move is required because kind.macro is a member, which a return statement does
    // not move from by itself.
    return std::move(kind.macro);
}
