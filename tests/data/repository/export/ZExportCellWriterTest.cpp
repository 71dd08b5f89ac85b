/*
 * Checks the quoting of ZExportCellWriter from two sides. Tables of input and output fix the exact
 * text of cells and titles, and a round trip writes rows of awkward texts and reads them back with
 * ReadRfc4180. Line builds the rows for the round trip from the writer's own calls, so separators,
 * quotes and line ends are tested together. The round trip holds only if writer and reader use the
 * same separator, which is checked before each one.
 */
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include "data/repository/export/Rfc4180Reader.h"
#include "data/repository/export/ZExportCellWriter.h"
#include "data/repository/export/ZExportFormat.h"

namespace {

using ZExportFormat::Kind;

// Names and texts a user or a device may give a column or a run.
const QStringList kHostileCells = {
    QStringLiteral("Temperature \"outside\""),
    QStringLiteral("\""),
    QStringLiteral("\"\""),
    QStringLiteral("a,b"),
    QStringLiteral("a;b"),
    QStringLiteral("a\tb"),
    QStringLiteral("line 1\nline 2"),
    QStringLiteral("line 1\r\nline 2"),
    QStringLiteral("ends in CR\r"),
    QStringLiteral("<b>&amp;"),
    QStringLiteral("=HYPERLINK(\"x\";\"y\")"),
    QStringLiteral("=1+2"),
    QStringLiteral(" padded "),
    QStringLiteral("1,5"),
    QStringLiteral("Druck (hPa) Lauf 2 \u00e4\u20ac\U0001F600"),
    QString(),
};

// Builds one record as a table does, each cell through the title or the cell rule. The separator
// goes in before each cell but the first, so an empty last cell still counts as a field and no
// extra field appears at the end.
QString Line(const ZExportCellWriter& cells, const QStringList& row, bool titles)
{
    QString line;
    for (int i = 0; i < row.size(); ++i) {
        if (i > 0)
            cells.AppendSeparator(line);
        if (titles)
            cells.AppendTitle(line, row[i]);
        else
            cells.AppendCell(line, row[i]);
    }
    return line + QLatin1Char('\n');
}

TEST(ZExportCellWriterTest, CellsAreQuotedOnlyWhenTheyWouldBreakTheRow)
{
    // Where cell and written are the same text, the cell needs no quotes; the loop below derives
    // the expected answer of NeedsQuotes from that.
    struct Case {
        const char* separator;
        const char* cell;
        const char* written;
    };
    const Case cases[] = {
        // Ordinary cells stay byte for byte.
        {",", "1.5", "1.5"},
        {",", "", ""},
        {",", "Run 1", "Run 1"},
        {",", "=SUM(A1:A3)", "=SUM(A1:A3)"},
        {",", "<&>", "<&>"},
        {",", "a;b", "a;b"},
        {",", "a\tb", "a\tb"},
        {";", "1,5", "1,5"},
        {"\t", "a,b;c", "a,b;c"},
        // The separator, a quote, CR or LF make a quoted cell.
        {",", "a,b", "\"a,b\""},
        {";", "a;b", "\"a;b\""},
        {"\t", "a\tb", "\"a\tb\""},
        {",", "say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\t", "say \"hi\"", "\"say \"\"hi\"\"\""},
        {",", "\"", "\"\"\"\""},
        {",", "a\nb", "\"a\nb\""},
        {"\t", "a\rb", "\"a\rb\""},
        {";", "\"1,5\"", "\"\"\"1,5\"\"\""},
        // Digits around the special characters do not hide them.
        {",", "2026,12", "\"2026,12\""},
        {"\t", "12\t5", "\"12\t5\""},
        {";", "7\"8", "\"7\"\"8\""},
        // No separator (a KML description) quotes for nothing but the rest.
        {"", "a,b\tc", "a,b\tc"},
        {"", "a\"b", "\"a\"\"b\""},
        // A longer separator is looked for as a whole.
        {"::", "a:b", "a:b"},
        {"::", "a::b", "\"a::b\""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "separator [" << test.separator << "] cell [" << test.cell << "]");
        const ZExportCellWriter cells(QString::fromUtf8(test.separator), false);
        // The line already holds a character, so a writer that quoted or replaced the whole line,
        // and not just its own cell, would be noticed.
        QString line = QStringLiteral("x");
        cells.AppendCell(line, QString::fromUtf8(test.cell));
        EXPECT_EQ(line, QStringLiteral("x") + QString::fromUtf8(test.written));
        EXPECT_EQ(cells.NeedsQuotes(QString::fromUtf8(test.cell)), qstrcmp(test.cell, test.written) != 0);
        // A cell formatted into the line first and quoted there reads the same.
        QString written = QStringLiteral("x") + QString::fromUtf8(test.cell);
        // The 1 is the index at which the cell begins, just behind the x: "xa,b" becomes
        // "x\"a,b\"", with the x left outside the quotes.
        cells.QuoteWrittenCell(written, 1);
        EXPECT_EQ(written, line);
    }
}

TEST(ZExportCellWriterTest, CsvTitlesAreAlwaysQuotedAndTabTitlesOnlyWhenNeeded)
{
    // In CSV even an empty title becomes a pair of quotes. In tab text the same title stays plain
    // until it holds a quote or a tab, and inner quotes are doubled in both: 6" becomes 6"".
    struct Case {
        int kind;
        const char* decimalSeparator;
        const char* title;
        const char* written;
    };
    const Case cases[] = {
        {Kind::Csv, ".", "Temperature (\u00b0C) Run 1", "\"Temperature (\u00b0C) Run 1\""},
        {Kind::Csv, ".", "", "\"\""},
        {Kind::Csv, ".", "6\" pipe Run 1", "\"6\"\" pipe Run 1\""},
        {Kind::Csv, ",", "Druck (hPa) Lauf 1", "\"Druck (hPa) Lauf 1\""},
        {Kind::TabText, ".", "Temperature (\u00b0C) Run 1", "Temperature (\u00b0C) Run 1"},
        {Kind::TabText, ".", "6\" pipe\tRun 1", "\"6\"\" pipe\tRun 1\""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.title);
        // ForTable takes the kind and the decimal separator and works out the field separator and
        // the title rule from them.
        const ZExportCellWriter cells = ZExportCellWriter::ForTable(test.kind, QString::fromUtf8(test.decimalSeparator));
        QString line;
        cells.AppendTitle(line, QString::fromUtf8(test.title));
        EXPECT_EQ(line, QString::fromUtf8(test.written));
    }
}

TEST(ZExportCellWriterTest, HostileCellsReadBackWholeInEveryTable)
{
    struct Case {
        int kind;
        const char* decimalSeparator;
        // Stated here independently of the writer, and then given to the reader.
        char separator;
    };
    const Case cases[] = {
        {Kind::Csv, ".", ','},
        {Kind::Csv, ",", ';'},
        {Kind::TabText, ".", '\t'},
        {Kind::TabText, ",", '\t'},
    };
    // One row of all hostile cells, and one row per cell between plain ones,
    // once as cells and once as titles.
    QList<QStringList> rows{kHostileCells};
    // With plain neighbours on both sides, a cell that ran into the next field or broke its row
    // would change "left", "right" or the number of fields.
    for (const QString& cell : kHostileCells)
        rows.append(QStringList{QStringLiteral("left"), cell, QStringLiteral("right")});
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << test.kind << " decimal separator " << test.decimalSeparator);
        const ZExportCellWriter cells = ZExportCellWriter::ForTable(test.kind, QString::fromUtf8(test.decimalSeparator));
        // A wrong separator would make each later comparison fail without saying why, so it ends
        // the test first.
        ASSERT_EQ(cells.Separator(), QString(QLatin1Char(test.separator)));
        for (const bool titles : {false, true}) {
            // All rows go into one text before reading, so the line feeds inside cells have to be
            // told apart from those that end a record.
            QString text;
            for (const QStringList& row : rows)
                text += Line(cells, row, titles);
            const std::optional<QList<QStringList>> read = ReadRfc4180(text, QLatin1Char(test.separator));
            // The optional must hold a value before it is dereferenced below.
            ASSERT_TRUE(read.has_value()) << text.toStdString();
            // The null string among the hostile cells comes back as an empty one; Qt compares the
            // two as equal.
            EXPECT_EQ(*read, rows);
        }
    }
}

}  // namespace
