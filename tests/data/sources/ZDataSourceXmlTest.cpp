/*
 * Checks how a column is written to an XML element and read back: full round trips, the exact
 * attributes and number texts, and what loading does with absent, outdated or unreadable values.
 * Small helpers parse or save an element inside a document that the calling test holds. Expected
 * values are mostly literals, so a mistake made in the same way by saving and loading still shows.
 * Whether loading takes saved names depends on a process-wide locale setting, which the tests that
 * depend on it set through a scoped object before loading.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QtXml/QDomDocument>

#include "core/text/ZLocaleSettings.h"
#include "core/text/ZNumberFormatterXml.h"
#include "data/sources/DataSourceTestColumn.h"

namespace ZDataSourceXmlTests {

namespace {

using TestSupport::Lines;
using TestSupport::TestColumn;

constexpr int Second = 256;
constexpr int Custom = 0x8000;

// The caller passes the document in and must keep it alive while it uses the returned element. A
// parse error fails the test but does not stop it, so later expectations may then fail as well.
QDomElement ParseElement(QDomDocument& document, const QString& text)
{
    QString error;
    EXPECT_TRUE(document.setContent(text, &error)) << error.toStdString();
    return document.documentElement();
}

// The column writes into an element that is already part of the document; the tag name is chosen
// here, not by the column. A document has one root element, so a second save needs a document of
// its own.
QDomElement SavedElement(QDomDocument& document, const TestColumn& column)
{
    QDomElement element = document.createElement(QStringLiteral("Column"));
    document.appendChild(element);
    column.SaveToXml(element);
    return element;
}

QString AttributeNames(const QDomElement& element)
{
    QStringList names;
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i)
        names << attributes.item(i).nodeName();
    // The attribute map promises no order, so the names are sorted before they are compared with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names.join(QLatin1Char(' '));
}

// Sets whether loading takes the saved names in every case, restoring the
// setting afterwards.
class LocalizedNames {
public:
    // The old setting is read before the body overwrites it. The destructor restores it even when
    // an ASSERT leaves the test early, so no test inherits the setting from another.
    explicit LocalizedNames(bool use) : m_saved(ZLocaleSettings::Instance().UsesLocalizedNames())
    {
        ZLocaleSettings::Instance().SetUseLocalizedNames(use);
    }
    ~LocalizedNames() { ZLocaleSettings::Instance().SetUseLocalizedNames(m_saved); }

private:
    bool m_saved;
};

// A column with every common setting away from its default.
void FillColumn(TestColumn& column)
{
    column.SetLongName("Temperature");
    column.SetShortName("Temp");
    column.SetSymbolName("θ");
    column.SetShowMeasurementSymbol(true);
    column.SetGenericTypeAndUnits(12, Second, false, false, 0);
    // Base unit 256 and default unit 257 differ on purpose: if saving or loading mixed them up,
    // equal values would hide it.
    column.SetDefaultUnit(257);
    column.SetNamingConvention(3);
    column.SetVisible(false);
    column.SetShowUnits(false);
    // -0.1 and 0.3 have no exact binary form and 123.456789012345 needs many digits, so numbers
    // written with too little precision would not load back equal.
    column.SetDefaultMinimumDisplayValue(-0.1);
    column.SetDefaultMaximumDisplayValue(123.456789012345);
    column.SetDefaultAccuracy(0.3);
    column.SetUsePreferredColor(true);
    // As an unsigned number this is 4281558681, above the range of a signed 32-bit integer, so
    // saving and loading must treat the colour as unsigned.
    column.SetPreferredColor(0xFF336699u);
    column.SetAccuracyType(1);
    // The second argument is the accuracy type that the limit belongs to, here the type set just
    // above.
    column.SetMinAccuracy(0.25, 1);
    column.SetMaxAccuracy(0.75, 1);
    ZNumberFormatter formatter = column.GetNumberFormatter();
    formatter.SetOutputFormatMode(ZNumberFormatter::kFixedDecimals);
    formatter.SetFixedDecimals(4);
    column.SetNumberFormatter(formatter);
}

TEST(DataSourceXml, SavedColumnLoadsBackIntoAnEqualColumn)
{
    LocalizedNames names(true);
    TestColumn original;
    FillColumn(original);
    QDomDocument document;
    const QDomElement element = SavedElement(document, original);

    TestColumn loaded;
    // Stops the test if nothing was loaded, as the comparisons below would then fail one by one
    // without adding anything.
    ASSERT_TRUE(loaded.LoadFromXml(element));
    // Loading takes over the saved id in place of the new column's own, so two live columns share
    // one id here.
    EXPECT_EQ(loaded.GetEUID(), original.GetEUID());
    EXPECT_EQ(loaded.GetLongName(), "Temperature");
    EXPECT_EQ(loaded.GetShortName(), "Temp");
    EXPECT_EQ(loaded.GetSymbolName(), "θ");
    EXPECT_TRUE(loaded.GetShowMeasurementSymbol());
    EXPECT_EQ(loaded.GetGenericType(), 12);
    EXPECT_EQ(loaded.GetBaseUnit(), Second);
    EXPECT_EQ(loaded.GetDefaultUnit(), 257);
    EXPECT_EQ(loaded.GetNamingConvention(), 3);
    EXPECT_FALSE(loaded.IsVisible());
    EXPECT_FALSE(loaded.GetShowUnits());
    EXPECT_EQ(loaded.GetDefaultMinimumDisplayValue(), -0.1);
    // Compared exactly, without a tolerance: the saved text has to lead back to the very same
    // double.
    EXPECT_EQ(loaded.GetDefaultMaximumDisplayValue(), 123.456789012345);
    EXPECT_EQ(loaded.GetDefaultAccuracy(), 0.3);
    EXPECT_TRUE(loaded.GetUsePreferredColor());
    EXPECT_EQ(loaded.GetPreferredColor(), 0xFF336699u);
    EXPECT_EQ(loaded.GetAccuracyType(), 1);
    EXPECT_EQ(loaded.GetMinAccuracy(1), 0.25);
    EXPECT_EQ(loaded.GetMaxAccuracy(1), 0.75);
    // Compares the formatters as a whole; the literal 4 on the next line makes sure that both are
    // not merely at the default of 2 decimals.
    EXPECT_FALSE(loaded.GetNumberFormatter() != original.GetNumberFormatter());
    EXPECT_EQ(loaded.GetNumberFormatter().GetFixedDecimals(), 4);
}

TEST(DataSourceXml, SavesTheCommonAttributesWithShortestNumbers)
{
    TestColumn column;
    FillColumn(column);
    QDomDocument document;
    const QDomElement element = SavedElement(document, column);

    // The list is complete, so an attribute added to or dropped from saving must be changed here
    // too. MeasurementName is present although no measurement name was set, while the custom texts
    // are absent because this column uses neither.
    EXPECT_EQ(AttributeNames(element).toStdString(),
              "AccuracyType BaseUnit DefaultAccuracy DefaultMaximumDisplayValue DefaultMinimumDisplayValue "
              "DefaultUnit EUID GenericType LongName MaxAccuracy MeasurementName MinAccuracy NamingConvention "
              "PreferredColor ShortName ShowMeasurementSymbol ShowUnits SymbolName UsePreferredColor Visible");
    // Numbers take the shortest text that still identifies the double: "-0.1" and not a long run
    // of digits.
    EXPECT_EQ(element.attribute("DefaultMinimumDisplayValue"), "-0.1");
    EXPECT_EQ(element.attribute("DefaultAccuracy"), "0.3");
    EXPECT_EQ(element.attribute("MinAccuracy"), "0.25");
    // The colour is written in decimal: 0xFF336699 becomes 4281558681.
    EXPECT_EQ(element.attribute("PreferredColor"), "4281558681");
    EXPECT_EQ(element.attribute("Visible"), "FALSE");
    EXPECT_EQ(element.attribute("ShowMeasurementSymbol"), "TRUE");
    EXPECT_EQ(element.attribute("EUID"), column.GetEUID().toString());
    EXPECT_EQ(element.attribute("DefaultUnit"), "257");

    // The number formatter is saved as a child element and not among the attributes.
    const QDomElement formatter = element.firstChildElement(kDataSourceNumberFormatterElement);
    ASSERT_FALSE(formatter.isNull());
    ZNumberFormatter read;
    // Takes the parent element and the name of the child, not the child itself.
    EXPECT_TRUE(LoadNumberFormatterFromXml(element, kDataSourceNumberFormatterElement, read));
    EXPECT_EQ(read.GetFixedDecimals(), 4);
    // A column without relationships writes no relationship element at all.
    EXPECT_TRUE(element.firstChildElement("DataSourceRelationship").isNull());
}

TEST(DataSourceXml, CustomTextsAreSavedOnlyWhenTheyApply)
{
    TestColumn column;
    column.SetGenericTypeAndCustomUnit(ZDataSource::CustomGenericType, "drops", false, 0);
    column.SetCustomGenericTypeString("Drop count");
    QDomDocument document;
    QDomElement element = SavedElement(document, column);
    EXPECT_EQ(element.attribute("CustomGenMeasTypeString"), "Drop count");
    EXPECT_EQ(element.attribute("CustomUnitString"), "drops");
    // The unit is saved as its plain number, 0x8000 = 32768; the text beside it gives it a
    // meaning.
    EXPECT_EQ(element.attribute("BaseUnit"), "32768");

    TestColumn loaded;
    loaded.LoadFromXml(element);
    // Both texts must arrive together with the custom type and unit, because the column uses them
    // only in that combination.
    EXPECT_EQ(loaded.GetGenericTypeName(), "Drop count");
    EXPECT_EQ(loaded.GetUnitName(), "drops");
    EXPECT_EQ(loaded.GetBaseUnit(), Custom);
    EXPECT_EQ(loaded.GetDefaultUnit(), Custom);

    TestColumn plain;
    // The text is set, but type 5 in seconds uses neither custom text, so neither may appear in
    // the saved element.
    plain.SetCustomGenericTypeString("Drop count");
    plain.SetGenericTypeAndUnits(5, Second, true, false, 0);
    QDomDocument plainDocument;
    element = SavedElement(plainDocument, plain);
    EXPECT_FALSE(element.hasAttribute("CustomGenMeasTypeString"));
    EXPECT_FALSE(element.hasAttribute("CustomUnitString"));
}

TEST(DataSourceXml, ReferenceAccuracySavesAndLoadsTheReferencedColumns)
{
    // Two different random ids, so exchanging minimum and maximum anywhere on the way would be
    // noticed.
    const QUuid minimumColumn = QUuid::createUuid();
    const QUuid maximumColumn = QUuid::createUuid();
    TestColumn column;
    // With accuracy type 3 the limits are references to other columns, and MinAccuracy and
    // MaxAccuracy hold ids in place of numbers.
    column.SetAccuracyType(3);
    // The token also carries a data set, a source type and a unit. None of these is saved, so the
    // values given here must not come back after loading.
    column.SetMinAccuracyReference(ZDataToken(minimumColumn, QUuid::createUuid(), 1000, Second));
    column.SetMaxAccuracyReference(ZDataToken(maximumColumn, QUuid(), 1007, 257));
    QDomDocument document;
    const QDomElement element = SavedElement(document, column);
    EXPECT_EQ(element.attribute("MinAccuracy"), minimumColumn.toString());
    EXPECT_EQ(element.attribute("MaxAccuracy"), maximumColumn.toString());

    TestColumn loaded;
    loaded.LoadFromXml(element);
    EXPECT_EQ(loaded.GetAccuracyType(), 3);
    for (const ZDataToken& reference : {loaded.GetMinAccuracyReference(), loaded.GetMaxAccuracyReference()}) {
        // Only the id survives. The other parts load as a null data set, source type 0 and unit
        // -1, for both references.
        EXPECT_TRUE(reference.GetDataSetID().isNull());
        EXPECT_EQ(reference.GetDataSourceType(), 0u);
        EXPECT_EQ(reference.GetUnitType(), -1);
    }
    EXPECT_EQ(loaded.GetMinAccuracyReference().GetEUID(), minimumColumn);
    EXPECT_EQ(loaded.GetMaxAccuracyReference().GetEUID(), maximumColumn);
}

TEST(DataSourceXml, OnlyActiveRelationshipsAreSavedAndEntriesWithoutAnIdAreSkipped)
{
    const QUuid kept = QUuid::createUuid();
    TestColumn related(ZDataSourceType::SensorMeasurement);
    TestColumn column(ZDataSourceType::Calculation);
    column.AddRelationship(1, 1000, kept);
    // This second relationship is the one that the deletion below makes inactive, which leaves the
    // first as the only one to save.
    column.AddRelationship(2, 1000, related.GetEUID());
    // Following the deletion needs a subscription, which the repository's
    // look-up gives; without one the handler is called as the event would.
    ZData::ZDataSourceDeletedEventArgs deletion(&related, true);
    column.OnRelatedSourceDeleted(related, deletion);

    QDomDocument document;
    const QDomElement element = SavedElement(document, column);
    const QDomElement first = element.firstChildElement("DataSourceRelationship");
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.attribute("RelationshipType"), "1");
    EXPECT_EQ(first.attribute("RelationshipDataSourceType"), "1000");
    EXPECT_EQ(first.attribute("RelationshipDataSourceID"), kept.toString());
    // The relationship to the deleted column must leave no element behind, not even one without an
    // id.
    EXPECT_TRUE(first.nextSiblingElement("DataSourceRelationship").isNull());

    QDomDocument legacy;
    // Three entries: a complete one, one without an id and one with nothing but an id. The second
    // is skipped, and the third is kept although both its types are missing.
    const QDomElement stored = ParseElement(legacy, QStringLiteral(R"(<Column>
        <DataSourceRelationship RelationshipType="4" RelationshipDataSourceType="1007"
                                RelationshipDataSourceID="{0b1e2b6a-8f0c-4c55-9b6e-1b8c8e6f1a01}"/>
        <DataSourceRelationship RelationshipType="4" RelationshipDataSourceType="1007"/>
        <DataSourceRelationship RelationshipDataSourceID="{5d1b0c54-2a53-4c8e-8a8e-8f4b7c7f2b02}"/>
      </Column>)"));
    TestColumn loaded;
    loaded.LoadFromXml(stored);
    // The entry without an id has the same two types, so had it been kept, a second, null id would
    // appear in this list.
    EXPECT_EQ(loaded.GetRelatedSourceIDs(4, 1007),
              QList<QUuid>{QUuid(QStringLiteral("{0b1e2b6a-8f0c-4c55-9b6e-1b8c8e6f1a01}"))});
    // Missing types load as -1. The arguments are matched as ordinary values and not as "any": the
    // entry with types 4 and 1007 is not in the result.
    EXPECT_EQ(loaded.GetRelatedSourceIDs(-1, -1),
              QList<QUuid>{QUuid(QStringLiteral("{5d1b0c54-2a53-4c8e-8a8e-8f4b7c7f2b02}"))});
}

// An element of an older workbook that has almost nothing: loading gives the
// loading rules' defaults, which are not all the constructor's.
TEST(DataSourceXml, MissingAttributesGiveTheLoadingDefaults)
{
    QDomDocument document;
    const QDomElement element = ParseElement(document, QStringLiteral(R"(<Column EUID="not an id" DefaultPrecision="3"/>)"));
    TestColumn column;
    // These settings are moved away from their defaults first, so that the checks below can tell a
    // value that loading reset from one it never touched.
    column.SetCustomUnitString("drops", 0);
    column.SetPreferredColor(0xFF000000u);
    column.SetUsePreferredColor(true);
    ZNumberFormatter formatter = column.GetNumberFormatter();
    formatter.SetFixedDecimals(7);
    column.SetNumberFormatter(formatter);

    ASSERT_TRUE(column.LoadFromXml(element));
    // An unreadable id gives a null id; the column neither keeps its own nor makes a new one.
    EXPECT_TRUE(column.GetEUID().isNull());
    EXPECT_EQ(column.GetGenericType(), 0);
    // A new column has 10.0 here. In the same way, absent ShowUnits loads as false and absent
    // NamingConvention as 0, where the constructor gives true and 2.
    EXPECT_EQ(column.GetDefaultMaximumDisplayValue(), 0.0);
    EXPECT_EQ(column.GetDefaultMinimumDisplayValue(), 0.0);
    EXPECT_EQ(column.GetDefaultAccuracy(), 1e-6);  // kept
    EXPECT_FALSE(column.GetShowUnits());
    EXPECT_EQ(column.GetNamingConvention(), 0);
    EXPECT_TRUE(column.IsVisible());  // kept
    EXPECT_EQ(column.GetDefaultUnit(), 0);
    // The custom unit set above was both base and default unit. Loading the absent default unit as
    // 0 leaves the custom unit, and the base unit goes with it.
    EXPECT_EQ(column.GetBaseUnit(), 0);  // custom base units follow the default unit
    EXPECT_EQ(column.GetUnitName(), "");  // the custom text is gone
    EXPECT_EQ(column.GetAccuracyType(), 0);
    EXPECT_FALSE(column.GetUsePreferredColor());
    EXPECT_EQ(column.GetPreferredColor(), kNoColor);
    // Without a formatter element the 7 decimals are replaced by the default 2. The 3 of
    // DefaultPrecision has no effect on them.
    EXPECT_EQ(column.GetNumberFormatter().GetFixedDecimals(), 2);
}

TEST(DataSourceXml, LoadingRaisesTheSettersEventsAbsentNamesIncluded)
{
    LocalizedNames names(true);
    QStringList log;
    TestColumn column;
    TestSupport::DataSourceEventLog events(column, log);
    // Gives loading something to change: the long name and the unit. The notices of this
    // preparation are cleared before the load.
    column.SetLongName("Old");
    column.SetGenericTypeAndUnits(0, Second, true, false, 0);
    log.clear();
    QDomDocument document;
    // Visible, ShowUnits and NamingConvention repeat what the column already has, so they must
    // raise nothing.
    const QDomElement element = ParseElement(document, QStringLiteral(R"(<Column SymbolName="x" Visible="1"
        ShowUnits="TRUE" NamingConvention="2" DefaultUnit="257" AccuracyType="2" MaxAccuracy="0.5"/>)"));
    column.LoadFromXml(element);
    // The last notice: a missing formatter element applies the default
    // formatter, whose change flags differ from the column's.
    EXPECT_EQ(Lines(log), "NameChanged(Old,,2) | NameChanged(,x,3) | DefaultUnitChanged(256,257,0) | ErrorChanged | "
                          "ErrorChanged | NumberFormatterChanged(2,2)");
    EXPECT_EQ(column.GetMaxAccuracy(2), 0.5);
    // The absent minimum loads as 0.0 for the accuracy type that was loaded with it.
    EXPECT_EQ(column.GetMinAccuracy(2), 0.0);
}

TEST(DataSourceXml, RetiredGenericTypeLoadsAsItsReplacement)
{
    // Type 71 loads as 34, and 34 itself stays as it is. The custom text is taken with type 1000
    // and dropped with type 5, although the attribute is present in both. A type that is not a
    // number loads as 0.
    const struct {
        const char* element;
        int genericType;
        QString customText;
    } cases[] = {
        {R"(<Column GenericType="71"/>)", 34, ""},
        {R"(<Column GenericType="34"/>)", 34, ""},
        {R"(<Column GenericType="1000" CustomGenMeasTypeString="Drop count"/>)", 1000, "Drop count"},
        {R"(<Column GenericType="5" CustomGenMeasTypeString="Drop count"/>)", 5, ""},
        {R"(<Column GenericType="five"/>)", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        QDomDocument document;
        TestColumn column;
        column.LoadFromXml(ParseElement(document, QString::fromUtf8(c.element)));
        EXPECT_EQ(column.GetGenericType(), c.genericType);
        EXPECT_EQ(column.GetCustomGenericTypeString(), c.customText);
    }
}

// Whether loading takes the saved names or keeps the running column's.
TEST(DataSourceXml, SavedNamesAreTakenByTheLoadingRules)
{
    // With localized names on, the names are read even for a time column. With them off, a
    // user-entered column reads them, a sensor reads them when both error values are true or when
    // it is virtual, and time and constant columns keep the running names. The virtual mark counts
    // for sensors alone: the last row sets it on a time column without effect.
    const struct {
        const char* what;
        int type;
        bool localizedNames;
        bool virtualSensor;
        bool errorAnswer;
        bool errorFlag;
        bool namesRead;
        bool keepsSavedNames;  // the same question without the virtual sensor
    } cases[] = {
        {"localized names, time column", ZDataSourceType::Time, true, false, false, false, true, true},
        {"time column", ZDataSourceType::Time, false, false, false, false, false, false},
        {"constant", ZDataSourceType::ExperimentalConstant, false, false, false, false, false, false},
        {"user-entered column", ZDataSourceType::UserEnteredData, false, false, false, false, true, true},
        {"sensor in error", ZDataSourceType::SensorMeasurement, false, false, true, true, true, true},
        {"sensor with flag clear", ZDataSourceType::SensorMeasurement, false, false, true, false, false, false},
        {"sensor not answering", ZDataSourceType::SensorMeasurement, false, false, false, true, false, false},
        {"virtual sensor", ZDataSourceType::SensorMeasurement, false, true, false, false, true, false},
        {"virtual flag of a time column", ZDataSourceType::Time, false, true, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Lives for one row, so the setting is back to its former value before the next row
        // starts.
        LocalizedNames names(c.localizedNames);
        TestColumn column(c.type);
        // The two error values are set on the test column before loading, since the decision about
        // the names is made during the load.
        column.errorStateAnswer = c.errorAnswer;
        column.errorStateFlag = c.errorFlag;
        // A name that differs from the saved one, so the result shows which of the two won.
        column.SetLongName("Running");
        QDomDocument document;
        const QDomElement element = ParseElement(
            document, QStringLiteral(R"(<Column LongName="Saved" MeasurementName="Probe" MeasurementIsVirtual="%1"/>)")
                          .arg(c.virtualSensor ? "TRUE" : "FALSE"));
        column.LoadFromXml(element);
        EXPECT_EQ(column.GetLongName(), c.namesRead ? "Saved" : "Running");
        // No measurement name was set before, so an empty one means that the saved "Probe" was
        // passed over.
        EXPECT_EQ(column.GetMeasurementName(), c.namesRead ? "Probe" : "");
        // Asked while the row's locale setting is still in force, which the first row needs. The
        // virtual sensor row expects false here although its names were read, because this answer
        // leaves the virtual mark out.
        EXPECT_EQ(column.KeepsSavedNames(), c.keepsSavedNames);
    }
}

// A null element differs from an empty one. The load reports false and leaves the column
// untouched, so the maximum stays at 10.0, whereas an existing element without attributes would
// set it to 0.0.
TEST(DataSourceXml, NullElementLoadsNothing)
{
    TestColumn column;
    column.SetLongName("Kept");
    EXPECT_FALSE(column.LoadFromXml(QDomElement()));
    EXPECT_EQ(column.GetLongName(), "Kept");
    EXPECT_EQ(column.GetDefaultMaximumDisplayValue(), 10.0);
}

}  // namespace

}  // namespace ZDataSourceXmlTests
