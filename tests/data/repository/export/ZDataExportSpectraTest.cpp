/*
 * Pins what the spectrum export of ZDataExport writes and how it names and groups its columns. The
 * fixture gives one absorbance column data sets over wavelengths, sends them through ExportSpectra
 * into a file and reads the bytes back for comparison. Two tests skip the file and call the naming
 * and grouping steps directly. The exporter belongs to the fixture, so a test can also look at
 * what an export left in it, such as ColumnCodes.
 */
#include "data/repository/export/ExportTestSupport.h"

#include "data/analysis/ZQuickCalcAdapter.h"
#include "data/datasets/ZDataSet.h"

namespace ExportTests {
namespace {

class SpectraExport : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        absorbance = AddMeasurement(ZDataSourceType::SensorMeasurement, QStringLiteral("Absorbance"), QString());
        // The short name differs from the full one so that a header shows which of them a flag
        // picked: 0x1 gives "Absorbance", 0x10 gives "Abs".
        absorbance->SetShortName(QStringLiteral("Abs"));
        AddRunName(1, QStringLiteral("Run 1"));
        AddRunName(2, QStringLiteral("Run 2"));
    }

    // A spectrum over the wavelengths, as run data set number.
    QUuid AddSpectrum(int number, const std::vector<double>& wavelengths, const std::vector<double>& values)
    {
        // The data set name follows the number: 1 gives "Run 1", the same text SetUp gives to run
        // 1.
        return absorbance->AddDataSetWith(1, number, wavelengths, values, QStringLiteral("Run %1").arg(number), 6);
    }

    // EXPECT and not ASSERT, since ASSERT needs a function returning void; the file is read even
    // after a wrong answer.
    QByteArray Export(const QList<ExportColumnItem*>& items, const QStringList& headers,
                      const ExportMetadataTable& metadata, bool expected = true)
    {
        const QString path = PathOf(QStringLiteral("spectra.csv"));
        EXPECT_EQ(exporter.ExportSpectra(path, 1, 0, items, headers, metadata), expected);
        return Read(path);
    }

    MeasurementColumn* absorbance = nullptr;
    ZDataExport exporter;
};

TEST_F(SpectraExport, LayoutCWritesTwoHeaderLinesAndLengthensTheTableForMetadata)
{
    // Two header lines and two values make four lines, the same as the metadata's name line and
    // its three rows. The header texts run down beside them, and the fourth line has none left,
    // which gives "2.000,,,,L3,c,".
    ExportColumnItem item{absorbance->GetEUID(), AddSpectrum(1, {400.0, 410.0}, {1.0, 2.0}), 0x1 | 0x2, QString()};
    ExportMetadataTable metadata;
    metadata.NoMetadata = false;
    metadata.RowLabels = QStringList{QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L3")};
    metadata.ColumnNames = QStringList{QStringLiteral("V")};
    metadata.Columns = {QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}};
    EXPECT_EQ(Export({&item}, {QStringLiteral("Title"), QStringLiteral("Second"), QStringLiteral("Third")}, metadata),
              QByteArray("Run 1,,Title,,,V,\nAbsorbance,,Second,,L1,a,\n1.000,,Third,,L2,b,\n2.000,,,,L3,c,\n\n\n"));
}

// Spectra whose first wavelengths differ go into blocks of their own; with
// no metadata and one header text every line ends after its data.
TEST_F(SpectraExport, DifferentWavelengthsSplitTheBlocks)
{
    ExportColumnItem first{absorbance->GetEUID(), AddSpectrum(1, {400.0, 410.0}, {0.5, 0.25}), 0x1 | 0x2 | 0x4,
                           QString()};
    ExportColumnItem second{absorbance->GetEUID(), AddSpectrum(2, {500.0, 510.0}, {0.125, 1.0}),
                            0x1 | 0x2 | 0x10, QString()};
    EXPECT_EQ(Export({&first, &second}, {QStringLiteral("Only")}, ExportMetadataTable()),
              QByteArray("Absorbance,Abs\n0.500,0.125\n0.250,1.000\n"));
    ASSERT_EQ(exporter.ColumnCodes.size(), 2);
    // value() answers a default for an entry that does not exist, so the expected 1 shows that the
    // entry is there.
    EXPECT_EQ(exporter.ColumnCodes.value(1).value(0), 1u);
}

TEST_F(SpectraExport, NoItemThatCanBeFoundWritesNothingAndAnswersFalse)
{
    // The file exists beforehand, so an export that opened it before looking for items would show
    // up as lost contents.
    const QString path = PathOf(QStringLiteral("spectra.csv"));
    ASSERT_TRUE(TestSupport::StagingFolder::Write(path, "old"));
    EXPECT_FALSE(exporter.ExportSpectra(path, 1, 0, {}, {}, ExportMetadataTable()));
    EXPECT_EQ(Read(path), QByteArray("old"));
}

// One item and the header expected for it. The text counts where 0x20 is set and independent is
// false: "Given" then wins over the short name, while the same flags with independent true give
// "Abs".
struct NameCase {
    int flags;
    bool independent;
    const char* text;
    const char* expected;
};

TEST_F(SpectraExport, ColumnNamesFollowTheFlags)
{
    // The unit makes visible what a template does to it: 0x10000 gives "1/Absorbance (1/m/s)",
    // 0x20000 gives "ln(Absorbance)" and drops the unit.
    absorbance->unit = QStringLiteral("m/s");
    const QUuid id = AddSpectrum(1, {400.0}, {1.0});
    ZData::IDataInfo* dataSet = absorbance->GetDataSet(id);
    ASSERT_NE(dataSet, nullptr);
    // The data engine registers its own templates at its start.
    ZQuickCalcAdapter::RegisterNameTemplate(4, QStringLiteral("1/%1"));
    ZQuickCalcAdapter::RegisterNameTemplate(7, QStringLiteral("ln(%1)"));
    const NameCase cases[] = {
        {0x1, false, "", "Absorbance (m/s)"},
        {0x10, false, "", "Abs (m/s)"},
        {0x20 | 0x10, false, "Given", "Given (m/s)"},
        {0x20 | 0x10, true, "Given", "Abs (m/s)"},
        {0x10000, false, "", "1/Absorbance (1/m/s)"},
        {0x20000, false, "", "ln(Absorbance)"},
        {0x20000, true, "", "Absorbance (m/s)"},
    };
    for (const NameCase& c : cases) {
        const ExportColumnItem item{absorbance->GetEUID(), id, c.flags, QString::fromLatin1(c.text)};
        EXPECT_EQ(exporter.SpectrumColumnName(dataSet, item, c.independent), QString::fromUtf8(c.expected))
            << std::hex << c.flags;
    }
    // Without a data set there is no name to build, and a fixed word stands in.
    EXPECT_EQ(exporter.SpectrumColumnName(nullptr, ExportColumnItem(), false), QStringLiteral("Unknown"));
}

// Time-based items with differing start offsets and the split flag start a
// group each, named by their own data sets.
TEST_F(SpectraExport, TimeItemsSplitAtADifferentStartOffset)
{
    auto* force = AddMeasurement(ZDataSourceType::SensorMeasurement, QStringLiteral("Force"), QStringLiteral("N"));
    // Both data sets have the times 0 and 1, so only the offset of 5 set below tells them apart.
    const QUuid a = force->AddDataSetWith(1, 1, {0.0, 1.0}, {1.0, 2.0}, QStringLiteral("Run 1"), 1);
    const QUuid b = force->AddDataSetWith(1, 2, {0.0, 1.0}, {3.0, 4.0}, QStringLiteral("Run 2"), 1);
    ZDataSet* later = force->GetDataSetByID(b);
    ASSERT_NE(later, nullptr);
    ASSERT_EQ(later->SetIndependentDataOffset(5.0, true), ZDataResultCode::NoError);
    ExportColumnItem first{force->GetEUID(), a, 0x1 | 0x2 | 0x200, QString()};
    ExportColumnItem second{force->GetEUID(), b, 0x1 | 0x2 | 0x200, QString()};
    QList<int> starts;
    QList<QUuid> groups;
    EXPECT_EQ(exporter.GroupSpectrumItems({&first, &second}, starts, groups), 2);
    // A start is the index of the first item of its group: item 0 opens the first, item 1 the
    // second.
    EXPECT_EQ(starts, (QList<int>{0, 1}));
    EXPECT_EQ(groups, (QList<QUuid>{a, b}));
}

}  // namespace
}  // namespace ExportTests
