/*
 * Checks which XML the loader accepts by nesting depth and by well-formedness, and that an
 * accepted document equals the one QDomDocument::setContent builds from the same bytes. Nested
 * makes input of an exact depth and DepthOf measures the result, so the cap is tested from both
 * sides. A LogCapture is created before the calls whose messages a test counts, because a refusal
 * is judged by the false result, the empty document and the logged text together.
 */
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

#include "core/support/XmlDocumentLoader.h"
#include "support/LogCapture.h"

namespace {

// Nested(2) is two opening tags followed by two closing ones, so the result is well-formed for any
// depth from 1 up.
QByteArray Nested(int depth)
{
    return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
}

int DepthOf(const QDomDocument& document)
{
    int depth = 0;
    // Follows first child elements only, so it measures a single chain and not the deepest branch.
    // A document without a root gives 0, which is how a refused load shows up below.
    for (QDomElement element = document.documentElement(); !element.isNull(); element = element.firstChildElement())
        ++depth;
    return depth;
}

// The DOM parser would recurse once per level and overflow the stack long
// before the last of these; the loader refuses without building anything.
TEST(XmlDocumentLoader, RefusesADocumentNestedTooDeepAndSaysWhereAndHowDeep)
{
    TestSupport::LogCapture log;
    QDomDocument document;
    // The document holds a root before the refused load, so the null check afterwards proves that
    // old content is cleared and not left behind.
    ASSERT_TRUE(XmlDocumentLoader::Load(document, QByteArray("<old/>"), QStringLiteral("old.xml")));
    EXPECT_FALSE(XmlDocumentLoader::Load(document, Nested(200000), QStringLiteral("deep.xml")));
    EXPECT_TRUE(document.documentElement().isNull());
    // The reported depth is MaxDepth + 1 although the input is 200000 deep: the count ends at the
    // first element beyond the cap.
    const QString expected = QStringLiteral("XmlDocumentLoader::Load: deep.xml: elements nested %1 deep, more than %2")
                                 .arg(XmlDocumentLoader::MaxDepth + 1)
                                 .arg(XmlDocumentLoader::MaxDepth);
    ASSERT_EQ(log.Messages().size(), 1);
    EXPECT_TRUE(log.Messages().front().startsWith(expected)) << log.Messages().front().toStdString();
}

TEST(XmlDocumentLoader, TakesEveryDepthUpToTheCapAndNoMore)
{
    struct Case {
        int depth;
        bool loads;
    };
    for (const Case c : {Case{1, true}, Case{XmlDocumentLoader::MaxDepth, true},
                         Case{XmlDocumentLoader::MaxDepth + 1, false}}) {
        SCOPED_TRACE(c.depth);
        TestSupport::LogCapture log;
        QDomDocument fromBytes;
        EXPECT_EQ(XmlDocumentLoader::Load(fromBytes, Nested(c.depth), QStringLiteral("bytes")), c.loads);
        QDomDocument fromText;
        EXPECT_EQ(XmlDocumentLoader::Load(fromText, QString::fromLatin1(Nested(c.depth)), QStringLiteral("text")),
                  c.loads);
        EXPECT_EQ(DepthOf(fromBytes), c.loads ? c.depth : 0);
        EXPECT_EQ(DepthOf(fromText), c.loads ? c.depth : 0);
        // The byte and the text overload each log one message when they refuse, hence 2 for the
        // depth above the cap.
        EXPECT_EQ(log.Messages().size(), c.loads ? 0 : 2);
    }
}

// Siblings do not add to the depth: a long flat document loads.
TEST(XmlDocumentLoader, CountsNestingNotElements)
{
    QDomDocument document;
    // The deepest element is at level 3, while the root has twice MaxDepth children.
    const QByteArray flat = "<r>" + QByteArray("<a><b/></a>").repeated(XmlDocumentLoader::MaxDepth * 2) + "</r>";
    ASSERT_TRUE(XmlDocumentLoader::Load(document, flat, QStringLiteral("flat.xml")));
    EXPECT_EQ(document.documentElement().childNodes().size(), XmlDocumentLoader::MaxDepth * 2);
}

// An accepted text reads as setContent reads it: encodings, entities,
// whitespace-only text dropped, prefixes kept as written.
TEST(XmlDocumentLoader, LoadsWhatTheDomParserLoadsTheSameWay)
{
    const QByteArray texts[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root A=\"1 &amp; 2\">\n  <x:Child>t\xC3\xA9xt</x:Child>\n</Root>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Root>t\xE9xt</Root>",
        "<!DOCTYPE Root [<!ENTITY e \"ent\">]><Root>&e;<![CDATA[<raw>]]><!-- note --></Root>",
    };
    for (const QByteArray& text : texts) {
        SCOPED_TRACE(text.toStdString());
        QDomDocument expected;
        ASSERT_TRUE(expected.setContent(text));
        QDomDocument loaded;
        ASSERT_TRUE(XmlDocumentLoader::Load(loaded, text, QStringLiteral("same.xml")));
        EXPECT_EQ(loaded.toString(), expected.toString());
    }
}

TEST(XmlDocumentLoader, RefusesTextThatIsNotXmlAndNamesTheSource)
{
    // In order: no content, an unclosed element, a wrong end tag, text without a root, a repeated
    // attribute and a second root.
    for (const char* text : {"", "<a>", "<a></b>", "text", "<a x=\"1\" x=\"2\"/>", "<a/><b/>"}) {
        SCOPED_TRACE(text);
        TestSupport::LogCapture log;
        QDomDocument document;
        EXPECT_FALSE(XmlDocumentLoader::Load(document, QByteArray(text), QStringLiteral("broken.xml")));
        EXPECT_TRUE(document.documentElement().isNull());
        // This has to stop the test on failure, since front() needs a non-empty list.
        ASSERT_EQ(log.Messages().size(), 1);
        EXPECT_TRUE(log.Messages().front().startsWith(QStringLiteral("XmlDocumentLoader::Load: broken.xml: ")));
    }
}

}  // namespace
