// The quick-start list: the shipped list file's groups and items against
// the shipped hardware, with lab files the test writes.
#include "app/engine/sensorhandler/SensorHandlerFixture.h"

#include "support/LogCapture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace SensorHandlerTests {
namespace {

class SensorHandlerQuickStartTest : public SensorHandlerFixture {
protected:
    QString Bundle() const { return m_installation.path() + QStringLiteral("/Assets/BundleResources"); }
    QString Labs() const { return Bundle() + QStringLiteral("/Assets/Experiments/Quick Start Labs/"); }

    // Truncating lets a test write several lists in turn. The file closes when the helper returns,
    // so the text is on disk before the next request.
    void WriteList(const QByteArray& json)
    {
        QFile file(Bundle() + QStringLiteral("/quickStart.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }
    // The lab stays empty: being there under the labs folder is enough for it to be listed.
    void WriteLab(const QString& name)
    {
        ASSERT_TRUE(QDir().mkpath(Labs()));
        QFile file(Labs() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    JsonObject Entry(const std::string& name, int deviceId, const std::string& title)
    {
        return JsonObject{{"fileName", name},
                          {"fullFilePath", Labs().toStdString() + name},
                          {"title", title},
                          {"deviceID", deviceId}};
    }
};

TEST_F(SensorHandlerQuickStartTest, LabsAreKeptByDeviceConstraintsFileAndFirstUse)
{
    WriteLab(QStringLiteral("a.lab"));
    WriteLab(QStringLiteral("b.lab"));
    WriteLab(QStringLiteral("c.lab"));
    WriteLab(QStringLiteral("d.lab"));
    // In the group of device 0, b.lab fails its sensor constraint, yet under -1701 the same
    // constraint holds and it is listed there. The a.lab of -1701 is dropped because device 0
    // already used it. Group 999 is left out without using up c.lab, so 23 still gets it, with an
    // empty title. A group without a device id or without items adds nothing.
    WriteList(R"({"QuickStart":[
        {"DeviceID":0,"Items":[
            {"ExperimentsFileName":"a.lab","Title":"A"},
            {"ExperimentsFileName":"missing.lab","Title":"M"},
            {"ExperimentsFileName":"b.lab","SensorConstraint":2015},
            {"Title":"no file name"},
            {"ExperimentsFileName":"../a.lab"}]},
        {"DeviceID":-1701,"Items":[
            {"ExperimentsFileName":"missing.lab"},
            {"ExperimentsFileName":"a.lab"},
            {"ExperimentsFileName":"b.lab","SensorConstraint":2015,"TitleStringID":-99999,"Title":"B"}]},
        {"DeviceID":999,"Items":[{"ExperimentsFileName":"c.lab"}]},
        {"DeviceID":23,"Items":[{"ExperimentsFileName":"c.lab","AccessoryType":7}]},
        {"DeviceID":-1138,"Items":[{"ExperimentsFileName":"d.lab","AccessoryType":7}]},
        {"Items":[{"ExperimentsFileName":"d.lab"}]},
        {"DeviceID":0}]})");
    EXPECT_EQ(Ask("getDeviceQuickStartList"),
              JsonValue(JsonArray{Entry("a.lab", 0, "A"), Entry("b.lab", -1701, "B"), Entry("c.lab", 23, "")}));
}

TEST_F(SensorHandlerQuickStartTest, AListThatIsNotAnObjectOfGroupsGivesNoLabs)
{
    // Has to come before the first WriteList, since nothing takes the list file away again.
    EXPECT_EQ(Ask("getDeviceQuickStartList"), JsonValue(JsonArray{})) << "no list file";
    for (const char* text : {"[]", "{", R"({"QuickStart":{}})", "{}"}) {
        WriteList(text);
        EXPECT_EQ(Ask("getDeviceQuickStartList"), JsonValue(JsonArray{})) << text;
    }
    TestSupport::LogCapture log;
    // The group is a number here, so reading it throws: the page gets an empty value instead of an
    // empty array, and the exception is logged.
    WriteList(R"({"QuickStart":[3]})");
    EXPECT_EQ(Ask("getDeviceQuickStartList"), JsonValue());
    EXPECT_TRUE(log.Contains(QStringLiteral("Exception caught:")));
}

}  // namespace
}  // namespace SensorHandlerTests
