/*
 * Builds label texts by filling names, channels and units into one process-wide set of patterns.
 * Setting the templates replaces the whole set by copy, and the format functions read it at each
 * call, so a change shows from the next label on.
 */
#include "core/text/LabelTemplates.h"

namespace {

LabelTemplates g_templates;

// Fills both place markers in one pass, so a "%" inside the texts stays as it
// is; an empty pattern gives an empty text without Qt's missing-argument
// warning.
QString FillPair(const QString& pattern, const QString& first, const QString& second)
{
    // With "%1, %2", the name "A%2" and the units "V" this gives "A%2, V"; two chained arg calls
    // would give "AV, V".
    return pattern.isEmpty() ? QString() : pattern.arg(first, second);
}

}  // namespace

LabelTemplates LabelTemplates::Standard()
{
    LabelTemplates templates;
    templates.unitLabelOneLine = QStringLiteral("%1 (%2)");
    templates.unitLabelTwoLines = QStringLiteral("%1\n(%2)");
    templates.channelLabel = QStringLiteral("%1, Ch %2");
    templates.portLabel = QStringLiteral("%1, Port %2");
    templates.nameWithChannel = QStringLiteral("%1, %2");
    templates.nameWithUnits = QStringLiteral("%1, %2");
    templates.twoPartText = QStringLiteral("%1, %2");
    templates.parenthesised = QStringLiteral("(%1)");
    return templates;
}

void SetLabelTemplates(const LabelTemplates& templates)
{
    g_templates = templates;
}

const LabelTemplates& GetLabelTemplates()
{
    // The reference is to the live set, so a caller that keeps it sees later assignments.
    return g_templates;
}

QString FormatNameWithChannel(const QString& name, const QString& channel, bool comma, bool port)
{
    if (channel.isEmpty())
        return name;
    // port wins over comma. With the standard patterns, "Pump" and "3" give "Pump, Port 3" for
    // port, "Pump, 3" for comma alone and "Pump, Ch 3" for neither.
    const QString& pattern = port ? g_templates.portLabel
                             : comma ? g_templates.nameWithChannel
                                     : g_templates.channelLabel;
    return FillPair(pattern, name, channel);
}

QString AppendUnitsToName(const QString& name, const QString& units, bool suppress)
{
    if (suppress || units.isEmpty())
        return name;
    return FillPair(g_templates.nameWithUnits, name, units);
}

QString FormatLabelWithUnits(const QString& name, const QString& units, bool twoLines, bool force)
{
    // force keeps the brackets around empty units: "Mass" becomes "Mass ()".
    if (units.isEmpty() && !force)
        return name;
    const QString& pattern = twoLines ? g_templates.unitLabelTwoLines : g_templates.unitLabelOneLine;
    if (!pattern.isEmpty())
        return FillPair(pattern, name, units);
    // Gives the same text as the standard patterns, so a label made before they are assigned looks
    // no different.
    return name + (twoLines ? QStringLiteral("\n(") : QStringLiteral(" (")) + units + QLatin1Char(')');
}

QString FormatTwoPartText(const QString& first, const QString& second)
{
    return FillPair(g_templates.twoPartText, first, second);
}
