/*
 * Checks how a program start is turned into an activation and carried as one line of JSON. Command
 * line arguments become absolute paths, FormatActivationLine writes the activation with a closing
 * newline, and ParseActivationLine takes the line without it. The parser returns no value for a
 * line that departs from the expected shape.
 */
#include "platform/appinstance/ActivationMessage.h"

#include <gtest/gtest.h>

namespace {

using Platform::Activation;

TEST(ActivationMessageTest, ArgumentsBecomeAbsolutePathsAgainstTheStartsFolder)
{
    struct Case {
        QStringList arguments;
        Activation expected;
    };
    // No arguments mean a plain launch. A space stays part of the name, an absolute path is kept,
    // "../c.vrlab" against /home/lab becomes /home/c.vrlab, and a backslash is an ordinary
    // character.
    const Case cases[] = {
        {{}, {Activation::Kind::Launch, {}}},
        {{"run 1.vrlab", "/data/b.vrlab", "../c.vrlab", "d\\e.vrlab"},
         {Activation::Kind::File, {"/home/lab/run 1.vrlab", "/data/b.vrlab", "/home/c.vrlab", "/home/lab/d\\e.vrlab"}}},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(Platform::ActivationFromArguments(entry.arguments, QStringLiteral("/home/lab")), entry.expected);
}

TEST(ActivationMessageTest, AWrittenLineReadsBackTheSame)
{
    // Quotes, a line separator (U+2028) and a newline inside a path must survive the trip.
    const Activation activations[] = {
        {Activation::Kind::Launch, {}},
        {Activation::Kind::File, {"/data/it's \"quoted\".vrlab", QString::fromUtf8("/data/\xE2\x80\xA8 Lab\n1")}},
    };
    for (const Activation& activation : activations) {
        QByteArray line = Platform::FormatActivationLine(activation);
        ASSERT_TRUE(line.endsWith('\n'));
        // With the closing newline cut off no other may remain, or a reader that splits at
        // newlines would see two lines.
        line.chop(1);
        EXPECT_FALSE(line.contains('\n'));
        EXPECT_EQ(Platform::ParseActivationLine(line), activation) << line.toStdString();
    }
}

TEST(ActivationMessageTest, LinesOfAnotherShapeAreDropped)
{
    // The last entry is well formed, but its path alone reaches the maximum length, so the whole
    // line exceeds it.
    const QByteArray lines[] = {
        "",
        "not json",
        "[]",
        R"({"kind":"file"})",
        R"({"kind":"file","files":[]})",
        R"({"kind":"file","files":"/a"})",
        R"({"kind":"file","files":["relative.vrlab"]})",
        R"({"kind":"file","files":["/a",5]})",
        R"({"kind":"file","files":[""]})",
        R"({"kind":"file","files":["/a"],"extra":1})",
        R"({"kind":"launch","files":["/a"]})",
        R"({"kind":"open","files":["/a"]})",
        R"({"kind":5})",
        R"({"kind":"file","files":["/a\u0000b"]})",
        "{\"kind\":\"file\",\"files\":[\"/" + QByteArray(Platform::kMaximumActivationLineLength, 'a') + "\"]}",
    };
    for (const QByteArray& line : lines)
        EXPECT_FALSE(Platform::ParseActivationLine(line).has_value()) << line.left(80).toStdString();
}

// The line comes from another process: an object that repeats a key (which
// the JSON reader would take with its last value, and whose replaced arrays
// it would leak) is dropped, wherever it sits.
TEST(ActivationMessageTest, LinesThatRepeatAKeyAreDropped)
{
    const QByteArray lines[] = {
        R"({"kind":"launch","kind":"launch"})",
        R"({"kind":"file","files":["/a"],"files":["/b"]})",
        R"({"kind":"file","kind":"file","files":["/a"]})",
        R"({"kind":"file","files":["/a"],"kind":"launch"})",
        R"({"kind":"launch","\u006bind":"launch"})",
        R"({"a":["x"],"a":["y"]})",
        R"([{"a":["x"],"a":["y"]}])",
        R"({"kind":"file","files":[{"a":["x"],"a":["y"]}]})",
    };
    for (const QByteArray& line : lines)
        EXPECT_FALSE(Platform::ParseActivationLine(line).has_value()) << line.toStdString();
}

}  // namespace
