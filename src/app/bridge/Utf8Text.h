#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Length of the UTF-8 sequence that starts at text[at]; 0 when it is not a
// valid shortest-form sequence of a Unicode scalar value.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

// Whether the three-byte sequence at text[at] is U+2028 or U+2029, which end
// a line in script engines.
bool IsUnicodeLineSeparator(std::string_view text, std::size_t at);

// Appends "\u" and the code unit as four lower-case hexadecimal digits.
void AppendUnicodeEscapeSequence(unsigned codeUnit, std::string& out);

// The two quoted forms texts take on their way to the page. Both escape
// backslash, the double quote, CR, LF, U+2028, U+2029, the other control
// characters and "</" (as "<\/", so no text ends a script element).
enum class QuotedTextRules {
    // A JSON string: tab, backspace and form feed in their short forms; text
    // that is not UTF-8 cannot be written.
    JsonString,
    // The inside of a single- or double-quoted script literal: the single
    // quote and DEL are escaped too, and a byte that is not UTF-8 becomes
    // U+FFFD.
    ScriptLiteral,
};

// Appends the text escaped by the rules (without the quotes around it).
// Answers false, with part of the text appended, only for a JSON string
// that is not UTF-8.
bool AppendQuotedText(std::string_view text, QuotedTextRules rules, std::string& out);
