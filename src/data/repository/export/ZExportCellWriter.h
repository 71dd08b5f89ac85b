#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

// The one way a cell of an exported table becomes text, for every table the
// export writes (CSV, tab-separated, the simple table, the spectra table).
//
// A cell that holds the separator, a double quote, a carriage return or a
// line feed is written between double quotes with its inner quotes doubled,
// so a reader splits the line where the writer meant it; every other cell is
// written unchanged. Titles of a CSV table are always quoted.
class ZExportCellWriter {
public:
    // An empty separator separates nothing and quotes for nothing.
    ZExportCellWriter(const QString& separator, bool quoteEveryTitle);

    // The writer of a table of this kind (ZExportFormat): the kind's field
    // separator, with every title quoted in CSV.
    static ZExportCellWriter ForTable(int kind, const QString& decimalSeparator);

    const QString& Separator() const;
    bool NeedsQuotes(QStringView cell) const;
    // Whether some cell made only of these characters, in any order, would
    // need quotes: a column whose texts can hold none of them is written
    // without looking at each cell.
    bool MayNeedQuotes(QStringView characters) const;

    void AppendCell(QString& line, QStringView cell) const;
    // The cell already written at the end of the line, from cellStart on, is
    // put between quotes when it needs them: a cell formatted straight into
    // the line costs no text of its own.
    void QuoteWrittenCell(QString& line, qsizetype cellStart) const
    {
        if (NeedsQuotes(QStringView(line.constData() + cellStart, line.size() - cellStart)))
            QuoteCellAtEnd(line, cellStart);
    }
    void AppendTitle(QString& line, QStringView title) const;
    void AppendSeparator(QString& line) const;

private:
    static void AppendQuoted(QString& line, QStringView cell);
    static void QuoteCellAtEnd(QString& line, qsizetype cellStart);

    QString m_separator;
    bool m_quoteEveryTitle;
};
