#include "data/repository/export/ZExportCellWriter.h"

#include "data/repository/export/ZExportFormat.h"

namespace {

constexpr QChar kQuote = QLatin1Char('"');

}  // namespace

ZExportCellWriter::ZExportCellWriter(const QString& separator, bool quoteEveryTitle)
    : m_separator(separator), m_quoteEveryTitle(quoteEveryTitle)
{
}

ZExportCellWriter ZExportCellWriter::ForTable(int kind, const QString& decimalSeparator)
{
    return ZExportCellWriter(ZExportFormat::FieldSeparator(kind, decimalSeparator), kind == ZExportFormat::Csv);
}

const QString& ZExportCellWriter::Separator() const
{
    return m_separator;
}

bool ZExportCellWriter::NeedsQuotes(QStringView cell) const
{
    // Cells are mostly short numbers: one pass for the fixed characters and a
    // one-character separator, a search only for a longer one.
    const char16_t single = m_separator.size() == 1 ? m_separator.front().unicode() : u'"';
    for (const QChar c : cell) {
        const char16_t u = c.unicode();
        // Digits are most of what a table holds, and none of them is special.
        if (u >= u'0' && u <= u'9')
            continue;
        if (u == u'"' || u == u'\n' || u == u'\r' || u == single)
            return true;
    }
    return m_separator.size() > 1 && cell.contains(m_separator);
}

bool ZExportCellWriter::MayNeedQuotes(QStringView characters) const
{
    // A longer separator could be spelled by the characters in some order.
    return m_separator.size() > 1 || NeedsQuotes(characters);
}

void ZExportCellWriter::AppendCell(QString& line, QStringView cell) const
{
    if (NeedsQuotes(cell))
        AppendQuoted(line, cell);
    else
        line.append(cell);
}

void ZExportCellWriter::QuoteCellAtEnd(QString& line, qsizetype cellStart)
{
    const QString cell = line.mid(cellStart);
    line.truncate(cellStart);
    AppendQuoted(line, cell);
}

void ZExportCellWriter::AppendTitle(QString& line, QStringView title) const
{
    if (m_quoteEveryTitle)
        AppendQuoted(line, title);
    else
        AppendCell(line, title);
}

void ZExportCellWriter::AppendSeparator(QString& line) const
{
    if (m_separator.size() == 1)
        line.append(m_separator.front());
    else
        line.append(m_separator);
}

void ZExportCellWriter::AppendQuoted(QString& line, QStringView cell)
{
    line.append(kQuote);
    qsizetype start = 0;
    for (qsizetype i = cell.indexOf(kQuote); i >= 0; i = cell.indexOf(kQuote, start)) {
        line.append(cell.mid(start, i + 1 - start));
        line.append(kQuote);
        start = i + 1;
    }
    line.append(cell.mid(start));
    line.append(kQuote);
}
