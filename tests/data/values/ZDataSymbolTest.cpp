/*
 * Checks marker symbols: shape, colour, palette index, automatic numbering and the XML form. The
 * palette and the counters behind NextSymbol, NextShape and NextPaletteColor are shared through
 * static calls, so one test could disturb the next. The fixture therefore reinstalls the extended
 * palette before its tests. The start-up test does without the fixture because it looks at a
 * symbol made with the default palette.
 */
#include <gtest/gtest.h>

#include "data/values/ZDataSymbol.h"

#include <QtXml/QDomDocument>

namespace {

// Entries 0 and 50 of the extended palette, which therefore has 51 colours.
constexpr ColorValue ExtendedFirst = 0xFF7F00FF;
constexpr ColorValue ExtendedLast = 0xFF5AB400;

// The data engine installs the extended palette at start; every test here
// starts from that state.
class DataSymbol : public testing::Test {
protected:
    // The tests also rely on this restarting both counters, since several expect their first
    // NextSymbol to have shape 0 and palette index 0.
    void SetUp() override { ZDataSymbol::SetExtendedPalette(); }
};

TEST(DataSymbolAtStartUp, NoMarkerIsADefaultSymbolOfTheDefaultPaletteWithoutShape)
{
    // Made before anything could change the palette: the last of the six
    // default colours.
    EXPECT_EQ(ZDataSymbol::NoMarker.GetShape(), -1);
    // The top byte is zero here, while the extended colours used below carry 0xFF in it.
    EXPECT_EQ(ZDataSymbol::NoMarker.GetColor(), 0xFFFF00u);
    EXPECT_EQ(ZDataSymbol::NoMarker.GetPaletteIndex(), 5);
    EXPECT_EQ(ZDataSymbol::NoMarker.GetSecondAttribute(), 64);
    EXPECT_EQ(ZDataSymbol::NoMarker.GetSecondColor(), 0u);
}

TEST_F(DataSymbol, DefaultSymbolTakesTheLastPaletteColourAndShape6)
{
    const ZDataSymbol symbol;
    EXPECT_EQ(symbol.GetShape(), 6);
    EXPECT_EQ(symbol.GetColor(), ExtendedLast);
    EXPECT_EQ(symbol.GetPaletteIndex(), 50);
    EXPECT_EQ(symbol.GetSecondAttribute(), 64);
    EXPECT_EQ(symbol.GetSecondColor(), 0u);
}

TEST_F(DataSymbol, AutomaticSequenceCyclesShapesAndPalette)
{
    struct Expected {
        int shape;
        ColorValue color;
    };
    // Shapes repeat after nine, colours do not: the tenth symbol is back at shape 0 but takes
    // palette entry 9.
    const Expected expected[] = {
        {0, ExtendedFirst}, {1, 0xFFFF0000}, {2, 0xFF0000FF}, {3, 0xFF00FF00}, {4, 0xFF00FFFF},
        {5, 0xFFFF00FF},    {6, 0xFFFF7F00}, {7, 0xFFC84242}, {8, 0xFF4242C8}, {0, 0xFF42C842},
        {1, 0xFFC842C8},
    };
    // The second round proves the reset. Without it, that round would start at shape 2 (11 mod 9)
    // and palette index 11.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < static_cast<int>(std::size(expected)); ++i) {
            const ZDataSymbol symbol = ZDataSymbol::NextSymbol();
            EXPECT_EQ(symbol.GetShape(), expected[i].shape) << "symbol " << i + 1;
            EXPECT_EQ(symbol.GetColor(), expected[i].color) << "symbol " << i + 1;
            EXPECT_EQ(symbol.GetPaletteIndex(), i) << "symbol " << i + 1;
            EXPECT_EQ(symbol.GetSecondAttribute(), 64);
        }
        ZDataSymbol::ResetAutomaticSequence();
    }
}

TEST_F(DataSymbol, PaletteWrapsAfterItsLastColour)
{
    // Uses up entries 0 to 49, so the next call returns entry 50 and the one after wraps to entry
    // 0.
    for (int i = 0; i < 50; ++i)
        ZDataSymbol::NextPaletteColor();
    EXPECT_EQ(ZDataSymbol::NextPaletteColor(), ExtendedLast);
    EXPECT_EQ(ZDataSymbol::NextPaletteColor(), ExtendedFirst);
    // Shapes and colours advance on their own counters.
    EXPECT_EQ(ZDataSymbol::NextShape(), 0);
    // The wrap has already handed out entry 0, so the colour is entry 1; the shape is 1 because
    // NextShape was called once.
    const ZDataSymbol next = ZDataSymbol::NextSymbol();
    EXPECT_EQ(next.GetShape(), 1);
    EXPECT_EQ(next.GetColor(), 0xFFFF0000u);
}

TEST_F(DataSymbol, SettingShapeOrColourDetachesFromThePaletteOnlyOnChange)
{
    ZDataSymbol symbol = ZDataSymbol::NextSymbol();
    // The first symbol already has this colour and shape 0, so both setters change nothing and the
    // index stays 0.
    symbol.SetColor(ExtendedFirst);
    symbol.SetShape(0);
    EXPECT_EQ(symbol.GetPaletteIndex(), 0);

    ZDataSymbol recoloured = symbol;
    // A colour that differs cuts the link to the palette, marked by index -1. Working on copies
    // lets the shape check below start from index 0 again.
    recoloured.SetColor(0xFF123456);
    EXPECT_EQ(recoloured.GetColor(), 0xFF123456u);
    EXPECT_EQ(recoloured.GetPaletteIndex(), -1);

    ZDataSymbol reshaped = symbol;
    reshaped.SetShape(4);
    EXPECT_EQ(reshaped.GetShape(), 4);
    EXPECT_EQ(reshaped.GetPaletteIndex(), -1);
}

TEST_F(DataSymbol, InequalityLooksAtShapeAndColourOnly)
{
    const ZDataSymbol base = ZDataSymbol::NextSymbol();
    ZDataSymbol detached = base;
    // Changing the colour and putting it back leaves equal colours but a palette index of -1, so
    // the two symbols differ in the index while != still reports no difference.
    detached.SetColor(0xFF000000);
    detached.SetColor(base.GetColor());
    ASSERT_NE(detached.GetPaletteIndex(), base.GetPaletteIndex());
    EXPECT_FALSE(base != detached);

    ZDataSymbol otherShape = base;
    otherShape.SetShape(base.GetShape() + 1);
    EXPECT_TRUE(base != otherShape);
    ZDataSymbol otherColour = base;
    // Flips the lowest bit, the smallest possible change of colour.
    otherColour.SetColor(base.GetColor() ^ 1);
    EXPECT_TRUE(base != otherColour);
}

struct LoadCase {
    const char* name;
    const char* xml;
    int shape;
    ColorValue color;
};

TEST_F(DataSymbol, LoadReadsShapeAndEitherColourForm)
{
    // A Color child packs A, R, G, B from the high byte down: 255, 16, 32, 48 give 0xFF102030. An
    // absent attribute keeps the symbol's current value, but an unreadable one becomes 0, and -1
    // is unreadable as an unsigned colour.
    const LoadCase cases[] = {
        {"attributes", "<DataSymbol Shape=\"3\" RGBColor=\"4278190335\"/>", 3, 0xFF0000FF},
        {"colour child wins", "<DataSymbol RGBColor=\"7\"><Color A=\"255\" R=\"16\" G=\"32\" B=\"48\"/></DataSymbol>",
         6, 0xFF102030},
        {"missing channels count 0", "<DataSymbol><Color R=\"16\"/></DataSymbol>", 6, 0x00100000},
        {"nothing kept", "<DataSymbol/>", 6, ExtendedLast},
        {"colour only", "<DataSymbol RGBColor=\"16711680\"/>", 6, 0x00FF0000},
        {"unreadable numbers", "<DataSymbol Shape=\"x\" RGBColor=\"-1\"/>", 0, 0},
        {"no marker", "<DataSymbol Shape=\"-1\" RGBColor=\"4294967295\"/>", -1, kNoColor},
    };
    for (const LoadCase& c : cases) {
        QDomDocument document;
        ASSERT_TRUE(document.setContent(QString::fromLatin1(c.xml))) << c.name;
        // Built anew for each row, so values that the XML omits show up as shape 6 and the last
        // palette colour.
        ZDataSymbol symbol;
        EXPECT_TRUE(symbol.LoadFromXml(document.documentElement())) << c.name;
        EXPECT_EQ(symbol.GetShape(), c.shape) << c.name;
        EXPECT_EQ(symbol.GetColor(), c.color) << c.name;
        // Unlike the setters, loading does not turn the index into -1, even when the colour
        // changes.
        EXPECT_EQ(symbol.GetPaletteIndex(), 50) << c.name << ": loading leaves the palette index";
    }
    ZDataSymbol symbol;
    // A null element is the failing case; an empty DataSymbol element above still loads.
    EXPECT_FALSE(symbol.LoadFromXml(QDomElement()));
}

TEST_F(DataSymbol, SaveWritesShapeAndUnsignedColourThatLoadReadsBack)
{
    ZDataSymbol symbol;
    symbol.SetShape(2);
    symbol.SetColor(0xFF5AB400);
    QDomDocument document;
    QDomElement element = document.createElement("DataSymbol");
    symbol.SaveToXml(element);
    EXPECT_EQ(element.tagName(), "DataSymbol");
    EXPECT_EQ(element.attributes().count(), 2);
    EXPECT_EQ(element.attribute("Shape"), "2");
    // 0xFF5AB400 exceeds the signed 32-bit range, so the text has to be the unsigned number.
    EXPECT_EQ(element.attribute("RGBColor"), "4284134400");

    // Starts with shape 0 and the first palette colour, both unlike the saved symbol, so equality
    // afterwards shows that loading replaced both.
    ZDataSymbol loaded = ZDataSymbol::NextSymbol();
    ASSERT_TRUE(loaded.LoadFromXml(element));
    EXPECT_FALSE(loaded != symbol);
}

}  // namespace
