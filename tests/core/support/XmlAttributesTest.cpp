#include <cmath>
#include <limits>

#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

#include "core/support/XmlAttributes.h"

namespace {

class XmlAttributes : public testing::Test {
protected:
    XmlAttributes() { m_document.appendChild(m_element); }

    QDomDocument m_document;
    QDomElement m_element = m_document.createElement(QStringLiteral("Item"));
};

TEST_F(XmlAttributes, ReadBoolAcceptsUpperCaseTrueOrOne)
{
    struct Case {
        const char* value;
        bool read, out;
    };
    const Case cases[] = {
        {"TRUE", true, true}, {"1", true, true},    {"true", true, false}, {"FALSE", true, false},
        {"0", true, false},   {"yes", true, false}, {"", false, true},
    };
    for (const Case& c : cases) {
        m_element.setAttribute(QStringLiteral("Flag"), QString::fromLatin1(c.value));
        bool out = true;
        EXPECT_EQ(ReadBoolAttribute(m_element, QStringLiteral("Flag"), out), c.read) << c.value;
        EXPECT_EQ(out, c.out) << c.value;
    }
}

TEST_F(XmlAttributes, ReadersLeaveTheOutputAloneWhenNothingCanBeRead)
{
    m_element.setAttribute(QStringLiteral("Empty"), QString());
    const QDomElement null;
    const QDomElement* elements[] = {&m_element, &null};
    const QString names[] = {QString(), QStringLiteral("Missing"), QStringLiteral("Empty")};
    for (const QDomElement* element : elements) {
        for (const QString& name : names) {
            bool flag = true;
            double number = 7.5;
            int integer = 7;
            EXPECT_FALSE(ReadBoolAttribute(*element, name, flag));
            EXPECT_FALSE(ReadDoubleAttribute(*element, name, number));
            EXPECT_FALSE(ReadIntAttribute(*element, name, integer));
            EXPECT_TRUE(flag);
            EXPECT_EQ(number, 7.5);
            EXPECT_EQ(integer, 7);
        }
    }
}

TEST_F(XmlAttributes, ReadNumbersReportWhetherTheTextConverted)
{
    m_element.setAttribute(QStringLiteral("Number"), QStringLiteral("abc"));
    double number = 7.5;
    int integer = 7;
    EXPECT_FALSE(ReadDoubleAttribute(m_element, QStringLiteral("Number"), number));
    EXPECT_EQ(number, 0.0);  // a failed double conversion reads 0
    EXPECT_FALSE(ReadIntAttribute(m_element, QStringLiteral("Number"), integer));
    EXPECT_EQ(integer, 7);  // a failed integer conversion leaves it

    m_element.setAttribute(QStringLiteral("Number"), QStringLiteral("-42"));
    EXPECT_TRUE(ReadIntAttribute(m_element, QStringLiteral("Number"), integer));
    EXPECT_EQ(integer, -42);
    m_element.setAttribute(QStringLiteral("Number"), QStringLiteral("1.23457"));  // a six-digit text of older files
    EXPECT_TRUE(ReadDoubleAttribute(m_element, QStringLiteral("Number"), number));
    EXPECT_EQ(number, 1.23457);
    m_element.setAttribute(QStringLiteral("Number"), QStringLiteral("2.5"));
    EXPECT_FALSE(ReadIntAttribute(m_element, QStringLiteral("Number"), integer));
}

TEST_F(XmlAttributes, WritersProduceTheSavedTexts)
{
    EXPECT_TRUE(WriteBoolAttribute(m_element, QStringLiteral("On"), true));
    EXPECT_TRUE(WriteBoolAttribute(m_element, QStringLiteral("Off"), false));
    EXPECT_TRUE(WriteIntAttribute(m_element, QStringLiteral("Count"), -12));
    EXPECT_TRUE(WriteDoubleAttribute(m_element, QStringLiteral("Rate"), 0.1));
    EXPECT_EQ(m_element.attribute(QStringLiteral("On")), QStringLiteral("TRUE"));
    EXPECT_EQ(m_element.attribute(QStringLiteral("Off")), QStringLiteral("FALSE"));
    EXPECT_EQ(m_element.attribute(QStringLiteral("Count")), QStringLiteral("-12"));
    EXPECT_EQ(m_element.attribute(QStringLiteral("Rate")), QStringLiteral("0.1"));

    EXPECT_FALSE(WriteBoolAttribute(m_element, QString(), true));
    EXPECT_FALSE(WriteIntAttribute(QDomElement(), QStringLiteral("Count"), 1));
    EXPECT_FALSE(WriteDoubleAttribute(QDomElement(), QStringLiteral("Rate"), 1.0));
}

TEST_F(XmlAttributes, DoublesReadBackExactly)
{
    const double values[] = {1.23456789, 9876543.0, 0.1, 1.0 / 3.0, -2.5e-300, 1.7976931348623157e308, 0.0,
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const double value : values) {
        ASSERT_TRUE(WriteDoubleAttribute(m_element, QStringLiteral("Value"), value));
        double read = 0.0;
        EXPECT_TRUE(ReadDoubleAttribute(m_element, QStringLiteral("Value"), read)) << value;
        EXPECT_EQ(read, value) << m_element.attribute(QStringLiteral("Value")).toStdString();
    }
    WriteDoubleAttribute(m_element, QStringLiteral("Value"), 9876543.0);
    EXPECT_EQ(m_element.attribute(QStringLiteral("Value")), QStringLiteral("9876543"));
}

TEST_F(XmlAttributes, AppendChildElementAddsALastChild)
{
    const QDomElement first = AppendChildElement(m_element, QStringLiteral("First"));
    const QDomElement second = AppendChildElement(m_element, QStringLiteral("Second"));
    EXPECT_EQ(second.tagName(), QStringLiteral("Second"));
    EXPECT_EQ(m_element.firstChildElement(), first);
    EXPECT_EQ(m_element.lastChildElement(), second);
    EXPECT_EQ(second.ownerDocument(), m_document);

    EXPECT_EQ(AppendChildElement(m_element, QString()), m_element);
    EXPECT_EQ(m_element.childNodes().count(), 2);
    EXPECT_TRUE(AppendChildElement(QDomElement(), QStringLiteral("Child")).isNull());
}

}  // namespace
