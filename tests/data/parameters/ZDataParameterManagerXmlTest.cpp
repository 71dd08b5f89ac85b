/*
 * Saves a parameter store to an in-memory XML document, loads it back and checks what survives.
 * The tests fill the store `m`, call Save, often change the document by hand, and load it into a
 * reset store, so that the values read afterwards come from the XML. The first test covers the
 * plain round trip; the others take away, repeat or spoil parts of the document and check that the
 * rest still loads. The helpers hand out QDom elements, which are handles into the shared
 * document, so editing one changes what the next load reads.
 */
#include "data/parameters/ParameterStoreTest.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/values/FixedIdentifiers.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QDateTime>
#include <QtCore/QPoint>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtXml/QDomDocument>

#include <functional>

namespace {

// Of the two run parameters, the id starting with a1 sorts before the one starting with f2. The
// tests add kRunNote first, so display order and id order give different lists.
const QUuid kRunWeight{"{a1000000-0000-0000-0000-000000000001}"};
const QUuid kRunNote{"{f2000000-0000-0000-0000-000000000002}"};
const QUuid kTrialSetting{"{b3000000-0000-0000-0000-000000000003}"};

// Runs the given writer on a stream over a local byte array and returns the bytes as Base64 text,
// ready for the `Value` attribute of a user value. The writer may put down a whole QVariant or its
// raw parts.
QString Base64Stream(const std::function<void(QDataStream&)>& write)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // QDataStream lays out its bytes according to its version. The payloads built by hand below
    // depend on that layout (type id, null flag, data), so the version is fixed before anything is
    // written.
    stream.setVersion(QDataStream::Qt_5_15);
    write(stream);
    return QString::fromLatin1(bytes.toBase64());
}

// Writes the store the way the repository does, into a "RunParameters"
// element of a document of its own, and loads it into a reset store.
class ParameterStoreXmlTest : public ParameterStoreTest {
protected:
    QDomDocument Save() const
    {
        QDomDocument document;
        QDomElement root = document.createElement(QStringLiteral("RunParameters"));
        // documentElement() finds the root only once it has been appended; without this the saved
        // elements would hang outside the returned document.
        document.appendChild(root);
        m->SaveToXml(root);
        return document;
    }
    void Reload(const QDomDocument& document)
    {
        // Emptying the store first keeps values from before the save from passing for loaded ones.
        m->Reset();
        EXPECT_TRUE(m->LoadFromXml(document.documentElement()));
    }
    static void RemoveChild(QDomDocument& document, const char* tag)
    {
        QDomElement root = document.documentElement();
        // Only the first child with this tag goes. If there is none, removeChild gets a null node
        // and leaves the document as it is, so a misspelt tag would go unnoticed here.
        root.removeChild(root.firstChildElement(QString::fromLatin1(tag)));
    }
    QVariant RunValue(uint runNumber, const QUuid& id) const
    {
        QVariant value;
        // The result code is dropped on purpose of brevity in the callers: they look at the
        // QVariant, which starts out invalid and so shows a value that was not delivered.
        m->GetRunParameterValue(value, m->GetRunIDForRunNumber(runNumber), id);
        return value;
    }
    QVariant TrialValue(uint trialNumber, const QUuid& id) const
    {
        QVariant value;
        m->GetDataParameterValue(value, m->GetTrialIDForTrialNumber(trialNumber), id);
        return value;
    }
    // The "ParameterValue" element of the parameter in the run's set.
    static QDomElement ValueElement(QDomDocument& document, const QUuid& runID, const QUuid& parameterID)
    {
        for (QDomElement set = document.documentElement()
                                   .firstChildElement(QStringLiteral("RunParameterGroup"))
                                   .firstChildElement(QStringLiteral("RunParameterSet"));
             !set.isNull(); set = set.nextSiblingElement(QStringLiteral("RunParameterSet"))) {
            // On a set, the attribute `RunParameterID` holds the id of the run; on a value, `ID`
            // holds that of the parameter. Both are compared as QUuid, so letter case in the text
            // does not matter.
            if (QUuid(set.attribute(QStringLiteral("RunParameterID"))) != runID)
                continue;
            for (QDomElement value = set.firstChildElement(QStringLiteral("ParameterValue")); !value.isNull();
                 value = value.nextSiblingElement(QStringLiteral("ParameterValue"))) {
                if (QUuid(value.attribute(QStringLiteral("ID"))) == parameterID)
                    return value;
            }
        }
        // A null element means that the run or the parameter was not found. Callers test for it
        // before editing, since setting an attribute on a null element does nothing.
        return QDomElement();
    }
    // Two runs with a user text value, and the first run's element of it.
    QDomElement FirstRunUserValue(QDomDocument& document)
    {
        m->AddRunParameter(kRunNote, QStringLiteral("Note"), 0x001);
        // Run 2 gets the same value as run 1 and serves as the control: it must still read "kept"
        // after the element of run 1 has been spoiled.
        for (uint number : {1u, 2u}) {
            const QUuid run = AddRun(number, QUuid(), QStringLiteral("Run %1").arg(number));
            m->SetRunParameterValue(run, kRunNote, QStringLiteral("kept"), true, false);
        }
        // The document goes out through the parameter because the returned element points into it;
        // the caller edits the element and then reloads the document.
        document = Save();
        return ValueElement(document, m->GetRunIDForRunNumber(1), kRunNote);
    }
};

TEST_F(ParameterStoreXmlTest, RunsTrialsPresetsAndTheUserOrderComeBack)
{
    const QUuid first = AddTrial(1);
    const QUuid second = AddTrial(2);
    m->SetDataParameterValue(first, TrialNameParameterID, QStringLiteral("Warm"), true, false);
    m->AddDataParameter(kTrialSetting, QStringLiteral("Setting"), 0x001);
    m->SetDataParameterValue(second, kTrialSetting, 7, true, false);
    // Added out of id order: the display order must survive.
    m->AddRunParameter(kRunNote, QStringLiteral("Note"), 0x001);
    m->AddRunParameter(kRunWeight, QStringLiteral("Weight"), 0x001);
    // The five presets use five types: int, double, bool, text and unsigned int. Each must come
    // back with its own type.
    m->SetParameterPreset(kRunWeight, first, 12);
    m->SetParameterPreset(kRunWeight, second, 2.5);
    m->SetParameterPreset(kRunNote, first, true);
    m->SetParameterPreset(kRunNote, second, QStringLiteral("text"));
    m->SetParameterPreset(kTrialSetting, first, 3u);

    // The 456 milliseconds show a difference in precision: as the run's start time they are
    // dropped on saving and loading, while the same moment stored as a user value in run 2 keeps
    // them.
    const QDateTime start(QDate(2024, 3, 5), QTime(10, 20, 30, 456));
    // The years 2200 and June 1901 lie outside the range of a signed 32-bit count of seconds from
    // 1970, which runs from December 1901 to January 2038. Both have whole seconds, so they must
    // return unchanged.
    const QDateTime late(QDate(2200, 1, 1), QTime(0, 0, 1));
    const QDateTime early(QDate(1901, 6, 1), QTime(12, 0));
    // Neither number has a finite binary form. Written with six digits, 1.0 / 3.0 would return as
    // 0.333333 and the comparison of the maps would fail.
    const QVariantMap rates{{QStringLiteral("{00000000-0000-0000-0000-00000000000a}"), 0.1},
                            {QStringLiteral("{00000000-0000-0000-0000-00000000000b}"), 1.0 / 3.0}};
    const QUuid run1 = AddRun(1, first, QStringLiteral("Run A"));
    const QUuid run2 = AddRun(2, second, QStringLiteral("Run B"));
    const QUuid held = AddRun(3, second);
    m->SetRunParameterValue(run1, StartTimeParameterID, start, true, false);
    m->SetRunParameterValue(run1, StopTimeParameterID, late, true, false);
    m->SetRunParameterValue(run1, RecordingStartParameterID, early, true, false);
    m->SetRunParameterValue(run1, RatesParameterID, rates, true, false);
    m->SetRunParameterValue(run1, ModeParameterID, 2, true, false);
    m->SetRunParameterValue(run1, RunCommentParameterID, QStringLiteral("windy"), true, false);
    m->SetRunParameterValue(run1, kRunWeight, 4.25, true, false);
    m->SetRunParameterValue(run1, kRunNote, QStringLiteral("ok"), true, false);
    // 2 to the power of 40 is 1099511627776, too large for 32 bits, so a loader that narrowed the
    // value to int would be caught.
    m->SetRunParameterValue(run2, kRunWeight, qlonglong(1) << 40, true, false);
    m->SetRunParameterValue(run2, kRunNote, start, true, false);
    // Run 3 is marked deleted before the save and must be absent after the load: the run numbers
    // are then 1 and 2, and trial 2 lists run 2 alone.
    m->SetRunDeleted(held, true);

    const QDomDocument saved = Save();
    Reload(saved);

    EXPECT_EQ(m->GetRunNumbers(), (QVector<int>{1, 2}));
    EXPECT_EQ(m->GetTrialNumbers(), (QVector<int>{1, 2}));
    EXPECT_EQ(m->GetRunIDForRunNumber(1), run1);
    EXPECT_EQ(m->GetRunNumbersForTrial(1), QVector<int>{1});
    EXPECT_EQ(m->GetRunNumbersForTrial(2), QVector<int>{2});
    EXPECT_EQ(RunValue(1, RunNameParameterID).toString(), QStringLiteral("Run A"));
    EXPECT_EQ(RunValue(1, StartTimeParameterID).toDateTime(), start.addMSecs(-456));
    // QDateTime compares moments, so a UTC time could equal `start` as well; the local time spec
    // therefore needs a check of its own.
    EXPECT_EQ(RunValue(1, StartTimeParameterID).toDateTime().timeSpec(), Qt::LocalTime);
    EXPECT_EQ(RunValue(1, StopTimeParameterID).toDateTime(), late);
    EXPECT_EQ(RunValue(1, RecordingStartParameterID).toDateTime(), early);
    // Run 2 was never given a start time, and the round trip must not make one up.
    EXPECT_FALSE(RunValue(2, StartTimeParameterID).isValid());
    EXPECT_EQ(RunValue(1, RatesParameterID).toMap(), rates);
    EXPECT_EQ(RunValue(1, ModeParameterID), QVariant(2));
    EXPECT_EQ(RunValue(1, RunCommentParameterID).toString(), QStringLiteral("windy"));
    EXPECT_EQ(QUuid(RunValue(2, TrialIDParameterID).toString()), second);
    EXPECT_EQ(RunValue(1, kRunWeight), QVariant(4.25));
    EXPECT_EQ(RunValue(1, kRunNote), QVariant(QStringLiteral("ok")));
    EXPECT_EQ(RunValue(2, kRunWeight), QVariant(qlonglong(1) << 40));
    EXPECT_EQ(RunValue(2, kRunNote), QVariant(start));
    EXPECT_EQ(TrialValue(1, TrialNameParameterID).toString(), QStringLiteral("Warm"));
    EXPECT_EQ(TrialValue(2, kTrialSetting), QVariant(7));
    EXPECT_FALSE(m->HasRun(held));

    struct PresetCase {
        QUuid parameter;
        QUuid trial;
        QVariant expected;
    };
    const PresetCase presets[] = {{kRunWeight, first, 12},
                                  {kRunWeight, second, 2.5},
                                  {kRunNote, first, true},
                                  {kRunNote, second, QStringLiteral("text")},
                                  {kTrialSetting, first, 3u}};
    for (const PresetCase& preset : presets) {
        QVariant value;
        EXPECT_EQ(m->GetParameterPreset(preset.parameter, preset.trial, value), 0);
        // QVariant compares numbers by value across types, so 3 and 3u would count as equal. The
        // type is checked apart from the value for that reason.
        EXPECT_EQ(value.userType(), preset.expected.userType()) << preset.expected.toString().toStdString();
        EXPECT_EQ(value, preset.expected);
    }

    QList<QUuid> order;
    m->GetDataParameterIDs(4095, order);
    // The user's parameters come last in the list, in the order they were added: setting, note,
    // weight. Sorting by id would put the weight before the note.
    EXPECT_EQ(order.mid(order.size() - 3), (QList<QUuid>{kTrialSetting, kRunNote, kRunWeight}));
    // A second round gives the same document.
    EXPECT_EQ(Save().toString(), saved.toString());
}

TEST_F(ParameterStoreXmlTest, AStoreWithoutTrialsKeepsRunCommentsAndTrials)
{
    const QUuid trial = AddTrial(1);
    const QUuid other = AddTrial(2);
    const QUuid withTrial = AddRun(1, other);
    const QUuid withoutTrial = AddRun(2, QUuid());
    m->SetRunParameterValue(withTrial, RunCommentParameterID, QStringLiteral("calm"), true, false);
    QDomDocument document = Save();
    // With this group gone, the document no longer describes the trials, though the runs still
    // carry the ids of theirs.
    RemoveChild(document, "TrialParameterGroup");
    // Written before runs had trials.
    QDomElement trialValue = ValueElement(document, withoutTrial, TrialIDParameterID);
    ASSERT_FALSE(trialValue.isNull());
    // Run 2 now has no trial entry at all, which differs from run 1, whose entry still names the
    // second trial.
    trialValue.parentNode().removeChild(trialValue);

    // The repository has made the first trial before the store is read.
    m->Reset();
    // The trial must exist and have number 1 before the load, because the run without an entry is
    // expected to end up in it. Reload cannot be used here, as its reset would remove this trial
    // again.
    m->EnsureTrial(trial);
    m->SetDataParameterValue(trial, TrialNumberParameterID, 1u, true, false);
    EXPECT_TRUE(m->LoadFromXml(document.documentElement()));

    EXPECT_EQ(RunValue(1, RunCommentParameterID).toString(), QStringLiteral("calm"));
    // Run 1 keeps the id it was saved with and is not moved to the first trial; only run 2 is, so
    // trial 1 lists just run 2.
    EXPECT_EQ(QUuid(RunValue(1, TrialIDParameterID).toString()), other);
    EXPECT_EQ(RunValue(2, TrialIDParameterID).toUuid(), trial);
    EXPECT_EQ(m->GetRunNumbersForTrial(1), QVector<int>{2});
    EXPECT_EQ(m->GetTrialIDForTrialNumber(1), trial);
}

TEST_F(ParameterStoreXmlTest, AStoreWithoutTheDisplayOrderListsUserParametersByID)
{
    m->AddRunParameter(kRunNote, QStringLiteral("Note"), 0x001);
    m->AddRunParameter(kRunWeight, QStringLiteral("Weight"), 0x001);
    m->AddDataParameter(kTrialSetting, QStringLiteral("Setting"), 0x001);
    // This changes the attributes of one reserved parameter before the save. After the load it
    // must read 0x500, the same as the trial number's, which was left alone.
    m->SetDataParameterAttributes(RunNumberParameterID, 0x002);
    AddRun(1, QUuid());
    QDomDocument document = Save();
    RemoveChild(document, "DataParameterList");
    Reload(document);

    QList<QUuid> order;
    m->GetDataParameterIDs(4095, order);
    // Without the saved order, the run parameters come first, sorted by id (a1 before f2), and the
    // trial parameter follows. One sort over all three would have put b3 in the middle.
    EXPECT_EQ(order.mid(order.size() - 3), (QList<QUuid>{kRunWeight, kRunNote, kTrialSetting}));
    for (const QUuid& number : {RunNumberParameterID, TrialNumberParameterID}) {
        int attributes = 0;
        EXPECT_EQ(m->GetDataParameterAttributes(number, attributes), 0);
        EXPECT_EQ(attributes, 0x500);
    }
    EXPECT_EQ(m->GetRunNumbers(), QVector<int>{1});
}

TEST_F(ParameterStoreXmlTest, AHostileUserValueLoadsInvalidAndTheRestStays)
{
    // The text streams to 31 bytes: 4 for the type, 1 for the null flag, 4 for the length and 22
    // of UTF-16. That is 44 Base64 characters; cutting 8 leaves 27 bytes, so the length still
    // promises 22 bytes where only 18 follow.
    const QString plainText = Base64Stream([](QDataStream& s) { s << QVariant(QStringLiteral("hello world")); });
    struct Case {
        const char* what;
        QString payload;
    };
    // The first four payloads are well-formed streams of types that must not load as user values.
    // The claimed list gives a count of 4294967295 with no entries behind it, so nothing may be
    // reserved on the strength of that count. The text "and more" holds a complete int with four
    // bytes left over, which shows only if the end of the stream is checked.
    const Case cases[] = {
        {"a list", Base64Stream([](QDataStream& s) { s << QVariant(QVariantList{1, 2}); })},
        {"a map", Base64Stream([](QDataStream& s) { s << QVariant(QVariantMap{{QStringLiteral("a"), 1}}); })},
        {"a point", Base64Stream([](QDataStream& s) { s << QVariant(QPoint(1, 2)); })},
        {"bytes", Base64Stream([](QDataStream& s) { s << QVariant(QByteArray("raw")); })},
        {"a list claiming 4G entries",
         Base64Stream([](QDataStream& s) { s << quint32(QMetaType::QVariantList) << qint8(0) << quint32(~0u); })},
        {"a custom type", Base64Stream([](QDataStream& s) { s << quint32(QMetaType::User) << qint8(0)
                                                              << QByteArray("ZSomething"); })},
        {"a truncated text", plainText.left(plainText.size() - 8)},
        {"a text and more", Base64Stream([](QDataStream& s) { s << QVariant(1) << qint32(5); })},
        {"not base64", QStringLiteral("@@@@")},
        {"empty", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds the same parameter and the same two runs again, so the store has to be
        // empty at the start of each pass.
        m->Reset();
        QDomDocument document;
        QDomElement value = FirstRunUserValue(document);
        ASSERT_FALSE(value.isNull());
        value.setAttribute(QStringLiteral("Value"), c.payload);
        Reload(document);
        // Just the spoiled value is lost: run 1 keeps its name, run 2 its note, and both runs stay
        // in the list.
        EXPECT_FALSE(RunValue(1, kRunNote).isValid());
        EXPECT_EQ(RunValue(1, RunNameParameterID).toString(), QStringLiteral("Run 1"));
        EXPECT_EQ(RunValue(2, kRunNote), QVariant(QStringLiteral("kept")));
        EXPECT_EQ(m->GetRunNumbers(), (QVector<int>{1, 2}));
    }
}

TEST_F(ParameterStoreXmlTest, TimesAndNumbersOutOfRangeLoadAsNoTimeOrZero)
{
    AddRun(1, QUuid());
    QDomDocument document = Save();
    QDomElement set = document.documentElement()
                          .firstChildElement(QStringLiteral("RunParameterGroup"))
                          .firstChildElement(QStringLiteral("RunParameterSet"));
    for (QDomElement value = set.firstChildElement(QStringLiteral("ParameterValue")); !value.isNull();
         value = value.nextSiblingElement(QStringLiteral("ParameterValue"))) {
        const QUuid id(value.attribute(QStringLiteral("ID")));
        // Each of these parameters keeps its value in an attribute with its own name, so the id
        // decides which one is overwritten. The start time gets the largest signed 64-bit number,
        // which parses but is far beyond a usable date; "soon" and "x" are not numbers.
        if (id == StartTimeParameterID)
            value.setAttribute(QStringLiteral("RunStartTime"), QStringLiteral("9223372036854775807"));
        if (id == StopTimeParameterID)
            value.setAttribute(QStringLiteral("RunStopTime"), QStringLiteral("soon"));
        if (id == ModeParameterID)
            value.setAttribute(QStringLiteral("SamplingMode"), QStringLiteral("x"));
    }
    Reload(document);
    EXPECT_FALSE(RunValue(1, StartTimeParameterID).isValid());
    EXPECT_FALSE(RunValue(1, StopTimeParameterID).isValid());
    // A time that cannot be used leaves no value, whereas a mode that cannot be read becomes 0.
    // Neither costs the run its place in the list.
    EXPECT_EQ(RunValue(1, ModeParameterID), QVariant(0));
    EXPECT_EQ(m->GetRunNumbers(), QVector<int>{1});
}

}  // namespace

namespace {

TEST_F(ParameterStoreXmlTest, RepeatedDisplayOrderEntriesShowTheirParameterOnceInEveryLoad)
{
    m->AddRunParameter(kRunNote, QStringLiteral("Note"), 0x001);
    m->AddRunParameter(kRunWeight, QStringLiteral("Weight"), 0x001);
    QDomDocument document = Save();
    QDomElement list = document.documentElement().firstChildElement(QStringLiteral("DataParameterList"));
    ASSERT_FALSE(list.isNull());
    // The additions repeat the two user parameters and a reserved one, and kRunWeight occurs twice
    // among the additions themselves.
    for (const QUuid& id : {kRunWeight, RunNumberParameterID, kRunNote, kRunWeight}) {
        QDomElement entry = document.createElement(QStringLiteral("DataParameterID"));
        entry.setAttribute(QStringLiteral("ID"), id.toString());
        list.appendChild(entry);
    }
    // The second load follows a reset, which forgets the first one's order.
    for (int load = 0; load < 2; ++load) {
        Reload(document);
        QList<QUuid> order;
        m->GetDataParameterIDs(4095, order);
        // `mid` looks only at the user's two parameters at the end, so the reserved one is counted
        // separately over the whole list.
        EXPECT_EQ(order.count(RunNumberParameterID), 1) << load;
        EXPECT_EQ(order.mid(order.size() - 2), (QList<QUuid>{kRunNote, kRunWeight})) << load;
    }
}

// A reserved parameter's definition given twice, first as the user's under
// another name, then as the reserved one: the loaded store reads back as it
// saves, under the reserved name.
TEST_F(ParameterStoreXmlTest, AReservedDefinitionThatLosesTheUsersFlagTakesItsReservedName)
{
    QDomDocument document = Save();
    QDomElement trials = document.documentElement().firstChildElement(QStringLiteral("TrialParameterGroup"));
    ASSERT_FALSE(trials.isNull());
    // The value 5 contains bit 0x001, which the tests also pass when they add user parameters; 0
    // does not.
    const struct {
        const char* attributes;
        const char* name;
    } definitions[] = {{"5", "!N!"}, {"0", "!Name!"}};
    for (const auto& given : definitions) {
        QDomElement definition = document.createElement(QStringLiteral("DataParameterDefinition"));
        definition.setAttribute(QStringLiteral("DataParameterAttributes"), QString::fromLatin1(given.attributes));
        definition.setAttribute(QStringLiteral("DataParameterID"), TrialNameParameterID.toString());
        definition.setAttribute(QStringLiteral("DataParameterName"), QString::fromLatin1(given.name));
        // Given a null reference node, Qt inserts the element as the first child, so it lands
        // ahead of whatever the group already holds.
        trials.insertBefore(definition, QDomNode());
    }
    Reload(document);
    const QDomDocument first = Save();
    Reload(first);
    // The comparison starts from the save made after the first load, since the edited document
    // holds extra definitions and is not expected to be written again as it was.
    EXPECT_EQ(Save().toString(), first.toString());
    EXPECT_TRUE(first.toString().contains(QStringLiteral("DataParameterName=\"!Name!\"")));
    EXPECT_FALSE(first.toString().contains(QStringLiteral("DataParameterName=\"!N!\"")));
}

}  // namespace
