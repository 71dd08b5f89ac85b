// The cells of both tables over every kind of column, read back by a strict
// RFC 4180 reader: texts arrive whole, empty values are empty cells, and a
// number reads the same in both tables.
#include "data/repository/export/ExportTestSupport.h"
#include "data/repository/export/Rfc4180Reader.h"

#include "data/datasets/IDataEdit.h"
#include "data/measurements/entered/ZUserEnteredDataMeasurement.h"
#include "data/storage/ZDataCache.h"

#include <optional>

namespace ExportTests {
namespace {

const QStringList& Texts()
{
    static const QStringList texts{QStringLiteral("a,b"),          QStringLiteral("say \"hi\""),
                                   QStringLiteral("tab\there"),    QStringLiteral("line1\nline2"),
                                   QStringLiteral("semi;colon"),   QString::fromUtf8("Temperatur \xC2\xB0"
                                                                                     "C, \xE6\xB8\xA9\xE5\xBA\xA6")};
    return texts;
}

// Numbers with an empty value among them: no reading was taken there.
const std::vector<std::optional<double>>& Numbers()
{
    static const std::vector<std::optional<double>> numbers{1.25, std::nullopt, -3.5, 1e300, 0.0, 2.0};
    return numbers;
}

IDataStorage* StorageOf(const std::vector<std::optional<double>>& numbers)
{
    auto* storage = new ZDataCache(0);
    storage->SetDeleteFileOnClose(true);
    for (const std::optional<double>& number : numbers)
        storage->AppendValue(number ? ZDataValue(*number) : ZDataValue());
    return storage;
}

struct TableCase {
    const char* fileName;
    QChar separator;
    bool decimalComma;
    int mode;
    // A row-indexed column in the run aligns the whole block by index;
    // without one the block is aligned by time and the text column reads
    // through its output.
    bool rowIndexed;
};

class ExportCells : public ExportTest, public ::testing::WithParamInterface<TableCase> {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        AddRunName(1, QStringLiteral("Run 1"));
        const std::size_t rows = Numbers().size();
        std::vector<std::optional<double>> times;
        for (std::size_t i = 0; i < rows; ++i)
            times.push_back(0.5 * static_cast<double>(i));
        AddTimeBased(ZDataSourceType::Time, QStringLiteral("Time"), times, times);
        AddTimeBased(ZDataSourceType::SensorMeasurement, QStringLiteral("Reading"), times, Numbers());

        // Keyed-in texts as the repository makes them, on the run's times.
        AddTexts(repository->CreateUserEnteredMeasurementOfKind(QStringLiteral("Notes"), -1, 1, true), true);
    }

    // A text-stored keyed-in column and row-indexed keyed-in texts.
    void AddRowIndexedTexts()
    {
        AddTexts(repository->CreateUserEnteredMeasurementWithNewId(QStringLiteral("Remarks"), 2, true), false);
        AddTexts(repository->CreateUserEnteredMeasurementOfKind(QStringLiteral("Labels"), -1, 2, true), false);
    }

    void AddTimeBased(int type, const QString& name, const std::vector<std::optional<double>>& times,
                      const std::vector<std::optional<double>>& values)
    {
        MeasurementColumn* column = AddMeasurement(type, name, QString());
        QUuid id;
        column->CreateDataSetWithStorages(id, 1, 1, QUuid::createUuid(), QStringLiteral("Run 1"), 1, false,
                                          StorageOf(times), StorageOf(values), QString());
    }

    void AddTexts(const ZDataToken& token, bool timeBased)
    {
        auto* column = dynamic_cast<ZUserEnteredDataMeasurement*>(repository->GetDataSource(token.GetEUID()));
        ASSERT_NE(column, nullptr);
        const ZData::IDataInfo* run = column->FindDataSetByGroup(1, 1);
        ASSERT_NE(run, nullptr);
        ZData::IDataEdit* edit = column->GetDataEdit(run->GetDataSetID());
        ASSERT_NE(edit, nullptr);
        for (int i = 0; i < Texts().size(); ++i) {
            const ZDataValue independent(timeBased ? 0.5 * i : static_cast<double>(i));
            ASSERT_EQ(edit->AppendStringPoint(independent, ZStringDataValue(Texts()[i])), ZDataResultCode::NoError);
        }
        textColumns.append(column->GetLongName());
    }

    // The records of the exported file, read strictly.
    QList<QStringList> Records(const TableCase& c)
    {
        ZDataExport exporter;
        const QString path = PathOf(QString::fromLatin1(c.fileName));
        EXPECT_TRUE(exporter.ExportData(path, c.mode));
        const QByteArray bytes = Read(path);
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        const auto records = ReadRfc4180(QString::fromUtf8(bytes.mid(3)), c.separator);
        EXPECT_TRUE(records.has_value()) << bytes.toStdString();
        return records.value_or(QList<QStringList>());
    }

    // The column whose title (the aligned table's one line, the simple
    // table's second) begins with the name; its cells below the titles.
    static QStringList ColumnOf(const QList<QStringList>& records, int titleLine, const QString& name)
    {
        if (records.size() <= titleLine)
            return {};
        const QStringList& titles = records[titleLine];
        for (int i = 0; i < titles.size(); ++i) {
            if (!titles[i].startsWith(name))
                continue;
            QStringList cells;
            for (int r = titleLine + 1; r < records.size(); ++r)
                cells.append(i < records[r].size() ? records[r][i] : QStringLiteral("<missing>"));
            return cells;
        }
        return {QStringLiteral("<no column %1>").arg(name)};
    }

    QStringList textColumns;
};

TEST_P(ExportCells, EveryCellReadsBackAsItWasKeyedIn)
{
    const TableCase& c = GetParam();
    std::optional<TestSupport::TestLocale> german;
    if (c.decimalComma) {
        german.emplace(TestSupport::LocaleKind::German);
        TestSupport::TestLocale::SetDecimalSeparator(QStringLiteral(","));
    }
    if (c.rowIndexed)
        AddRowIndexedTexts();
    const QList<QStringList> records = Records(c);
    const int titleLine = c.mode == 1 ? 1 : 0;
    ASSERT_EQ(records.size(), titleLine + 1 + static_cast<int>(Numbers().size()));
    for (const QList<QString>& record : records)
        EXPECT_EQ(record.size(), records.front().size());

    ASSERT_EQ(textColumns.size(), c.rowIndexed ? 3 : 1);
    for (const QString& name : std::as_const(textColumns))
        EXPECT_EQ(ColumnOf(records, titleLine, name), Texts()) << name.toStdString();

    const QStringList numbers = ColumnOf(records, titleLine, QStringLiteral("Reading"));
    ASSERT_EQ(numbers.size(), static_cast<int>(Numbers().size()));
    const QString separator = c.decimalComma ? QStringLiteral(",") : QStringLiteral(".");
    EXPECT_EQ(numbers[0], QStringLiteral("1") + separator + QStringLiteral("25"));
    EXPECT_EQ(numbers[1], QString()) << "an empty value is an empty cell";
    EXPECT_EQ(numbers[3], QStringLiteral("1") + separator + QStringLiteral("00E+300"));
}

INSTANTIATE_TEST_SUITE_P(Tables, ExportCells,
                         ::testing::Values(TableCase{"by-time.csv", QLatin1Char(','), false, 2, false},
                                           TableCase{"by-time.txt", QLatin1Char('\t'), false, 2, false},
                                           TableCase{"by-time-comma.csv", QLatin1Char(';'), true, 2, false},
                                           TableCase{"by-index.csv", QLatin1Char(','), false, 2, true},
                                           TableCase{"by-index.txt", QLatin1Char('\t'), false, 2, true},
                                           TableCase{"by-index-comma.csv", QLatin1Char(';'), true, 2, true},
                                           TableCase{"simple.csv", QLatin1Char(','), false, 1, true},
                                           TableCase{"simple.txt", QLatin1Char('\t'), false, 1, true},
                                           TableCase{"simple-comma.csv", QLatin1Char(';'), true, 1, true}));

// A number text that can hold the field separator is quoted: the formatter
// writes a decimal comma while the locale, which chose the separator, has a
// point.
TEST_F(ExportCells, NumbersThatCanHoldTheSeparatorAreQuoted)
{
    TestSupport::TestLocale::SetDecimalSeparator(QStringLiteral(","));
    const QStringList numbers =
        ColumnOf(Records(TableCase{"comma.csv", QLatin1Char(','), false, 2, false}), 0, QStringLiteral("Reading"));
    ASSERT_EQ(numbers.size(), static_cast<int>(Numbers().size()));
    EXPECT_EQ(numbers[0], QStringLiteral("1,25"));
    EXPECT_EQ(numbers[2], QStringLiteral("-3,50"));
    EXPECT_EQ(numbers[4], QStringLiteral("0,00"));
}

// Both tables give a number the same text, so a user who reads them side by
// side sees one reading.
TEST_F(ExportCells, BothTablesWriteTheSameNumberCells)
{
    const QStringList aligned =
        ColumnOf(Records(TableCase{"a.csv", QLatin1Char(','), false, 2, false}), 0, QStringLiteral("Reading"));
    const QStringList simple =
        ColumnOf(Records(TableCase{"s.csv", QLatin1Char(','), false, 1, false}), 1, QStringLiteral("Reading"));
    EXPECT_EQ(aligned, simple);
    EXPECT_EQ(aligned.size(), static_cast<int>(Numbers().size()));
}

}  // namespace
}  // namespace ExportTests
