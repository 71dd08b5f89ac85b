#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

// The padding and header words the boot loaders expect in an image before it
// is written. All words are 32-bit little-endian and written in place; each
// stamp answers false, leaving the image as it was, when the image is too
// short to hold its words.

// 32-bit wrap-around sum of the bytes taken as unsigned.
quint32 ImageByteSum(const QByteArray& image);
// 32-bit wrap-around sum of the little-endian words; a length that is not a
// multiple of 4 sums its last bytes as a word padded with zeros.
quint32 ImageWordSum(const QByteArray& image);
quint32 ImageWord(const QByteArray& image, int offset);
void PutImageWord(QByteArray& image, int offset, quint32 word);
// The first multiple of `multiple` at or above `length`.
int RoundedUpLength(int length, int multiple);
// Appends `fill` bytes up to a multiple of `multiple`.
void PadImage(QByteArray& image, int multiple, char fill);

// Own boot loader: 0x40 = ~byte sum (0x40 zero while summing), 0x44 = the
// length; then padded with 0xFF to a multiple of 256.
bool StampBootLoaderImage(QByteArray& image);
// USB bridge: padded with 0xFF to a multiple of 256, then at `sumOffset` the
// complement of the word sum (zero while summing) and after it the padded
// length.
bool StampUsbBridgeImage(QByteArray& image, int sumOffset);
// BLE-bridge devices: padded with 0xFF to 4, 0x400 = 0xF00DFACE, 0x404 =
// that length, 0x408 = what makes the words sum to 0; then padded with 0xFF
// to a multiple of 1024 (not summed).
bool StampBleBridgeImage(QByteArray& image);
// Generation-2 universal interfaces: padded with 0xFF to 2048, 0xF00 =
// 0xBAADF00D, 0xF04 = padded length, 0xF08 = ~word sum (zero while summing).
bool StampRk40Image(QByteArray& image);

constexpr int kUsbBridgeGen2SumOffset = 0x1F80;
constexpr int kUsbBridgeGen1SumOffset = 0xC0;
