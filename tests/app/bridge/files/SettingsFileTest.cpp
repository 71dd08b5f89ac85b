/*
 * Checks reading and changing single keys in a JSON settings file by comparing the exact bytes
 * left on disk. Set reads the whole document, changes one key and writes everything back, so other
 * keys must survive, content that is no object gives way to a new one, and simultaneous writers
 * must not lose each other's changes.
 */
#include "app/bridge/files/SettingsFile.h"

#include "app/bridge/files/FilesTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace FilesTestSupport;

// The same text that FileText answers for a file it can't open, so a case without a file can be
// compared like the others.
constexpr const char* kMissing = "<missing>";

struct SettingsFileVariant {
    const char* label;
    // The file's bytes before; kMissing for no file.
    const char* before;
    // What a read of "grade" answers; nothing for {"success": false}.
    std::optional<JsonValue> grade;
    // The file after "units" is set to "SI".
    const char* afterSet;
};

// The expected texts are compact with sorted keys, whatever the layout before: { "zoom": 1.5,
// "grade": 7 } comes back as grade, units, zoom. The first four cases hold no usable object, so
// "units" ends up alone.
const SettingsFileVariant kSettingsFileVariants[] = {
    {"missing", kMissing, std::nullopt, R"({"units":"SI"})"},
    {"not JSON", "{\"grade\": 7", std::nullopt, R"({"units":"SI"})"},
    {"an array", "[1,2]", std::nullopt, R"({"units":"SI"})"},
    {"a bare text", "\"grade\"", std::nullopt, R"({"units":"SI"})"},
    {"other keys", R"({ "zoom": 1.5, "grade": 7 })", JsonValue(7), R"({"grade":7,"units":"SI","zoom":1.5})"},
    {"an array value", R"({"grade":[1,{"a":null}]})", JsonValue(JsonArray{1, JsonObject{{"a", nullptr}}}),
     R"({"grade":[1,{"a":null}],"units":"SI"})"},
    {"a replaced kind", R"({"units":true})", std::nullopt, R"({"units":"SI"})"},
    {"the marker false", R"({"oldOstrelleRemoved":false})", std::nullopt, R"({"oldOstrelleRemoved":false,"units":"SI"})"},
};

TEST(SettingsFile, ReadsAndWritesOverEachKindOfFile)
{
    for (const SettingsFileVariant& variant : kSettingsFileVariants) {
        SCOPED_TRACE(variant.label);
        TempTree tree;
        const SettingsFile settings(tree / ".XBinfo.json");
        if (std::string(variant.before) != kMissing) {
            ASSERT_TRUE(PutFile(settings.Path(), variant.before));
        }

        JsonValue grade;
        EXPECT_EQ(settings.Get("grade", grade), variant.grade.has_value());
        if (variant.grade) {
            EXPECT_EQ(grade, *variant.grade);
        }
        // For the missing case this also shows that a read does not create the file.
        EXPECT_EQ(FileText(settings.Path()), variant.before) << "a read leaves the file as it was";

        EXPECT_TRUE(settings.Set("units", "SI"));
        EXPECT_EQ(FileText(settings.Path()), variant.afterSet);
    }
}

TEST(SettingsFile, AFileThatIsNoObjectIsReplacedWithALogLine)
{
    TempTree tree;
    const SettingsFile settings(tree / ".XBinfo.json");
    ASSERT_TRUE(PutFile(settings.Path(), "[true]"));
    TestSupport::LogCapture log;
    // A whole number is written without a fraction: 12.0 is stored as 12.
    EXPECT_TRUE(settings.Set("grade", 12.0));
    EXPECT_TRUE(log.Contains("SettingsFile::Set: " + QString::fromStdString(settings.Path())));
    EXPECT_EQ(FileText(settings.Path()), R"({"grade":12})");
}

TEST(SettingsFile, OnlyFlagsTextsAndNumbersAreStored)
{
    TempTree tree;
    const SettingsFile settings(tree / ".XBinfo.json");
    ASSERT_TRUE(PutFile(settings.Path(), R"({"b":1})"));
    // Null, arrays and objects are refused before anything is written, so the file keeps its
    // bytes. Arrays already in the file are still kept and readable, as the table above shows.
    for (const JsonValue& refused : {JsonValue(), JsonValue(JsonArray{}), JsonValue(JsonObject{{"x", 1}})})
        EXPECT_FALSE(settings.Set("a", refused));
    EXPECT_EQ(FileText(settings.Path()), R"({"b":1})");

    EXPECT_TRUE(settings.Set("a", false));
    EXPECT_TRUE(settings.Set("c", 0.25));
    // Keys sort by character code, which puts "B" before "a". The quote is escaped, while the
    // umlaut is written as it is.
    EXPECT_TRUE(settings.Set("B", "ä\"q"));
    EXPECT_EQ(FileText(settings.Path()), R"({"B":"ä\"q","a":false,"b":1,"c":0.25})");
}

TEST(SettingsFile, TheFolderIsNeverMade)
{
    TempTree tree;
    const SettingsFile settings(tree / "absent/.XBinfo.json");
    int error = 0;
    // Besides the false result, the optional last argument receives a non-zero error code.
    EXPECT_FALSE(settings.Set("a", true, &error));
    EXPECT_NE(error, 0);
    EXPECT_FALSE(IsThere(tree / "absent"));
}

TEST(SettingsFile, SettingsSetAtOnceFromManyThreadsAllStay)
{
    TempTree tree;
    const SettingsFile settings(tree / ".XBinfo.json");
    std::vector<std::thread> writers;
    // Without a lock around the whole read, change and write, one thread could write back a
    // document read before another thread's key was added, and that key would be lost. Eight
    // writers of ten rounds each make such an overlap likely.
    for (int writer = 0; writer < 8; ++writer)
        writers.emplace_back([&settings, writer] {
            for (int round = 0; round < 10; ++round)
                settings.Set("key" + std::to_string(writer), round);
        });
    // All writers must be finished before the file is read, and before settings, which they hold
    // by reference, goes away.
    for (std::thread& writer : writers)
        writer.join();
    JsonObject document;
    ASSERT_TRUE(settings.Read(document));
    ASSERT_EQ(document.size(), 8u);
    // Each thread writes its own key in the order 0 to 9, so 9 must be the last value whatever the
    // order between threads.
    for (const auto& [key, value] : document)
        EXPECT_EQ(value, JsonValue(9)) << key;
}

}  // namespace
