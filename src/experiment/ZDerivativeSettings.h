#pragma once

#include "core/support/ISavable.h"
#include "core/support/XmlAttributes.h"
#include "experiment/IDerivativeSettings.h"

#include <QtCore/QString>
#include <QtXml/QDomElement>

// The derivative settings of the system, kept by the hardware manager and
// saved inside its settings element as one "Derivative" child. Header-only
// so that the hardware library, which reads it, need not link the
// experiment library.
class ZDerivativeSettings : public IDerivativeSettings, public ISavable {
public:
    int GetAlgorithm() const override { return m_algorithm; }
    void SetAlgorithm(int algorithm) override { m_algorithm = algorithm; }
    int GetSpan() const override { return m_span; }
    void SetSpan(int span) override { m_span = span; }
    bool IsAdaptive() const override { return m_isAdaptive; }
    void SetAdaptive(bool adaptive) override { m_isAdaptive = adaptive; }

    // Appends a "Derivative" element with Algorithm, Span and IsAdaptive to
    // the parent.
    void SaveToXml(QDomElement& parent) const override
    {
        QDomElement child = AppendChildElement(parent, QStringLiteral("Derivative"));
        WriteIntAttribute(child, QStringLiteral("Algorithm"), m_algorithm);
        WriteIntAttribute(child, QStringLiteral("Span"), m_span);
        WriteBoolAttribute(child, QStringLiteral("IsAdaptive"), m_isAdaptive);
    }

    // Reads the parent's "Derivative" child, or its older "Derivatives" one;
    // false, and nothing changes, when it has neither. Missing numbers take
    // the defaults, numbers that do not read become 0, and a missing or
    // empty IsAdaptive keeps the flag.
    bool LoadFromXml(const QDomElement& parent) override
    {
        QDomElement child = parent.firstChildElement(QStringLiteral("Derivative"));
        if (child.isNull())
            child = parent.firstChildElement(QStringLiteral("Derivatives"));
        if (child.isNull())
            return false;
        m_algorithm = child.attribute(QStringLiteral("Algorithm"), QStringLiteral("0")).toInt();
        m_span = child.attribute(QStringLiteral("Span"), QStringLiteral("5")).toInt();
        ReadBoolAttribute(child, QStringLiteral("IsAdaptive"), m_isAdaptive);
        return true;
    }

private:
    int m_algorithm = 0;
    int m_span = 5;
    bool m_isAdaptive = false;
};
