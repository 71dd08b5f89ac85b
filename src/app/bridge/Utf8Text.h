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
