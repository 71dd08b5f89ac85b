#pragma once

#include <QtCore/QString>

// The process-wide patterns of label texts. They are empty until the data
// engine assigns them at start; label helpers called earlier use their
// built-in fallbacks or give empty texts.
struct LabelTemplates {
    QString unitLabelOneLine;   // "%1 (%2)": name, units
    QString unitLabelTwoLines;  // "%1\n(%2)"
    QString channelLabel;       // "%1, Ch %2": name, channel
    QString portLabel;          // "%1, Port %2": name, port
    QString nameWithChannel;    // "%1, %2", for FormatNameWithChannel
    QString nameWithUnits;      // "%1, %2", for AppendUnitsToName
    QString twoPartText;        // "%1, %2", for FormatTwoPartText
    QString parenthesised;      // "(%1)"

    // The values the data engine assigns.
    static LabelTemplates Standard();
};

// Written once at engine start, before any reader runs.
void SetLabelTemplates(const LabelTemplates& templates);
const LabelTemplates& GetLabelTemplates();

// The name alone when the channel text is empty; else the port label when
// port is set, otherwise the plain pair when comma is set, otherwise the
// channel label.
QString FormatNameWithChannel(const QString& name, const QString& channel, bool comma, bool port);

// The name alone when suppress is set or the units are empty; else the plain
// pair of name and units.
QString AppendUnitsToName(const QString& name, const QString& units, bool suppress);

// The name alone when the units are empty and force is not set; else the one-
// or two-line unit label, falling back to "name (units)" or "name\n(units)"
// while its template is empty.
QString FormatLabelWithUnits(const QString& name, const QString& units, bool twoLines, bool force);

// The plain pair of the two texts.
QString FormatTwoPartText(const QString& first, const QString& second);
