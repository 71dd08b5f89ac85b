/*
 * The tests save bundles to XML and load them into others, or load hand-written elements, and
 * check the bindings, modes, accuracy settings and adapters that result. The fixture registers two
 * columns, and a loaded bundle finds them again by the identifiers in the element. Loading fills
 * inputs that already exist and adds none, so Fresh first makes as many unbound inputs as a test
 * needs. Save and Parse both put their result into the fixture's one document. Event recorders are
 * attached to the new bundle before it loads, because the events of the load itself are what they
 * check.
 */
#include "data/bundles/base/BundleTestSupport.h"

#include "core/events/ZDelegate.h"
#include "core/text/ZNumberFormatter.h"
#include "data/adapters/ZAdapterOffset.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/adapters/ZSmoothAdapter.h"
#include "data/adapters/ZUnitConverterAdapter.h"
#include "data/analysis/ZQuickCalcAdapter.h"
#include "data/inputs/ZDataInput.h"
#include "data/inputs/ZDataInputEventArgs.h"
#include "data/values/UnitIds.h"
#include "data/values/ZAdapterSettings.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

namespace {

using namespace BundleTests;
using InputTests::FakeMeasurement;

// Counts a bundle's number-format events.
class FormatEvents final : public ZEventHandlerHost {
public:
    // The handler is bound to this object, so the object has to stay in place while it listens.
    // The round-trip test declares it after the bundle, which makes it go first when the test
    // ends.
    explicit FormatEvents(ZData::IDataBundle& bundle)
    {
        bundle.InputNumberFormatChanged.AddHandler(
            ZTwoArgDelegate<FormatEvents, FormatEvents, ZData::IDataBundle&,
                            ZData::ZInputNumberFormatterChangedEventArgs&>(this, &FormatEvents::OnChanged));
    }

    void OnChanged(ZData::IDataBundle&, ZData::ZInputNumberFormatterChangedEventArgs&) { ++count; }

    int count = 0;
};

// A bundle element read from text, or written by a bundle.
class BundleXmlTest : public BundleTest {
protected:
    // The columns have 5 and 3 rows, so a bundle bound to both aligns 3 rows by common length and
    // one bound to the first alone aligns 5. They are only registered here; a test binds them
    // itself.
    void SetUp() override
    {
        BundleTest::SetUp();
        column = AddColumn(5);
        other = AddColumn(3);
    }

    QDomElement Parse(const QString& text)
    {
        // Uses EXPECT because the ASSERT macros return without a value and so do not compile in a
        // function that returns one. Text that does not parse marks the test as failed, and the
        // test goes on.
        EXPECT_TRUE(document.setContent(text));
        return document.documentElement();
    }

    QDomElement Save()
    {
        // Starts from an empty document, so nothing from an earlier Parse or Save is left in the
        // tree. The new element belongs to the tree only once it has been appended.
        document = QDomDocument();
        QDomElement element = document.createElement(QStringLiteral("DataBundle"));
        document.appendChild(element);
        bundle->SaveToXml(element);
        return element;
    }

    // A new bundle with count unbound inputs, as an owner makes it before
    // loading.
    std::unique_ptr<TestBundle> Fresh(int count)
    {
        auto made = std::make_unique<TestBundle>(&owner);
        // Without these inputs a load would have nothing to bind: an element whose index lies past
        // the existing inputs is ignored.
        for (int i = 0; i < count; ++i)
            made->AddInput(ZDataToken());
        return made;
    }

    // Builds an element for input 0 bound to the first column. The four values go through one arg
    // call, which replaces the place markers in a single pass, so a percent sign inside the
    // attributes or children is not taken for another marker.
    QString Input(const QString& attributes, const QString& children = QString()) const
    {
        return QStringLiteral("<BundleInput BundleIndex=\"0\" BundleMeasID=\"%1\" BundleDataSetID=\"%2\" %3>%4"
                              "</BundleInput>")
            .arg(column->GetEUID().toString(), column->currentDataSet.toString(), attributes, children);
    }

    FakeMeasurement* column = nullptr;
    FakeMeasurement* other = nullptr;
    QDomDocument document;
};

TEST_F(BundleXmlTest, ABundleSavedAndLoadedBindsTheSameInputsWithTheirSettings)
{
    ASSERT_EQ(AddInputFor(*column), 0);
    ASSERT_EQ(AddInputFor(*other), 1);
    // The values differ from those of a new bundle, for instance 2 where the generic token mode
    // starts at 1 and 0 where tracking starts at 3. A setting that the load failed to apply could
    // otherwise pass unnoticed.
    bundle->SetGenericTokenMode(2);
    bundle->SetBurstMode(2);
    bundle->SetAllInputTrackingMode(0);
    ZDataInput* input = bundle->GetInput(0);
    ZNumberFormatter formatter;
    formatter.SetOutputFormatMode(1);
    formatter.SetFixedDecimals(5);
    input->SetNumberFormatter(formatter, false);
    input->SetAccuracyType(2);
    input->SetAccuracyLimit(ZDataInput::LowerLimit, 0.1);
    input->SetAccuracyLimit(ZDataInput::UpperLimit, 0.2);
    // The second input gets a mode other than the bundle's 0, so a load that spread the bundle's
    // mode over its inputs would be caught.
    bundle->GetInput(1)->SetTrackingMode(3);

    const QDomElement saved = Save();
    const QDomElement first = saved.firstChildElement(QStringLiteral("BundleInput"));
    EXPECT_EQ(first.attribute(QStringLiteral("MinAccuracy")), QStringLiteral("0.1"));
    EXPECT_EQ(first.attribute(QStringLiteral("InputUsingDefaultNumberFormat")), QStringLiteral("FALSE"));
    EXPECT_FALSE(first.firstChildElement(QStringLiteral("InputNumberFormatter")).isNull());
    EXPECT_EQ(saved.attribute(QStringLiteral("BundleAlignmentMode")), QStringLiteral("1"));

    auto loaded = Fresh(2);
    FormatEvents formats(*loaded);
    loaded->LoadFromXml(saved);
    // Loading is one binding: the new formats are not announced.
    EXPECT_EQ(formats.count, 0);
    EXPECT_EQ(loaded->GetGenericTokenMode(), 2);
    EXPECT_EQ(loaded->GetBurstMode(), 2);
    EXPECT_EQ(loaded->GetAllInputTrackingMode(), 0);
    EXPECT_EQ(loaded->GetAlignmentMode(), 1);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loaded->GetInput(i)->GetSourceToken().GetEUID(), bundle->GetInput(i)->GetSourceToken().GetEUID());
        EXPECT_EQ(loaded->GetInput(i)->GetSourceToken().GetDataSetID(),
                  bundle->GetInput(i)->GetSourceToken().GetDataSetID());
        EXPECT_EQ(loaded->GetInput(i)->GetTrackingMode(), bundle->GetInput(i)->GetTrackingMode());
    }
    ZDataInput* back = loaded->GetInput(0);
    EXPECT_EQ(back->GetEffectiveNumberFormatter(-1).GetFixedDecimals(), 5);
    EXPECT_EQ(back->GetAccuracyType(), 2);
    EXPECT_DOUBLE_EQ(back->GetAccuracyValue(ZDataInput::LowerLimit), 0.1);
    EXPECT_DOUBLE_EQ(back->GetAccuracyValue(ZDataInput::UpperLimit), 0.2);
    // Proves that the counter works: a format set outside a load is announced once. Without this,
    // the count of 0 above could also mean that the handler was not connected.
    back->SetNumberFormatter(ZNumberFormatter(), false);
    EXPECT_EQ(formats.count, 1);
    // Loading realigned at once.
    EXPECT_EQ(loaded->GetAlignedCount(), 3);
    EXPECT_TRUE(loaded->IsAlignmentIdle());
}

TEST_F(BundleXmlTest, DetachedInputsAreLoadedWithoutRealigning)
{
    ASSERT_EQ(AddInputFor(*column), 0);
    const QDomElement saved = Save();
    auto loaded = Fresh(1);
    loaded->SetInputsDetached(true);
    loaded->LoadFromXml(saved);
    // The input is bound to its column although no row gets aligned: detaching holds back only the
    // realignment, not the binding.
    EXPECT_EQ(loaded->GetInput(0)->GetDataSource(), static_cast<ZData::IDataSource*>(column));
    EXPECT_EQ(loaded->GetAlignedCount(), 0);
}

// The attributes are pasted into the bundle element as they stand; the two numbers are the
// alignment and tracking modes expected after loading.
struct BundleAttributesCase {
    const char* name;
    const char* attributes;
    int alignment;
    int tracking;
};

TEST_F(BundleXmlTest, TheBundlesModesReadAsTabledIncludingTheLegacyLock)
{
    // An alignment mode that is missing or not a number reads as 0, not as the 1 of a new bundle,
    // while missing tracking reads as 3. If the older lock attribute is present it decides alone:
    // TRUE or 1 gives 3 and other text gives 0, whatever AllInputTrackingMode says.
    const BundleAttributesCase cases[] = {
        {"no alignment attribute", "", 0, 3},
        {"alignment", "BundleAlignmentMode=\"3\"", 3, 3},
        {"not a number", "BundleAlignmentMode=\"x\"", 0, 3},
        {"tracking", "AllInputTrackingMode=\"1\"", 0, 1},
        {"legacy lock wins", "BundleAllInputLocked=\"TRUE\" AllInputTrackingMode=\"0\"", 0, 3},
        {"legacy lock read as one", "BundleAllInputLocked=\"1\" AllInputTrackingMode=\"0\"", 0, 3},
        {"other lock text is false", "BundleAllInputLocked=\"yes\" AllInputTrackingMode=\"1\"", 0, 0},
    };
    for (const BundleAttributesCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto loaded = Fresh(0);
        loaded->LoadFromXml(Parse(QStringLiteral("<DataBundle %1/>").arg(QString::fromLatin1(c.attributes))));
        EXPECT_EQ(loaded->GetAlignmentMode(), c.alignment);
        EXPECT_EQ(loaded->GetAllInputTrackingMode(), c.tracking);
        // Missing modes are read as 0 and do not keep the bundle's own defaults; the generic token
        // mode of a new bundle would be 1.
        EXPECT_EQ(loaded->GetGenericTokenMode(), 0);
        EXPECT_EQ(loaded->GetBurstMode(), 0);
    }
}

// The older flag wins over the mode written beside it, and each element here makes the two
// disagree. A flag of 1 gives mode 3 and other text gives mode 0. The second load goes into the
// same bundle, so it also has to take back the 3 set by the first.
TEST_F(BundleXmlTest, TheLegacyFollowFlagDecidesTheInputsTrackingMode)
{
    auto loaded = Fresh(1);
    loaded->LoadFromXml(Parse(QStringLiteral("<DataBundle>%1</DataBundle>")
                                  .arg(Input("InputTrackLatestDataSet=\"1\" InputDataSetTrackingMode=\"0\""))));
    EXPECT_EQ(loaded->GetInput(0)->GetTrackingMode(), 3);
    loaded->LoadFromXml(Parse(QStringLiteral("<DataBundle>%1</DataBundle>")
                                  .arg(Input("InputTrackLatestDataSet=\"no\" InputDataSetTrackingMode=\"3\""))));
    EXPECT_EQ(loaded->GetInput(0)->GetTrackingMode(), 0);
}

// Setting a limit clears the global flag, so the loader must apply the flag after the limits. In
// the opposite order the first case would come out false although the element says 1.
TEST_F(BundleXmlTest, TheGlobalAccuracyFlagIsReadAfterTheLimitsThatWouldClearIt)
{
    struct Case {
        const char* attributes;
        bool expected;
    };
    const Case cases[] = {
        {"AccuracyType=\"2\" MinAccuracy=\"0.5\" MaxAccuracy=\"0.5\" UsingGlobalDefaultAccuracy=\"1\"", true},
        {"AccuracyType=\"2\" MinAccuracy=\"0.5\" MaxAccuracy=\"0.5\" UsingGlobalDefaultAccuracy=\"0\"", false},
        // Without the attribute the limits leave the flag cleared.
        {"AccuracyType=\"2\" MinAccuracy=\"0.5\" MaxAccuracy=\"0.5\"", false},
        {"UsingGlobalDefaultAccuracy=\"\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        auto loaded = Fresh(1);
        loaded->LoadFromXml(
            Parse(QStringLiteral("<DataBundle>%1</DataBundle>").arg(Input(QString::fromLatin1(c.attributes)))));
        EXPECT_EQ(loaded->GetInput(0)->IsUsingGlobalDefaultAccuracy(), c.expected);
    }
}

TEST_F(BundleXmlTest, ErrorBarsFromDataSetsWithoutSavedDataSetIdsNameOnlyTheColumns)
{
    auto loaded = Fresh(1);
    // With accuracy type 3 the two limit attributes hold column identifiers instead of numbers.
    // Two different columns are used, so mixing up the lower and the upper limit would be noticed.
    const QString attributes = QStringLiteral("AccuracyType=\"3\" MinAccuracy=\"%1\" MaxAccuracy=\"%2\"")
                                   .arg(other->GetEUID().toString(), column->GetEUID().toString());
    loaded->LoadFromXml(Parse(QStringLiteral("<DataBundle>%1</DataBundle>").arg(Input(attributes))));
    ZDataInput* input = loaded->GetInput(0);
    EXPECT_EQ(input->GetAccuracyType(), 3);
    EXPECT_EQ(input->GetErrorDataSetToken(ZDataInput::LowerLimit).GetEUID(), other->GetEUID());
    EXPECT_EQ(input->GetErrorDataSetToken(ZDataInput::UpperLimit).GetEUID(), column->GetEUID());
}

TEST_F(BundleXmlTest, AdaptersAreSavedNearestFirstAndOnlyTheKnownOnesAreLoaded)
{
    ASSERT_EQ(AddInputFor(*column), 0);
    bundle->AddInputAdapter(0, new ZAdapterOffset(ZDataAdapterType::UserOffset, 2.5));
    QStringList types;
    const QDomElement saved = Save().firstChildElement(QStringLiteral("BundleInput"));
    for (QDomElement e = saved.firstChildElement(QStringLiteral("DataAdapter")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("DataAdapter")))
        types.append(e.attribute(QStringLiteral("DataAdapterType")));
    // The chain holds more than is written: type 1000 is left out, while the unit converter (1003)
    // and the user offset (1007) are saved.
    ASSERT_FALSE(types.isEmpty());
    EXPECT_FALSE(types.contains(QStringLiteral("1000")));
    EXPECT_TRUE(types.contains(QStringLiteral("1003")));
    EXPECT_TRUE(types.contains(QStringLiteral("1007")));

    // A smoothing adapter in the file is not restored.
    QDomDocument smoothDocument;
    QDomElement smooth = smoothDocument.createElement(QStringLiteral("DataAdapter"));
    smooth.setAttribute(QStringLiteral("DataAdapterType"), 1010);
    auto loaded = Fresh(1);
    // The deep copy lets the smoothing element be added without changing the saved tree.
    QDomElement element = saved.cloneNode(true).toElement();
    element.appendChild(smooth);
    loaded->LoadInputFromXml(0, element);
    ZDataInput* back = loaded->GetInput(0);
    EXPECT_EQ(back->FindAdapterOfType(ZDataAdapterType::Smooth, true), nullptr);
    auto* offset = dynamic_cast<ZAdapterOffset*>(back->FindAdapterOfType(ZDataAdapterType::UserOffset, true));
    ASSERT_NE(offset, nullptr);
}

TEST_F(BundleXmlTest, TheDisplayUnitOfASavedConverterIsApplied)
{
    ASSERT_EQ(AddInputFor(*column), 0);
    column->SetDefaultUnit(UnitIds::Seconds);
    // The display unit must differ from the column's default unit. If both were seconds, a
    // converter that ignored the saved unit would still pass.
    bundle->SetInputDisplayUnit(0, UnitIds::Minutes);
    const QDomElement saved = Save();
    auto loaded = Fresh(1);
    // A recorder of its own is used because the fixture's owner may already hold changes from
    // binding and saving the first bundle.
    RecordingOwner watcher;
    watcher.Watch(*loaded);
    BindingLog log(*loaded);
    loaded->LoadFromXml(saved);
    // The whole load is one binding: no data or unit events.
    EXPECT_TRUE(watcher.changes.isEmpty());
    EXPECT_TRUE(log.lines.filter(QStringLiteral("unit")).isEmpty());
    auto* converter = dynamic_cast<ZUnitConverterAdapter*>(
        loaded->GetInput(0)->FindAdapterOfType(ZDataAdapterType::UnitConverter, true));
    ASSERT_NE(converter, nullptr);
    EXPECT_EQ(converter->GetConverter().GetConverterUnit(), UnitIds::Minutes);
}

// Returns null if the chain holds no quick calculation, since a dynamic_cast of a null pointer is
// null again.
ZQuickCalcAdapter* QuickCalculationOf(ZDataInput& input)
{
    return dynamic_cast<ZQuickCalcAdapter*>(input.FindAdapterOfType(ZDataAdapterType::QuickCalculation, true));
}

// Walks the chain from the input towards its source and counts, because finding an adapter by type
// yields one of them and would not reveal a duplicate.
int AdaptersOfType(ZDataInput& input, int type)
{
    int count = 0;
    for (ZDataAdapter* adapter = input.GetUpstream(); adapter != nullptr; adapter = adapter->GetUpstream())
        count += adapter->GetAdapterType() == type ? 1 : 0;
    return count;
}

TEST_F(BundleXmlTest, AQuickCalculationIsSavedInChainOrderAndLoadedIntoTheChain)
{
    ASSERT_EQ(AddInputFor(*column), 0);
    // The quick calculation comes from a settings request and the offset is added after it, yet
    // the offset is saved first. The saved order is therefore the order in the chain and not the
    // order of adding.
    ASSERT_TRUE(bundle->SetInputAdapterSettings(0, ZAdapterSettings::MakeQuickCalcRequest(4)));
    bundle->AddInputAdapter(0, new ZAdapterOffset(ZDataAdapterType::UserOffset, 1.5));
    const QDomElement saved = Save();
    QStringList types;
    const QDomElement input = saved.firstChildElement(QStringLiteral("BundleInput"));
    QDomElement quick;
    for (QDomElement e = input.firstChildElement(QStringLiteral("DataAdapter")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("DataAdapter"))) {
        types.append(e.attribute(QStringLiteral("DataAdapterType")));
        // Keeps the quick calculation's element for the attribute checks below; the loop must
        // still go on to collect the remaining types.
        if (types.last() == QStringLiteral("1006"))
            quick = e;
    }
    // Nearest the input first: the offset, the quick calculation, the converter.
    EXPECT_EQ(types, QStringList({"1007", "1006", "1003"}));
    ASSERT_FALSE(quick.isNull());
    EXPECT_EQ(quick.attribute(QStringLiteral("QuickCalcType")), QStringLiteral("4"));
    EXPECT_EQ(quick.attribute(QStringLiteral("DataAdapterRank")), QStringLiteral("75"));

    auto loaded = Fresh(1);
    loaded->LoadFromXml(saved);
    ZDataInput* back = loaded->GetInput(0);
    ZQuickCalcAdapter* restored = QuickCalculationOf(*back);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetQuickCalcType(), 4);
    EXPECT_EQ(restored->GetRank(), 75u);
    // It sits where its rank puts it: between the converter and the offset.
    EXPECT_EQ(restored->GetDownstream()->GetAdapterType(), ZDataAdapterType::UserOffset);
    EXPECT_EQ(restored->GetUpstream()->GetAdapterType(), ZDataAdapterType::UnitConverter);
    // The data engine registers its own templates at its start.
    ZQuickCalcAdapter::RegisterNameTemplate(4, QStringLiteral("1/%1"));
    ZQuickCalcAdapter::RegisterNameTemplate(7, QStringLiteral("ln(%1)"));
    EXPECT_EQ(loaded->DecorateInputName(0, QStringLiteral("Speed"), 4), QStringLiteral("1/Speed"));

    // Loading again reuses the adapter the chain holds.
    restored->SetQuickCalcType(QVariant(1));
    loaded->LoadFromXml(saved);
    EXPECT_EQ(QuickCalculationOf(*back), restored);
    EXPECT_EQ(restored->GetQuickCalcType(), 4);
    EXPECT_EQ(AdaptersOfType(*back, ZDataAdapterType::QuickCalculation), 1);
    EXPECT_EQ(AdaptersOfType(*back, ZDataAdapterType::UserOffset), 1);
}

// The element is written out by hand instead of by Save, so a change made to the writer and the
// reader alike cannot hide a break with stored files.
TEST_F(BundleXmlTest, AWrittenQuickCalculationElementLoadsAsWritten)
{
    // As a workbook holds it.
    const QString golden = QStringLiteral(
        "<DataBundle BundleAlignmentMode=\"1\" BundleGenericTokenMode=\"1\" BundleBurstMode=\"0\" "
        "AllInputTrackingMode=\"3\">%1</DataBundle>")
                               .arg(Input(QStringLiteral("InputDataSetTrackingMode=\"3\""),
                                          QStringLiteral("<DataAdapter DataAdapterType=\"1006\" "
                                                         "DataAdapterRank=\"75\" QuickCalcType=\"7\"/>")));
    auto loaded = Fresh(1);
    loaded->LoadFromXml(Parse(golden));
    ZDataInput* input = loaded->GetInput(0);
    EXPECT_EQ(input->GetDataSource(), static_cast<ZData::IDataSource*>(column));
    ZQuickCalcAdapter* quick = QuickCalculationOf(*input);
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(quick->GetQuickCalcType(), 7);
    // The data engine registers its own templates at its start.
    ZQuickCalcAdapter::RegisterNameTemplate(4, QStringLiteral("1/%1"));
    ZQuickCalcAdapter::RegisterNameTemplate(7, QStringLiteral("ln(%1)"));
    EXPECT_EQ(loaded->DecorateInputName(0, QStringLiteral("Speed"), 4), QStringLiteral("ln(Speed)"));
    // The values read through the quick calculation are computed ones, and the input does not
    // count as directly editable.
    EXPECT_FALSE(loaded->IsInputDirectlyEditable(0));
    // The loaded rows are aligned through it.
    EXPECT_EQ(loaded->GetAlignedCount(), 5);
}

TEST_F(BundleXmlTest, HostileQuickCalculationElementsLoadAsDocumented)
{
    struct Case {
        const char* name;
        const char* attributes;
        // -2: no adapter is loaded.
        int type;
        unsigned rank;
    };
    // An unreadable or missing type becomes 0, but an unknown number such as 42 is kept as it is.
    // A missing or unreadable rank becomes 0 and the adapter still loads. Only the rank of -1,
    // which lands past the input's own, keeps the adapter out.
    const Case cases[] = {
        {"no type", "DataAdapterRank=\"75\"", 0, 75},
        {"type not a number", "DataAdapterRank=\"75\" QuickCalcType=\"cube\"", 0, 75},
        {"unknown type", "DataAdapterRank=\"75\" QuickCalcType=\"42\"", 42, 75},
        {"no rank", "QuickCalcType=\"2\"", 2, 0},
        {"rank not a number", "DataAdapterRank=\"x\" QuickCalcType=\"2\"", 2, 0},
        {"a rank past the input's", "DataAdapterRank=\"-1\" QuickCalcType=\"2\"", -2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto loaded = Fresh(1);
        loaded->LoadFromXml(Parse(
            QStringLiteral("<DataBundle BundleAlignmentMode=\"1\">%1</DataBundle>")
                .arg(Input(QString(), QStringLiteral("<DataAdapter DataAdapterType=\"1006\" %1/>")
                                          .arg(QString::fromLatin1(c.attributes))))));
        // The input itself must survive even when its adapter is refused, and the next line needs
        // it.
        ASSERT_EQ(loaded->GetInputCount(), 1);
        ZDataInput* input = loaded->GetInput(0);
        ZQuickCalcAdapter* quick = QuickCalculationOf(*input);
        if (c.type == -2) {
            EXPECT_EQ(quick, nullptr);
            continue;
        }
        ASSERT_NE(quick, nullptr);
        EXPECT_EQ(quick->GetQuickCalcType(), c.type);
        EXPECT_EQ(quick->GetRank(), c.rank);
        // A type without a name template leaves the name as it is.
        EXPECT_EQ(loaded->DecorateInputName(0, QStringLiteral("Speed"), 4), QStringLiteral("Speed"));
        EXPECT_EQ(loaded->GetAlignedCount(), 5);
    }
}

TEST_F(BundleXmlTest, AdaptersOfOneRankComeBackInTheirSavedOrderAndRepeatedOnesLoadIntoOne)
{
    // Both offsets have the same rank; the chain alone cannot order them.
    const QString adapters = QStringLiteral(
        "<DataAdapter DataAdapterType=\"1012\" DataAdapterRank=\"300\" Offset=\"1\"/>"
        "<DataAdapter DataAdapterType=\"1007\" DataAdapterRank=\"300\" Offset=\"2\"/>"
        "<DataAdapter DataAdapterType=\"1007\" DataAdapterRank=\"300\" Offset=\"3\"/>");
    QDomElement element = Parse(QStringLiteral("<DataBundle BundleAlignmentMode=\"1\">%1</DataBundle>")
                                    .arg(Input(QString(), adapters)));
    // The first round loads the hand-written element and the second loads what the first round's
    // bundle saved. Equal results in both show that saving keeps the order of adapters that share
    // rank 300.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Replaces the fixture's own bundle, because Save writes that one and the next round needs
        // its output.
        bundle = Fresh(1);
        bundle->LoadFromXml(element);
        QList<int> types;
        QList<double> offsets;
        for (ZDataAdapter* a = bundle->GetInput(0)->GetUpstream(); a != nullptr; a = a->GetUpstream()) {
            // The chain also holds adapters that are not offsets; the cast skips them. The
            // repeated 1007 element finds the adapter made by the one before it and overwrites its
            // offset of 2 with 3.
            if (auto* offset = dynamic_cast<ZAdapterOffset*>(a)) {
                types.append(offset->GetAdapterType());
                offsets.append(offset->GetOffset());
            }
        }
        EXPECT_EQ(types, (QList<int>{ZDataAdapterType::ZeroOffset, ZDataAdapterType::UserOffset}));
        EXPECT_EQ(offsets, (QList<double>{1.0, 3.0})) << "the later element of a type wins";
        element = Save();
    }
}

// The element is a QString and not a character literal because some cases insert identifiers that
// exist only at run time.
struct HostileCase {
    const char* name;
    QString element;
};

TEST_F(BundleXmlTest, HostileInputElementsLeaveTheInputsAsDocumented)
{
    const QString unknown = QUuid::createUuid().toString();
    const HostileCase cases[] = {
        {"index beyond the inputs", QStringLiteral("<BundleInput BundleIndex=\"7\" BundleMeasID=\"%1\"/>")
                                        .arg(column->GetEUID().toString())},
        {"index not a number", QStringLiteral("<BundleInput BundleIndex=\"-x\" BundleMeasID=\"%1\"/>")
                                   .arg(column->GetEUID().toString())},
        {"identifier not parsable", QStringLiteral("<BundleInput BundleIndex=\"0\" BundleMeasID=\"{zz}\"/>")},
        {"unknown column", QStringLiteral("<BundleInput BundleIndex=\"0\" BundleMeasID=\"%1\"/>").arg(unknown)},
        {"accuracy not a number",
         QStringLiteral("<BundleInput BundleIndex=\"0\" AccuracyType=\"1\" MinAccuracy=\"abc\" MaxAccuracy=\"\"/>")},
        {"adapter without type", QStringLiteral("<BundleInput BundleIndex=\"0\"><DataAdapter/></BundleInput>")},
    };
    // Whatever is wrong with the element, the load has to finish, leave input 0 unbound and add no
    // input, even for index 7.
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto loaded = Fresh(1);
        loaded->LoadFromXml(Parse(QStringLiteral("<DataBundle>%1</DataBundle>").arg(c.element)));
        EXPECT_TRUE(loaded->InputHasNoSource(0));
        EXPECT_EQ(loaded->GetInputCount(), 1);
    }
    // The cases above leave the input unbound, so the unreadable limit is tried once more on an
    // input that does bind. It reads as 0.
    auto loaded = Fresh(1);
    loaded->LoadFromXml(
        Parse(QStringLiteral("<DataBundle>%1</DataBundle>").arg(Input("AccuracyType=\"1\" MinAccuracy=\"abc\""))));
    EXPECT_DOUBLE_EQ(loaded->GetInput(0)->GetAccuracyValue(ZDataInput::LowerLimit), 0.0);
}

// The identifiers of an unbound input are written as the text of a null QUuid instead of being
// left out.
TEST_F(BundleXmlTest, AnInputWithoutSourceSavesNullIdentifiers)
{
    bundle->AddInput(ZDataToken());
    const QDomElement input = Save().firstChildElement(QStringLiteral("BundleInput"));
    EXPECT_EQ(input.attribute(QStringLiteral("BundleMeasID")), QUuid().toString());
    EXPECT_EQ(input.attribute(QStringLiteral("BundleDataSetID")), QUuid().toString());
}

}  // namespace

namespace {

using namespace BundleTests;

TEST_F(BundleTest, ATimeInputIsSavedUnderTheMasterTimeColumn)
{
    // The master time column is available only after the repository has been initialized, so this
    // comes before the token is asked for.
    repository->Initialize();
    const ZDataToken master = repository->GetMasterTimeToken();
    ASSERT_FALSE(master.GetEUID().isNull());
    ASSERT_EQ(bundle->AddInput(master), 0);
    ZData::IDataSource* bound = bundle->GetInput(0)->GetDataSource();
    ASSERT_NE(bound, nullptr);
    // The input reads the bundle's own time column, a copy of the master.
    EXPECT_NE(bound->GetEUID(), master.GetEUID());
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("BundleInput"));
    bundle->SaveInputToXml(0, element);
    // The element must name the master and not the bundle's own copy, since a loading bundle
    // starts from the master to make a copy for itself.
    EXPECT_EQ(QUuid(element.attribute(QStringLiteral("BundleMeasID"))), master.GetEUID());
    // Loading binds the bundle's own time column again, not the master.
    auto loaded = std::make_unique<TestBundle>(&owner);
    loaded->AddInput(ZDataToken());
    loaded->LoadInputFromXml(0, element);
    ZData::IDataSource* restored = loaded->GetInput(0)->GetDataSource();
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetDataSourceType(), bound->GetDataSourceType());
    EXPECT_NE(restored->GetEUID(), master.GetEUID());
}

// A bundle of two inputs aligned on time, as aligning by value needs them.
class AlignmentModeXmlTest : public BundleXmlTest {
protected:
    // The base set-up has to come first because it creates the columns bound here. A failed ASSERT
    // in SetUp keeps the test body from running with fewer inputs than it needs.
    void SetUp() override
    {
        BundleXmlTest::SetUp();
        ASSERT_EQ(AddInputFor(*column), 0);
        ASSERT_EQ(AddInputFor(*other), 1);
    }
};

TEST_F(AlignmentModeXmlTest, AnUnknownModeFromAFileIsLoggedAndBindsAndAlignsByIndexAtOnce)
{
    // The last value is the largest unsigned 32-bit number, which does not fit into a signed int.
    // The log line has to show it as written and not as a negative number.
    for (const char* mode : {"4", "99", "4294967295"}) {
        SCOPED_TRACE(mode);
        TestSupport::LogCapture log;
        auto loaded = Fresh(2);
        loaded->LoadFromXml(Parse(QStringLiteral("<DataBundle BundleAlignmentMode=\"%1\">%2%3</DataBundle>")
                                      .arg(QString::fromLatin1(mode), Input(QString()),
                                           Input(QString()).replace(QStringLiteral("BundleIndex=\"0\""),
                                                                    QStringLiteral("BundleIndex=\"1\"")))));
        // Runs a further pass before the log is counted. An unknown mode is replaced by ByIndex
        // while loading, so this pass must not report it a second time.
        loaded->UpdateData(-1, false);
        EXPECT_EQ(log.Count(QStringLiteral("ZDataBundle::LoadFromXml: unknown alignment mode %1, aligning by index")
                                .arg(QString::fromLatin1(mode))),
                  1);
        EXPECT_EQ(loaded->GetAlignmentMode(), ZDataBundle::ByIndex);
        EXPECT_EQ(loaded->GetEffectiveAlignmentMode(), ZDataBundle::ByIndex);
        EXPECT_EQ(loaded->GetAlignedCount(), 5) << "both inputs read the first column";
        EXPECT_TRUE(loaded->IsAlignmentIdle());
    }
}

// An attribute that is missing or not a number counts as mode 0 without a log line. The warning is
// kept for numbers that name no known mode.
TEST_F(AlignmentModeXmlTest, TheKnownModesAndAMissingOneLoadAsWritten)
{
    const struct {
        const char* attribute;
        int mode;
    } cases[] = {{"", 0}, {"BundleAlignmentMode=\"0\"", 0}, {"BundleAlignmentMode=\"1\"", 1},
                 {"BundleAlignmentMode=\"2\"", 2}, {"BundleAlignmentMode=\"3\"", 3},
                 {"BundleAlignmentMode=\"x\"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute);
        TestSupport::LogCapture log;
        auto loaded = Fresh(2);
        loaded->LoadFromXml(Parse(QStringLiteral("<DataBundle %1/>").arg(QString::fromLatin1(c.attribute))));
        EXPECT_EQ(loaded->GetAlignmentMode(), c.mode);
        EXPECT_FALSE(log.Contains(QStringLiteral("unknown alignment mode")));
    }
}

TEST_F(AlignmentModeXmlTest, AnAlignmentThatMakesNoProgressEndsWithOneLogLine)
{
    // The setter does not check the mode; no step knows how to align by 4.
    bundle->SetAlignmentMode(4);
    ASSERT_EQ(bundle->GetEffectiveAlignmentMode(), 4);
    TestSupport::LogCapture log;
    // Both calls return: an alignment that spun on would end the suite by
    // its time-out instead.
    bundle->ProcessPendingChanges();
    // A second pass over the same stuck alignment: each of the two must give up on its own and log
    // one line, hence the two lines expected below.
    bundle->UpdateData(-1, false);
    const QStringList stuck = log.Messages().filter(QStringLiteral("ZDataBundle::RunStepsUnbounded: alignment mode 4 "
                                                                   "makes no progress"));
    ASSERT_EQ(stuck.size(), 2) << "one line for each pass: " << log.Messages().join('\n').toStdString();
    EXPECT_TRUE(bundle->IsAlignmentIdle());
    // Back on a mode the steps know, the bundle aligns again.
    bundle->SetAlignmentMode(ZDataBundle::ByIndex);
    bundle->ProcessPendingChanges();
    EXPECT_EQ(bundle->GetAlignedCount(), 3);
}

}  // namespace
