/*
 * Checks how names, channels and units are joined through a shared set of label templates.
 * SetLabelTemplates replaces the whole set and the formatting functions use whatever is set at the
 * time of the call. A test that needs the standard texts therefore installs them first, and the
 * fixture puts an empty set back afterwards.
 */
#include <gtest/gtest.h>

#include "core/text/LabelTemplates.h"

namespace {

class LabelTemplatesFixture : public testing::Test {
protected:
    // Runs after a failed assertion too. Templates left behind would break the test that expects
    // the state before engine start.
    ~LabelTemplatesFixture() override { SetLabelTemplates(LabelTemplates()); }
    void UseStandardTemplates() { SetLabelTemplates(LabelTemplates::Standard()); }
};

TEST_F(LabelTemplatesFixture, NameWithChannelPicksPortCommaOrChannelLabel)
{
    UseStandardTemplates();
    struct Case {
        const char* channel;
        bool comma, port;
        const char* expected;
    };
    // An empty channel gives the bare name whatever the flags say. Otherwise port wins over comma,
    // and the channel label is used when neither is set.
    const Case cases[] = {
        {"", true, true, "Temp"},
        {"2", false, false, "Temp, Ch 2"},
        {"2", true, false, "Temp, 2"},
        {"2", true, true, "Temp, Port 2"},
        {"2", false, true, "Temp, Port 2"},
        {"%1", false, false, "Temp, Ch %1"},  // texts are not read as place markers
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatNameWithChannel(QStringLiteral("Temp"), QString::fromLatin1(c.channel), c.comma, c.port),
                  QString::fromLatin1(c.expected))
            << c.channel << c.comma << c.port;
    }
}

TEST_F(LabelTemplatesFixture, UnitsAndPairs)
{
    UseStandardTemplates();
    EXPECT_EQ(AppendUnitsToName(QStringLiteral("Force"), QStringLiteral("N"), false), QStringLiteral("Force, N"));
    // The last argument suppresses the units; empty units have the same effect without it.
    EXPECT_EQ(AppendUnitsToName(QStringLiteral("Force"), QStringLiteral("N"), true), QStringLiteral("Force"));
    EXPECT_EQ(AppendUnitsToName(QStringLiteral("Force"), QString(), false), QStringLiteral("Force"));
    EXPECT_EQ(FormatTwoPartText(QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a, b"));
    EXPECT_EQ(FormatLabelWithUnits(QStringLiteral("Force"), QStringLiteral("N"), false, false),
              QStringLiteral("Force (N)"));
    // The third argument selects the two-line form. The fourth keeps the parentheses when the
    // units are empty.
    EXPECT_EQ(FormatLabelWithUnits(QStringLiteral("Force"), QStringLiteral("N"), true, false),
              QStringLiteral("Force\n(N)"));
    EXPECT_EQ(FormatLabelWithUnits(QStringLiteral("Force"), QString(), false, false), QStringLiteral("Force"));
    EXPECT_EQ(FormatLabelWithUnits(QStringLiteral("Force"), QString(), false, true), QStringLiteral("Force ()"));
}

TEST_F(LabelTemplatesFixture, BeforeEngineStartLabelsFallBackOrStayEmpty)
{
    EXPECT_EQ(FormatLabelWithUnits(QStringLiteral("Force"), QStringLiteral("N"), false, false),
              QStringLiteral("Force (N)"));
    EXPECT_EQ(FormatLabelWithUnits(QStringLiteral("Force"), QStringLiteral("N"), true, false),
              QStringLiteral("Force\n(N)"));
    // With no templates set, only the unit labels have a built-in form. A name with a channel
    // becomes empty, but a name without one needs no template and is returned as it is.
    EXPECT_EQ(FormatNameWithChannel(QStringLiteral("Temp"), QStringLiteral("2"), false, false), QString());
    EXPECT_EQ(FormatNameWithChannel(QStringLiteral("Temp"), QString(), false, false), QStringLiteral("Temp"));
    EXPECT_EQ(FormatTwoPartText(QStringLiteral("a"), QStringLiteral("b")), QString());
}

TEST_F(LabelTemplatesFixture, AssignedTemplatesAreUsed)
{
    LabelTemplates templates;
    // The second template has its markers reversed, which proves that they are filled by number
    // and not by position.
    templates.unitLabelOneLine = QStringLiteral("%1 [%2]");
    templates.channelLabel = QStringLiteral("%2: %1");
    SetLabelTemplates(templates);
    EXPECT_EQ(FormatLabelWithUnits(QStringLiteral("Force"), QStringLiteral("N"), false, false),
              QStringLiteral("Force [N]"));
    EXPECT_EQ(FormatNameWithChannel(QStringLiteral("Temp"), QStringLiteral("2"), false, false),
              QStringLiteral("2: Temp"));
    EXPECT_EQ(GetLabelTemplates().channelLabel, QStringLiteral("%2: %1"));
}

}  // namespace
