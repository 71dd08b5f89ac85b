/*
 * Splits a name at its underscores and subscript digits and writes the pieces as nested MathML. A
 * name is meant to pass through CollapseUnderscores first; AppendSubscriptForm then starts Form at
 * depth 0, which picks one of three shapes by the marks it finds. Each shape writes the front of
 * the name itself and gives the rest back to Form one level deeper.
 */
#include "data/calculator/printers/MathMLSubscripts.h"

#include "data/calculator/printers/MarkupText.h"

namespace {

using Text = std::string_view;
constexpr Text::size_type kNone = Text::npos;
// Names nest one msub per underscore or digit group; past this depth the rest
// of a (hostile) name is written as one identifier instead of recursing on.
constexpr int kMaxNesting = 32;

bool DigitAt(Text text, Text::size_type at)
{
    return IsSubscriptDigitAt(text.data(), static_cast<int>(text.size()), static_cast<int>(at));
}

Text::size_type FindDigit(Text text)
{
    for (Text::size_type at = 0; at < text.size(); ++at)
        if (DigitAt(text, at))
            return at;
    return kNone;
}

Text::size_type DigitRunEnd(Text text, Text::size_type start)
{
    // Steps by whole digits, so the result is the byte after the run, or start itself when no
    // digit stands there.
    while (DigitAt(text, start))
        start += kSubscriptDigitBytes;
    return start;
}

void Open(QByteArray& out, const char* tag)
{
    out += '<';
    out += tag;
    out += '>';
}

void Close(QByteArray& out, const char* tag)
{
    out += "</";
    out += tag;
    out += '>';
}

void Identifier(QByteArray& out, Text text)
{
    Open(out, "mi");
    AppendEscaped(out, text.data(), static_cast<int>(text.size()));
    Close(out, "mi");
}

void Digits(QByteArray& out, Text run)
{
    Open(out, "mn");
    for (Text::size_type at = 0; at + kSubscriptDigitBytes <= run.size(); at += kSubscriptDigitBytes)
        out += SubscriptDigitValue(run.data(), static_cast<int>(at));
    Close(out, "mn");
}

void Form(QByteArray& out, Text text, int depth);

void UnderscoreForm(QByteArray& out, Text text, int depth)
{
    const Text::size_type first = text.find('_');
    const Text rest = text.substr(first + 1);
    if (rest.find('_') == kNone) {
        // A name such as _b has no base to carry a subscript, so b is written alone.
        if (first == 0) {
            Identifier(out, rest);
            return;
        }
        Open(out, "msub");
        Identifier(out, text.substr(0, first));
        Identifier(out, rest);
        Close(out, "msub");
        return;
    }
    Open(out, "msub");
    Identifier(out, text.substr(0, first));
    Form(out, rest, depth + 1);
    Close(out, "msub");
}

void DigitForm(QByteArray& out, Text text, int depth)
{
    const Text::size_type first = FindDigit(text);
    const Text::size_type end = DigitRunEnd(text, first);
    const bool more = end < text.size();
    // For T₁a the run covers bytes 1 to 3 and end is 4, so an mrow holds the msub of T and 1
    // followed by a. Without the mrow these would be two elements, and an enclosing msub would get
    // one child too many.
    if (more)
        Open(out, "mrow");
    if (first == 0) {
        Digits(out, text.substr(0, end));
    } else {
        Open(out, "msub");
        Identifier(out, text.substr(0, first));
        Digits(out, text.substr(first, end - first));
        Close(out, "msub");
    }
    if (more) {
        Form(out, text.substr(end), depth + 1);
        Close(out, "mrow");
    }
}

void MixedForm(QByteArray& out, Text text, int depth)
{
    const Text::size_type underscore = text.find('_');
    const Text::size_type digit = FindDigit(text);
    const Text after = text.substr(underscore + 1);
    // Both marks are present here, as Form has checked, so the two positions can be compared. In
    // a_T₁ the underscore comes first: a is the base and the form of T₁ its subscript.
    if (digit > underscore) {
        Open(out, "msub");
        Identifier(out, text.substr(0, underscore));
        Form(out, after, depth + 1);
        Close(out, "msub");
        return;
    }
    const Text::size_type end = DigitRunEnd(text, digit);
    const Text digits = text.substr(digit, end - digit);
    // In T₁_a the run ends right at the underscore, so a becomes the subscript of the 1, which is
    // itself the subscript of T.
    if (end == underscore) {
        Open(out, "msub");
        Identifier(out, text.substr(0, digit));
        Open(out, "msub");
        Digits(out, digits);
        Form(out, after, depth + 1);
        Close(out, "msub");
        Close(out, "msub");
        return;
    }
    // In T₁a_b other text stands between the run and the underscore, so T with 1 and a with b are
    // written side by side in one mrow.
    Open(out, "mrow");
    Open(out, "msub");
    Identifier(out, text.substr(0, digit));
    Digits(out, digits);
    Close(out, "msub");
    Open(out, "msub");
    Identifier(out, text.substr(end, underscore - end));
    Form(out, after, depth + 1);
    Close(out, "msub");
    Close(out, "mrow");
}

// Writes exactly one element whichever shape is chosen. The callers depend on that, since msub
// takes two children, a base and a subscript. Depths 0 to 32 are split; a deeper rest goes into
// one mi with its marks left in.
void Form(QByteArray& out, Text text, int depth)
{
    const bool underscore = text.find('_') != kNone;
    const bool digit = FindDigit(text) != kNone;
    if (depth > kMaxNesting || (!underscore && !digit))
        Identifier(out, text);
    else if (!digit)
        UnderscoreForm(out, text, depth);
    else if (!underscore)
        DigitForm(out, text, depth);
    else
        MixedForm(out, text, depth);
}

}  // namespace

QByteArray CollapseUnderscores(std::string_view name)
{
    QByteArray collapsed;
    collapsed.reserve(static_cast<int>(name.size()));
    Text::size_type at = 0;
    while (at < name.size()) {
        if (name[at] != '_') {
            collapsed += name[at++];
            continue;
        }
        const Text::size_type runEnd = name.find_first_not_of('_', at);
        const bool beforeDigit = runEnd != kNone && DigitAt(name, runEnd);
        const bool afterDigit = at >= kSubscriptDigitBytes && DigitAt(name, at - kSubscriptDigitBytes);
        // T₁_₂ keeps its underscore: without it the two digits would join into one run and read as
        // subscript 12.
        if (!beforeDigit || afterDigit)
            collapsed += '_';
        at = runEnd == kNone ? name.size() : runEnd;
    }
    return collapsed;
}

bool HasSubscriptMarks(std::string_view name)
{
    return name.find('_') != kNone || FindDigit(name) != kNone;
}

void AppendSubscriptForm(QByteArray& out, std::string_view name)
{
    Form(out, name, 0);
}
