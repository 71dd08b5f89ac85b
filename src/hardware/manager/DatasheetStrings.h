#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>

class QIODevice;

// The translation maps of one DatasheetStrings_<language>.txt, one per
// section; keys are tags, values the texts of the user's language. A key
// with an empty value counts as untranslated.
struct DatasheetStrings {
    QMap<QString, QString> units;
    QMap<QString, QString> sensors;
    QMap<QString, QString> measurements;
    QMap<QString, QString> genericMeasurements;
    QMap<QString, QString> symbols;
    QMap<QString, QString> interfaces;
    QMap<QString, QString> descriptions;

    // Reads the file's text into the maps: UTF-8 unless a byte-order mark
    // names another Unicode encoding; lines of at most 256 characters (a
    // longer one is read as several); a section header switches maps
    // ("[FullUnitStrings]" to none, and any other bracketed line is an
    // ordinary line); an entry splits at its first "=", which must not be the
    // line's first character; every other line is ignored. Later entries
    // replace earlier ones.
    void Read(QIODevice& device);
    void Read(const QByteArray& bytes);
    void Clear();
};
