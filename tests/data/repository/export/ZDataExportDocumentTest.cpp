/*
 * Exports GPX and KML documents and a table of spectra from a small repository and checks the
 * bytes that reach the disk. For the documents, AddTrack fills the repository, Export writes a
 * file from it and reads it back, and TextsOf parses the XML where a check concerns decoded text
 * or well-formedness. The file is written from the repository's state at that moment, so run
 * names, start times and locale settings have to be in place before the export. Two whole
 * documents are also compared with fixtures.
 */
#include "data/repository/export/ExportTestSupport.h"

#include "core/files/ZAtomicFileWriter.h"
#include "data/repository/export/ZExportTextOutput.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QXmlStreamReader>

namespace ExportTests {
namespace {

// One run of GPS positions from the first GPS sensor: latitude, longitude
// and altitude, with a first row before the fix.
class DocumentExport : public ExportTest {
protected:
    // The name goes to the latitude column alone. Tests that look the column up again as
    // "Latitude" depend on the default.
    void AddTrack(const QString& name = QStringLiteral("Latitude"))
    {
        auto* time = AddMeasurement(ZDataSourceType::Time, QStringLiteral("Time"), QStringLiteral("s"));
        time->genericType = 1;
        auto* latitude = Add<SensorColumn>(237, 0, 49, name, QStringLiteral("°"));
        auto* longitude = Add<SensorColumn>(237, 1, 51, QStringLiteral("Longitude"), QStringLiteral("°"));
        // AddRun gives each column the independent values 0, 1, 2, so the three columns line up
        // row by row; 0, 1.5 and 3 are the time cells of those rows, not their positions.
        time->AddRun(1, {0.0, 1.5, 3.0});
        latitude->AddRun(1, {45.1234567, 45.2, 45.3});
        longitude->AddRun(1, {7.5, 7.25, 7.125});
        AddRunName(1, QStringLiteral("Run 1"));
    }

    // The extension in the name picks the document format, in either case: "track.GPX" gives GPX.
    // A failed export is recorded but does not stop the test, so the caller still gets the result
    // of Read.
    QByteArray Export(const QString& name)
    {
        ZDataExport exporter;
        const QString path = PathOf(name);
        EXPECT_TRUE(exporter.ExportData(path, 2)) << name.toStdString();
        return Read(path);
    }

    // Every text of the elements with that name, in document order.
    static QStringList TextsOf(const QByteArray& bytes, const QString& element, bool* wellFormed)
    {
        QStringList texts;
        QXmlStreamReader reader(bytes);
        // atEnd() also turns true on a parse error, so a malformed document ends the loop with
        // only the texts found so far. Callers need wellFormed to tell that from a complete list.
        while (!reader.atEnd()) {
            // readElementText moves the reader past the end tag and folds child text in, so an
            // element nested in another of the same name gets no entry of its own.
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element)
                texts.append(reader.readElementText(QXmlStreamReader::IncludeChildElements));
        }
        *wellFormed = !reader.hasError();
        return texts;
    }
};

TEST_F(DocumentExport, GpxTracksCarryPlainCoordinatesUnderADecimalComma)
{
    TestSupport::TestLocale german(TestSupport::LocaleKind::German);
    TestSupport::TestLocale::SetDecimalSeparator(QStringLiteral(","));
    AddTrack();
    const QByteArray bytes = Export(QStringLiteral("track.GPX"));
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<gpx "));
    EXPECT_TRUE(bytes.contains("\t<trk>\r\t<name>Run 1</name>\n\t<trkseg>\n"));
    // GPX coordinates have six decimals and a point whatever the locale says: 45.1234567 is
    // rounded to 45.123457.
    EXPECT_TRUE(bytes.contains("\t<trkpt lat= \"45.123457\" lon=\"7.500000\">\n\t\t<name>Point #1</name>\n"));
    EXPECT_TRUE(bytes.contains("\t<trkpt lat= \"45.300000\" lon=\"7.125000\">\n\t\t<name>Point #3</name>\n"));
    // The description lines end in the table separator of the settings.
    EXPECT_TRUE(bytes.contains("\t\t<desc>\nRun 1;\nTime (s) = "));
    EXPECT_TRUE(bytes.endsWith("\t</trkseg>\n\t</trk>\n</gpx>\n"));
    bool wellFormed = false;
    // One name for the track and one for each of its three points.
    EXPECT_EQ(TextsOf(bytes, QStringLiteral("name"), &wellFormed).size(), 4);
    EXPECT_TRUE(wellFormed);
}

TEST_F(DocumentExport, KmlPointsTakeTheirTimeInUtcAndListLongitudeFirst)
{
    AddTrack();
    auto* latitude = dynamic_cast<SensorColumn*>(repository->FindDataSourceByName(QStringLiteral("Latitude"), 2));
    ASSERT_NE(latitude, nullptr);
    ZData::IDataInfo* run = latitude->FindDataSetByGroup(1, 1);
    ASSERT_NE(run, nullptr);
    // 12:00 at an offset of 3600 seconds is 11:00 UTC. The second row lies 1.5 seconds later, and
    // its time is written in whole seconds as 11:00:01Z.
    run->SetStartTime(QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0), Qt::OffsetFromUTC, 3600));
    const QByteArray bytes = Export(QStringLiteral("points.kml"));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains("\t\t<Folder>\n\t\t\t<name>Data Points, Run 1</name>\n"));
    EXPECT_TRUE(bytes.contains("<when>2026-03-01T11:00:01Z</when>"));
    EXPECT_TRUE(bytes.contains("<coordinates>7.50000000000000,45.12345670000000,</coordinates>"));
    EXPECT_TRUE(bytes.contains("<color>64eeee17</color>"));
    EXPECT_TRUE(bytes.endsWith("\t</Document>\n</kml>\n"));
    bool wellFormed = false;
    const QStringList coordinates = TextsOf(bytes, QStringLiteral("coordinates"), &wellFormed);
    EXPECT_TRUE(wellFormed);
    // Three points give three elements; the fourth, last in the document, holds track positions
    // with a space after each closing comma, which the point elements lack.
    ASSERT_EQ(coordinates.size(), 4);
    EXPECT_TRUE(coordinates.last().contains(QStringLiteral("7.12500000000000,45.30000000000000, ")));
}

TEST_F(DocumentExport, HostileNamesReadBackFromBothDocuments)
{
    // Quotes, angle brackets and the ampersand all have meaning in XML. The parser undoes the
    // escaping, so the texts are compared with the raw name.
    const QString hostile = QStringLiteral("Lat \"<&>\" ' =x");
    AddTrack(hostile);
    for (const QString& file : {QStringLiteral("hostile.gpx"), QStringLiteral("hostile.kml")}) {
        bool wellFormed = false;
        const QStringList descriptions =
            TextsOf(Export(file), file.endsWith(QLatin1String("gpx")) ? QStringLiteral("desc")
                                                                       : QStringLiteral("description"),
                    &wellFormed);
        EXPECT_TRUE(wellFormed) << file.toStdString();
        ASSERT_FALSE(descriptions.isEmpty());
        EXPECT_TRUE(descriptions.last().contains(hostile + QStringLiteral(" (°) = "))) << file.toStdString();
    }
}

// The writers are called directly here because the limit is one of their arguments. The track has
// three rows, so a count of two shows that the limit took effect.
TEST_F(DocumentExport, BothTrackWritersStopAtTheRowLimit)
{
    AddTrack();
    struct Case {
        int kind;
        const char* point;
    };
    const Case cases[] = {{ZDataExport::GpxKind, "<trkpt "}, {ZDataExport::KmlKind, "<styleUrl>#waypoint</styleUrl>"}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.kind);
        const QString path = PathOf(QStringLiteral("limited.xml"));
        ZAtomicFileWriter file(path);
        ASSERT_TRUE(file.Open());
        ZExportTextOutput out(file, false);
        ZDataExport exporter;
        const bool written = test.kind == ZDataExport::GpxKind ? exporter.WriteGpxTracks(out, {}, test.kind, 2, 2)
                                                               : exporter.WriteKmlFolders(out, {}, test.kind, 2, 2);
        ASSERT_TRUE(written);
        // Buffered text has to reach the file writer before Commit, and the file is read only
        // after both. Both rounds use the same path, so the second replaces the first document.
        ASSERT_TRUE(out.Flush());
        ASSERT_TRUE(file.Commit());
        EXPECT_EQ(Read(path).count(test.point), 2);
    }
}

TEST_F(DocumentExport, RowsBeforeTheFirstFixMakeNoPointAndTakeNoNumber)
{
    auto* time = AddMeasurement(ZDataSourceType::Time, QStringLiteral("Time"), QStringLiteral("s"));
    time->genericType = 1;
    auto* latitude = Add<SensorColumn>(237, 0, 49, QStringLiteral("Latitude"), QStringLiteral("°"));
    auto* longitude = Add<SensorColumn>(237, 1, 51, QStringLiteral("Longitude"), QStringLiteral("°"));
    // The position arrives from the second second on.
    time->AddRun(1, {0.0, 1.0, 2.0});
    // Positions exist at 1.0 and 2.0 only, while the time column also has a row at 0.0. That row
    // has no coordinates to write, so Point #1 is the row at 1.0.
    latitude->AddDataSetWith(1, 1, {1.0, 2.0}, {45.2, 45.3}, QStringLiteral("Run 1"), 1);
    longitude->AddDataSetWith(1, 1, {1.0, 2.0}, {7.25, 7.125}, QStringLiteral("Run 1"), 1);
    AddRunName(1, QStringLiteral("Run 1"));

    const QByteArray gpx = Export(QStringLiteral("late-fix.gpx"));
    EXPECT_EQ(gpx.count("<trkpt "), 2);
    EXPECT_TRUE(gpx.contains("\t<trkpt lat= \"45.200000\" lon=\"7.250000\">\n\t\t<name>Point #1</name>\n"));
    EXPECT_TRUE(gpx.contains("\t<trkpt lat= \"45.300000\" lon=\"7.125000\">\n\t\t<name>Point #2</name>\n"));

    const QByteArray kml = Export(QStringLiteral("late-fix.kml"));
    EXPECT_EQ(kml.count("<styleUrl>#waypoint</styleUrl>"), 2);
    const qsizetype first = kml.indexOf("<name>Point #1</name>");
    ASSERT_GE(first, 0);
    // indexOf gives -1 for a missing text, so this also fails when the coordinates are absent,
    // since first is at least 0.
    EXPECT_LT(first, kml.indexOf("<coordinates>7.25000000000000,45.20000000000000,"));
    EXPECT_FALSE(kml.contains("<name>Point #3</name>"));
}

// Whole documents against their fixtures; today's date stands as {DATE}.
class DocumentFixture : public DocumentExport, public ::testing::WithParamInterface<const char*> {};

TEST_P(DocumentFixture, MatchesByteForByte)
{
    AddTrack();
    auto* latitude = dynamic_cast<SensorColumn*>(repository->FindDataSourceByName(QStringLiteral("Latitude"), 2));
    ASSERT_NE(latitude, nullptr);
    // A fixed start time in UTC keeps the written times the same on every day and in every time
    // zone.
    latitude->FindDataSetByGroup(1, 1)->SetStartTime(QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0), Qt::UTC));
    const QString name = QString::fromLatin1(GetParam());
    QByteArray written = Export(name);
    written.replace(QDate::currentDate().toString(Qt::ISODate).toLatin1(), "{DATE}");
    const QByteArray expected = Golden(name);
    // An empty fixture stops the test here with its name, before the comparison.
    ASSERT_FALSE(expected.isEmpty()) << GetParam();
    EXPECT_EQ(written, expected);
}

// Each parameter is both the exported file's name, whose extension picks the format, and the name
// of its fixture.
INSTANTIATE_TEST_SUITE_P(Documents, DocumentFixture, ::testing::Values("track.gpx", "track.kml"));

// With no columns in the repository the export fails and leaves no file behind.
TEST_F(DocumentExport, ADocumentWithoutMeasurementsAnswersFalse)
{
    ZDataExport exporter;
    const QString path = PathOf(QStringLiteral("empty.gpx"));
    EXPECT_FALSE(exporter.ExportData(path, 2));
    EXPECT_FALSE(QFile::exists(path));
}

// Two spectra over the same wavelengths share one block (the master
// wavelength column holds no data set of theirs, so the block has none);
// layout A puts the given titles, the header texts and the metadata to the
// right, and item values carry three decimals.
TEST_F(DocumentExport, SpectraShareTheirWavelengthColumnInLayoutA)
{
    auto* absorbance = AddMeasurement(ZDataSourceType::SensorMeasurement, QStringLiteral("Absorbance"), QString());
    const std::vector<double> nanometres{400.0, 410.0};
    // Both data sets belong to one column and have the same independent values and type, which
    // lets them share a block.
    const QUuid first = absorbance->AddDataSetWith(1, 1, nanometres, {0.5, 0.25}, QStringLiteral("Run 1"), 6);
    const QUuid second = absorbance->AddDataSetWith(1, 2, nanometres, {0.125, 1.0}, QStringLiteral("Run 2"), 6);
    AddRunName(1, QStringLiteral("Run 1"));
    AddRunName(2, QStringLiteral("Run 2"));
    // The items are handed over by address and have to outlive the ExportSpectra call.
    ExportColumnItem a{absorbance->GetEUID(), first, 0x1 | 0x2 | 0x8 | 0x40, QStringLiteral("A, \"one\"")};
    ExportColumnItem b{absorbance->GetEUID(), second, 0x1 | 0x2, QString()};
    ExportMetadataTable metadata;
    metadata.NoMetadata = false;
    metadata.RowLabels = QStringList{QStringLiteral("Mode")};
    metadata.ColumnNames = QStringList{QStringLiteral("Value")};
    metadata.Columns = {QStringList{QStringLiteral("Absorbance")}};
    ZDataExport exporter;
    const QString path = PathOf(QStringLiteral("spectra.csv"));
    ASSERT_TRUE(exporter.ExportSpectra(path, 1, 0, {&a, &b}, {QStringLiteral("Title"), QStringLiteral("Note")},
                                       metadata));
    const QByteArray bytes = Read(path);
    // The given title holds a comma and quotes, so it is quoted with its quotes doubled. The
    // second item has no title of its own and is headed by its column and run names.
    EXPECT_TRUE(bytes.startsWith("\"A, \"\"one\"\"\",Absorbance Run 2,,Title,,,Value,\n"))
        << bytes.toStdString();
    // "Note" stands under "Title", and the row label "Mode" comes before its value. The second row
    // has nothing to its right and ends after the spectra.
    EXPECT_TRUE(bytes.endsWith("\n0.500,0.125,,Note,,Mode,Absorbance,\n0.250,1.000\n")) << bytes.toStdString();
    // One entry for two spectra shows that they were put in a single block.
    EXPECT_EQ(exporter.ColumnCodes.size(), 1);
}

}  // namespace
}  // namespace ExportTests
