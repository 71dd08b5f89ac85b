// "exportData" through the real application service, data-engine thread,
// repository and exporter, over a run the on-board sensors recorded at 10 Hz
// on the simulated clock.
#include "app/viewmodels/experiment/ExperimentViewModelFixture.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <cmath>

namespace {

// The cells of one CSV line; the exporter quotes titles only.
QStringList CsvCells(const QString& line)
{
    QStringList cells = line.split(QLatin1Char(','));
    for (QString& cell : cells) {
        if (cell.size() >= 2 && cell.startsWith(QLatin1Char('"')) && cell.endsWith(QLatin1Char('"')))
            cell = cell.mid(1, cell.size() - 2);
    }
    return cells;
}

// The file's lines without the byte-order mark.
QStringList CsvLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

using ApplicationServiceExportTest = ExperimentTestSupport::ExperimentViewModelFixture;

TEST_F(ApplicationServiceExportTest, TheCsvOfARecordedRunStartsItsBlockWithTheRunsTimes)
{
    const JsonValue started = StartPlainRecording();
    ASSERT_TRUE(started.IsObject());
    ASSERT_EQ(started.AsObject().at("isSamplingStarted"), JsonValue(true));
    const int run = static_cast<int>(started.AsObject().at("RunNumber").AsNumber());
    RecordFor(1.0);
    ASSERT_EQ(Function(R"("Function":4)").AsObject().at("ReturnValue"), JsonValue(true));
    ASSERT_TRUE(m_page->WaitEvent("RecordingStopped", 1000).has_value());
    ASSERT_EQ(Function(R"("Function":13,"RunNumber":)" + std::to_string(run) + R"(,"RunName":"Lap one")"),
              JsonValue(JsonObject{{"ReturnValue", true}}));
    const unsigned samples = SampleCount(run);
    ASSERT_GE(samples, 5u);

    const QString path = m_installation.filePath(QStringLiteral("session.csv"));
    ASSERT_EQ(Ask("ApplicationService", "exportData", "{\"sourceFilePath\":\"" + path.toStdString() + "\"}"),
              JsonValue(true));
    const QStringList lines = CsvLines(path);
    ASSERT_EQ(static_cast<unsigned>(lines.size()), samples + 1);

    // "%1 %2": the label, then the run's name; the time leads the run's
    // block and the master date-time column is left out.
    const QStringList titles = CsvCells(lines[0]);
    ASSERT_GE(titles.size(), 2);
    EXPECT_TRUE(titles[0].startsWith(QStringLiteral("Time"))) << titles[0].toStdString();
    for (const QString& title : titles) {
        EXPECT_TRUE(title.endsWith(QStringLiteral(" Lap one"))) << title.toStdString();
        EXPECT_FALSE(title.startsWith(QStringLiteral("DateTime"))) << title.toStdString();
    }
    for (unsigned row = 0; row < samples; ++row) {
        const QStringList cells = CsvCells(lines[static_cast<int>(row) + 1]);
        ASSERT_EQ(cells.size(), titles.size()) << row;
        bool isNumber = false;
        const double time = cells[0].toDouble(&isNumber);
        EXPECT_TRUE(isNumber) << row << ": " << cells[0].toStdString();
        EXPECT_NEAR(time, 0.1 * row, 1e-9) << row;
        for (const QString& cell : cells)
            EXPECT_FALSE(cell.isEmpty()) << row;
    }
}

}  // namespace
