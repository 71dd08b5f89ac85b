/*
 * Checks how texts and coordinates are prepared for XML, partly against exact strings and partly
 * by a round trip. For the round trip PointDocument places one escaped text in an attribute and in
 * an element, ParseElement reads the document with QXmlStreamReader, and both readings are
 * compared with what went in. The coordinate test changes the default locale of the whole process
 * and has to put it back.
 */
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QXmlStreamReader>

#include <gtest/gtest.h>

#include <limits>

#include "core/text/ZLocaleSettings.h"
#include "data/repository/export/ZExportXmlText.h"
#include "support/TestLocale.h"

namespace ZExportXmlTextTests {

namespace {

// The texts of one element and its attribute, as a reader sees them.
struct ReadBack {
    bool wellFormed = false;
    QString attribute;
    QString text;
};

// Reads on to the end of the document instead of stopping at the element, so markup broken after
// it also leaves wellFormed false. The attribute is taken first because readElementText moves the
// reader from the start tag to the end tag.
ReadBack ParseElement(const QString& document)
{
    ReadBack result;
    QXmlStreamReader reader(document);
    while (reader.readNext() != QXmlStreamReader::Invalid && !reader.atEnd()) {
        if (reader.isStartElement() && reader.name() == QLatin1String("desc")) {
            result.attribute = reader.attributes().value(QLatin1String("name")).toString();
            result.text = reader.readElementText();
        }
    }
    result.wellFormed = !reader.hasError();
    return result;
}

// A GPX-like point with the text in an attribute and in the element.
QString PointDocument(const QString& text)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<trkpt lat= \"1\" lon=\"2\">\n\t\t<desc name=\"")
           + ZExportXmlText::Escaped(text) + QStringLiteral("\">") + ZExportXmlText::Escaped(text)
           + QStringLiteral("</desc>\n</trkpt>\n");
}

TEST(ZExportXmlTextTest, TheFiveMarkupCharactersBecomeEntities)
{
    struct Case {
        const char* text;
        const char* escaped;
    };
    // Text that already looks escaped is escaped again, so "&amp;" becomes "&amp;amp;" and reads
    // back as typed. Tab, line feed and carriage return become character references, because a
    // parser turns the raw characters into spaces inside an attribute.
    const Case cases[] = {
        {"Run 1", "Run 1"},
        {"", ""},
        {"=1+2, a;b", "=1+2, a;b"},
        {"a & b", "a &amp; b"},
        {"<b>", "&lt;b&gt;"},
        {"6\" pipe", "6&quot; pipe"},
        {"it's", "it&apos;s"},
        {"&amp;", "&amp;amp;"},
        {"]]>", "]]&gt;"},
        {"a\tb\nc\rd", "a&#9;b&#10;c&#13;d"},
        {"\u00e4\u20ac\U0001F600", "\u00e4\u20ac\U0001F600"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        // Starting with some text shows that AppendEscaped adds to the string and leaves what is
        // already there.
        QString out = QStringLiteral("kept ");
        ZExportXmlText::AppendEscaped(out, QString::fromUtf8(test.text));
        EXPECT_EQ(out, QStringLiteral("kept ") + QString::fromUtf8(test.escaped));
    }
}

TEST(ZExportXmlTextTest, HostileTextsReadBackUnchangedFromElementAndAttribute)
{
    // The line with "\r\n" is the strict one: an XML parser reads a raw carriage return and line
    // feed as a single line feed, so it survives only as references. The text of two blanks must
    // not be trimmed either.
    const QStringList texts = {
        QStringLiteral("Latitude (\u00b0) = 45.1"),
        QStringLiteral("\"quoted\" and 'single'"),
        QStringLiteral("a,b;c\td"),
        QStringLiteral("line 1\nline 2\r\nline 3\r"),
        QStringLiteral("</desc><desc name=\"x\">"),
        QStringLiteral("&lt; & &#60; &"),
        QStringLiteral("=HYPERLINK(\"x\")"),
        QStringLiteral("<![CDATA[ ]]>"),
        QStringLiteral("\u00e4\u20ac\U0001F600"),
        QStringLiteral("  "),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const ReadBack read = ParseElement(PointDocument(text));
        ASSERT_TRUE(read.wellFormed) << PointDocument(text).toStdString();
        EXPECT_EQ(read.attribute, text);
        EXPECT_EQ(read.text, text);
    }
}

TEST(ZExportXmlTextTest, CharactersXmlCannotHoldAreReplacedSoTheDocumentStaysWellFormed)
{
    struct Case {
        QString text;
        QString readBack;
    };
    // Each code unit that cannot stand in XML gives one U+FFFD. In the last case the first 0xD83D
    // is followed by another high surrogate and is replaced, while the second pairs with 0xDE00
    // and stays, so three units remain three.
    const QChar replacement(0xFFFD);
    const Case cases[] = {
        {QStringLiteral("a") + QChar(0x01) + QStringLiteral("b"), QStringLiteral("a") + replacement + QStringLiteral("b")},
        {QString(QChar(0x00)), QString(replacement)},
        {QString(QChar(0x1F)), QString(replacement)},
        {QString(QChar(0xFFFE)) + QChar(0xFFFF), QString(replacement) + replacement},
        // A surrogate without its partner, at the end and in the middle.
        {QStringLiteral("x") + QChar(0xD800), QStringLiteral("x") + replacement},
        {QString(QChar(0xDC00)) + QStringLiteral("y"), QString(replacement) + QStringLiteral("y")},
        {QString(QChar(0xD83D)) + QChar(0xD83D) + QChar(0xDE00), QString(replacement) + QChar(0xD83D) + QChar(0xDE00)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text.toStdString());
        const ReadBack read = ParseElement(PointDocument(test.text));
        ASSERT_TRUE(read.wellFormed);
        EXPECT_EQ(read.attribute, test.readBack);
        EXPECT_EQ(read.text, test.readBack);
    }
}

TEST(ZExportXmlTextTest, CoordinatesUseAPointAndAsciiDigitsWhateverTheSettings)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // The decimals are fixed and rounded: 45.123456789 with 6 gives 45.123457, and 0.000000049
    // gives 0.000000 rather than an exponent. A count of -1 acts like 0, so 12.7 becomes 13.
    // Values that are not finite give an empty text.
    const Case cases[] = {
        {45.123456789, 6, "45.123457"},
        {-122.5, 6, "-122.500000"},
        {7.0, 14, "7.00000000000000"},
        {0.000000049, 6, "0.000000"},
        {1234567.25, 2, "1234567.25"},
        {12.7, -1, "13"},
        {std::numeric_limits<double>::quiet_NaN(), 6, ""},
        {std::numeric_limits<double>::infinity(), 6, ""},
        {-std::numeric_limits<double>::infinity(), 14, ""},
    };
    // Holds the default locale found at the start. The checks below are EXPECTs, which do not
    // leave the test on a failure, so the last line still restores it.
    const QLocale before;
    for (const TestSupport::LocaleKind kind :
         {TestSupport::LocaleKind::Neutral, TestSupport::LocaleKind::German, TestSupport::LocaleKind::Arabic}) {
        const TestSupport::TestLocale locale(kind);
        // German uses a decimal comma and Arabic in Egypt has digits of its own, so formatting
        // that followed the default locale would show here.
        QLocale::setDefault(kind == TestSupport::LocaleKind::German   ? QLocale(QLocale::German, QLocale::Germany)
                            : kind == TestSupport::LocaleKind::Arabic ? QLocale(QLocale::Arabic, QLocale::Egypt)
                                                                      : QLocale::c());
        SCOPED_TRACE(ZLocaleSettings::Instance().GetDecimalSeparator().toStdString());
        for (const Case& test : cases) {
            SCOPED_TRACE(test.text);
            EXPECT_EQ(ZExportXmlText::CoordinateText(test.value, test.decimals), QLatin1String(test.text));
        }
    }
    QLocale::setDefault(before);
}

}  // namespace

}  // namespace ZExportXmlTextTests
