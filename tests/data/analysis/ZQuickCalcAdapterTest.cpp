#include "data/analysis/ZQuickCalcAdapter.h"

#include "data/adapters/ZDataAdapterTypes.h"
#include "data/values/ZAdapterSettings.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include <memory>

namespace ZQuickCalcAdapterTests {

namespace {

QDomElement ParseElement(QDomDocument& document, const QString& text)
{
    EXPECT_TRUE(document.setContent(text));
    return document.documentElement();
}

TEST(QuickCalcAdapterTest, TheTypeIsTheAdaptersOneSetting)
{
    ZQuickCalcAdapter adapter(80, 3);
    EXPECT_EQ(adapter.GetAdapterType(), ZDataAdapterType::QuickCalculation);
    EXPECT_EQ(adapter.GetSettingCount(), 1);
    EXPECT_FALSE(adapter.PassesLiveData());
    ZAdapterSettings settings = adapter.GetAdapterSettings();
    EXPECT_EQ(settings.action, ZAdapterSettings::None);
    EXPECT_EQ(settings.adapterType, ZDataAdapterType::QuickCalculation);
    EXPECT_EQ(settings.rank, 80);
    EXPECT_EQ(settings.first.toInt(), 3);
    EXPECT_DOUBLE_EQ(settings.second.toDouble(), 0.0);
    EXPECT_FALSE(settings.third.isValid());

    adapter.SetSettingValue1(QVariant(7));
    EXPECT_EQ(adapter.GetQuickCalcType(), 7);
    EXPECT_EQ(adapter.GetAdapterSettings().first.toInt(), 7);

    const ZQuickCalcAdapter unset;
    EXPECT_EQ(unset.GetRank(), 75u);
    EXPECT_EQ(unset.GetQuickCalcType(), ZQuickCalcAdapter::NoType);
}

TEST(QuickCalcAdapterTest, AnElementSavedAndLoadedKeepsRankAndType)
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("DataAdapter"));
    ZQuickCalcAdapter(75, 5).SaveToXml(element);
    EXPECT_EQ(element.attribute(QStringLiteral("QuickCalcType")), QStringLiteral("5"));
    EXPECT_EQ(element.attribute(QStringLiteral("DataAdapterRank")), QStringLiteral("75"));

    ZQuickCalcAdapter loaded;
    EXPECT_TRUE(loaded.LoadFromXml(element));
    EXPECT_EQ(loaded.GetQuickCalcType(), 5);
    EXPECT_EQ(loaded.GetRank(), 75u);
}

TEST(QuickCalcAdapterTest, AMissingOrUnreadableTypeLoadsAsTypeZero)
{
    const char* const elements[] = {
        "<DataAdapter DataAdapterRank=\"75\"/>",
        "<DataAdapter DataAdapterRank=\"75\" QuickCalcType=\"\"/>",
        "<DataAdapter DataAdapterRank=\"75\" QuickCalcType=\"square\"/>",
        "<DataAdapter DataAdapterRank=\"75\" QuickCalcType=\"4.5\"/>",
    };
    for (const char* text : elements) {
        SCOPED_TRACE(text);
        QDomDocument document;
        ZQuickCalcAdapter loaded(75, 4);
        loaded.LoadFromXml(ParseElement(document, QString::fromLatin1(text)));
        EXPECT_EQ(loaded.GetQuickCalcType(), 0);
    }
}

TEST(QuickCalcAdapterTest, ACloneKeepsAKnownTypeAndDropsAnUnknownOne)
{
    struct Case {
        int type;
        int cloned;
    };
    const Case cases[] = {{1, 1}, {7, 7}, {9, 9}, {10, 10}, {0, -1}, {8, -1}, {11, -1}, {-1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const ZQuickCalcAdapter adapter(60, c.type);
        std::unique_ptr<ZDataAdapter> clone(adapter.Clone());
        auto* quick = dynamic_cast<ZQuickCalcAdapter*>(clone.get());
        ASSERT_NE(quick, nullptr);
        EXPECT_EQ(quick->GetQuickCalcType(), c.cloned);
        EXPECT_EQ(quick->GetRank(), 60u);
        EXPECT_EQ(quick->GetUpstream(), nullptr);
    }
}

TEST(QuickCalcAdapterTest, NamesAndUnitsAreDecoratedByType)
{
    struct Case {
        int type;
        const char* text;
        bool unitForm;
        const char* expected;
    };
    const Case cases[] = {
        {4, "Speed", false, "1/Speed"},
        {4, "m/s", true, "1/m/s"},
        {7, "Speed", false, "ln(Speed)"},
        {7, "m/s", true, ""},
        {6, "m/s", true, "m/s"},
        {6, "Speed", false, "Speed"},
        {1, "Speed", false, "Speed"},
        {4, "", true, ""},
        {99, "Speed", false, "Speed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(ZQuickCalcAdapter::DecorateName(c.type, QString::fromLatin1(c.text), c.unitForm),
                  QString::fromLatin1(c.expected));
    }
}

}  // namespace

}  // namespace ZQuickCalcAdapterTests
