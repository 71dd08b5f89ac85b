/*
 * Fixes three rules of ZExportFormat with tables of input and expected output: the file name gives
 * the kind, the kind and the decimal separator give the field separator, and the kind alone
 * decides on the byte order mark.
 */
#include <QtCore/QString>

#include <gtest/gtest.h>

#include "data/repository/export/ZExportFormat.h"

namespace {

using ZExportFormat::Kind;

TEST(ZExportFormatTest, TheSuffixChoosesTheKindWhateverItsCase)
{
    // Only what follows the last dot of the file's own name counts: "run.csv.txt" is tab text,
    // "run.txt.csv" is CSV. An unknown, empty or missing suffix falls back to tab text.
    struct Case {
        const char* fileName;
        Kind kind;
    };
    const Case cases[] = {
        {"/home/u/run.csv", Kind::Csv},
        {"/home/u/RUN.CSV", Kind::Csv},
        {"run.Csv", Kind::Csv},
        {"track.gpx", Kind::Gpx},
        {"track.GPX", Kind::Gpx},
        {"map.kml", Kind::Kml},
        {"map.KmL", Kind::Kml},
        {"run.txt", Kind::TabText},
        {"run", Kind::TabText},
        {"run.", Kind::TabText},
        {"run.csv.txt", Kind::TabText},
        {"run.txt.csv", Kind::Csv},
        {"run.csvx", Kind::TabText},
        {"/home/u/folder.csv/run", Kind::TabText},  // the folder's dot is not the file's
        {"/home/u/folder.kml/run.gpx", Kind::Gpx},
        {"", Kind::TabText},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.fileName);
        EXPECT_EQ(ZExportFormat::KindOfFileName(QString::fromUtf8(test.fileName)), test.kind);
    }
}

TEST(ZExportFormatTest, TheSeparatorFollowsTheKindAndTheDecimalSeparator)
{
    struct Case {
        // An int and not a Kind, so that the rows with 7 and -1 can pass numbers outside the
        // enumeration; they get an empty separator.
        int kind;
        const char* decimalSeparator;
        const char* separator;
    };
    // Only a decimal separator of exactly one comma turns the CSV comma into a semicolon; ",,"
    // leaves it alone. Tab text keeps its tab either way, since a tab cannot collide with 1,5.
    const Case cases[] = {
        {Kind::TabText, ".", "\t"},
        {Kind::TabText, ",", "\t"},
        {Kind::Csv, ".", ","},
        {Kind::Csv, ",", ";"},
        {Kind::Gpx, ".", ","},
        {Kind::Gpx, ",", ";"},
        {Kind::Kml, ".", ""},
        {Kind::Kml, ",", ""},
        {Kind::Csv, "\u066B", ","},  // the Arabic decimal separator is not a comma
        {Kind::Csv, ",,", ","},
        {7, ",", ""},
        {-1, ".", ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << test.kind << ", decimal separator " << test.decimalSeparator);
        EXPECT_EQ(ZExportFormat::FieldSeparator(test.kind, QString::fromUtf8(test.decimalSeparator)),
                  QString::fromUtf8(test.separator));
    }
}

TEST(ZExportFormatTest, OnlyTablesCarryTheByteOrderMark)
{
    EXPECT_TRUE(ZExportFormat::WritesByteOrderMark(Kind::TabText));
    EXPECT_TRUE(ZExportFormat::WritesByteOrderMark(Kind::Csv));
    EXPECT_FALSE(ZExportFormat::WritesByteOrderMark(Kind::Gpx));
    EXPECT_FALSE(ZExportFormat::WritesByteOrderMark(Kind::Kml));
}

}  // namespace
