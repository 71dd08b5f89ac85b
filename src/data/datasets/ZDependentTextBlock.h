#pragma once

#include <QtCore/QString>
#include <QtCore/QVector>

#include <optional>

#include "core/text/ZNumberFormatter.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

class ZDataSet;

// A block of a data set's dependent values, read under one lock, whose cells
// give the texts GetDependentValueText gives one at a time: a text column's
// stored texts, numbers in the owner's number format. A reader of many rows
// (an export) formats each cell straight into its line, so it neither takes
// the lock nor copies the formatter nor allocates a text per cell.
class ZDependentTextBlock {
public:
    static constexpr unsigned kRows = 4096;

    // The text a number reads as, for single and block reads alike: nothing
    // for an empty value (no reading was taken), else the formatter's plain
    // "E" form, which a spreadsheet reads back. False when nothing was
    // appended.
    static bool AppendNumberText(const ZDataValue& number, const ZNumberFormatter& formatter, QString& text);

    // Reads up to kRows rows from first; false when none could be read.
    bool Read(const ZDataSet& dataSet, unsigned first);
    bool Holds(unsigned row) const { return row >= m_first && row - m_first < m_count; }
    // Appends the text of a held row, the single read's text: nothing for an
    // empty number.
    void AppendText(unsigned row, QString& text) const;

private:
    friend class ZDataSet;

    unsigned m_first = 0;
    unsigned m_count = 0;
    bool m_storedTexts = false;
    // Without it (a data set without an owner) every number cell is empty.
    std::optional<ZNumberFormatter> m_formatter;
    QVector<ZDataValue> m_values;
    QVector<ZStringDataValue> m_texts;
};
