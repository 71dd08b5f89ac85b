// The registry as the page meets it: requests of "ViewModelHandler" through
// the real dispatcher, answered on the data-engine thread, with test view
// models that record what the registry tells them.
#include "app/support/BackEndFixture.h"
#include "app/viewmodels/RecordingViewModel.h"
#include "app/viewmodels/ViewModelHandler.h"
#include "core/support/XmlDocumentLoader.h"
#include "support/LogCapture.h"

#include <QtCore/QRegularExpression>
#include <QtXml/QDomDocument>

#include <memory>
#include <string>
#include <thread>

namespace {

using namespace ViewModelTestSupport;

// A well-formed id that is not given to any view model in these tests. It stands for "$dead" in
// the tables.
const char* const kDeadId = "{0b9f6c2e-55b1-4f7e-9a43-2c6f1d0e8a77}";

// Replaces every occurrence. The search goes on from the start of the inserted value, so the value
// must not contain the placeholder itself; the ids passed in here do not.
std::string Replaced(std::string text, const std::string& placeholder, const std::string& value)
{
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at))
        text.replace(at, placeholder.size(), value);
    return text;
}

// Skips the opening brace and takes the first eight digits, so "{5a000000-0000-..." gives
// "5a000000". The recording view models use this short form in their log lines. A text without
// braces needs left(8) instead.
QString LabelOfText(const std::string& idText)
{
    return QString::fromStdString(idText).mid(1, 8);
}

// Strict about the form: braces, hyphens and lower-case digits. The kind is tested first, so the
// text is read only from a string.
bool IsIdText(const JsonValue& value)
{
    static const QRegularExpression idForm(
        QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));
    return value.IsString() && idForm.match(QString::fromStdString(value.AsString())).hasMatch();
}

class ViewModelRegistryTest : public AppTestSupport::BackEndFixture {
protected:
    // The factories can be registered only once the base has started the engine, because the
    // registry is reached on its thread. They share m_log, so the notices of all test view models
    // land in one list in the order they happen.
    void SetUp() override
    {
        BackEndFixture::SetUp();
        OnEngine([this] { RegisterRecordingFactories(*ViewModelHandler::Instance(), m_log); });
    }
    // The registry is deleted on the engine thread while that thread still runs. This also
    // destroys the view models a test left alive, so the next test starts without them.
    void TearDown() override
    {
        OnEngine([] { ViewModelHandler::DeleteInstance(); });
        BackEndFixture::TearDown();
    }

    // The way a page asks: through the dispatcher, from the test thread. A request that raised an
    // error comes back as a null value.
    JsonValue Ask(const std::string& method, const std::string& params)
    {
        return m_page->AskResult("ViewModelHandler", method, params);
    }

    // A view model of the type made directly; its id text.
    std::string MakeLive(int type)
    {
        QUuid id = QUuid::createUuid();
        bool made = false;
        OnEngine([&] { made = ViewModelHandler::Instance()->CreateViewModel(type, id) != nullptr; });
        EXPECT_TRUE(made) << type;
        return id.toString(QUuid::WithBraces).toStdString();
    }

    // The type of the live view model, or -1 when the id is not live.
    int LiveType(const std::string& idText)
    {
        // Stays -1 when FindViewModel returns null, which lets one comparison check both that an
        // id is live and which type it has.
        int type = -1;
        OnEngine([&] {
            if (ViewModelBase* viewModel =
                    ViewModelHandler::Instance()->FindViewModel(QUuid(QString::fromStdString(idText))))
                type = viewModel->GetType();
        });
        return type;
    }

    int LiveCount()
    {
        int count = 0;
        OnEngine([&] { count = ViewModelHandler::Instance()->GetViewModelCount(); });
        return count;
    }

    // Hands over the lines and empties the log in one step on the engine thread. Tests call it
    // once just to discard the notices of their preparation, then again to see what the tested
    // request caused.
    QStringList TakeLog()
    {
        QStringList lines;
        OnEngine([&] { lines = std::exchange(m_log->lines, {}); });
        return lines;
    }

    std::shared_ptr<NoticeLog> m_log = std::make_shared<NoticeLog>();
};

// Each case starts with one live test view model, whose id stands for "$live"
// in the params.
TEST_F(ViewModelRegistryTest, TheFiveMethodsAnswerAsTheirTableSays)
{
    // The answer when ViewModelID is absent, is not a string, or is spelled in another case. A
    // string that names no live view model is different: nothing is forwarded and the result stays
    // true.
    const std::string connectError = R"({"ConnectError":14,"ConnectErrorFunction":-1})";
    // A result of true mostly means that nothing touched the reply. Method names are
    // case-sensitive, so "createViewModel" answers true and makes nothing. Only an unknown id in
    // SetPersistentViewModel gives false.
    const struct {
        const char* method;
        const char* params;
        std::string result;
        int countChange;
    } cases[] = {
        {"NoSuchMethod", "{}", "true", 0},
        {"viewmodelrequest", R"({"ViewModelID":"$live","Function":3})", "true", 0},
        {"createViewModel", R"({"Type":1000})", "true", 0},
        {"ViewModelRequest", R"({"ViewModelID":"$live","Function":3})", R"({"ReturnValue":3})", 0},
        {"ViewModelRequest", R"({"ViewModelID":"$live"})", "true", 0},
        {"ViewModelRequest", R"({"Function":3})", connectError, 0},
        {"ViewModelRequest", R"({"ViewModelID":12,"Function":3})", connectError, 0},
        {"ViewModelRequest", R"({"viewmodelid":"$live","Function":3})", connectError, 0},
        {"ViewModelRequest", R"({"ViewModelID":"not an id","Function":3})", "true", 0},
        {"ViewModelRequest", R"({"ViewModelID":"{00000000-0000-0000-0000-000000000000}","Function":3})", "true", 0},
        {"ViewModelRequest", R"({"ViewModelID":"$dead","Function":3})", "true", 0},
        {"CreateViewModel", "{}", "true", 0},
        {"CreateViewModels", "{}", "true", 0},
        {"CreateViewModels", R"({"Type":[]})", "[]", 0},
        {"DeleteViewModel", "{}", "true", 0},
        {"DeleteViewModel", R"({"ViewModelID":"$dead"})", "true", 0},
        {"DeleteViewModel", R"({"ViewModelID":"$live"})", "true", -1},
        {"SetPersistentViewModel", "{}", "true", 0},
        {"SetPersistentViewModel", R"({"ViewModelID":"$dead","persistent":true})", "false", 0},
        {"SetPersistentViewModel", R"({"ViewModelID":"$live","persistent":true})", "true", 0},
    };
    for (const auto& c : cases) {
        const std::string live = MakeLive(kRecordingType);
        // View models from earlier cases stay alive, so the change in the count is compared, not
        // the count.
        const int before = LiveCount();
        const std::string params = Replaced(Replaced(c.params, "$live", live), "$dead", kDeadId);
        EXPECT_EQ(Ask(c.method, params), JsonOf(c.result)) << c.method << " " << params;
        EXPECT_EQ(LiveCount() - before, c.countChange) << c.method << " " << params;
    }
}

// The reply is null, one line is logged, and neither the count nor the notices change. The last
// case pairs a dead id with a bad "persistent" value and still fails, so the kind is checked even
// for an id that names nothing.
TEST_F(ViewModelRegistryTest, AMemberOfTheWrongKindIsARequestErrorThatChangesNothing)
{
    const struct {
        const char* method;
        const char* params;
        const char* logged;
    } cases[] = {
        {"CreateViewModel", R"({"Type":"1000"})", R"(CreateViewModel: "Type" is not a number)"},
        {"CreateViewModel", "[1000]", R"(CreateViewModel: "params" is not an object)"},
        {"CreateViewModels", R"({"Type":1000})", R"(CreateViewModels: "Type" is not an array)"},
        {"DeleteViewModel", R"({"ViewModelID":7})", R"(DeleteViewModel: "ViewModelID" is not a string)"},
        {"SetPersistentViewModel", R"({"ViewModelID":true,"persistent":true})",
         R"(SetPersistentViewModel: "ViewModelID" is not a string)"},
        {"SetPersistentViewModel", R"({"ViewModelID":"$live"})",
         R"(SetPersistentViewModel: "persistent" is missing)"},
        {"SetPersistentViewModel", R"({"ViewModelID":"$live","persistent":1})",
         R"(SetPersistentViewModel: "persistent" is not a bool)"},
        {"SetPersistentViewModel", R"({"ViewModelID":"$dead","persistent":"yes"})",
         R"(SetPersistentViewModel: "persistent" is not a bool)"},
    };
    for (const auto& c : cases) {
        const std::string live = MakeLive(kRecordingType);
        const int before = LiveCount();
        // Throws away the creation notice from MakeLive; otherwise the log could not be empty
        // after the request.
        TakeLog();
        // Made inside the loop, so the count of 1 below refers to this case's message alone.
        TestSupport::LogCapture log;
        const std::string params = Replaced(Replaced(c.params, "$live", live), "$dead", kDeadId);
        EXPECT_EQ(Ask(c.method, params), JsonValue()) << c.method << " " << params;
        EXPECT_EQ(log.Count(QStringLiteral("Exception caught: ") + QString::fromUtf8(c.logged)), 1)
            << c.method << " " << params << "\n"
            << log.Messages().join('\n').toStdString();
        EXPECT_EQ(LiveCount(), before) << c.method;
        EXPECT_TRUE(TakeLog().isEmpty()) << c.method;
        // The view model was not made persistent on the way.
        EXPECT_EQ(Ask("DeleteViewModel", R"({"ViewModelID":")" + live + "\"}"), JsonValue(true));
        // A delete request answers true for a persistent view model as well, so the reply proves
        // little. That the id is no longer live is the real evidence.
        EXPECT_EQ(LiveType(live), -1) << c.method;
    }
}

// The elements are handled one by one: the first 1000 is made, the text "1000" raises the error,
// and the third element is never reached. The one already made is not rolled back, although the
// null reply does not tell the page its id.
TEST_F(ViewModelRegistryTest, AListWithABadElementKeepsTheViewModelsMadeBeforeIt)
{
    TestSupport::LogCapture log;
    EXPECT_EQ(Ask("CreateViewModels", R"({"Type":[1000,"1000",1000]})"), JsonValue());
    EXPECT_EQ(log.Count(QStringLiteral(
                  "Exception caught: CreateViewModels: \"Type\" holds an element that is not a number")),
              1);
    EXPECT_EQ(LiveCount(), 1);
    const QStringList notices = TakeLog();
    ASSERT_EQ(notices.size(), 1);
    // The line must begin and end with the same label, since the only view model there is hears of
    // its own creation.
    EXPECT_TRUE(notices[0].endsWith(QStringLiteral(" created ") + notices[0].left(8))) << notices[0].toStdString();
}

// The number is truncated toward zero after a range check: outside the int
// range it names no type and is never cast.
TEST_F(ViewModelRegistryTest, TheTypeNumberPicksTheFactoryOrNone)
{
    // The large values are chosen for what a careless cast would do. 4294968296 is 2^32 + 1000 and
    // would wrap to the registered type 1000; 2147484648 is 2^31 + 1000, just past the int range.
    // Within the range, 1001.99 becomes 1001 and -1000.7 becomes -1000, which has no factory.
    const struct {
        const char* type;
        int made;
    } cases[] = {
        {"1000", kRecordingType},
        {"1000.7", kRecordingType},
        {"1001.99", kUnsavedType},
        {"-1000.7", -1},
        {"1e300", -1},
        {"-1e300", -1},
        {"4294968296", -1},
        {"2147484648", -1},
        {"1", -1},
        {"3", -1},
        {"15", -1},
        {"16", -1},
        {"99", -1},
        {"10", 10},
        {"23532", -1},
    };
    for (const auto& c : cases) {
        const int before = LiveCount();
        const JsonValue result = Ask("CreateViewModel", std::string(R"({"Type":)") + c.type + "}");
        // Asserted, not merely expected, because the lines below read the object's member.
        ASSERT_TRUE(result.IsObject()) << c.type;
        ASSERT_EQ(result.AsObject().size(), 1u) << c.type;
        const JsonValue& id = result.AsObject().at("ViewModelID");
        // An id is answered even when no view model was made, so the page cannot tell from this
        // reply whether the type exists.
        EXPECT_TRUE(IsIdText(id)) << c.type;
        EXPECT_EQ(LiveType(id.AsString()), c.made) << c.type;
        EXPECT_EQ(LiveCount() - before, c.made == -1 ? 0 : 1) << c.type;
        // A fresh id that names nothing forwards nothing.
        if (c.made == -1) {
            EXPECT_EQ(Ask("ViewModelRequest", R"({"ViewModelID":")" + id.AsString() + R"(","Function":2})"),
                      JsonValue(true));
        }
    }
}

// Creations are announced one at a time, to the live view models in the order they were made, the
// new one last. With one alive at the start, three creations give 2 + 3 + 4 = 9 lines.
TEST_F(ViewModelRegistryTest, EveryLiveViewModelHearsOfACreationTheNewOneIncluded)
{
    const std::string first = MakeLive(kRecordingType);
    // Drops the first view model's notice of its own creation, which is not part of the nine
    // lines.
    TakeLog();
    const JsonValue ids = Ask("CreateViewModels", R"({"Type":[1000,1000,1001]})");
    ASSERT_TRUE(ids.IsArray());
    ASSERT_EQ(ids.AsArray().size(), 3u);
    const JsonArray& made = ids.AsArray();
    EXPECT_TRUE(IsIdText(made[0]) && IsIdText(made[1]) && IsIdText(made[2]));
    EXPECT_NE(made[0], made[1]);
    EXPECT_NE(made[1], made[2]);
    EXPECT_NE(made[0], made[2]);
    EXPECT_EQ(LiveType(made[0].AsString()), kRecordingType);
    EXPECT_EQ(LiveType(made[1].AsString()), kRecordingType);
    EXPECT_EQ(LiveType(made[2].AsString()), kUnsavedType);

    const QString a = LabelOfText(first);
    const QString b = LabelOfText(made[0].AsString());
    const QString c = LabelOfText(made[1].AsString());
    const QString d = LabelOfText(made[2].AsString());
    EXPECT_EQ(TakeLog(), (QStringList{a + " created " + b, b + " created " + b, a + " created " + c,
                                      b + " created " + c, c + " created " + c, a + " created " + d,
                                      b + " created " + d, c + " created " + d, d + " created " + d}));
}

// The second request uses 1003.5, which is truncated to 1003 and so meets the same one-instance
// type. Both replies carry the same id.
TEST_F(ViewModelRegistryTest, AOneInstanceTypeAnswersItsLiveViewModelEachTime)
{
    const std::string other = MakeLive(kRecordingType);
    TakeLog();
    const JsonValue first = Ask("CreateViewModel", R"({"Type":1003})");
    const JsonValue second = Ask("CreateViewModel", R"({"Type":1003.5})");
    ASSERT_TRUE(first.IsObject() && second.IsObject());
    EXPECT_EQ(first, second);
    // Two are live: the recording one made first and the single one. The second request added
    // none.
    EXPECT_EQ(LiveCount(), 2);
    const std::string control = first.AsObject().at("ViewModelID").AsString();
    EXPECT_EQ(LiveType(control), kSingleType);

    const QString o = LabelOfText(other);
    const QString k = LabelOfText(control);
    const QStringList oneRound{o + " created " + k, k + " created " + k};
    // The creation notice goes out again although nothing new was made, so the same two lines
    // appear twice. A listener must therefore accept hearing of an id it already knows.
    EXPECT_EQ(TakeLog(), oneRound + oneRound);
}

// The one being deleted does not hear of its own deletion; its last line comes from its
// destructor. The others are told while it still exists.
TEST_F(ViewModelRegistryTest, ADeletionIsToldToTheOthersBeforeTheViewModelGoes)
{
    const std::string keep = MakeLive(kRecordingType);
    const std::string gone = MakeLive(kUnsavedType);
    TakeLog();
    EXPECT_EQ(Ask("DeleteViewModel", R"({"ViewModelID":")" + gone + "\"}"), JsonValue(true));
    EXPECT_EQ(TakeLog(), (QStringList{LabelOfText(keep) + " deleted " + LabelOfText(gone),
                                      LabelOfText(gone) + " destroyed"}));
    EXPECT_EQ(LiveType(gone), -1);
    EXPECT_EQ(LiveType(keep), kRecordingType);
}

// Type 1007 is persistent from its creation, without a request to make it so.
TEST_F(ViewModelRegistryTest, APersistentViewModelIsDeletedOnlyOnceThePageLetsItGo)
{
    const JsonValue made = Ask("CreateViewModel", R"({"Type":1007})");
    ASSERT_TRUE(made.IsObject());
    const std::string control = made.AsObject().at("ViewModelID").AsString();
    // Left without the closing brace, so that each request below can add a further member or just
    // close the object.
    const std::string byId = R"({"ViewModelID":")" + control + "\"";
    // The answer is true although the view model survives, so the count is what shows that the
    // deletion was refused.
    EXPECT_EQ(Ask("DeleteViewModel", byId + "}"), JsonValue(true));
    EXPECT_EQ(LiveCount(), 1);
    EXPECT_EQ(Ask("SetPersistentViewModel", byId + R"(,"persistent":false})"), JsonValue(true));
    EXPECT_EQ(Ask("DeleteViewModel", byId + "}"), JsonValue(true));
    EXPECT_EQ(LiveCount(), 0);
    // After the deletion the id is unknown, and the same request that answered true above now
    // answers false.
    EXPECT_EQ(Ask("SetPersistentViewModel", byId + R"(,"persistent":true})"), JsonValue(false));
}

// Four view models: the control is persistent by its type, one is made persistent by request, and
// the other two have to go. The second call then resets the survivors.
TEST_F(ViewModelRegistryTest, TheResetKeepsThePersistentOnesAndTellsOnlyTheExperimentControl)
{
    const std::string control = MakeLive(kPersistentControlType);
    const std::string graph = MakeLive(kRecordingType);
    const std::string kept = MakeLive(kRecordingType);
    const std::string table = MakeLive(kUnsavedType);
    EXPECT_EQ(Ask("SetPersistentViewModel", R"({"ViewModelID":")" + kept + R"(","persistent":true})"),
              JsonValue(true));
    TakeLog();
    QUuid sender;
    // Found by the registry itself, without the test naming it. It must be the control made above.
    OnEngine([&] { sender = ViewModelHandler::Instance()->GetExperimentControlViewModelID(); });
    EXPECT_EQ(sender.toString(QUuid::WithBraces).toStdString(), control);
    OnEngine([] {
        ViewModelHandler::Instance()->DeleteNonPersistentViewModels();
        ViewModelHandler::Instance()->ResetViewModels();
    });
    const QString k = LabelOfText(control);
    const QString g = LabelOfText(graph);
    const QString t = LabelOfText(table);
    // For each one removed the order is: the control hears of it, the view model is prepared, then
    // destroyed. The kept recording view model is alive throughout but gets no "deleted" line,
    // unlike with DeleteViewModel, where the others are told. The resets come after all removals,
    // in the order of creation.
    EXPECT_EQ(TakeLog(), (QStringList{k + " deleted " + g, g + " prepared", g + " destroyed", k + " deleted " + t,
                                      t + " prepared", t + " destroyed", k + " reset",
                                      LabelOfText(kept) + " reset"}));
    EXPECT_EQ(LiveCount(), 2);
}

TEST_F(ViewModelRegistryTest, WithoutAnExperimentControlTheResetTellsNobody)
{
    const std::string graph = MakeLive(kRecordingType);
    TakeLog();
    OnEngine([] { ViewModelHandler::Instance()->DeleteNonPersistentViewModels(); });
    // No "deleted" line appears, but the preparation still comes before the destruction.
    EXPECT_EQ(TakeLog(), (QStringList{LabelOfText(graph) + " prepared", LabelOfText(graph) + " destroyed"}));
}

TEST_F(ViewModelRegistryTest, ShutDownDeletesEveryViewModelTheExperimentControlLast)
{
    const std::string control = MakeLive(kPersistentControlType);
    const std::string kept = MakeLive(kRecordingType);
    const std::string other = MakeLive(kUnsavedType);
    Ask("SetPersistentViewModel", R"({"ViewModelID":")" + kept + R"(","persistent":true})");
    TakeLog();
    OnEngine([] { ViewModelHandler::DeleteInstance(); });
    // The control was made first yet goes last, so it is not plain creation order. Being
    // persistent does not protect the second one, and no "deleted" or "prepared" notices are sent
    // on this path.
    EXPECT_EQ(TakeLog(), (QStringList{LabelOfText(kept) + " destroyed", LabelOfText(other) + " destroyed",
                                      LabelOfText(control) + " destroyed"}));
    // A later use makes a fresh registry with the built-in factories only.
    bool existed = true;
    // Asked before the next request, because that request creates the registry again.
    OnEngine([&] { existed = ViewModelHandler::HasInstance(); });
    EXPECT_FALSE(existed);
    // The test factories went with the old registry, so type 1000 now makes nothing. The reply is
    // still an object with an id, which is why the count is checked.
    const JsonValue made = Ask("CreateViewModel", R"({"Type":1000})");
    ASSERT_TRUE(made.IsObject());
    EXPECT_EQ(LiveCount(), 0);
    // Without an experiment control view model the registry answers a null id.
    OnEngine([&] { EXPECT_TRUE(ViewModelHandler::Instance()->GetExperimentControlViewModelID().isNull()); });
}

// The second factory would betray itself in two ways: its view models report kUnsavedType and
// write to a log of their own. The type stays kRecordingType and that log stays empty, so the
// first registration won and the later one was ignored.
TEST_F(ViewModelRegistryTest, AFactoryIsRegisteredOnlyForATypeWithoutOne)
{
    auto other = std::make_shared<NoticeLog>();
    OnEngine([&] {
        ViewModelHandler::Instance()->RegisterFactory(kRecordingType, {[other](const QUuid& id) {
                                                          return std::make_unique<RecordingViewModel>(
                                                              id, kUnsavedType, other);
                                                      }});
    });
    const std::string made = MakeLive(kRecordingType);
    EXPECT_EQ(LiveType(made), kRecordingType);
    OnEngine([&] { EXPECT_TRUE(other->lines.isEmpty()); });
}

// The application start registers a type on the back-end thread while the
// first request may reach the registry on the data-engine thread.
TEST(ViewModelRegistryCreation, TwoThreadsReachingItTogetherGetTheOneRegistry)
{
    // The test is about the first creation, so an instance left over from another test would make
    // it worthless.
    ASSERT_FALSE(ViewModelHandler::HasInstance());
    // One round may well run without the threads meeting, so the race is repeated twenty times.
    for (int round = 0; round < 20; ++round) {
        // Each thread writes its own slot, and both are read only after the joins, so the array
        // needs no lock.
        ViewModelHandler* seen[2] = {nullptr, nullptr};
        auto log = std::make_shared<NoticeLog>();
        std::thread backEnd([&] {
            seen[0] = ViewModelHandler::Instance();
            seen[0]->RegisterFactory(kRecordingType, {[log](const QUuid& id) {
                                         return std::make_unique<RecordingViewModel>(id, kRecordingType, log);
                                     }});
        });
        std::thread engine([&] { seen[1] = ViewModelHandler::Instance(); });
        backEnd.join();
        engine.join();
        ASSERT_NE(seen[0], nullptr);
        EXPECT_EQ(seen[0], seen[1]) << round;
        QUuid id = QUuid::createUuid();
        // Works only if the factory registered by the back-end thread is in the registry that
        // everyone gets.
        EXPECT_NE(ViewModelHandler::Instance()->CreateViewModel(kRecordingType, id), nullptr) << round;
        // Ends the round without an instance, so the next round races for the creation again.
        ViewModelHandler::DeleteInstance();
    }
}

// ---- the workbook ----

class ViewModelWorkbookTest : public ViewModelRegistryTest {
protected:
    QDomDocument Document(const QString& text)
    {
        QDomDocument document;
        // An EXPECT, because the function returns a value and an ASSERT may be used only in a
        // function returning void.
        EXPECT_TRUE(XmlDocumentLoader::Load(document, text, QStringLiteral("test workbook")));
        return document;
    }
    // Goes through the static entry, which finds the view models element and loads it on the
    // engine thread. A missing element reaches the load as a null one.
    void Load(const QDomDocument& document)
    {
        OnEngine([&] {
            ViewModelHandler::LoadViewModelsWithInstance(ViewModelHandler::FindViewModelsElement(document));
        });
    }
};

// Of the three live view models only the recording one is written: neither the control, though
// persistent, nor the unsaved type appears. Being persistent and being saveable are separate
// things.
TEST_F(ViewModelWorkbookTest, OnlyTheSaveableViewModelsAreSavedAndTheyComeBack)
{
    MakeLive(kPersistentControlType);
    MakeLive(kUnsavedType);
    const std::string graph = MakeLive(kRecordingType);
    QDomDocument document;
    OnEngine([&] {
        QDomElement viewModels = NewWorkbookViewModels(document);
        ViewModelHandler::Instance()->SaveViewModels(viewModels);
    });
    const QDomElement viewModels = ViewModelHandler::FindViewModelsElement(document);
    const QDomNodeList saved = viewModels.elementsByTagName(QStringLiteral("ViewModel"));
    ASSERT_EQ(saved.size(), 1);
    const QDomElement element = saved.at(0).toElement();
    EXPECT_EQ(element.attribute(QStringLiteral("ViewModelType")), QStringLiteral("1000"));
    EXPECT_EQ(element.attribute(QStringLiteral("ViewModelID")).toStdString(), graph);
    // The Note child is the view model's own content, written inside the element that the registry
    // gives a type and an id.
    EXPECT_EQ(element.firstChildElement(QStringLiteral("Note")).text(), QStringLiteral("saved by ") + LabelOfText(graph));

    // Into a fresh registry, as when the workbook is opened again.
    OnEngine([this] {
        // The fresh registry knows only the built-in types, so the test factories must be
        // registered again, or the load would skip type 1000.
        ViewModelHandler::DeleteInstance();
        RegisterRecordingFactories(*ViewModelHandler::Instance(), m_log);
    });
    TakeLog();
    Load(document);
    EXPECT_EQ(LiveType(graph), kRecordingType);
    EXPECT_EQ(LiveCount(), 1);
    const QString g = LabelOfText(graph);
    // The view model comes back under its old id and reads its content while the loading flag is
    // set. The creation notice follows only after that.
    EXPECT_EQ(TakeLog(), (QStringList{g + " loaded saved by " + g + " while loading", g + " created " + g}));
}

// A faulty element is passed over and the load goes on with the next one; it does not stop at the
// first bad one.
TEST_F(ViewModelWorkbookTest, TheLoadSkipsWhatItCannotMakeAndKeepsTheDocumentOrder)
{
    const std::string live = MakeLive(kRecordingType);
    TakeLog();
    const QString first = QStringLiteral("{5a000000-0000-4000-8000-000000000001}");
    const QString second = QStringLiteral("{5b000000-0000-4000-8000-000000000002}");
    // Given without braces on purpose: an id in this form is accepted and names the same view
    // model as the braced text.
    const QString unsaved = QStringLiteral("5c000000-0000-4000-8000-000000000003");
    // Skipped are a missing or unreadable type, a type without a factory, an empty, missing or
    // malformed id, an element with another name, and an id that is already live. That last rule
    // covers both %3, live before the load, and the second use of %1, so the notes "again" and
    // "twice" never show up in the log.
    const QString text = QStringLiteral(R"(<Root><ViewModels>
        <ViewModel ViewModelType="1000" ViewModelID="%1"><Note>one</Note></ViewModel>
        <ViewModel ViewModelID="{5d000000-0000-4000-8000-000000000004}"/>
        <ViewModel ViewModelType="abc" ViewModelID="{5e000000-0000-4000-8000-000000000005}"/>
        <ViewModel ViewModelType="99" ViewModelID="{5f000000-0000-4000-8000-000000000006}"/>
        <ViewModel ViewModelType="1000" ViewModelID=""/>
        <ViewModel ViewModelType="1000"/>
        <ViewModel ViewModelType="1000" ViewModelID="not an id"/>
        <ViewModel ViewModelType="1000" ViewModelID="%3"><Note>again</Note></ViewModel>
        <ViewModel ViewModelType="1000" ViewModelID="%1"><Note>twice</Note></ViewModel>
        <Other ViewModelType="1000" ViewModelID="{60000000-0000-4000-8000-000000000007}"/>
        <ViewModel ViewModelType="1000" ViewModelID="%2"><Note>two</Note></ViewModel>
        <ViewModel ViewModelType="1001" ViewModelID="%4"/>
        </ViewModels></Root>)")
                             .arg(first, second, QString::fromStdString(live), unsaved);
    Load(Document(text));
    // The one made before the load plus the three that could be loaded.
    EXPECT_EQ(LiveCount(), 4);
    EXPECT_EQ(LiveType("{" + unsaved.toStdString() + "}"), kUnsavedType);
    const QString a = LabelOfText(live);
    const QString f = LabelOfText(first.toStdString());
    const QString s = LabelOfText(second.toStdString());
    const QString u = unsaved.left(8);
    // Each one is loaded and announced before the next begins, so the audience grows from two to
    // four. The double space in the last "loaded" line is an empty note, since that element has no
    // Note child.
    EXPECT_EQ(TakeLog(), (QStringList{f + " loaded one while loading", a + " created " + f, f + " created " + f,
                                      s + " loaded two while loading", a + " created " + s, f + " created " + s,
                                      s + " created " + s, u + " loaded  while loading", a + " created " + u,
                                      f + " created " + u, s + " created " + u, u + " created " + u}));
}

// If a Workbook element exists, only that one is searched: the third text has view models under
// the root but an empty Workbook, and nothing is found. A ViewModels element that is itself the
// root does not count either.
TEST_F(ViewModelWorkbookTest, TheViewModelsAreFoundUnderTheWorkbookOrTheRoot)
{
    const struct {
        const char* text;
        bool found;
    } cases[] = {
        {"<Root><Workbook><ViewModels><ViewModel/></ViewModels></Workbook></Root>", true},
        {"<Root><ViewModels><ViewModel/></ViewModels></Root>", true},
        {"<Root><Workbook/><ViewModels><ViewModel/></ViewModels></Root>", false},
        {"<Root><Other><ViewModels><ViewModel/></ViewModels></Other></Root>", false},
        {"<ViewModels><ViewModel/></ViewModels>", false},
    };
    for (const auto& c : cases) {
        const QDomElement found = ViewModelHandler::FindViewModelsElement(Document(QString::fromLatin1(c.text)));
        // The child is checked as well, so that the element found must be the filled one.
        EXPECT_EQ(!found.isNull() && !found.firstChildElement(QStringLiteral("ViewModel")).isNull(), c.found)
            << c.text;
    }
}

// Loading the type 1002 element throws. A flag left set would make everything afterwards look as
// if it were still part of a load.
TEST_F(ViewModelWorkbookTest, TheLoadingFlagIsClearedAlsoWhenALoadThrows)
{
    const QDomDocument document = Document(QStringLiteral(
        R"(<Root><ViewModels><ViewModel ViewModelType="1002" ViewModelID="{61000000-0000-4000-8000-000000000008}"/>)"
        R"(</ViewModels></Root>)"));
    bool threw = false;
    bool loadingAfter = true;
    OnEngine([&] {
        try {
            // Called directly and not through the Load helper, so that the exception is caught
            // inside the work on the engine thread.
            ViewModelHandler::Instance()->LoadViewModels(ViewModelHandler::FindViewModelsElement(document));
        } catch (const std::runtime_error&) {
            threw = true;
        }
        // Read straight after the catch on the thread that loaded; the last check reads it once
        // more from the test thread.
        loadingAfter = ViewModelHandler::IsLoadingViewModels();
    });
    EXPECT_TRUE(threw);
    EXPECT_FALSE(loadingAfter);
    EXPECT_FALSE(ViewModelHandler::IsLoadingViewModels());
}

}  // namespace
