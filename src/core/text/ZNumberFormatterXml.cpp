#include "core/text/ZNumberFormatterXml.h"

#include <functional>

#include "core/support/XmlAttributes.h"
#include "core/text/ZNumberFormatter.h"

namespace {

const QString kOutputFormatMode = QStringLiteral("OutputFormatMode");
const QString kFixedDecimals = QStringLiteral("FixedDecimals");
const QString kSignificantFigures = QStringLiteral("SignificantFigures");
const QString kEngineeringNotation = QStringLiteral("EngineeringNotation");
const QString kScientificNotation = QStringLiteral("ScientificNotation");
const QString kRangeLower = QStringLiteral("RangeLower");
const QString kRangeUpper = QStringLiteral("RangeUpper");
const QString kResolution = QStringLiteral("Resolution");
const QString kSNThresholdAllowed = QStringLiteral("SNThresholdAllowed");
const QString kSNLowerExponent = QStringLiteral("SNLowerExponent");
const QString kSNUpperExponent = QStringLiteral("SNUpperExponent");
const QString kZLThresholdAllowed = QStringLiteral("ZLThresholdAllowed");
const QString kZLLowerValue = QStringLiteral("ZLLowerValue");
const QString kZLUpperValue = QStringLiteral("ZLUpperValue");

// Converts attributes, 0 for a missing or unreadable one, and remembers
// whether any conversion failed.
class AttributeReader {
public:
    explicit AttributeReader(const QDomElement& element) : m_element(element) {}

    int Int(const QString& name)
    {
        bool ok = false;
        const int value = m_element.attribute(name).toInt(&ok, 10);
        m_failed = m_failed || !ok;
        return ok ? value : 0;
    }

    double Double(const QString& name)
    {
        bool ok = false;
        const double value = m_element.attribute(name).toDouble(&ok);
        m_failed = m_failed || !ok;
        return ok ? value : 0.0;
    }

    bool Failed() const { return m_failed; }

private:
    const QDomElement& m_element;
    bool m_failed = false;
};

// A range setter refuses a bound on the wrong side of the other one, so the
// order in which the saved bounds go in depends on the range already there.
void ApplyRange(ZNumberFormatter& formatter, double lower, double upper)
{
    double currentLower = 0.0;
    double currentUpper = 0.0;
    formatter.GetRange(currentLower, currentUpper);
    if (lower < currentUpper) {
        formatter.SetRangeLower(lower);
        formatter.SetRangeUpper(upper);
    } else {
        formatter.SetRangeUpper(upper);
        formatter.SetRangeLower(lower);
    }
}

}  // namespace

bool SaveNumberFormatterToXml(QDomElement parent, const QString& elementName, const ZNumberFormatter& formatter)
{
    QDomElement element = AppendChildElement(parent, elementName);
    if (element.isNull()) {
        return false;
    }
    double rangeLower = 0.0;
    double rangeUpper = 0.0;
    formatter.GetRange(rangeLower, rangeUpper);
    double zlLower = 0.0;
    double zlUpper = 0.0;
    formatter.GetZLWindow(zlLower, zlUpper);

    WriteIntAttribute(element, kOutputFormatMode, formatter.GetOutputFormatMode());
    WriteIntAttribute(element, kFixedDecimals, formatter.GetFixedDecimals());
    WriteIntAttribute(element, kSignificantFigures, formatter.GetSignificantFigures());
    WriteIntAttribute(element, kEngineeringNotation, formatter.GetEngineeringDigits());
    WriteIntAttribute(element, kScientificNotation, formatter.GetScientificDigits());
    WriteDoubleAttribute(element, kRangeLower, rangeLower);
    WriteDoubleAttribute(element, kRangeUpper, rangeUpper);
    WriteDoubleAttribute(element, kResolution, formatter.GetResolution());
    WriteIntAttribute(element, kSNThresholdAllowed, formatter.IsSNThresholdAllowed() ? 1 : 0);
    WriteIntAttribute(element, kSNLowerExponent, formatter.GetSNLowerExponent());
    WriteIntAttribute(element, kSNUpperExponent, formatter.GetSNUpperExponent());
    WriteIntAttribute(element, kZLThresholdAllowed, formatter.IsZLThresholdAllowed() ? 1 : 0);
    WriteDoubleAttribute(element, kZLLowerValue, zlLower);
    WriteDoubleAttribute(element, kZLUpperValue, zlUpper);
    return true;
}

bool LoadNumberFormatterFromXml(const QDomNode& parent, const QString& elementName, ZNumberFormatter& formatter)
{
    const QDomElement element = elementName.isEmpty() ? QDomElement() : parent.firstChildElement(elementName);
    if (element.isNull()) {
        return false;
    }
    AttributeReader read(element);
    ZNumberFormatter& f = formatter;
    int storedMode = 0;
    // In file order; each step applies what it read, even a failed 0.
    const std::function<void()> steps[] = {
        [&] {
            storedMode = read.Int(kOutputFormatMode);
            // Engineering notation loads as scientific notation.
            f.SetOutputFormatMode(storedMode == ZNumberFormatter::kEngineering ? ZNumberFormatter::kScientific
                                                                               : storedMode);
        },
        [&] { f.SetFixedDecimals(read.Int(kFixedDecimals)); },
        [&] { f.SetSignificantFigures(read.Int(kSignificantFigures)); },
        [&] { f.SetEngineeringDigits(read.Int(kEngineeringNotation)); },
        [&] {
            const bool engineering = storedMode == ZNumberFormatter::kEngineering;
            f.SetScientificDigits(read.Int(engineering ? kEngineeringNotation : kScientificNotation));
        },
        [&] {
            const double lower = read.Double(kRangeLower);
            if (read.Failed()) {
                f.SetRangeLower(lower);
                return;
            }
            ApplyRange(f, lower, read.Double(kRangeUpper));
        },
        [&] { f.SetResolution(read.Double(kResolution)); },
        [&] { f.SetSNThresholdAllowed(read.Int(kSNThresholdAllowed) != 0); },
        [&] { f.SetSNLowerExponent(read.Int(kSNLowerExponent)); },
        [&] { f.SetSNUpperExponent(read.Int(kSNUpperExponent)); },
        [&] { f.SetZLThresholdAllowed(read.Int(kZLThresholdAllowed) != 0); },
        [&] { f.SetZLLowerValue(read.Double(kZLLowerValue)); },
        [&] { f.SetZLUpperValue(read.Double(kZLUpperValue)); },
    };
    for (const auto& step : steps) {
        step();
        if (read.Failed()) {
            return false;
        }
    }
    return true;
}
