/*
 * Lets the data set fill a block of rows in one call, then appends the texts of single cells to
 * the caller's string.
 */
#include "data/datasets/ZDependentTextBlock.h"

#include "data/datasets/ZDataSet.h"

bool ZDependentTextBlock::AppendNumberText(const ZDataValue& number, const ZNumberFormatter& formatter,
                                           QString& text)
{
    if (!number.IsPresent())
        return false;
    formatter.AppendFormattedText(number.ToDouble(), text);
    return true;
}

bool ZDependentTextBlock::Read(const ZDataSet& dataSet, unsigned first)
{
    m_first = first;
    m_count = kRows;
    if (dataSet.ReadDependentTextBlock(*this) != ZDataResultCode::NoError)
        m_count = 0;
    return m_count > 0;
}

void ZDependentTextBlock::AppendText(unsigned row, QString& text) const
{
    // Holds must accept the row first, since the unsigned subtraction wraps for a row below
    // m_first. With m_first 4096, row 4100 reads slot 4.
    const int at = static_cast<int>(row - m_first);
    if (m_storedTexts)
        text.append(m_texts[at].GetText());
    else if (m_formatter)
        AppendNumberText(m_values[at], *m_formatter, text);
}
