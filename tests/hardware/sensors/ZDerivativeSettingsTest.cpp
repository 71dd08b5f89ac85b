/*
 * Checks how derivative settings are written under a parent element and read back from it. One
 * test pins the exact attributes of the defaults, one sends changed values through a save and a
 * load, and a table covers input that is older or incomplete.
 */
#include "experiment/ZDerivativeSettings.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

namespace DerivativeSettingsTests {

QDomElement Parent(QDomDocument& document, const char* xml)
{
    // The caller supplies the document and must keep it while using the element returned from it.
    document.setContent(QLatin1String(xml));
    return document.documentElement();
}

TEST(ZDerivativeSettingsTest, DefaultsAreWrittenAsOneDerivativeElement)
{
    QDomDocument document;
    QDomElement parent = Parent(document, "<Hardware/>");
    ZDerivativeSettings().SaveToXml(parent);
    ASSERT_EQ(parent.childNodes().count(), 1);
    const QDomElement child = parent.firstChildElement();
    EXPECT_EQ(child.tagName(), QStringLiteral("Derivative"));
    // The count catches an extra attribute, which the three checks below would miss.
    EXPECT_EQ(child.attributes().count(), 3);
    EXPECT_EQ(child.attribute(QStringLiteral("Algorithm")), QStringLiteral("0"));
    EXPECT_EQ(child.attribute(QStringLiteral("Span")), QStringLiteral("5"));
    EXPECT_EQ(child.attribute(QStringLiteral("IsAdaptive")), QStringLiteral("FALSE"));
}

TEST(ZDerivativeSettingsTest, SavedSettingsReadBack)
{
    ZDerivativeSettings saved;
    // All three values differ from the defaults 0, 5 and false, so a field that is not loaded
    // shows up.
    saved.SetAlgorithm(3);
    saved.SetSpan(11);
    saved.SetAdaptive(true);
    QDomDocument document;
    QDomElement parent = Parent(document, "<Hardware/>");
    saved.SaveToXml(parent);

    ZDerivativeSettings loaded;
    EXPECT_TRUE(loaded.LoadFromXml(parent));
    EXPECT_EQ(loaded.GetAlgorithm(), 3);
    EXPECT_EQ(loaded.GetSpan(), 11);
    EXPECT_TRUE(loaded.IsAdaptive());
}

TEST(ZDerivativeSettingsTest, ReadingToleratesOlderAndIncompleteElements)
{
    // The rows show that Derivative wins over Derivatives when both exist. In an element that is
    // found, a missing Algorithm becomes 0 and a missing Span 5, not the earlier 2 and 9, while a
    // missing or empty IsAdaptive keeps its state. Number text that cannot be read gives 0, even
    // for Span, and lower-case true reads as false.
    struct Case {
        const char* xml;
        bool loads;
        int algorithm;
        int span;
        bool adaptive;
    };
    // Each starts from algorithm 2, span 9, adaptive.
    const Case cases[] = {
        {"<H><Derivatives Algorithm=\"4\" Span=\"7\" IsAdaptive=\"FALSE\"/></H>", true, 4, 7, false},
        {"<H><Derivatives Algorithm=\"4\"/><Derivative Algorithm=\"1\"/></H>", true, 1, 5, true},
        {"<H><Derivative/></H>", true, 0, 5, true},
        {"<H><Derivative IsAdaptive=\"true\"/></H>", true, 0, 5, false},
        {"<H><Derivative IsAdaptive=\"1\" IsAdaptive2=\"0\"/></H>", true, 0, 5, true},
        {"<H><Derivative IsAdaptive=\"\" Algorithm=\"x\" Span=\"\"/></H>", true, 0, 0, true},
        {"<H><Other/></H>", false, 2, 9, true},
    };
    for (const Case& c : cases) {
        ZDerivativeSettings settings;
        settings.SetAlgorithm(2);
        settings.SetSpan(9);
        settings.SetAdaptive(true);
        QDomDocument document;
        // Only the row with neither element returns false, and it leaves 2, 9 and adaptive as they
        // were.
        EXPECT_EQ(settings.LoadFromXml(Parent(document, c.xml)), c.loads) << c.xml;
        EXPECT_EQ(settings.GetAlgorithm(), c.algorithm) << c.xml;
        EXPECT_EQ(settings.GetSpan(), c.span) << c.xml;
        EXPECT_EQ(settings.IsAdaptive(), c.adaptive) << c.xml;
    }
}

}  // namespace DerivativeSettingsTests
