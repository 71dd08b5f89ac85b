/*
 * Checks how a workbook's main XML document is written and read, using a fake set of sections that
 * logs the calls it receives. On writing, the fake stamps each element it is handed with a mark;
 * on reading, it logs the tag and mark that come back, so one list of strings proves both the
 * order of the calls and which saved element reaches which load. The tests work on main.xml in a
 * temporary folder, filled either by the class under test or directly as text. They cover the
 * round trip, other layouts and roots, unreadable documents and a target that cannot be written.
 */
#include "app/bridge/workbook/WorkbookMainDocument.h"

#include "app/bridge/workbook/IWorkbookSections.h"
#include "support/LogCapture.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtXml/QDomElement>

#include <gtest/gtest.h>

namespace {

// Every call as "Name" or "Name(element tag, its "mark" attribute)"; saves
// leave a mark the loads must see again.
class RecordingSections final : public IWorkbookSections {
public:
    void StopSampling() override { calls << QStringLiteral("StopSampling"); }
    void SaveNameFactory(QDomElement& element) override { Save(QStringLiteral("SaveNameFactory"), element); }
    void SaveHardware(QDomElement& element) override { Save(QStringLiteral("SaveHardware"), element); }
    void SaveRepository(QDomElement& element) override { Save(QStringLiteral("SaveRepository"), element); }
    void SaveCalculations(QDomElement& element) override { Save(QStringLiteral("SaveCalculations"), element); }
    void SaveExperimentControl(QDomElement& element) override { Save(QStringLiteral("SaveExperimentControl"), element); }
    void SaveViewModels(QDomElement& element) override { Save(QStringLiteral("SaveViewModels"), element); }
    void SaveSigGenState(QDomElement& element) override { Save(QStringLiteral("SaveSigGenState"), element); }
    // Answers without being logged, so the expected lists say nothing about when or how often it
    // is asked.
    bool HasDeviceState() override { return hasDeviceState; }
    void SaveDeviceState(QDomElement& element) override { Save(QStringLiteral("SaveDeviceState"), element); }

    void LoadNameFactory(const QDomElement& element) override { Load(QStringLiteral("LoadNameFactory"), element); }
    void LoadHardware(const QDomElement& element) override { Load(QStringLiteral("LoadHardware"), element); }
    void LoadExperimentControl(const QDomElement& element) override
    {
        Load(QStringLiteral("LoadExperimentControl"), element);
    }
    void LoadRepository(const QDomElement& element) override { Load(QStringLiteral("LoadRepository"), element); }
    void LoadCalculations(const QDomElement& element) override { Load(QStringLiteral("LoadCalculations"), element); }
    void LoadViewModels(const QDomElement& element) override { Load(QStringLiteral("LoadViewModels"), element); }
    void LoadSigGenState(const QDomElement& element) override { Load(QStringLiteral("LoadSigGenState"), element); }
    void LoadAirvaneState(const QDomElement& element) override { Load(QStringLiteral("LoadAirvaneState"), element); }
    void LoadDeviceState(const QDomElement& element) override { Load(QStringLiteral("LoadDeviceState"), element); }
    void ReactivateExperimentSettings() override { calls << QStringLiteral("ReactivateExperimentSettings"); }
    void ResumeDetection() override { calls << QStringLiteral("ResumeDetection"); }

    // Kept in order of arrival. The tests compare the whole list, so an extra, missing or swapped
    // call fails them.
    QStringList calls;
    bool hasDeviceState = false;

private:
    void Save(const QString& name, QDomElement& element)
    {
        // mid(4) drops the leading "Save", so SaveHardware leaves the mark "Hardware". The mark
        // reaches the document because a QDomElement refers to shared data.
        element.setAttribute(QStringLiteral("mark"), name.mid(4));
        calls << name;
    }
    void Load(const QString& name, const QDomElement& element)
    {
        // A null element has an empty tag name and an empty attribute, so it is logged as
        // "LoadHardware( )", with just the space between the two placeholders.
        calls << QStringLiteral("%1(%2 %3)").arg(name, element.tagName(), element.attribute(QStringLiteral("mark")));
    }
};

class WorkbookMainDocumentTest : public testing::Test {
protected:
    QString Path() const { return m_folder.filePath(QStringLiteral("main.xml")); }

    void WriteText(const QByteArray& text) const
    {
        QFile file(Path());
        // ASSERT_TRUE returns from this helper only: the test is marked as failed, but its body
        // goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    QByteArray ReadText() const
    {
        QFile file(Path());
        // A file that cannot be opened gives the same empty bytes as an empty file. The tests
        // expect text from here, so either one fails them.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // GoogleTest builds a new fixture for each test, so no test sees a main.xml left by another.
    QTemporaryDir m_folder;
};

TEST_F(WorkbookMainDocumentTest, SectionsAreWrittenInTheirOrderAndReadBackInTheReadingOrder)
{
    for (const bool hasDeviceState : {false, true}) {
        RecordingSections writer;
        writer.hasDeviceState = hasDeviceState;
        ASSERT_TRUE(WorkbookMainDocument::Write(writer, Path()));
        // The device state is the one optional section: it comes last, and only when
        // HasDeviceState answers true.
        QStringList written{"StopSampling",     "SaveNameFactory", "SaveHardware",   "SaveRepository",
                            "SaveCalculations", "SaveExperimentControl", "SaveViewModels", "SaveSigGenState"};
        if (hasDeviceState)
            written << QStringLiteral("SaveDeviceState");
        EXPECT_EQ(writer.calls, written);
        const QByteArray text = ReadText();
        // The element stamped by SaveNameFactory must be the root's first child, indented by one
        // space. The root must open the file, with no XML declaration before it.
        EXPECT_TRUE(text.startsWith("<QuarvoSuiteApplication>\n <NameFactory mark=\"NameFactory\"/>\n")) << text.data();
        EXPECT_FALSE(text.contains("<?xml"));

        RecordingSections reader;
        ASSERT_TRUE(WorkbookMainDocument::Read(reader, Path(), WorkbookMainDocument::DefaultRootName()));
        // Reading does not follow the order of writing: experiment control is loaded before the
        // repository and the calculations, though it was saved after both. Tag and mark differ
        // where the tag is not the save method's name, as in DataRepository with "Repository". The
        // writer has no save for the airvane state, so that load gets a null element.
        QStringList read{"LoadNameFactory(NameFactory NameFactory)",
                         "LoadHardware(Hardware Hardware)",
                         "LoadExperimentControl(ExperimentControl ExperimentControl)",
                         "LoadRepository(DataRepository Repository)",
                         "LoadCalculations(CalculationManager Calculations)",
                         "LoadViewModels(ViewModels ViewModels)",
                         "LoadSigGenState(SigGenState SigGenState)",
                         "LoadAirvaneState( )"};
        if (hasDeviceState)
            read << QStringLiteral("LoadDeviceState(TrundleAccessoryState DeviceState)");
        read << QStringLiteral("ReactivateExperimentSettings");
        EXPECT_EQ(reader.calls, read) << hasDeviceState;
    }
}

TEST_F(WorkbookMainDocumentTest, OlderLayoutsAndOtherRootsAreReadAsTheirCallersAsk)
{
    struct Case {
        const char* what;
        QByteArray text;
        QString rootName;
        QStringList calls;
    };
    // The first five loads are expected in each case, with a null element where the section is
    // absent; the later ones depend on the layout. In the third case the root's name does not
    // match, so even the Hardware element marked "h" is not handed on.
    const Case cases[] = {
        {"view models under the root",
         "<QuarvoSuiteApplication><ViewModels mark='old'/><Hardware mark='h'/></QuarvoSuiteApplication>",
         QStringLiteral("QuarvoSuiteApplication"),
         {"LoadNameFactory( )", "LoadHardware(Hardware h)", "LoadExperimentControl( )", "LoadRepository( )",
          "LoadCalculations( )", "LoadViewModels(ViewModels old)", "ReactivateExperimentSettings"}},
        {"a root of another name asked for",
         "<Imported><Workbook><AirvaneState mark='fan'/></Workbook></Imported>", QStringLiteral("Imported"),
         {"LoadNameFactory( )", "LoadHardware( )", "LoadExperimentControl( )", "LoadRepository( )",
          "LoadCalculations( )", "LoadAirvaneState(AirvaneState fan)", "ReactivateExperimentSettings"}},
        {"a root of another name not asked for", "<Imported><Hardware mark='h'/></Imported>",
         QStringLiteral("QuarvoSuiteApplication"),
         {"LoadNameFactory( )", "LoadHardware( )", "LoadExperimentControl( )", "LoadRepository( )",
          "LoadCalculations( )", "ReactivateExperimentSettings"}},
    };
    for (const Case& c : cases) {
        WriteText(c.text);
        RecordingSections reader;
        EXPECT_TRUE(WorkbookMainDocument::Read(reader, Path(), c.rootName)) << c.what;
        EXPECT_EQ(reader.calls, c.calls) << c.what;
        QString error;
        // Check is stricter than Read about the root's name. The third case asks for
        // QuarvoSuiteApplication but holds <Imported>, so both sides of the "or" are false and
        // Check must refuse what Read accepted. The other two cases must pass.
        EXPECT_EQ(WorkbookMainDocument::Check(Path(), c.rootName, error), c.rootName == QLatin1String("Imported") ||
                                                                              !c.text.startsWith("<Imported"))
            << c.what;
    }
}

TEST_F(WorkbookMainDocumentTest, UnreadableDocumentsResumeDetectionAndHandNothingOn)
{
    // This text is well-formed, and a root of another name does not make Read fail, so its depth
    // is what must refuse it.
    const QByteArray deep = QByteArray("<a>").repeated(10000) + QByteArray("</a>").repeated(10000);
    struct Case {
        const char* what;
        // Null stands for no file at all.
        const QByteArray* text;
    };
    const QByteArray broken("<QuarvoSuiteApplication><Hardware>");
    const Case cases[] = {{"missing", nullptr}, {"10000 levels deep", &deep}, {"not well-formed", &broken}};
    for (const Case& c : cases) {
        QFile::remove(Path());
        if (c.text != nullptr)
            WriteText(*c.text);
        TestSupport::LogCapture log;
        RecordingSections reader;
        EXPECT_FALSE(WorkbookMainDocument::Read(reader, Path(), WorkbookMainDocument::DefaultRootName())) << c.what;
        // One call is the whole list: no section gets even a null element, and the experiment
        // settings are not reactivated as they are after a successful read.
        EXPECT_EQ(reader.calls, QStringList{QStringLiteral("ResumeDetection")}) << c.what;
        EXPECT_TRUE(log.Contains("Error opening main.xml")) << c.what;
        QString error;
        EXPECT_FALSE(WorkbookMainDocument::Check(Path(), WorkbookMainDocument::DefaultRootName(), error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

TEST_F(WorkbookMainDocumentTest, ADocumentThatCannotBeWrittenAnswersFalseAndKeepsTheOldFile)
{
    WriteText("<QuarvoSuiteApplication/>");
    RecordingSections writer;
    TestSupport::LogCapture log;
    // The folder "missing" does not exist, so the target cannot be opened for writing.
    EXPECT_FALSE(WorkbookMainDocument::Write(writer, m_folder.filePath(QStringLiteral("missing/main.xml"))));
    EXPECT_TRUE(log.Contains("Could not open main.xml for writing"));
    EXPECT_EQ(ReadText(), QByteArray("<QuarvoSuiteApplication/>"));
}

}  // namespace
