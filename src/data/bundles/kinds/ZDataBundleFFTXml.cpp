/*
 * Writes the window, axis range, normalization and frequency unit as attributes beside the base
 * bundle's data, and restores them in an order that matters. Loading sets the axis range and
 * sampling frequency first, then the window from its maximum size downwards, then the unit and the
 * source bundle. Recompute comes last, so it works from the fully restored state.
 */
#include "data/bundles/kinds/ZDataBundleFFT.h"

#include "core/support/XmlAttributes.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QString>

// The FFT's own settings travel in a "BundleFFTProperties" child, which also
// holds the source bundle's attributes and inputs. Sizes read back are
// brought into bounds: a workbook may hold any number there, and the
// transform buffer holds 16384 doubles.

namespace {

// These names are the stored format. If one is renamed, workbooks already saved no longer supply
// that setting, and an integer then reads as 0.
const QString PropertiesTag = QStringLiteral("BundleFFTProperties");
const QString NormalizationAttribute = QStringLiteral("BundleFFTNormalization");
const QString IdealSizeAttribute = QStringLiteral("BundleFFTIdealSampleRequired");
const QString ThresholdAttribute = QStringLiteral("BundleFFTCurrentSampleRequired");
const QString PositionAttribute = QStringLiteral("BundleFFTBuffPosSize");
const QString LastRowAttribute = QStringLiteral("BundleFFTLastBuffPos");
const QString MinimumXAttribute = QStringLiteral("BundleFFTMinimumXAxis");
const QString MaximumXAttribute = QStringLiteral("BundleFFTMaximumXAxis");
const QString SamplingFrequencyAttribute = QStringLiteral("BundleFFTSamplingFrequency");
const QString MaximumSizeAttribute = QStringLiteral("BundleFFTMaximumSampleSize");
const QString UnitAttribute = QStringLiteral("BundleFFTIndependentAxisUnitType");

void WriteUnsigned(QDomElement& element, const QString& name, unsigned value)
{
    element.setAttribute(name, QString::number(value));
}

// Absent, or not a number: 0. Out of the 64-bit range it is no size either.
long long ReadInteger(const QDomElement& element, const QString& name)
{
    // Parsing in 64 bits lets -5 or 4294967296 reach the window's Restore calls as written, where
    // a conversion to unsigned at this point would have wrapped it into a plausible size.
    bool parsed = false;
    const long long value = element.attribute(name).toLongLong(&parsed);
    return parsed ? value : 0;
}

double ReadReal(const QDomElement& element, const QString& name)
{
    double value = 0.0;
    ReadDoubleAttribute(element, name, value);
    return value;
}

}  // namespace

void ZDataBundleFFT::SaveToXml(QDomElement& element)
{
    ZDataBundle::SaveToXml(element);
    // A null element has no document in which the child could be created.
    if (element.isNull())
        return;
    QDomElement properties = element.ownerDocument().createElement(PropertiesTag);
    WriteIntAttribute(properties, NormalizationAttribute, m_normalization ? 1 : 0);
    WriteUnsigned(properties, IdealSizeAttribute, m_window.GetSize());
    WriteUnsigned(properties, ThresholdAttribute, m_window.GetThreshold());
    WriteUnsigned(properties, PositionAttribute, m_window.GetPosition());
    WriteUnsigned(properties, LastRowAttribute, m_window.GetLastRow());
    WriteDoubleAttribute(properties, MinimumXAttribute, m_minimumXAxis);
    WriteDoubleAttribute(properties, MaximumXAttribute, m_maximumXAxis);
    WriteDoubleAttribute(properties, SamplingFrequencyAttribute, m_samplingFrequency);
    WriteUnsigned(properties, MaximumSizeAttribute, m_window.GetMaximumSize());
    WriteIntAttribute(properties, UnitAttribute, m_independentAxisUnitType);
    // The source bundle writes through the same base format as this bundle, so it gets the child
    // element; in the parent its attributes would collide with this bundle's own. The cast gives
    // null, and nothing is written, if there is no source bundle.
    if (auto* source = dynamic_cast<ZDataBundle*>(m_sourceBundle))
        source->SaveToXml(properties);
    element.appendChild(properties);
}

void ZDataBundleFFT::LoadFromXml(const QDomElement& element)
{
    ZDataBundle::LoadFromXml(element);
    // Without this child the current settings stay as they are, but the spectrum is still
    // recomputed below.
    const QDomElement properties = element.firstChildElement(PropertiesTag);
    if (!properties.isNull()) {
        m_minimumXAxis = ReadReal(properties, MinimumXAttribute);
        m_maximumXAxis = ReadReal(properties, MaximumXAttribute);
        m_samplingFrequency = ReadReal(properties, SamplingFrequencyAttribute);
        SetXAxisRange(m_minimumXAxis, m_maximumXAxis, ZDataValue(m_samplingFrequency), true);
        // Only the value 1 turns normalization on; a missing or unreadable attribute turns it off.
        m_normalization = ReadInteger(properties, NormalizationAttribute) == 1;
        // The maximum first: it bounds the size, which bounds the rest.
        m_window.RestoreMaximumSize(ReadInteger(properties, MaximumSizeAttribute));
        m_window.RestoreSize(ReadInteger(properties, IdealSizeAttribute));
        m_window.RestoreThreshold(ReadInteger(properties, ThresholdAttribute));
        m_window.RestorePosition(ReadInteger(properties, PositionAttribute));
        m_window.RestoreLastRow(ReadInteger(properties, LastRowAttribute));
        // Presence is tested because a missing unit would read as 0, and ApplyFrequencyUnit would
        // record that 0 as the axis unit.
        if (properties.hasAttribute(UnitAttribute))
            ApplyFrequencyUnit(static_cast<int>(ReadInteger(properties, UnitAttribute)));
        // Reads from the same child that saving wrote to, and before Recompute, which needs the
        // signal's inputs in place.
        if (auto* source = dynamic_cast<ZDataBundle*>(m_sourceBundle))
            source->LoadFromXml(properties);
    }
    Recompute();
    // Cleared only after Recompute, so the restored position is still in force during that call
    // and does not carry over into later updates.
    m_window.ClearPosition();
}
