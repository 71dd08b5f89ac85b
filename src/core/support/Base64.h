#pragma once

#include <QtCore/QtGlobal>

// Base64 with the standard alphabet and "=" padding of RFC 4648, no line
// breaks. Outputs are caller-owned buffers, so the sample storages can encode
// straight from their memory.

// Writes the encoding of length bytes and a terminating zero; output must hold
// 4 * ceil(length / 3) + 1 characters. A negative length encodes nothing.
void Base64Encode(const quint8* bytes, int length, char* output);

// Encodes the concatenation of two byte ranges (the two segments of a ring
// buffer) without copying them together; output as for Base64Encode.
void Base64EncodeTwoPart(const quint8* firstBytes, int firstLength, const quint8* secondBytes, int secondLength,
                         char* output);

// (3 * count + 3) / 4: no decoding of count characters is longer. The output
// of Base64Decode takes one more byte for its terminating zero.
int Base64DecodedSize(int characterCount);

// Decodes count characters into output, which must hold
// Base64DecodedSize(count) + 1 bytes, and terminates it with a zero byte.
// Padded text decodes as the standard says; a last group of 2 or 3 characters
// without padding gives 1 or 2 bytes. Answers the number of bytes before the
// terminating zero, or -1 (output empty) when the text is not base64: a
// character outside the alphabet, misplaced padding, a lone last character or
// a negative count.
int Base64Decode(const char* characters, int count, quint8* output);

// The 6-bit value of an alphabet character; 64 for "="; 0 for any other
// character.
int Base64CharValue(char character);

// Whether all count characters are of the alphabet; padding and every other
// character answer false. The check to run before Base64DecodeGroups.
bool IsUnpaddedBase64(const char* characters, qint64 count);

// Decodes groups whole groups of four alphabet characters (checked with
// IsUnpaddedBase64 first) into 3 × groups bytes of output, in one pass
// without a terminating zero: a block of raw records goes straight into a
// storage's memory.
void Base64DecodeGroups(const char* characters, qint64 groups, quint8* output);
