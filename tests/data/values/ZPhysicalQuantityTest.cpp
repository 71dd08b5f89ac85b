/*
 * Checks the names of units and the quantity types that join a data value to a unit id. The
 * quantity tests cover the two text forms, validity and saving to XML. One template runs the same
 * XML checks on three quantity types, so they must all write the same attributes and treat missing
 * input alike.
 */
#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include <cmath>
#include <typeinfo>

#include "data/values/SamplingRate.h"
#include "data/values/UnitIds.h"
#include "data/values/ZDuration.h"
#include "data/values/ZPhysicalQuantity.h"

namespace {

TEST(UnitIds, BuiltInNames)
{
    // Ids have gaps: 1288 is nm, but 1285 has no name and gives the bad-value text, as does
    // 0x8000. No unit (-1) and unitless (0) are different answers.
    const struct {
        int unit;
        const char* name;
    } cases[] = {
        {-1, "None"}, {0, "Unitless"}, {256, "Seconds"}, {261, "Days"}, {1285, "***Bad value***"},
        {1288, "nm"}, {2055, "nms2"}, {3073, "Degps2"}, {7939, "GigaHertz"}, {0x8000, "***Bad value***"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetUnitName(c.unit), c.name) << c.unit;
}

TEST(ZPhysicalQuantity, Texts)
{
    // The readable text has six decimals and the unit's name, while the debug text has the short
    // number and the raw id.
    const ZPhysicalQuantity quantity(2.5, UnitIds::Seconds);
    EXPECT_EQ(quantity.ToString(), "2.500000 Seconds");
    EXPECT_EQ(quantity.ToDebugString(), "{Value: 2.5, Units: 256}");
    EXPECT_EQ(ZPhysicalQuantity(3, 1285).ToString(), "3.000000 ***Bad value***");
}

TEST(ZPhysicalQuantity, Validity)
{
    EXPECT_TRUE(ZPhysicalQuantity(1.0, UnitIds::Seconds).IsValid());
    EXPECT_FALSE(ZPhysicalQuantity().IsValid());  // empty value
    // The root of -4 is imaginary 2. Building a quantity from it keeps that kind, so the quantity
    // has a number and a unit and is still not valid.
    ZDataValue imaginary = ZDataValue::Sqrt(ZDataValue(-4.0));
    const ZPhysicalQuantity fromValue(imaginary, UnitIds::Hertz);
    EXPECT_FALSE(fromValue.IsValid());
    EXPECT_EQ(fromValue.GetAttributes(), ZDataValue::KindImaginary);
    EXPECT_EQ(fromValue.GetUnit(), UnitIds::Hertz);
}

// Every persistent quantity type writes the same three attributes and reads
// them back unchanged.
template <typename Quantity>
void ExpectXmlRoundTrip(Quantity quantity)
{
    SCOPED_TRACE(typeid(Quantity).name());
    QDomDocument document;
    // The quantity was passed by value, so this changes a copy. Real 1 plus Pending 1024 gives the
    // 1025 expected below.
    quantity.SetAttributes(ZDataValue::KindReal | ZDataValue::Pending);
    QDomElement element = document.createElement("Q");
    quantity.SaveToXml(element);
    EXPECT_EQ(element.attribute("Value"), "1.23456789");
    EXPECT_EQ(element.attribute("Attribute"), "1025");
    EXPECT_EQ(element.attribute("Units"), "7936");

    Quantity loaded;
    EXPECT_TRUE(loaded.LoadFromXml(element));
    EXPECT_EQ(loaded.GetAttributes(), quantity.GetAttributes());
    EXPECT_EQ(loaded.GetStoredValue(), 1.23456789);
    EXPECT_EQ(loaded.GetUnit(), UnitIds::Hertz);

    // The unit loaded before was Hertz, so reading 0 shows that a missing attribute overwrites it,
    // and with 0 rather than -1.
    element.removeAttribute("Units");
    EXPECT_TRUE(loaded.LoadFromXml(element));
    EXPECT_EQ(loaded.GetUnit(), 0);

    // A null element is refused and the number loaded earlier stays.
    EXPECT_FALSE(loaded.LoadFromXml(QDomElement()));
    EXPECT_EQ(loaded.GetStoredValue(), 1.23456789);
}

TEST(ZPhysicalQuantity, XmlRoundTripOfEveryQuantityType)
{
    ExpectXmlRoundTrip(ZPhysicalQuantity(1.23456789, UnitIds::Hertz));
    // A duration accepts Hertz as well, so the type does not limit the unit to times.
    ExpectXmlRoundTrip(ZDuration(1.23456789, UnitIds::Hertz));
    ExpectXmlRoundTrip(SamplingRate(1.23456789, UnitIds::Hertz));
}

}  // namespace
