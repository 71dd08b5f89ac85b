#include "app/bridge/files/FileHandler.h"

#include "app/bridge/files/FilesTestSupport.h"
#include "app/bridge/files/OldOstrelleLabs.h"
#include "app/support/RecordedReplies.h"
#include "platform/dialogs/ScriptedFileDialogs.h"
#include "platform/folders/StandardFolders.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"
#include "support/ZipTestArchive.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace FilesTestSupport;
using Platform::FileDialogRequest;

// A fresh home, data folder and installation, and the scripted dialogs.
class FileHandlerTest : public testing::Test {
protected:
    void SetUp() override
    {
        Platform::SetInstallationFolder(m_installation.path());
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(DataFolder())));
    }
    void TearDown() override { Platform::SetInstallationFolder(QString()); }

    static std::string DataFolder() { return FileManager::getAppDataFolderPath(); }
    std::string Home() const { return m_home.Path().toStdString(); }

    // Sends the request straight to the handler; the one reply's result, a
    // test failure when it did not get exactly one reply with its id.
    JsonValue Ask(const std::string& method, const std::string& params = "{}", const std::string& sessionId = "")
    {
        JSONRPCRequest request;
        request.requestId = "r" + std::to_string(++m_asked);
        request.object = "FileHandler";
        request.method = method;
        request.sessionId = sessionId;
        EXPECT_EQ(ReadJson(params, request.params), JsonReadError::None) << params;
        return AskRequest(request);
    }
    JsonValue AskRequest(const JSONRPCRequest& request)
    {
        std::vector<HandlerArgs> replies;
        FileHandler::OnDispatch(request, HandlerCallback(std::make_unique<AppTestSupport::RecordedReplies>(replies)));
        EXPECT_EQ(replies.size(), 1u) << request.requestId;
        if (replies.size() != 1)
            return "<no single reply>";
        EXPECT_EQ(replies.front().requestId, request.requestId);
        JsonValue reply;
        EXPECT_EQ(ReadJson(replies.front().replyText, reply), JsonReadError::None);
        EXPECT_EQ(reply.AsObject().at("responseId"), JsonValue(request.requestId));
        return reply.AsObject().at("result");
    }

    TestSupport::TempHome m_home;
    QTemporaryDir m_installation;
    Platform::ScriptedFileDialogs m_dialogs;
    Platform::ScopedFileDialogs m_installedDialogs{m_dialogs};
    int m_asked = 0;
};

std::string Quoted(const std::string& text)
{
    std::string out;
    WriteJsonString(text, out);
    return out;
}

// Every name in the folder, hidden ones too: what a replacement left behind.
QStringList NamesIn(const std::string& folder)
{
    QStringList names = QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                                       QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

TEST_F(FileHandlerTest, TheFixedAndSimpleMethodsAnswerAsTheTableSays)
{
    const std::string home = Home();
    ASSERT_TRUE(PutFile(home + "/notes/a.txt", "alpha"));
    ASSERT_TRUE(PutFile(home + "/notes/sub/b.txt", "beta"));
    const std::string notes = Quoted(home + "/notes");
    const std::string a = Quoted(home + "/notes/a.txt");

    struct Case {
        const char* method;
        std::string params;
        JsonValue result;
    };
    const Case cases[] = {
        {"getApplicationDocumentsPathForUser", R"({"username":"ann"})", Platform::DocumentsFolder().toStdString() + "/ann"},
        {"getFolderContents", "{\"folderPath\":" + notes + "}",
         JsonArray{JsonObject{{"filename", "sub"}, {"filePath", home + "/notes/sub"}, {"type", "folder"}},
                   JsonObject{{"filename", "a.txt"}, {"filePath", home + "/notes/a.txt"}, {"type", "file"}}}},
        {"readTextFile", "{\"filePath\":" + a + "}", JsonObject{{"text", "alpha"}}},
        {"readTextFile", "{}", JsonObject{{"text", ""}}},
        {"readTextFile", R"({"filePath":null})", JsonObject{{"text", ""}}},
        {"readTextFile", R"({"filePath":"/no/such/file"})", JsonObject{{"text", ""}}},
        {"readBase64", "{\"filePath\":" + a + "}", ""},
        {"writeBase64", R"({"destinationFilePath":"/x","contents":"QUJD"})", true},
        {"exists", "{\"filePath\":" + a + "}", true},
        {"exists", R"({"filePath":"/no/such/file"})", false},
        {"emailAttachment", "{\"filePath\":" + a + ",\"type\":2}", false},
        {"printDocument", R"({"contents":"page"})", false},
        {"checkExternalFilePath", "{}", ""},
        {"clearExternalFilePath", "{}", true},
        {"readImageDataBase64", "{\"imagePath\":" + a + "}", "data:image/png;base64,"},
        {"openUrl", "{}", true},
        {"openUrl", R"({"Url":5})", true},
        {"extractFileFromArchiveAsText", R"({"fileName":"a.txt"})", JsonValue()},
        {"extractFileFromArchiveAsText", R"({"fileName":"a.txt","archiveName":"/no/such.zip"})",
         JsonObject{{"error", true}, {"fileContents", ""}}},
        {"getPropertyInSettingsFile", R"({"isGlobalScope":"yes","propertyName":"zoom"})",
         JsonObject{{"success", false}}},
        {"noSuchMethod", "{}", JsonValue()},
        {"uploadFile", "{}", JsonValue()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ask(c.method, c.params), c.result) << c.method << " " << c.params;
    EXPECT_EQ(FileText(home + "/notes/a.txt"), "alpha");
}

TEST_F(FileHandlerTest, FilesAreWrittenRemovedAndFoldersRemade)
{
    const std::string home = Home();
    const std::string file = home + "/out/deep/t.txt";
    EXPECT_EQ(Ask("writeTextFile", "{\"destinationFilePath\":" + Quoted(file) + ",\"contents\":\"one\"}"),
              JsonValue(true));
    EXPECT_EQ(Ask("append", "{\"destinationFilePath\":" + Quoted(file) + ",\"contents\":\" two\"}"), JsonValue(true));
    EXPECT_EQ(Ask("appendBase64",
                  "{\"destinationFilePath\":" + Quoted(file) + ",\"contents\":\"data:x;base64,IHRocmVl\"}"),
              JsonValue(true));
    EXPECT_EQ(FileText(file), "one two three");

    EXPECT_EQ(Ask("createDirectory", "{\"filePath\":" + Quoted(home + "/out") + "}"), JsonValue(true));
    EXPECT_TRUE(IsFolder(home + "/out"));
    EXPECT_FALSE(IsThere(home + "/out/deep")) << "an existing folder is emptied";

    ASSERT_TRUE(PutFile(home + "/gone/x", "x"));
    EXPECT_EQ(Ask("remove", "{\"filePath\":" + Quoted(home + "/gone") + "}"), JsonValue(true));
    EXPECT_FALSE(IsThere(home + "/gone"));
    EXPECT_EQ(Ask("remove", "{\"filePath\":" + Quoted(home + "/gone") + "}"), JsonValue(false));
}

TEST_F(FileHandlerTest, CopiesAndMovesMakeRoomAtTheirDestination)
{
    const std::string home = Home();
    auto copyOrMove = [this](const char* method, const std::string& source, const std::string& destination) {
        return Ask(method, "{\"sourceFilePath\":" + Quoted(source) + ",\"destinationFilePath\":" +
                               Quoted(destination) + "}");
    };
    ASSERT_TRUE(PutFile(home + "/src/lab/main.xml", "new"));
    ASSERT_TRUE(PutFile(home + "/dst/lab/stale.xml", "old"));
    EXPECT_EQ(copyOrMove("copy", home + "/src/lab", home + "/dst/lab"), JsonValue(true));
    EXPECT_EQ(FileText(home + "/dst/lab/main.xml"), "new");
    EXPECT_FALSE(IsThere(home + "/dst/lab/stale.xml")) << "the destination folder is replaced whole";
    EXPECT_EQ(NamesIn(home + "/dst"), QStringList{QStringLiteral("lab")});
    ASSERT_TRUE(PutFile(home + "/src/one.xml", "one"));
    EXPECT_EQ(copyOrMove("copy", home + "/src/one.xml", home + "/dst/lab"), JsonValue(true));
    EXPECT_EQ(FileText(home + "/dst/lab"), "one") << "a file replaces a folder";
    EXPECT_EQ(NamesIn(home + "/dst"), QStringList{QStringLiteral("lab")});

    ASSERT_TRUE(PutFile(home + "/m/a.txt", "moved"));
    ASSERT_TRUE(PutFile(home + "/m/b.txt", "replaced"));
    EXPECT_EQ(copyOrMove("move", home + "/m/a.txt", home + "/m/b.txt"), JsonValue(true));
    EXPECT_EQ(FileText(home + "/m/b.txt"), "moved");
    EXPECT_EQ(NamesIn(home + "/m"), QStringList{QStringLiteral("b.txt")});
    EXPECT_EQ(copyOrMove("move", home + "/m/b.txt", home + "/new/level/b.txt"), JsonValue(true));
    EXPECT_EQ(FileText(home + "/new/level/b.txt"), "moved");

    // Making room there would delete the source itself.
    EXPECT_EQ(copyOrMove("copy", home + "/new/level/b.txt", home + "/new/level/b.txt"), JsonValue(false));
    EXPECT_EQ(copyOrMove("move", home + "/new/level/b.txt", home + "/new"), JsonValue(false));
    EXPECT_EQ(FileText(home + "/new/level/b.txt"), "moved");
}

TEST_F(FileHandlerTest, AFailedCopyOrMoveLeavesTheFileItWasToReplace)
{
    const std::string home = Home();
    // The unprivileged child must reach the folders.
    ASSERT_EQ(chmod(home.c_str(), 0755), 0);
    const std::string oldBytes("\x89PNG\r\n\x1a\n\0old picture", 20);
    const std::string sourceBytes(64 * 1024, 'n');

    enum class Runner { InProcess, Unprivileged, SmallFileLimit };
    struct Case {
        const char* what;
        // Makes the source in the case's folder and answers its path.
        std::function<std::string(const std::string& folder)> makeSource;
        Runner runner;
        bool copyOnly;
    };
    const Case cases[] = {
        {"a missing source", [](const std::string& folder) { return folder + "/src/none.png"; }, Runner::InProcess,
         false},
        {"a folder as source",
         [&sourceBytes](const std::string& folder) {
             EXPECT_TRUE(PutFile(folder + "/src/pictures/a.png", sourceBytes));
             return folder + "/src/pictures";
         },
         Runner::InProcess, false},
        // Neither read nor taken out of its folder by one who is not root.
        {"a source that cannot be read or taken",
         [&sourceBytes](const std::string& folder) {
             const std::string source = folder + "/locked/picture.png";
             EXPECT_TRUE(PutFile(source, sourceBytes));
             EXPECT_EQ(chmod(source.c_str(), 0), 0);
             EXPECT_EQ(chmod((folder + "/locked").c_str(), 0555), 0);
             return source;
         },
         Runner::Unprivileged, false},
        // A move within one file system writes no bytes.
        {"a target with no room for the copy",
         [&sourceBytes](const std::string& folder) {
             EXPECT_TRUE(PutFile(folder + "/src/big.png", sourceBytes));
             return folder + "/src/big.png";
         },
         Runner::SmallFileLimit, true},
    };
    int number = 0;
    for (const char* method : {"copy", "move"}) {
        for (const Case& c : cases) {
            if (c.copyOnly && std::string(method) == "move")
                continue;
            const std::string folder = home + "/case" + std::to_string(++number);
            const std::string destination = folder + "/staged/picture.png";
            ASSERT_TRUE(PutFile(destination, oldBytes));
            ASSERT_EQ(chmod((folder + "/staged").c_str(), 0777), 0);
            const std::string source = c.makeSource(folder);
            const std::string params =
                "{\"sourceFilePath\":" + Quoted(source) + ",\"destinationFilePath\":" + Quoted(destination) + "}";
            auto askIsFalse = [&] { return Ask(method, params) == JsonValue(false) ? 0 : 1; };
            int answer = 0;
            switch (c.runner) {
            case Runner::InProcess:
                answer = askIsFalse();
                break;
            case Runner::Unprivileged:
                answer = TestSupport::RunInChild([&] { return TestSupport::GiveUpRootRights() ? askIsFalse() : 3; });
                chmod((folder + "/locked").c_str(), 0755);
                chmod(source.c_str(), 0644);
                break;
            case Runner::SmallFileLimit:
                answer = TestSupport::RunInChild([&] {
                    std::signal(SIGXFSZ, SIG_IGN);
                    const rlimit limit{4096, 4096};
                    return setrlimit(RLIMIT_FSIZE, &limit) == 0 ? askIsFalse() : 3;
                });
                break;
            }
            EXPECT_EQ(answer, 0) << method << " from " << c.what << " did not answer false";
            EXPECT_EQ(FileText(destination), oldBytes) << method << " from " << c.what;
            EXPECT_EQ(NamesIn(folder + "/staged"), QStringList{QStringLiteral("picture.png")})
                << method << " from " << c.what;
            if (IsThere(source)) {
                EXPECT_EQ(FileText(IsFolder(source) ? source + "/a.png" : source), sourceBytes)
                    << method << " from " << c.what;
            }
        }
    }

    // The folders made for a transfer that failed go again.
    for (const char* method : {"copy", "move"}) {
        EXPECT_EQ(Ask(method, "{\"sourceFilePath\":" + Quoted(home + "/none.png") +
                                  ",\"destinationFilePath\":" + Quoted(home + "/new/level/picture.png") + "}"),
                  JsonValue(false));
        EXPECT_FALSE(IsThere(home + "/new")) << method;
    }
}

TEST_F(FileHandlerTest, TheArchiveEntryIsAnErrorUnlessReadAndNotEmpty)
{
    const std::string archive = Home() + "/lab.zip";
    TestSupport::ZipTestEntry main;
    main.name = "EPUB/config/main.xml";
    main.bytes = "<main/>";
    TestSupport::ZipTestEntry empty;
    empty.name = "empty.txt";
    ASSERT_TRUE(TestSupport::WriteZipTestArchive(QString::fromStdString(archive), {main, empty}));
    auto extract = [&](const char* entry) {
        return Ask("extractFileFromArchiveAsText",
                   std::string("{\"fileName\":\"") + entry + "\",\"archiveName\":" + Quoted(archive) + "}");
    };
    EXPECT_EQ(extract("EPUB/config/main.xml"), (JsonObject{{"error", false}, {"fileContents", "<main/>"}}));
    EXPECT_EQ(extract("empty.txt"), (JsonObject{{"error", true}, {"fileContents", ""}}));
    EXPECT_EQ(extract("missing.xml"), (JsonObject{{"error", true}, {"fileContents", ""}}));
}

TEST_F(FileHandlerTest, SettingsAreReadAndWrittenInTheOneFileWhateverTheScope)
{
    const std::string settings = DataFolder() + "/.XBinfo.json";
    const std::string get = R"({"isGlobalScope":true,"propertyName":"zoom"})";
    EXPECT_EQ(Ask("getPropertyInSettingsFile", get), (JsonObject{{"success", false}}));
    EXPECT_EQ(Ask("setPropertyInSettingsFile", R"({"isGlobalScope":false,"propertyName":"zoom","propertyValue":2})"),
              JsonValue(true));
    EXPECT_EQ(Ask("getPropertyInSettingsFile", get), (JsonObject{{"propertyValue", 2}, {"success", true}}));
    for (const char* refused : {R"({"isGlobalScope":true,"propertyName":"zoom","propertyValue":null})",
                                R"({"isGlobalScope":true,"propertyName":"zoom","propertyValue":[1]})",
                                R"({"isGlobalScope":true,"propertyName":"zoom"})",
                                R"({"isGlobalScope":1,"propertyName":"zoom","propertyValue":3})",
                                R"({"isGlobalScope":true,"propertyName":7,"propertyValue":3})"})
        EXPECT_EQ(Ask("setPropertyInSettingsFile", refused), JsonValue(false)) << refused;
    EXPECT_EQ(FileText(settings), R"({"zoom":2})");
}

TEST_F(FileHandlerTest, ApplicationPathsRunTheCleanUpBeforeTheReply)
{
    const std::string oldLabs = FileManager::getExperimentsPath() + "/Ostrelle/";
    const std::string oldLab = oldLabs + std::string(kOldOstrelleLabFileNames[0]);
    ASSERT_TRUE(PutFile(oldLab, "old"));
    const JsonValue paths = Ask("getApplicationPaths", "{}", "ann");
    EXPECT_EQ(paths, JsonValue(FileManager::getApplicationPaths("ann")));
    EXPECT_EQ(paths.AsObject().at("documentsPath"), JsonValue(Platform::DocumentsFolder().toStdString() + "/ann"));
    EXPECT_FALSE(IsThere(oldLab));
    EXPECT_EQ(FileText(DataFolder() + "/.XBinfo.json"), R"({"oldOstrelleRemoved":true})");
}

TEST_F(FileHandlerTest, AMissingOrMistypedRequiredParameterIsLoggedAndAnsweredNull)
{
    struct Case {
        const char* method;
        const char* params;
        const char* key;
    };
    const Case cases[] = {
        {"getApplicationDocumentsPathForUser", "{}", "username"},
        {"getFolderContents", R"({"folderPath":1})", "folderPath"},
        {"readBase64", "{}", "filePath"},
        {"writeBase64", R"({"destinationFilePath":"/x"})", "contents"},
        {"copyContentURIToFilePath", R"({"sourceURI":"content://a"})", "destinationPath"},
        {"copyFilePathToContentURI", R"({"destinationURI":null,"sourcePath":"/a"})", "destinationURI"},
        {"saveFileDialog", R"({"title":"t","initialLocation":"/","fileExtensions":[]})", "defaultFileName"},
        {"openFileDialog", R"({"title":"t","initialLocation":"/","fileExtensions":{}})", "fileExtensions"},
        {"saveScreenshotToDisk", R"({"image":"data:"})", "filePath"},
        {"copy", R"({"sourceFilePath":"/a","destinationFilePath":false})", "destinationFilePath"},
        {"move", R"({"destinationFilePath":"/b"})", "sourceFilePath"},
        {"writeTextFile", R"({"contents":"x"})", "destinationFilePath"},
        {"append", R"({"destinationFilePath":"/a"})", "contents"},
        {"appendBase64", R"({"destinationFilePath":"/a","contents":[]})", "contents"},
        {"remove", "{}", "filePath"},
        {"exists", R"({"filePath":{}})", "filePath"},
        {"createDirectory", "{}", "filePath"},
        {"emailAttachment", R"({"filePath":"/a","type":"pdf"})", "type"},
        {"printDocument", "{}", "contents"},
        {"readImageDataBase64", "{}", "imagePath"},
    };
    for (const Case& c : cases) {
        TestSupport::LogCapture log;
        EXPECT_EQ(Ask(c.method, c.params), JsonValue()) << c.method;
        EXPECT_EQ(log.Count(QString("Exception caught: FileHandler %1: missing or mistyped parameter \"%2\"")
                                .arg(c.method, c.key)),
                  1)
            << c.method << log.Messages().join("\n").toStdString();
    }

    TestSupport::LogCapture log;
    JSONRPCRequest numbered;
    numbered.requestId = "n";
    numbered.method = 7;
    EXPECT_EQ(AskRequest(numbered), JsonValue());
    JSONRPCRequest listParams;
    listParams.requestId = "l";
    listParams.method = std::string("exists");
    listParams.params = JsonArray{"/a"};
    EXPECT_EQ(AskRequest(listParams), JsonValue());
    EXPECT_TRUE(log.Contains("Exception caught: FileHandler 7: the method is not a name"));
    EXPECT_TRUE(log.Contains("Exception caught: FileHandler exists: params is not an object"));
}

TEST_F(FileHandlerTest, TheContentUriMethodsFailAtOnceAndLeaveTheGateFree)
{
    EXPECT_EQ(Ask("copyContentURIToFilePath", R"({"sourceURI":"content://a","destinationPath":"/b"})"),
              (JsonObject{{"errorCode", 1}, {"filePath", ""}}));
    EXPECT_EQ(Ask("copyFilePathToContentURI", R"({"destinationURI":"content://a","sourcePath":"/b"})"),
              (JsonObject{{"errorCode", 1}}));
    // A held gate would block this thread here for good.
    EXPECT_EQ(Ask("copyFilePathToContentURI", R"({"destinationURI":"content://a","sourcePath":"/b"})"),
              (JsonObject{{"errorCode", 1}}));
}

const char* const kLabTypes =
    R"([{"fileExtension":"*.vrlab","description":"Labs","mimeType":"application/zip"},)"
    R"({"fileExtension":"*.csv","mimeType":"text/csv"},)"
    R"({"fileExtension":"*.txt","description":"Text","mimeType":"text/plain"}])";

std::string SaveParams(const std::string& name, const std::string& types = kLabTypes)
{
    return R"({"title":"Save lab","initialLocation":"/home/ann","defaultFileName":)" + Quoted(name) +
           R"(,"fileExtensions":)" + types + "}";
}

TEST_F(FileHandlerTest, TheSaveDialogIsShownWithTheRequestsTypesAndAnswersThePath)
{
    m_dialogs.QueueAnswer("/home/ann/run.vrlab");
    EXPECT_EQ(Ask("saveFileDialog", SaveParams("run")), (JsonObject{{"filePath", "/home/ann/run.vrlab"}}));
    FileDialogRequest expected;
    expected.kind = FileDialogRequest::Kind::Save;
    expected.title = "Save lab";
    expected.initialFolder = "/home/ann";
    expected.defaultName = "run";
    expected.defaultSuffix = "vrlab";
    expected.types = {{"*.vrlab", "application/zip", "Labs"}, {"*.txt", "text/plain", "Text"}};
    expected.confirmOverwrite = true;
    EXPECT_EQ(m_dialogs.Shown(), std::vector<FileDialogRequest>{expected});
}

TEST_F(FileHandlerTest, SaveRequestsThatShowNoDialogAnswerAnEmptyPath)
{
    struct Case {
        const char* label;
        std::string params;
        const char* log;
    };
    const Case cases[] = {
        {"no types", SaveParams("run", "[]"), nullptr},
        {"types all skipped", SaveParams("run", R"([{"fileExtension":"*.x"}])"), nullptr},
        {"no name", SaveParams(""), nullptr},
        {"260 units", SaveParams(std::string(259, 'a') + "\xC3\xA4"),
         "FileHandler::saveFileDialog failed with initial file name being too long"},
        {"cancelled", SaveParams("run"), "FileAdapter::saveFileDialog GetSaveFileName null 3"},
    };
    for (const Case& c : cases) {
        TestSupport::LogCapture log;
        EXPECT_EQ(Ask("saveFileDialog", c.params), (JsonObject{{"filePath", ""}})) << c.label;
        if (c.log != nullptr) {
            EXPECT_EQ(log.Count(c.log), 1) << c.label;
        }
    }
    ASSERT_EQ(m_dialogs.Shown().size(), 1u) << "only the cancelled one was shown";
    m_dialogs.QueueAnswer("/a.vrlab");
    EXPECT_EQ(Ask("saveFileDialog", SaveParams(std::string(259, 'a'))), (JsonObject{{"filePath", "/a.vrlab"}}));
}

TEST_F(FileHandlerTest, TheOpenDialogAddsNoExtension)
{
    m_dialogs.QueueAnswer("/home/ann/old.vrlab");
    EXPECT_EQ(Ask("openFileDialog", R"({"title":"Open","initialLocation":"/home","fileExtensions":[]})"),
              (JsonObject{{"filePath", "/home/ann/old.vrlab"}}));
    EXPECT_EQ(Ask("openFileDialog", R"({"title":"Open","initialLocation":"/home","fileExtensions":[]})"),
              (JsonObject{{"filePath", ""}}));
    const std::vector<FileDialogRequest> shown = m_dialogs.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, FileDialogRequest::Kind::Open);
    EXPECT_EQ(shown[0].defaultSuffix, "");
    EXPECT_FALSE(shown[0].confirmOverwrite);
    EXPECT_EQ(shown[0].title, "Open");
}

TEST_F(FileHandlerTest, AMalformedDialogRequestLeavesTheNextOneItsDialog)
{
    for (const char* types : {R"([5])", R"([{"fileExtension":"*.a","description":"A","mimeType":3}])",
                              R"([{"fileExtension":"*.a","description":"A"}])"}) {
        TestSupport::LogCapture log;
        EXPECT_EQ(Ask("saveFileDialog", SaveParams("run", types)), JsonValue()) << types;
        EXPECT_EQ(log.Count("Exception caught: FileHandler saveFileDialog: malformed \"fileExtensions\""), 1);
    }
    EXPECT_EQ(Ask("saveFileDialog", R"({"title":"t"})"), JsonValue());
    m_dialogs.QueueAnswer("/b.txt");
    EXPECT_EQ(Ask("openFileDialog", R"({"title":"Open","initialLocation":"/","fileExtensions":[]})"),
              (JsonObject{{"filePath", "/b.txt"}}));
    EXPECT_EQ(m_dialogs.Shown().size(), 1u);
}

TEST(FileExtensionsParse, ElementsWithoutPatternOrDescriptionAreSkippedInOrder)
{
    JsonValue value;
    ASSERT_EQ(ReadJson(R"([{"description":"No pattern","mimeType":"a/b"},
                           {"fileExtension":"*.b","description":"B","mimeType":"b/b","extra":1},
                           {"fileExtension":"*.c","mimeType":"c/c"},
                           {"fileExtension":"*.a","description":"A","mimeType":""}])",
                       value),
              JsonReadError::None);
    const std::optional<std::vector<FileExtension>> types = FileHandler::parseFileExtensions(value);
    ASSERT_TRUE(types);
    ASSERT_EQ(types->size(), 2u);
    EXPECT_EQ((*types)[0].fileExtension, "*.b");
    EXPECT_EQ((*types)[0].description, "B");
    EXPECT_EQ((*types)[0].mimeType, "b/b");
    EXPECT_EQ((*types)[1].fileExtension, "*.a");
    EXPECT_FALSE(FileHandler::parseFileExtensions(JsonObject{}));
    EXPECT_FALSE(FileHandler::parseFileExtensions(JsonArray{JsonArray{}}));
    EXPECT_FALSE(FileHandler::parseFileExtensions(
        JsonArray{JsonObject{{"fileExtension", 1}, {"description", "A"}, {"mimeType", "a"}}}));
}

}  // namespace
