#pragma once

#include <QtCore/QByteArray>

// The second-generation BLE chip's full image (0xB0000 bytes) ends in the
// chip's configuration page (the last 4096 bytes). Only the pages in use
// need writing: the configuration page moves to the first page boundary
// after the last byte below it that is not 0xFF (to 0 when there is none),
// and the image ends right after it. False, with the image untouched, when
// it is not the chip's full size.
bool TrimWirelessChipImage(QByteArray& image);

// The full image's size.
constexpr int kWirelessChipImageBytes = 0xB0000;
