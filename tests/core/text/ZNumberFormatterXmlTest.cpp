/*
 * Checks how the settings of a ZNumberFormatter are written to the attributes of an XML element
 * and read back. The fixture keeps one root element in a document. A test either saves a formatter
 * under that root and then inspects or reloads the result, or plants a hand-made element there
 * with StoredElement() and loads it. The planted elements cover what a round trip cannot show:
 * bounds that must change together, a stored mode that loads as another, and conversions that fail
 * halfway.
 */
#include <gtest/gtest.h>

#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtXml/QDomDocument>

#include "core/text/ZNumberFormatter.h"
#include "core/text/ZNumberFormatterXml.h"
#include "support/TestLocale.h"

using TestSupport::LocaleKind;
using TestSupport::TestLocale;

namespace {

// StoredElement() pairs this list with its own list of values by index, so a name added or moved
// here needs the same change there.
const QStringList kAttributeOrder = {
    "OutputFormatMode", "FixedDecimals", "SignificantFigures", "EngineeringNotation", "ScientificNotation",
    "RangeLower",       "RangeUpper",    "Resolution",         "SNThresholdAllowed",  "SNLowerExponent",
    "SNUpperExponent",  "ZLThresholdAllowed", "ZLLowerValue",  "ZLUpperValue"};

class FormatterXml : public ::testing::Test {
protected:
    FormatterXml() { m_document.appendChild(m_root); }

    // An element holding all fourteen attributes, with some replaced.
    QDomElement StoredElement(const QMap<QString, QString>& replaced, const QStringList& missing = {})
    {
        // Built under the input name, so a test has to load with kInputNumberFormatterElement to
        // find it.
        QDomElement element = m_document.createElement(kInputNumberFormatterElement);
        // Entry i belongs to attribute i: "2" is the OutputFormatMode, "-100" the RangeLower and
        // "0.25" the ZLUpperValue.
        const QStringList values = {"2", "3", "4", "5", "6", "-100", "100", "0.5", "0", "-6", "9", "1", "-0.25", "0.25"};
        for (int i = 0; i < kAttributeOrder.size(); ++i) {
            if (!missing.contains(kAttributeOrder.at(i))) {
                // A replacement wins over the listed value, so {"RangeLower", "5"} stores 5
                // instead of -100. A name in missing wins over both and is left out.
                element.setAttribute(kAttributeOrder.at(i), replaced.value(kAttributeOrder.at(i), values.at(i)));
            }
        }
        // The element is added beside those already there. A test that stores a second one removes
        // the first, so that the root holds a single element of this name.
        m_root.appendChild(element);
        return element;
    }

    TestLocale m_locale{LocaleKind::Neutral};
    QDomDocument m_document;
    // Has to stay declared after m_document, whose createElement() initialises it. The constructor
    // then attaches it, and QDomElement being a handle, m_root still refers to the attached node.
    QDomElement m_root = m_document.createElement(QStringLiteral("Column"));
};

TEST_F(FormatterXml, DefaultFormatterWritesFourteenAttributes)
{
    ASSERT_TRUE(SaveNumberFormatterToXml(m_root, kDataSourceNumberFormatterElement, ZNumberFormatter()));
    const QDomElement element = m_root.firstChildElement(kDataSourceNumberFormatterElement);
    ASSERT_FALSE(element.isNull());
    // The count catches an extra attribute, which the loop over the expected names below would not
    // notice.
    EXPECT_EQ(element.attributes().count(), 14);
    // The range bounds carry 17 significant digits, enough for a double to come back from its text
    // unchanged.
    const QMap<QString, QString> expected = {
        {"OutputFormatMode", "1"},   {"FixedDecimals", "2"},       {"SignificantFigures", "3"},
        {"EngineeringNotation", "3"}, {"ScientificNotation", "3"},  {"RangeLower", "-1.7976931348623158e+307"},
        {"RangeUpper", "1.7976931348623158e+307"}, {"Resolution", "0"}, {"SNThresholdAllowed", "1"},
        {"SNLowerExponent", "-4"},   {"SNUpperExponent", "7"},     {"ZLThresholdAllowed", "0"},
        {"ZLLowerValue", "0"},      {"ZLUpperValue", "0"}};
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        EXPECT_EQ(element.attribute(it.key()), it.value()) << it.key().toStdString();
    }
}

TEST_F(FormatterXml, EmptyNameWritesIntoTheParent)
{
    // With an empty name the parent itself takes the attributes and no child is created.
    ASSERT_TRUE(SaveNumberFormatterToXml(m_root, QString(), ZNumberFormatter()));
    EXPECT_EQ(m_root.attribute("FixedDecimals"), QStringLiteral("2"));
    EXPECT_TRUE(m_root.firstChildElement().isNull());
    // A null parent has nowhere to write to, so saving reports failure.
    EXPECT_FALSE(SaveNumberFormatterToXml(QDomElement(), kInputNumberFormatterElement, ZNumberFormatter()));
}

TEST_F(FormatterXml, RoundTrip)
{
    ZNumberFormatter saved;
    saved.SetOutputFormatMode(ZNumberFormatter::kSignificantFigures);
    saved.SetFixedDecimals(7);
    saved.SetSignificantFigures(4);
    saved.SetEngineeringDigits(5);
    saved.SetScientificDigits(6);
    // -0.1, 1/3 and 0.1 have no exact binary form. They come back equal only if the text keeps
    // enough digits, which is why the checks below compare exactly and not within a tolerance.
    saved.SetRangeLower(-0.1);
    saved.SetRangeUpper(1.0 / 3.0);
    saved.SetResolution(0.1);
    saved.SetSNThresholdAllowed(false);
    saved.SetSNLowerExponent(-9);
    saved.SetSNUpperExponent(12);
    saved.SetZLThresholdAllowed(true);
    saved.SetZLWindow(-1e-9, 2.5e-9);
    ASSERT_TRUE(SaveNumberFormatterToXml(m_root, kInputNumberFormatterElement, saved));

    ZNumberFormatter loaded;
    ASSERT_TRUE(LoadNumberFormatterFromXml(m_root, kInputNumberFormatterElement, loaded));
    // Loading raised the flags just as the saved formatter's setters did.
    EXPECT_FALSE(loaded != saved);
    EXPECT_EQ(loaded.GetResolution(), 0.1);
    double lower = 0.0;
    double upper = 0.0;
    loaded.GetRange(lower, upper);
    EXPECT_EQ(upper, 1.0 / 3.0);
}

TEST_F(FormatterXml, RangeIsAppliedAsAPair)
{
    // The stored range lies above the loading formatter's own upper bound.
    StoredElement({{"RangeLower", "5"}, {"RangeUpper", "10"}});
    ZNumberFormatter loaded;
    // Taken one at a time, the stored lower bound 5 would meet an upper bound of 1. Only applying
    // both together gives 5 to 10.
    loaded.SetRangeUpper(1.0);
    ASSERT_TRUE(LoadNumberFormatterFromXml(m_root, kInputNumberFormatterElement, loaded));
    double lower = 0.0;
    double upper = 0.0;
    loaded.GetRange(lower, upper);
    EXPECT_EQ(lower, 5.0);
    EXPECT_EQ(upper, 10.0);

    // And below its lower bound.
    ZNumberFormatter high;
    // The mirrored case uses the same element: its upper bound 10 lies under the current lower
    // bound 20.
    high.SetRangeLower(20.0);
    ASSERT_TRUE(LoadNumberFormatterFromXml(m_root, kInputNumberFormatterElement, high));
    high.GetRange(lower, upper);
    EXPECT_EQ(lower, 5.0);
    EXPECT_EQ(upper, 10.0);
}

TEST_F(FormatterXml, EngineeringLoadsAsScientific)
{
    // The two digit counts differ to show which one survives: the 4 of the engineering notation
    // replaces the stored 9.
    StoredElement({{"OutputFormatMode", "3"}, {"EngineeringNotation", "4"}, {"ScientificNotation", "9"}});
    ZNumberFormatter loaded;
    ASSERT_TRUE(LoadNumberFormatterFromXml(m_root, kInputNumberFormatterElement, loaded));
    EXPECT_EQ(loaded.GetOutputFormatMode(), ZNumberFormatter::kScientific);
    EXPECT_EQ(loaded.GetScientificDigits(), 4);
    EXPECT_EQ(loaded.GetEngineeringDigits(), 4);

    // Engineering digits of 0 are clamped to 1 as scientific digits.
    m_root.removeChild(m_root.firstChildElement());
    // ScientificNotation is still 6 here and loaded still holds 4, so a result of 1 can only come
    // from the engineering count.
    StoredElement({{"OutputFormatMode", "3"}, {"EngineeringNotation", "0"}});
    ASSERT_TRUE(LoadNumberFormatterFromXml(m_root, kInputNumberFormatterElement, loaded));
    EXPECT_EQ(loaded.GetScientificDigits(), 1);
}

TEST_F(FormatterXml, AllValuesOfAStoredElement)
{
    // Each stored value differs from the default of a new formatter, for example 3 fixed decimals
    // against 2, so an attribute that is not applied shows up.
    StoredElement({});
    ZNumberFormatter loaded;
    ASSERT_TRUE(LoadNumberFormatterFromXml(m_root, kInputNumberFormatterElement, loaded));
    EXPECT_EQ(loaded.GetOutputFormatMode(), 2);
    EXPECT_EQ(loaded.GetFixedDecimals(), 3);
    EXPECT_EQ(loaded.GetSignificantFigures(), 4);
    // In mode 2 the engineering and scientific counts stay apart as 5 and 6, unlike in mode 3.
    EXPECT_EQ(loaded.GetEngineeringDigits(), 5);
    EXPECT_EQ(loaded.GetScientificDigits(), 6);
    EXPECT_EQ(loaded.GetResolution(), 0.5);
    EXPECT_FALSE(loaded.IsSNThresholdAllowed());
    EXPECT_EQ(loaded.GetSNLowerExponent(), -6);
    EXPECT_EQ(loaded.GetSNUpperExponent(), 9);
    EXPECT_TRUE(loaded.IsZLThresholdAllowed());
    double lower = 0.0;
    double upper = 0.0;
    loaded.GetZLWindow(lower, upper);
    EXPECT_EQ(lower, -0.25);
    EXPECT_EQ(upper, 0.25);
    loaded.GetRange(lower, upper);
    EXPECT_EQ(lower, -100.0);
    EXPECT_EQ(upper, 100.0);
}

TEST_F(FormatterXml, AFailedConversionStopsTheLoad)
{
    StoredElement({}, {"SignificantFigures"});
    ZNumberFormatter loaded;
    // False does not mean untouched: the values read before the failure stay in the formatter.
    EXPECT_FALSE(LoadNumberFormatterFromXml(m_root, kInputNumberFormatterElement, loaded));
    EXPECT_EQ(loaded.GetOutputFormatMode(), 2);
    EXPECT_EQ(loaded.GetFixedDecimals(), 3);
    // The missing count is applied as 0, clamped to 1; nothing after it is read.
    EXPECT_EQ(loaded.GetSignificantFigures(), 1);
    // Still the defaults; the element holds 5 and 6 for these two.
    EXPECT_EQ(loaded.GetEngineeringDigits(), 3);
    EXPECT_EQ(loaded.GetScientificDigits(), 3);
    EXPECT_EQ(loaded.GetResolution(), 0.0);
    EXPECT_TRUE(loaded.IsSNThresholdAllowed());

    m_root.removeChild(m_root.firstChildElement());
    StoredElement({{"RangeUpper", "wide"}});
    // A new formatter, so that nothing left by the first load can be mistaken for a result of this
    // one.
    ZNumberFormatter badUpper;
    EXPECT_FALSE(LoadNumberFormatterFromXml(m_root, kInputNumberFormatterElement, badUpper));
    double lower = 0.0;
    double upper = 0.0;
    badUpper.GetRange(lower, upper);
    EXPECT_EQ(lower, -100.0);
    // "wide" converts to 0, and the pair -100 to 0 is applied before the load stops. The stored
    // resolution of 0.5 is therefore not reached.
    EXPECT_EQ(upper, 0.0);
    EXPECT_EQ(badUpper.GetResolution(), 0.0);
}

TEST_F(FormatterXml, MissingElementChangesNothing)
{
    ZNumberFormatter loaded;
    // 5 differs from the default of 2, so a formatter that was reset would be noticed too.
    loaded.SetFixedDecimals(5);
    EXPECT_FALSE(LoadNumberFormatterFromXml(m_root, kInputNumberFormatterElement, loaded));
    EXPECT_FALSE(LoadNumberFormatterFromXml(m_root, QString(), loaded));
    EXPECT_EQ(loaded.GetFixedDecimals(), 5);
}

}  // namespace
