// What every view model has through its base: the reply helpers, the
// subscriptions to the repository and the experiment control, the runs it
// follows behind an attached bundle, and the pushes, decoded by the test page.
#include "app/support/BackEndFixture.h"
#include "app/viewmodels/RecordingViewModel.h"
#include "app/viewmodels/ViewModelBase.h"
#include "app/viewmodels/ViewModelRequestError.h"
#include "data/bundles/base/IDataBundleOwner.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/datasets/IDataInfo.h"
#include "data/inputs/ZDataInputEventArgs.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/repository/RepositoryEventArgs.h"
#include "data/values/ZDataSymbol.h"
#include "data/values/ZDataToken.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/ZExperimentControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ViewModelTestSupport;

// SetConnectError takes the function before the error: the call with 7 and 3 gives
// ConnectErrorFunction 7 and ConnectError 3. An object result keeps its other members, and a
// ConnectError already there is overwritten, so 1 becomes 3. A result of another kind is dropped
// and replaced by an object with the two members.
TEST(ViewModelReplies, TheConnectErrorJoinsAnObjectResultOrReplacesAnyOther)
{
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"true", R"({"ConnectError":3,"ConnectErrorFunction":7})"},
        {"null", R"({"ConnectError":3,"ConnectErrorFunction":7})"},
        {"[1,2]", R"({"ConnectError":3,"ConnectErrorFunction":7})"},
        {"\"text\"", R"({"ConnectError":3,"ConnectErrorFunction":7})"},
        {R"({"ReturnValue":5})", R"({"ConnectError":3,"ConnectErrorFunction":7,"ReturnValue":5})"},
        {R"({"ConnectError":1,"success":false})", R"({"ConnectError":3,"ConnectErrorFunction":7,"success":false})"},
    };
    for (const auto& c : cases) {
        JSONRPCResponse reply;
        reply.result = JsonOf(c.before);
        ViewModelBase::SetConnectError(reply, 7, 3);
        // The expected text goes through JsonOf too, so values are compared rather than spelling.
        EXPECT_EQ(reply.result, JsonOf(c.after)) << c.before;
    }
}

// Where the error lands depends on the result. With a null result it goes into the caller's
// object, which then holds DataError 5 beside Rows 2. With an object result it goes there and the
// caller's object stays as it was. A bool, array or number result raises the request error.
TEST(ViewModelReplies, TheDataErrorGoesIntoTheResultOrTheCallersObject)
{
    auto log = std::make_shared<NoticeLog>();
    RecordingViewModel viewModel(QUuid::createUuid(), kRecordingType, log);
    const struct {
        const char* before;
        const char* resultAfter;
        const char* objectAfter;
        bool raises;
    } cases[] = {
        {"null", "null", R"({"DataError":5,"Rows":2})", false},
        {R"({"ReturnValue":1})", R"({"DataError":5,"ReturnValue":1})", R"({"Rows":2})", false},
        {"true", "true", R"({"Rows":2})", true},
        {"[]", "[]", R"({"Rows":2})", true},
        {"0", "0", R"({"Rows":2})", true},
    };
    for (const auto& c : cases) {
        JSONRPCResponse reply;
        reply.result = JsonOf(c.before);
        // Built anew for each case, so a DataError written by one case cannot show up in the next.
        JsonObject object{{"Rows", 2}};
        bool raised = false;
        try {
            viewModel.SetDataError(reply, object, 5);
        } catch (const ViewModelRequestError&) {
            raised = true;
        }
        // These checks stand after the catch, so the raising cases also prove that neither the
        // result nor the object was touched before the throw.
        EXPECT_EQ(raised, c.raises) << c.before;
        EXPECT_EQ(reply.result, JsonOf(c.resultAfter)) << c.before;
        EXPECT_EQ(JsonValue(object), JsonOf(c.objectAfter)) << c.before;
    }
}

TEST(ViewModelReplies, AnIdStandsBetweenSingleQuotesInBracedLowerCase)
{
    // The id is given in upper case to show that the text comes out in lower case.
    EXPECT_EQ(QuotedUuidText(QUuid(QStringLiteral("{ABCDEF01-2345-6789-ABCD-EF0123456789}"))),
              "'{abcdef01-2345-6789-abcd-ef0123456789}'");
    // A null id is written out as zeros in the same form; it does not become an empty text.
    EXPECT_EQ(QuotedUuidText(QUuid()), "'{00000000-0000-0000-0000-000000000000}'");
}

// This is a plain TEST without the back-end fixture, so no engine is started. The constructor must
// cope with finding nothing to subscribe to, and the destructor with having nothing to unhook.
TEST(ViewModelLifetime, WithoutRepositoryOrControllerTheViewModelLivesWithoutNotices)
{
    // The two asserts guard the premise: an instance left behind by an earlier test would make the
    // rest of this test prove nothing.
    ASSERT_EQ(ZData::IRepository::Instance(), nullptr);
    ASSERT_EQ(ZExperimentControl::ExistingInstance(), nullptr);
    auto log = std::make_shared<NoticeLog>();
    auto viewModel = std::make_unique<RecordingViewModel>(QUuid::createUuid(), kRecordingType, log);
    EXPECT_EQ(viewModel->GetType(), kRecordingType);
    EXPECT_TRUE(viewModel->IsSaveable());
    EXPECT_FALSE(viewModel->IsPersistent());
    EXPECT_FALSE(viewModel->StopRecordingIfActive());
    // Null bundles and null measurements are accepted by attach, detach, subscribe and
    // unsubscribe, and have no effect.
    viewModel->AttachDataInterface(nullptr);
    viewModel->DetachDataInterface(nullptr);
    viewModel->SubscribeMeasurementRuns(nullptr);
    viewModel->UnsubscribeMeasurementRuns(nullptr);
    viewModel.reset();
    // The log is shared, so it can still be read after the view model is gone. One line in total
    // means that the null calls above left no notice of their own.
    EXPECT_EQ(log->lines.size(), 1);
}

// A controller whose recording start succeeds without hardware.
class StartableControl final : public ZExperimentControl {
protected:
    // Reports state 2 and returns 0, which lets ChangeState succeed in the tests that need a
    // running recording.
    int OnStartRecording(int& state) override
    {
        state = 2;
        return 0;
    }
};

// The least an owner must supply for CreateBundle2D. It is a member of the fixture, so it is still
// there when TearDown deletes the bundle.
class BundleOwner final : public ZData::IDataBundleOwner {
public:
    QString GetOwnerName() override { return QStringLiteral("BundleOwner"); }
    bool OwnerOptionA() override { return false; }
    bool OwnerOptionB(const QUuid&) override { return false; }
};

// A started engine with its real repository and an experiment control; the
// view model under test is made on the engine thread and lives there.
class ViewModelBaseTest : public AppTestSupport::BackEndFixture {
protected:
    bool WithDatasheets() const override { return true; }
    // The order matters. The base SetUp comes first because the repository and the engine thread
    // must exist. The control is installed and initialized before the view model is made, because
    // the view model's constructor subscribes to whichever control it finds.
    void SetUp() override
    {
        BackEndFixture::SetUp();
        OnEngine([this] {
            ASSERT_NE(ZData::IRepository::Instance(), nullptr);
            ZExperimentControl::InstallInstance(std::make_unique<StartableControl>());
            // Ownership went to InstallInstance with the unique_ptr, so the fixture fetches a
            // plain pointer back and must not delete it itself.
            m_control = ZExperimentControl::ExistingInstance();
            m_control->Initialize();
            m_viewModel = std::make_unique<RecordingViewModel>(m_id, kRecordingType, m_log);
            m_bundle = ZData::IRepository::Instance()->CreateBundle2D(&m_owner);
        });
        // An ASSERT inside the lambda leaves only the lambda. This check on the outside stops
        // SetUp when the work on the engine thread ended early.
        ASSERT_NE(m_bundle, nullptr);
    }
    // Undoes SetUp backwards. The view model goes first, while the repository, the bundle and the
    // control whose events it is registered with are still alive. The base TearDown comes last
    // because OnEngine needs the engine running.
    void TearDown() override
    {
        OnEngine([this] {
            m_viewModel.reset();
            ZData::IRepository::Instance()->DeleteBundle(m_bundle);
            // A test may leave the controller in another state, so it is brought back to 0 before
            // it is deleted.
            if (m_control->GetState() != 0)
                m_control->ChangeState(0);
            ZExperimentControl::DeleteInstance();
        });
        BackEndFixture::TearDown();
    }

    // Dereferences without a check and relies on the assert in SetUp. The tests use it inside
    // OnEngine.
    ZData::IRepository& Repository() { return *ZData::IRepository::Instance(); }

    // A user-entered column that gets a data set for every run recorded.
    ZData::IDataMeasurement* NewMeasurement(const QString& name)
    {
        // The call returns a token, not the object, so the column is looked up again by its EUID.
        // The cast gives null when the source found is not a measurement, which is why callers
        // assert the result.
        const ZDataToken token = Repository().CreateUserEnteredMeasurementWithNewId(name, 1, true);
        return dynamic_cast<ZData::IDataMeasurement*>(Repository().GetDataSource(token.GetEUID()));
    }
    // A run recorded by hand, with no samples.
    void RecordRun(unsigned runNumber)
    {
        // Stopping straight after the start is what leaves the run empty. The first argument is
        // the data group under which the tests later find and delete the run.
        ZData::IRepositoryRunControl* runs = Repository().GetRunControl();
        runs->StartManualSampling(1, runNumber, QStringLiteral("Run %1").arg(runNumber), 2);
        runs->StopManualSampling();
    }
    static ZDataToken TokenOf(ZData::IDataMeasurement& measurement)
    {
        return ZDataToken(measurement.GetEUID(), QUuid(), measurement.GetDataSourceType(), -1);
    }
    // How many of the view model's delegates each event of the measurement
    // and of its first run holds: added, deleted, the run's colour.
    QList<int> RunSubscriptions(ZData::IDataMeasurement& measurement)
    {
        // Only the first run is examined, so a test should record one before asking. The third
        // number is -1 when the measurement has no run at all, which keeps that apart from 0, a
        // run that is not followed. A followed measurement with a run gives {1, 1, 1}.
        QList<ZData::IDataInfo*> runs;
        measurement.GetDataSetsOfGroupType(runs, 13);
        return {m_viewModel->RegistrationCount(&measurement.ZDataSetAdded),
                m_viewModel->RegistrationCount(&measurement.ZDataSetDeleted),
                runs.isEmpty() ? -1 : m_viewModel->RegistrationCount(&runs.first()->DataSymbolChanged)};
    }
    std::string IdText() const { return m_id.toString(QUuid::WithBraces).toStdString(); }

    // Chosen by the fixture rather than the view model, so tests can compare it with the sender of
    // a pushed event.
    QUuid m_id = QUuid::createUuid();
    std::shared_ptr<NoticeLog> m_log = std::make_shared<NoticeLog>();
    std::unique_ptr<RecordingViewModel> m_viewModel;
    ZExperimentControl* m_control = nullptr;
    BundleOwner m_owner;
    // Not owned here: the repository creates it, and TearDown gives it back through DeleteBundle.
    ZData::IDataBundle2D* m_bundle = nullptr;
};

TEST_F(ViewModelBaseTest, TheConstructorSubscribesOnceAndTheDestructorUnhooksEverything)
{
    OnEngine([this] {
        ZData::IRepository& repository = Repository();
        EXPECT_EQ(m_viewModel->RegistrationCount(&repository.DataSourceDeleted), 1);
        EXPECT_EQ(m_viewModel->RegistrationCount(&repository.DataSourceReplaced), 1);
        EXPECT_EQ(m_viewModel->RegistrationCount(&m_control->RecordingStateChanged), 1);
        EXPECT_EQ(m_viewModel->GetID(), m_id);

        ZData::IDataMeasurement* measurement = NewMeasurement(QStringLiteral("followed"));
        ASSERT_NE(measurement, nullptr);
        // The input is set before the attach, so that attaching also subscribes to the
        // measurement's run events and there is something to unhook.
        m_bundle->SetInputSource(0, TokenOf(*measurement));
        m_viewModel->AttachDataInterface(m_bundle);
        // Others may be registered with the same events, so the totals are noted first and the
        // checks below look for a drop of exactly one.
        const int deletedHandlers = repository.DataSourceDeleted.HandlerCount();
        const int replacedHandlers = repository.DataSourceReplaced.HandlerCount();
        const int stateHandlers = m_control->RecordingStateChanged.HandlerCount();
        const int addedHandlers = measurement->ZDataSetAdded.HandlerCount();
        const int inputHandlers = m_bundle->InputDataSourceChanged.HandlerCount();
        // Destroyed in the middle of the test so that the events can still be examined. From here
        // on only HandlerCount can be asked, not RegistrationCount. The reset in TearDown then
        // finds an empty pointer and does nothing.
        m_viewModel.reset();
        EXPECT_EQ(repository.DataSourceDeleted.HandlerCount(), deletedHandlers - 1);
        EXPECT_EQ(repository.DataSourceReplaced.HandlerCount(), replacedHandlers - 1);
        EXPECT_EQ(m_control->RecordingStateChanged.HandlerCount(), stateHandlers - 1);
        EXPECT_EQ(measurement->ZDataSetAdded.HandlerCount(), addedHandlers - 1);
        EXPECT_EQ(m_bundle->InputDataSourceChanged.HandlerCount(), inputHandlers - 1);
    });
}

// The control counts as active in states 2 and 4 whatever the mode, while manual recording also
// needs mode 2. Mode 1 with state 2, for example, is active but not manual.
TEST_F(ViewModelBaseTest, TheRecordingFlagsFollowTheControllersStateAndMode)
{
    const struct {
        int mode;
        int state;
        bool controlActive;
        bool manualRecordingActive;
    } cases[] = {
        {2, 2, true, true},
        {2, 4, true, true},
        {1, 2, true, false},
        {1, 4, true, false},
        {3, 2, true, false},
    };
    for (const auto& c : cases) {
        OnEngine([&] {
            // The mode is set while the controller is in state 0, before the state change that the
            // flags are read after.
            m_control->GetActiveExperimentSettings().SetRecordingMode(c.mode);
            ASSERT_TRUE(m_control->ChangeState(c.state)) << c.mode << " " << c.state;
            EXPECT_EQ(m_viewModel->IsControlActive(), c.controlActive) << c.mode << " " << c.state;
            EXPECT_EQ(m_viewModel->IsManualRecordingActive(), c.manualRecordingActive) << c.mode << " " << c.state;
            // Going back to 0 gives the next case a clean start. It also shows that the mode alone
            // is not enough: mode 2 remains set, yet both flags are false.
            ASSERT_TRUE(m_control->ChangeState(0));
            EXPECT_FALSE(m_viewModel->IsControlActive()) << c.mode << " " << c.state;
            EXPECT_FALSE(m_viewModel->IsManualRecordingActive()) << c.mode << " " << c.state;
        });
    }
}

// Names that would end a quoted literal, or fill a placeholder twice, if
// they were pasted into the script.
const char* const kHostileNames[] = {
    "plain", "it's", "say \"hi\"", "back\\slash", "two\nlines", "cr\rlf", "sep\u2028arator", "%2 and %1",
    "</script>", "',x:'", "",
};

// Each name must come back from the page's decoded event exactly as it went in, the empty name
// included.
TEST_F(ViewModelBaseTest, AReplacedColumnIsPushedWithItsNameIntact)
{
    for (const char* name : kHostileNames) {
        // Fresh ids in each round mean that an event left over from an earlier name could not
        // match the expected body.
        const QUuid from = QUuid::createUuid();
        const QUuid to = QUuid::createUuid();
        OnEngine([&] {
            // The event is raised directly, without replacing a column, so the ids need not belong
            // to any data source.
            ZData::ZDataSourceReplacedEventArgs args(from, to, 1, QString::fromUtf8(name));
            Repository().DataSourceReplaced.Raise(Repository(), args);
        });
        // Waiting happens on the test thread, outside OnEngine, and before the next name is
        // raised, so events and names stay paired.
        const auto event = m_page->WaitEvent("MeasurementReplaced");
        ASSERT_TRUE(event.has_value()) << name;
        EXPECT_EQ(event->sender, IdText()) << name;
        EXPECT_EQ(JsonValue(event->body),
                  JsonValue(JsonObject{{"FromMeasurementID", from.toString(QUuid::WithBraces).toStdString()},
                                       {"ToMeasurementID", to.toString(QUuid::WithBraces).toStdString()},
                                       {"ToMeasurementName", name}}))
            << name;
    }
}

TEST_F(ViewModelBaseTest, ADeletedColumnIsPushedWithItsIdAndType)
{
    QUuid euid;
    OnEngine([&] {
        ZData::IDataMeasurement* measurement = NewMeasurement(QStringLiteral("it's gone"));
        ASSERT_NE(measurement, nullptr);
        // Taken before the deletion, because the measurement should not be used through its
        // pointer afterwards.
        euid = measurement->GetEUID();
        Repository().DeleteDataSource(euid, false);
    });
    const auto event = m_page->WaitEvent("MeasurementDeleted");
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->sender, IdText());
    EXPECT_EQ(JsonValue(event->body), JsonValue(JsonObject{{"MeasurementEUID", euid.toString(QUuid::WithBraces).toStdString()},
                                                           {"MeasurementType", 1001}}));
}

// The handlers are called directly rather than through the bundle's events. The change arguments
// carry several numbers, but the pushed body holds just the bundle's id; the formatter notice
// holds just the input index, here 1.
TEST_F(ViewModelBaseTest, TheBundleNoticesArePushedAsTheirBodiesSay)
{
    std::string bundleId;
    OnEngine([&] {
        bundleId = m_bundle->GetBundleId().toString(QUuid::WithBraces).toStdString();
        ZData::ZBundleDataChangedEventArgs changed(0, 3, 3, 1, 0, 0, false);
        m_viewModel->OnBundleDataChanged(*m_bundle, changed);
        ZData::ZInputNumberFormatterChangedEventArgs formatter(1, ZNumberFormatter(), ZNumberFormatter(), false);
        m_viewModel->OnInputNumberFormatterChangedEvent(*m_bundle, formatter);
    });
    const auto dataChanged = m_page->WaitEvent("DataInterfaceDataChanged");
    ASSERT_TRUE(dataChanged.has_value());
    EXPECT_EQ(dataChanged->sender, IdText());
    EXPECT_EQ(JsonValue(dataChanged->body), JsonValue(JsonObject{{"DataInterfaceID", bundleId}}));
    const auto formatter = m_page->WaitEvent("InputNumberFormatterChanged");
    ASSERT_TRUE(formatter.has_value());
    EXPECT_EQ(JsonValue(formatter->body), JsonValue(JsonObject{{"InputIndex", 1}}));
}

// The stranger reads the same measurement as the attached bundle. A detach that looked only at the
// measurement, and not at which bundle is attached, would wrongly drop the run subscriptions here.
TEST_F(ViewModelBaseTest, AnAttachedBundleIsFollowedOnceAndADetachOfAStrangerDoesNothing)
{
    OnEngine([&] {
        ZData::IDataMeasurement* measurement = NewMeasurement(QStringLiteral("followed"));
        ASSERT_NE(measurement, nullptr);
        RecordRun(1);
        m_bundle->SetInputSource(0, TokenOf(*measurement));
        ZData::IDataBundle2D* stranger = Repository().CreateBundle2D(&m_owner);
        stranger->SetInputSource(0, TokenOf(*measurement));

        // Detaching before anything is attached must be harmless too.
        m_viewModel->DetachDataInterface(stranger);
        EXPECT_EQ(RunSubscriptions(*measurement), (QList<int>{0, 0, 0}));
        m_viewModel->AttachDataInterface(m_bundle);
        // The second attach of the same bundle must not register again; otherwise each notice
        // would arrive twice and the counts would be 2.
        m_viewModel->AttachDataInterface(m_bundle);
        EXPECT_EQ(RunSubscriptions(*measurement), (QList<int>{1, 1, 1}));
        EXPECT_EQ(m_viewModel->RegistrationCount(&m_bundle->InputDataSourceChanged), 1);
        EXPECT_EQ(m_viewModel->RegistrationCount(&m_bundle->InputDataSourceReplaced), 1);
        m_viewModel->DetachDataInterface(stranger);
        EXPECT_EQ(RunSubscriptions(*measurement), (QList<int>{1, 1, 1}));

        // One detach is enough after two attaches, so attaches are not counted.
        m_viewModel->DetachDataInterface(m_bundle);
        EXPECT_EQ(RunSubscriptions(*measurement), (QList<int>{0, 0, 0}));
        EXPECT_EQ(m_viewModel->RegistrationCount(&m_bundle->InputDataSourceChanged), 0);
        // TearDown deletes only m_bundle, so this test removes the second bundle itself.
        Repository().DeleteBundle(stranger);
    });
}

// Input 0 decides which measurement's runs are followed. Setting a new source there unhooks the
// old measurement and hooks the new one, and clearing it leaves none followed.
TEST_F(ViewModelBaseTest, AChangeOfInputZeroMovesTheRunSubscriptionsAndInputOneMovesNothing)
{
    OnEngine([&] {
        ZData::IDataMeasurement* first = NewMeasurement(QStringLiteral("first"));
        ZData::IDataMeasurement* second = NewMeasurement(QStringLiteral("second"));
        ZData::IDataMeasurement* third = NewMeasurement(QStringLiteral("third"));
        ASSERT_TRUE(first != nullptr && second != nullptr && third != nullptr);
        // Recorded after all three columns exist, so each has a run. Without one, RunSubscriptions
        // would answer -1 in the last place.
        RecordRun(1);
        m_bundle->SetInputSource(0, TokenOf(*first));
        m_viewModel->AttachDataInterface(m_bundle);
        ASSERT_EQ(RunSubscriptions(*first), (QList<int>{1, 1, 1}));

        m_bundle->SetInputSource(1, TokenOf(*third));
        EXPECT_EQ(RunSubscriptions(*first), (QList<int>{1, 1, 1}));
        EXPECT_EQ(RunSubscriptions(*third), (QList<int>{0, 0, 0}));

        m_bundle->SetInputSource(0, TokenOf(*second));
        EXPECT_EQ(RunSubscriptions(*first), (QList<int>{0, 0, 0}));
        EXPECT_EQ(RunSubscriptions(*second), (QList<int>{1, 1, 1}));

        m_bundle->ClearInputSource(0);
        EXPECT_EQ(RunSubscriptions(*second), (QList<int>{0, 0, 0}));
    });
}

TEST_F(ViewModelBaseTest, RunsOfTheFollowedMeasurementArePushedAndADeletedRunsColourIsNot)
{
    std::string euid;
    ZData::IDataMeasurement* measurement = nullptr;
    OnEngine([&] {
        measurement = NewMeasurement(QStringLiteral("followed"));
        ASSERT_NE(measurement, nullptr);
        euid = measurement->GetEUID().toString(QUuid::WithBraces).toStdString();
        m_bundle->SetInputSource(0, TokenOf(*measurement));
        m_viewModel->AttachDataInterface(m_bundle);
        // Recorded after the attach, because the push comes from the subscription to the
        // measurement and not from a look at existing runs.
        RecordRun(4);
    });
    const auto added = m_page->WaitEvent("RunAdded");
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(added->sender, IdText());
    EXPECT_EQ(JsonValue(added->body), JsonValue(JsonObject{{"MeasurementEUID", euid}, {"RunNumber", 4}, {"DataGroup", 1}}));

    QUuid runId;
    ZData::IDataInfo* run = nullptr;
    OnEngine([&] {
        run = measurement->FindDataSetByGroup(1, 4);
        ASSERT_NE(run, nullptr);
        runId = run->GetDataSetID();
        ZDataSymbol symbol;
        // The colour 0x12AB0C must reach the page as '#12ab0c': six lower-case digits behind a
        // hash sign.
        symbol.SetColor(0x12AB0Cu);
        measurement->SetDataSetSymbols({{runId, symbol}});
    });
    const std::string colourBody = "{MeasurementEUID:'" + euid + "',RunNumber:4,DataColor:'#12ab0c'}";
    const auto colour = m_page->WaitEvent("DataSetColorChanged");
    ASSERT_TRUE(colour.has_value());
    EXPECT_EQ(JsonValue(colour->body),
              JsonValue(JsonObject{{"MeasurementEUID", euid}, {"RunNumber", 4}, {"DataColor", "#12ab0c"}}));
    // The decoded body cannot show how the script was written or whether it was sent twice, so the
    // raw scripts are searched for the exact text and must hold it once.
    const std::vector<std::string> scripts = m_page->Scripts();
    EXPECT_EQ(std::count(scripts.begin(), scripts.end(),
                         "window.dispatchEvent(new CustomEvent('DataSetColorChanged', {detail: " + colourBody + "}))"),
              1);

    OnEngine([&] { Repository().GetRunControl()->DeleteRunByNumber(1, 4, true, 0); });
    const auto deleted = m_page->WaitEvent("RunDeleted");
    ASSERT_TRUE(deleted.has_value());
    EXPECT_EQ(JsonValue(deleted->body), JsonValue(JsonObject{{"MeasurementEUID", euid}, {"RunNumber", 4}}));
    // The data set is kept for an undo; its colour is no longer followed.
    OnEngine([&] {
        ZDataSymbol symbol;
        symbol.SetColor(0x00FF00u);
        ZData::ZDataSymbolChangedEventArgs green(symbol);
        // Raised on the data set itself, so a delegate still registered there would push a colour
        // event.
        run->DataSymbolChanged.Raise(*run, green);
    });
    // Proving that nothing comes means waiting out the limit, so it is kept short at 100. The
    // first colour event must already have been taken by the wait above, or it would be found
    // here.
    EXPECT_FALSE(m_page->WaitEvent("DataSetColorChanged", 100).has_value());
}

}  // namespace
