// The workbook's signal-generator element and the library shim's record,
// over the program's own libraries on the data-engine thread.
#include "app/bridge/workbook/WorkbookLibrarySections.h"
#include "app/engine/DataEngineController.h"
#include "app/engine/handler/RealLibrariesFixture.h"
#include "app/engine/shim/QLSSigGenOutput.h"
#include "app/engine/shim/QuarvoLibShim.h"

#include <QtXml/QDomDocument>

namespace {

// Drives the load and save of the signal-generator element against the record that the running
// controller's shim holds, so both tests set the record's fields before they look at what comes
// back.
class WorkbookSigGenStateTest : public AppTestSupport::RealLibrariesFixture {
protected:
    // Returns a reference into the shim, not a copy: what a test writes here is what
    // LoadSigGenState and SaveSigGenState work on. Call it on the engine, as both tests do inside
    // OnEngine.
    QLSSigGenOutput& Record() { return m_controller->Libraries().GetLibraryShim()->GetSigGenOutput(); }
};

// Each attribute read into the record; a missing attribute clears a flag
// and keeps the frequency.
TEST_F(WorkbookSigGenStateTest, TheElementsAttributesAreReadIntoTheRecord)
{
    struct Case {
        const char* attributes;
        bool recordVoltage;
        bool recordCurrent;
        int outputState;
        double maximumFrequency;
    };
    // "TRUE" and "1" set a flag, while "yes" and "x" clear it. EnableOnRecord turns into output
    // state 2 or 0, and "inf" counts as no frequency, so the 123.0 set beforehand stays.
    const Case cases[] = {
        {R"(RecordVoltage="TRUE" RecordCurrent="1" EnableOnRecord="x" MaximumFrequency="4.2")", true, true, 0, 4.2},
        {R"(EnableOnRecord="TRUE")", false, false, 2, 123.0},
        {R"(RecordVoltage="yes" EnableOnRecord="1" MaximumFrequency="inf")", false, false, 2, 123.0},
        {"", false, false, 0, 123.0},
    };
    for (const Case& c : cases) {
        QDomDocument document;
        document.setContent(QStringLiteral("<SigGenState %1/>").arg(QLatin1String(c.attributes)));
        OnEngine([&] {
            QLSSigGenOutput& record = Record();
            // Start values that a load must visibly change or keep: both flags on, so that
            // clearing shows; output state 1, which no row expects; and 123.0, which no row
            // writes.
            record.recordVoltage = true;
            record.recordCurrent = true;
            record.outputState = 1;
            record.maximumFrequency = 123.0;
            WorkbookLibrarySections().LoadSigGenState(document.documentElement());
            EXPECT_EQ(record.recordVoltage, c.recordVoltage) << c.attributes;
            EXPECT_EQ(record.recordCurrent, c.recordCurrent) << c.attributes;
            EXPECT_EQ(record.outputState, c.outputState) << c.attributes;
            EXPECT_EQ(record.maximumFrequency, c.maximumFrequency) << c.attributes;
        });
    }
}

TEST_F(WorkbookSigGenStateTest, TheRecordIsWrittenAndReadBackTheSame)
{
    OnEngine([this] {
        QLSSigGenOutput& record = Record();
        record.recordVoltage = true;
        record.recordCurrent = false;
        record.outputState = 2;
        record.maximumFrequency = 4.2;
        QDomDocument document;
        QDomElement written = document.createElement(QStringLiteral("SigGenState"));
        WorkbookLibrarySections().SaveSigGenState(written);
        EXPECT_EQ(written.attribute(QStringLiteral("RecordVoltage")), QStringLiteral("TRUE"));
        EXPECT_EQ(written.attribute(QStringLiteral("RecordCurrent")), QStringLiteral("FALSE"));
        EXPECT_EQ(written.attribute(QStringLiteral("EnableOnRecord")), QStringLiteral("TRUE"));
        EXPECT_EQ(written.attribute(QStringLiteral("MaximumFrequency")), QStringLiteral("4.2"));

        // Moves all four fields off the saved values first; otherwise the checks below would pass
        // even if the load did nothing.
        record.recordVoltage = false;
        record.recordCurrent = true;
        record.outputState = 0;
        record.maximumFrequency = QLSSigGenOutput::kDefaultMaximumFrequency;
        WorkbookLibrarySections().LoadSigGenState(written);
        EXPECT_TRUE(record.recordVoltage);
        EXPECT_FALSE(record.recordCurrent);
        EXPECT_EQ(record.outputState, 2);
        EXPECT_EQ(record.maximumFrequency, 4.2);
    });
}

}  // namespace
