#pragma once

#include <cstddef>
#include <string>

// The two conversions between the bridge's UTF-8 texts and UTF-16 units.

// Decodes length bytes of UTF-8 into destination (replacing what it held),
// followed by a terminating zero unit; count is the number of units written,
// the zero included. Answers 0.
//
// Nothing past the bytes is read: a sequence cut off by the end, a lead byte
// not followed by its continuation bytes and a value beyond U+10FFFF each
// become U+FFFD, and the byte that broke a sequence starts afresh. A stray
// continuation byte or a byte 0xF8-0xFF stands for the code point of its own
// value. The destination grows as needed: there is no fixed path buffer.
int ConvertUtf8ToUtf16(std::u16string& destination, int& count, const char* bytes, std::size_t length);

// Encodes the UTF-16 units of name, up to its terminating zero or count
// units, whichever comes first, as UTF-8 into output (replacing what it
// held). A surrogate pair becomes one code point; a lone low surrogate is
// written as its own value. A high surrogate followed by anything else
// answers -1, one that is the last of the count units -2, with what came
// before it kept. Otherwise answers the length of output.
int ConvertUtf16ToUtf8(std::string& output, const char16_t* name, std::size_t count = std::string::npos);
