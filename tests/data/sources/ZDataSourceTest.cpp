/*
 * Drives a column through its own methods and through its IDataSource interface, and compares both
 * its state and a text log of what it announced with fixed expectations. The fixture ties a
 * repository and an event recorder to one string list, so a test reads the order of notices
 * straight from that list. The two large tables run a setup action on a new column, clear the
 * list, run the change under test and compare what was logged after it. Tests that depend on label
 * patterns or resource texts install their own through local objects, which must stay in scope
 * until the last expectation that needs them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/events/ZDelegate.h"
#include "core/text/LabelTemplates.h"
#include "data/repository/FakeSourceRepository.h"
#include "data/sources/DataSourceTestColumn.h"
#include "data/values/UnitIds.h"
#include "support/FakeHardwareResources.h"

namespace ZDataSourceTests {

namespace {

using TestSupport::Lines;
using TestSupport::TestColumn;
using Action = std::function<void(TestColumn&)>;

constexpr int Second = UnitIds::Seconds;             // 256
constexpr int Millisecond = UnitIds::Milliseconds;   // 257
// Group 5, unit 0 in the datasheet further down: 5 * 256 + 0 = 1280, so Metre + 1 is the unit with
// ID 1 of that group.
constexpr int Metre = 0x0500;                        // 1280
constexpr int Custom = UnitIds::CustomUnit;          // 32768

// A column with a repository and an event log; the repository's notices and
// the column's events share the log, so their order shows.
class DataSourceTest : public testing::Test {
protected:
    // Declared first because the repository and the event recorder are built with a reference to
    // it. Members are built in declaration order and destroyed in reverse, so the log outlives
    // both.
    QStringList log;
    // Nothing here hands the repository to the column, yet its notices reach the log as soon as
    // this object exists. A test that must run without a repository therefore cannot use this
    // fixture.
    TestSupport::FakeSourceRepository repository{log};
    TestSupport::TestColumn column;
    TestSupport::DataSourceEventLog events{column, log};
    // The same object as column, seen through the interface. Calls through face check that the
    // interface leads to the column's own state.
    ZData::IDataSource& face = column;
};

// The values here are the constructor's. Loading from XML has defaults of its own, so a change to
// one set does not carry over to the other.
TEST_F(DataSourceTest, NewColumnHasItsDocumentedDefaults)
{
    EXPECT_TRUE(face.IsVisible());
    EXPECT_FALSE(face.IsHidden());
    EXPECT_FALSE(face.IsUserEditable());
    EXPECT_EQ(face.GetBaseUnit(), UnitIds::NoUnit);
    EXPECT_EQ(face.GetDefaultUnit(), UnitIds::NoUnit);
    EXPECT_EQ(face.GetGenericType(), 0);
    EXPECT_EQ(face.GetNamingConvention(), 2);
    EXPECT_TRUE(face.GetShowUnits());
    EXPECT_FALSE(face.GetShowMeasurementSymbol());
    EXPECT_EQ(face.GetDefaultAccuracy(), 1e-6);
    EXPECT_EQ(face.GetDefaultMinimumDisplayValue(), 0.0);
    EXPECT_EQ(face.GetDefaultMaximumDisplayValue(), 10.0);
    EXPECT_EQ(face.GetAccuracyType(), 0);
    EXPECT_EQ(face.GetMinAccuracyReference().GetUnitType(), UnitIds::NoUnit);
    EXPECT_TRUE(face.GetMaxAccuracyReference().GetEUID().isNull());
    // The colour and the flag that enables it are separate settings, so both are checked.
    EXPECT_EQ(face.GetPreferredColor(), kNoColor);
    EXPECT_FALSE(face.GetUsePreferredColor());
    EXPECT_EQ(face.GetUseCount(), 0);
    EXPECT_EQ(column.GetDefaultDataGroupType(), ZDataSource::NoDataGroupType);
    EXPECT_EQ(column.GetDataSourceInterface(), &face);

    // The token describes the column at the time of the call: its id, its type and its default
    // unit. A column that belongs to no data set gives a null data set id.
    const ZDataToken token = face.GetDataToken();
    EXPECT_EQ(token.GetEUID(), column.GetEUID());
    EXPECT_FALSE(column.GetEUID().isNull());
    EXPECT_TRUE(token.GetDataSetID().isNull());
    // TestColumn built without an argument is a user-entered column, which is where this type
    // comes from.
    EXPECT_EQ(token.GetDataSourceType(), quint32(ZDataSourceType::UserEnteredData));
    EXPECT_EQ(token.GetUnitType(), UnitIds::NoUnit);
    // Neither building the column nor reading it may announce anything; tests that do not clear
    // the log first rely on this.
    EXPECT_TRUE(log.isEmpty());
}

// One row of the setter table. Events raised by setup are discarded, those raised by change must
// equal expected in number and order, and an empty list means that the call must stay silent.
struct SetterCase {
    const char* what;
    Action setup;
    Action change;
    QStringList expected;
};

// Each setter raises its event with the old and new values, only on a change;
// the repository hears of long names before, and of symbols after, the event.
TEST_F(DataSourceTest, SettersRaiseTheirEventOnlyWhenTheValueChanges)
{
    // For rows that start from a new column, where a setter given the default value (visible,
    // units on, convention 2) must stay silent.
    const Action none = [](TestColumn&) {};
    // The last number in NameChanged is the kind of name: 1 short, 2 long, 3 symbol, the same
    // numbers that GetName takes. The entries starting with On come from the repository; the short
    // name has none. The argument order is not uniform: names and visibility give the old value
    // first, while NamingConventionChanged(3,2) gives the new one first.
    const SetterCase cases[] = {
        {"long name", none, [](TestColumn& c) { c.SetLongName("Temperature"); },
         {"OnLongNameChanged(,Temperature)", "NameChanged(,Temperature,2)"}},
        {"long name again", [](TestColumn& c) { c.SetLongName("Temperature"); },
         [](TestColumn& c) { c.SetLongName("Heat"); },
         {"OnLongNameChanged(Temperature,Heat)", "NameChanged(Temperature,Heat,2)"}},
        {"same long name", [](TestColumn& c) { c.SetLongName("Heat"); }, [](TestColumn& c) { c.SetLongName("Heat"); },
         {}},
        {"short name", none, [](TestColumn& c) { c.SetShortName("T"); }, {"NameChanged(,T,1)"}},
        {"same short name", [](TestColumn& c) { c.SetShortName("T"); }, [](TestColumn& c) { c.SetShortName("T"); },
         {}},
        {"symbol name", none, [](TestColumn& c) { c.SetSymbolName("θ"); },
         {"NameChanged(,θ,3)", "OnSymbolNameChanged"}},
        {"same symbol name", [](TestColumn& c) { c.SetSymbolName("θ"); },
         [](TestColumn& c) { c.SetSymbolName("θ"); }, {}},
        {"hide", none, [](TestColumn& c) { c.SetVisible(false); }, {"VisibilityChanged(true,false)"}},
        {"show shown", none, [](TestColumn& c) { c.SetVisible(true); }, {}},
        {"units off", none, [](TestColumn& c) { c.SetShowUnits(false); }, {"ShowUnitsChanged(false)"}},
        {"units on", none, [](TestColumn& c) { c.SetShowUnits(true); }, {}},
        {"symbol on", none, [](TestColumn& c) { c.SetShowMeasurementSymbol(true); },
         {"ShowMeasurementSymbolChanged(true)"}},
        {"symbol off", none, [](TestColumn& c) { c.SetShowMeasurementSymbol(false); }, {}},
        {"naming convention", none, [](TestColumn& c) { c.SetNamingConvention(3); },
         {"NamingConventionChanged(3,2)"}},
        {"same naming convention", none, [](TestColumn& c) { c.SetNamingConvention(2); }, {}},
        {"channel texts are the sensor columns'", none,
         [](TestColumn& c) {
             // Three calls in one row: on this user-entered column none of them may log anything.
             c.SetChannelIDName("CH 1");
             c.SetShowChannelIDName(true);
             c.SetChannelIDInSymbol(true);
         },
         {}},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new column for each row keeps rows independent; the fixture's own column takes no
        // part.
        TestColumn subject;
        // Writes to the fixture's log, not to one of its own, so that repository notices and this
        // column's events stay interleaved in the order they were raised.
        TestSupport::DataSourceEventLog subjectEvents(subject, log);
        c.setup(subject);
        // Must stand between setup and change, or a row such as "long name again" would also see
        // the events of its first SetLongName.
        log.clear();
        c.change(subject);
        // Lines joins the entries with " | ", so a difference in order, number or text shows in
        // one readable string.
        EXPECT_EQ(Lines(log), Lines(c.expected));
    }
}

TEST_F(DataSourceTest, RepositoryHearsWhichColumnWasRenamed)
{
    face.SetLongName("Pressure");
    // The rename went through face, but the repository must report the column object itself, so
    // addresses are compared and not names.
    EXPECT_EQ(repository.lastRenamedSource, &column);
    EXPECT_EQ(face.GetLongName(), "Pressure");
    // Setting the long name moves the default long name along with it.
    EXPECT_EQ(face.GetDefaultLongName(), "Pressure");
    EXPECT_TRUE(column.IsLongName("Pressure"));
    // The comparison of names is case-sensitive.
    EXPECT_FALSE(column.IsLongName("pressure"));
}

// Uses TEST and not TEST_F, so no fixture and no repository exist. With one, the same two calls
// would also log OnLongNameChanged first and OnSymbolNameChanged last; the column's own events
// must not depend on it.
TEST(DataSourceWithoutRepository, NamesStillChange)
{
    QStringList log;
    TestColumn column;
    TestSupport::DataSourceEventLog events(column, log);
    column.SetLongName("Force");
    column.SetSymbolName("F");
    EXPECT_EQ(Lines(log), "NameChanged(,Force,2) | NameChanged(,F,3)");
}

// SetHidden and SetVisible reach the same state by different routes: SetVisible(false) logs
// VisibilityChanged(true,false), SetHidden(true) logs nothing.
TEST_F(DataSourceTest, HidingChangesVisibilityWithoutAnEvent)
{
    // The result is false when a visible column is hidden and true when a hidden one is shown
    // again. Both calls fit the new visibility as well as the former hidden state, so they do not
    // tell the two readings apart.
    EXPECT_FALSE(face.SetHidden(true));
    EXPECT_TRUE(face.IsHidden());
    EXPECT_FALSE(face.IsVisible());
    EXPECT_TRUE(face.SetHidden(false));
    EXPECT_TRUE(face.IsVisible());
    EXPECT_TRUE(log.isEmpty());
}

// Installs the standard label patterns while it lives.
class StandardLabels {
public:
    // The patterns in force are saved in the initializer list, which runs before the body replaces
    // them. The destructor puts them back however the test ends, so later tests see the patterns
    // they expect.
    StandardLabels() : m_saved(GetLabelTemplates()) { SetLabelTemplates(LabelTemplates::Standard()); }
    ~StandardLabels() { SetLabelTemplates(m_saved); }

private:
    LabelTemplates m_saved;
};

TEST_F(DataSourceTest, GetNamePicksTheNameOfTheKindAndAppendsTheSymbolOnFlag8)
{
    // Fixes the pattern that joins name and symbol; the ", " in the expected texts depends on it.
    StandardLabels labels;
    // With the custom generic type the fallback name is the column's own text, so this test needs
    // no resource registry.
    column.SetGenericTypeAndCustomUnit(ZDataSource::CustomGenericType, "drops", false, 0);
    column.SetCustomGenericTypeString("Drop count");
    column.SetLongName("Temperature");
    column.SetShortName("T");
    column.SetSymbolName("θ");
    // Kinds 1 to 4 pick the short, long, symbol and measurement name; the other kinds tried, 0 and
    // 9, fall back to the generic type name. Only bit 8 appends the symbol: 8 | 1 | 16 = 25
    // contains it and gives "T, θ", while 1 | 2 | 4 | 16 = 23 does not and gives the bare name.
    const struct {
        int kind;
        uint flags;
        QString expected;
    } cases[] = {
        {1, 0, "T"},
        {2, 0, "Temperature"},
        {3, 0, "θ"},
        {4, 0, ""},  // no measurement name
        {0, 0, "Drop count"},
        {9, 0, "Drop count"},
        {2, 8, "Temperature, θ"},
        {1, 8 | 1 | 16, "T, θ"},
        {3, 8, "θ"},  // the symbol itself is not repeated
        {2, 1 | 2 | 4 | 16, "Temperature"},  // other flag bits mean nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " flags " << c.flags);
        EXPECT_EQ(face.GetName(c.kind, c.flags), c.expected);
    }

    // With an empty symbol the flag must not leave a trailing separator behind the name.
    column.SetSymbolName("");
    EXPECT_EQ(face.GetName(2, 8), "Temperature");
}

TEST_F(DataSourceTest, GenericTypeNameOfACustomTypeIsItsText)
{
    // The first map holds unit texts, the second generic type texts. The entry for the custom type
    // is there to lose: the column's own text must win over it.
    TestSupport::FakeResourceInfo resources({}, {{ZDataSource::CustomGenericType, "Registry text"}});
    column.SetCustomGenericTypeString("Drop count");
    // The column still has generic type 0, so its custom text is stored but not used as the type
    // name.
    EXPECT_EQ(face.GetGenericTypeName(), "");
    EXPECT_EQ(face.GetCustomGenericTypeString(), "Drop count");
    // Changing the type is enough to bring the stored text into use; it need not be set again.
    column.SetGenericTypeAndUnits(ZDataSource::CustomGenericType, Second, true, false, 0);
    EXPECT_EQ(face.GetGenericTypeName(), "Drop count");
}

TEST_F(DataSourceTest, GenericTypeNameOfABuiltInTypeComesFromTheResourceRegistry)
{
    column.SetGenericTypeAndUnits(7, Second, true, false, 0);
    EXPECT_EQ(face.GetGenericTypeName(), "") << "no registry installed";
    TestSupport::FakeResourceInfo resources({}, {{7, "Temperature"}});
    // The same column gave an empty name a moment ago, so the text is looked up at the call and
    // not kept from when the type was set.
    EXPECT_EQ(face.GetGenericTypeName(), "Temperature");
    // An unknown kind falls back to the generic type name, here the registry's text.
    EXPECT_EQ(face.GetName(99, 0), "Temperature");
}

// One row of the unit table. Besides the events, it states the whole unit state after the change,
// so a refused change must also prove that it left everything as it was.
struct UnitCase {
    const char* what;
    Action setup;
    Action change;
    QStringList expected;
    int baseUnit;
    int defaultUnit;
    int genericType;
    // The text of the default unit, not of the base unit: with base 1280 and default 256 it is
    // "s".
    QString unitName;
};

// Every case starts from generic type 0 in seconds, base and default unit.
TEST_F(DataSourceTest, UnitChangesRaiseTheirEventsInOrderWithTheirOldUnits)
{
    // Gives the unit texts that the rows expect and must live as long as the loop. "drops" and
    // "drips" are not in it: they come from the column.
    TestSupport::FakeResourceInfo registry({{Second, "s"}, {Millisecond, "ms"}, {Metre, "m"}});
    const Action none = [](TestColumn&) {};
    // Puts both base and default unit at 32768. From there, choosing a built-in default unit must
    // move the base unit too, since both leave the custom unit together.
    const Action customDrops = [](TestColumn& c) { c.SetCustomUnitString("drops", 0); };
    // Unit events read (old, new, number passed by the caller); SetDefaultUnit has no such number
    // and gives 0. Base comes before default, and GenericTypeUnitChanged last, with the old type
    // and old base unit: it still says 256 where the default unit was already 1280.
    // SetGenericTypeAndBaseUnit obeys the refusal flags, while SetGenericTypeAndUnits, as called
    // here, ignores canChangeBaseUnit and raises no unit events. SetCustomGenericType moves the
    // type to 1000 with unit events alone.
    const UnitCase cases[] = {
        {"default unit", none, [](TestColumn& c) { c.SetDefaultUnit(Millisecond); },
         {"DefaultUnitChanged(256,257,0)"}, Second, Millisecond, 0, "ms"},
        {"same default unit", none, [](TestColumn& c) { c.SetDefaultUnit(Second); }, {}, Second, Second, 0, "s"},
        {"default unit leaves custom units", customDrops, [](TestColumn& c) { c.SetDefaultUnit(Millisecond); },
         {"BaseUnitChanged(32768,257,0)", "DefaultUnitChanged(32768,257,0)"}, Millisecond, Millisecond, 0, "ms"},
        {"custom unit", none, [](TestColumn& c) { c.SetCustomUnitString("drops", 5); },
         {"BaseUnitChanged(256,32768,5)", "DefaultUnitChanged(256,32768,5)"}, Custom, Custom, 0, "drops"},
        {"custom unit from a display unit of its own", [](TestColumn& c) { c.SetDefaultUnit(Millisecond); },
         [](TestColumn& c) { c.SetCustomUnitString("drops", 5); },
         {"BaseUnitChanged(256,32768,5)", "DefaultUnitChanged(257,32768,5)"}, Custom, Custom, 0, "drops"},
        {"custom text changes", customDrops, [](TestColumn& c) { c.SetCustomUnitString("drips", 1); },
         {"BaseUnitChanged(32768,32768,1)", "DefaultUnitChanged(32768,32768,1)"}, Custom, Custom, 0, "drips"},
        {"same custom text", customDrops, [](TestColumn& c) { c.SetCustomUnitString("drops", 1); }, {}, Custom,
         Custom, 0, "drops"},
        {"custom units refused", [](TestColumn& c) { c.allowsCustomUnits = false; },
         [](TestColumn& c) { c.SetCustomUnitString("drops", 5); }, {}, Second, Second, 0, "s"},
        {"custom text unannounced", none, [](TestColumn& c) { c.SetCustomUnitStringInternal("drops", false, 5); },
         {}, Custom, Custom, 0, "drops"},
        {"generic type and both units", none,
         [](TestColumn& c) { c.SetGenericTypeAndBaseUnit(5, Metre, true, 7); },
         {"BaseUnitChanged(256,1280,7)", "DefaultUnitChanged(256,1280,7)", "GenericTypeUnitChanged(0,256)"}, Metre,
         Metre, 5, "m"},
        {"generic type and base unit only", none,
         [](TestColumn& c) { c.SetGenericTypeAndBaseUnit(5, Metre, false, 7); },
         {"BaseUnitChanged(256,1280,7)", "GenericTypeUnitChanged(0,256)"}, Metre, Second, 5, "s"},
        {"default unit already the new one", [](TestColumn& c) { c.SetDefaultUnit(Metre); },
         [](TestColumn& c) { c.SetGenericTypeAndBaseUnit(5, Metre, true, 7); },
         {"BaseUnitChanged(256,1280,7)", "GenericTypeUnitChanged(0,256)"}, Metre, Metre, 5, "m"},
        {"generic type alone", none, [](TestColumn& c) { c.SetGenericTypeAndBaseUnit(5, Second, true, 7); },
         {"GenericTypeUnitChanged(0,256)"}, Second, Second, 5, "s"},
        {"base unit change refused", [](TestColumn& c) { c.canChangeBaseUnit = false; },
         [](TestColumn& c) { c.SetGenericTypeAndBaseUnit(5, Metre, true, 7); }, {}, Second, Second, 0, "s"},
        {"generic type change refused", [](TestColumn& c) { c.canChangeGenericType = false; },
         [](TestColumn& c) { c.SetGenericTypeAndBaseUnit(5, Metre, true, 7); }, {}, Second, Second, 0, "s"},
        {"unchecked and unannounced", [](TestColumn& c) { c.canChangeBaseUnit = false; },
         [](TestColumn& c) { c.SetGenericTypeAndUnits(5, Metre, true, false, 7); },
         {"GenericTypeUnitChanged(0,256)"}, Metre, Metre, 5, "m"},
        {"generic type and units leave custom units", customDrops,
         [](TestColumn& c) { c.SetGenericTypeAndBaseUnit(5, Second, true, 2); },
         {"BaseUnitChanged(32768,256,2)", "DefaultUnitChanged(32768,256,2)", "GenericTypeUnitChanged(0,32768)"},
         Second, Second, 5, "s"},
        {"custom generic type", none,
         [](TestColumn& c) { c.SetCustomGenericType(ZDataSource::CustomGenericType, "drops", 4); },
         {"BaseUnitChanged(256,32768,4)", "DefaultUnitChanged(256,32768,4)"}, Custom, Custom, 1000, "drops"},
        {"custom generic type without custom units", [](TestColumn& c) { c.allowsCustomUnits = false; },
         [](TestColumn& c) { c.SetCustomGenericType(ZDataSource::CustomGenericType, "drops", 4); }, {}, Second,
         Second, 0, "s"},
        {"custom generic type refused", [](TestColumn& c) { c.canChangeGenericType = false; },
         [](TestColumn& c) { c.SetCustomGenericType(ZDataSource::CustomGenericType, "drops", 4); }, {}, Second,
         Second, 0, "s"},
        {"custom generic type text",
         [](TestColumn& c) { c.SetGenericTypeAndCustomUnit(ZDataSource::CustomGenericType, "drops", false, 0); },
         [](TestColumn& c) { c.SetCustomGenericTypeString("Drop count"); }, {"DefaultUnitChanged(32768,32768,0)"},
         Custom, Custom, 1000, "drops"},
        {"generic type text of a registry type", none,
         [](TestColumn& c) { c.SetCustomGenericTypeString("Drop count"); }, {}, Second, Second, 0, "s"},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestColumn subject;
        TestSupport::DataSourceEventLog subjectEvents(subject, log);
        // Gives the rows their common start. It logs a notice itself, which the clear below
        // removes together with those of setup.
        subject.SetGenericTypeAndUnits(0, Second, true, false, 0);
        c.setup(subject);
        log.clear();
        c.change(subject);
        EXPECT_EQ(Lines(log), Lines(c.expected));
        EXPECT_EQ(subject.GetBaseUnit(), c.baseUnit);
        EXPECT_EQ(subject.GetDefaultUnit(), c.defaultUnit);
        EXPECT_EQ(subject.GetGenericType(), c.genericType);
        EXPECT_EQ(subject.GetUnitName(), c.unitName);
        // The token must follow the default unit; rows where base and default differ would expose
        // a token built from the base unit.
        EXPECT_EQ(subject.GetDataToken().GetUnitType(), c.defaultUnit);
    }
}

TEST_F(DataSourceTest, RepositoryNoticeCarriesTheColumnsFace)
{
    // Stays null if the handler is never called, so the last expectation also proves that the
    // notice came.
    ZData::IDataSource* noticed = nullptr;
    struct Listener : ZEventHandlerHost {
        // A local struct cannot use the test's local variables, so the handler writes through this
        // pointer, which must be set before the notice is raised.
        ZData::IDataSource** target;
        void On(ZData::IRepository&, ZData::ZDataSourceGenericTypeUnitChangedArgs& args) { *target = args.source; }
    } listener;
    listener.target = &noticed;
    repository.DataSourceGenericTypeUnitChanged.AddHandler(
        ZTwoArgDelegate<Listener, Listener, ZData::IRepository&, ZData::ZDataSourceGenericTypeUnitChangedArgs&>(
            &listener, &Listener::On));
    // Both the type (0 to 3) and the base unit (none to 1280) change, so the repository has a
    // reason to send its notice.
    face.SetGenericTypeAndBaseUnit(3, Metre, true, 0);
    // Listeners must receive the interface of the very column that changed.
    EXPECT_EQ(noticed, &face);
}

TEST_F(DataSourceTest, NumberFormatterChangesOnlyWhenItDiffers)
{
    // A copy: changing its decimals leaves the column alone until SetNumberFormatter is called.
    ZNumberFormatter formatter = face.GetNumberFormatter();
    EXPECT_EQ(formatter.GetFixedDecimals(), 2);
    formatter.SetFixedDecimals(5);
    EXPECT_EQ(face.SetNumberFormatter(formatter), 0);
    EXPECT_EQ(face.GetNumberFormatter().GetFixedDecimals(), 5);
    // Returns 0 just as the call that made a change, so the result does not tell them apart. The
    // log does: a single entry, with old and new decimals.
    EXPECT_EQ(face.SetNumberFormatter(formatter), 0);
    EXPECT_EQ(Lines(log), "NumberFormatterChanged(2,5)");
}

TEST_F(DataSourceTest, UseCountNeverGoesBelowZero)
{
    EXPECT_EQ(face.IncrementUseCount(), 1);
    EXPECT_EQ(face.IncrementUseCount(), 2);
    EXPECT_EQ(face.DecrementUseCount(), 1);
    EXPECT_EQ(face.DecrementUseCount(), 0);
    // One decrement too many must return 0 and leave no debt behind, which the increment at the
    // end shows by giving 1 and not 0.
    EXPECT_EQ(face.DecrementUseCount(), 0);
    EXPECT_EQ(face.GetUseCount(), 0);
    EXPECT_EQ(face.IncrementUseCount(), 1);
}

// Length units 0x0500 to 0x0502 in a datasheet of the test's own.
const char* const LengthUnits = R"(<Datasheets>
  <Units>
    <UnitGroup ID="5" Tag="Length" Default="m">
      <Unit ID="0" Tag="m" Scale="1" Offset="0"/>
      <Unit ID="1" Tag="cm" Scale="100" Offset="0"/>
      <Unit ID="2" Tag="mm" Scale="1000" Offset="0"/>
    </UnitGroup>
  </Units>
</Datasheets>)";

TEST_F(DataSourceTest, CompatibleUnitsAreTheDefaultUnitsGroupOrTheCustomUnitAlone)
{
    // The datasheet has to be in place before ZUnitsDatabase::Load runs, since that call is what
    // makes group 5 known to the column.
    TestSupport::FakeDatasheetDatabase database(QString::fromUtf8(LengthUnits));
    TestSupport::FakeResourceInfo registry({{Metre, "m"}, {Metre + 1, "cm"}, {Metre + 2, "mm"}});
    ZUnitsDatabase::Load();

    // Asks the column anew at each call and writes a unit as number and name, so one string checks
    // content and order.
    const auto unitsOf = [&] {
        QStringList texts;
        for (const UnitWithName& unit : face.GetCompatibleUnits())
            texts << QStringLiteral("%1 %2").arg(unit.unit).arg(unit.name);
        return Lines(texts);
    };
    EXPECT_EQ(unitsOf(), "");  // no unit
    // 1281 is the second unit of its group. The list still starts at 1280: it follows the order of
    // the group and does not put the default unit first.
    face.SetDefaultUnit(Metre + 1);
    EXPECT_EQ(unitsOf(), "1280 m | 1281 cm | 1282 mm");
    // A custom unit belongs to no group, so it is the sole entry and the length units disappear.
    face.SetCustomUnitString("drops", 0);
    EXPECT_EQ(unitsOf(), "32768 drops");
}

}  // namespace

}  // namespace ZDataSourceTests
