#pragma once

#include <QtCore/QtGlobal>

// The Heart Rate Measurement characteristic (0x2A37) of the standard Heart
// Rate Service, as the transport's characteristic id.
constexpr quint32 HeartRateMeasurementCharacteristicId = 14122;

// The heart rate (beats per minute) a Heart Rate Measurement notification
// carries: byte 1, or bytes 1-2 little-endian when flag bit 0 (byte 0) asks
// for the 16-bit form. 0 when the notification is too short for its form
// (2 bytes, 3 for the 16-bit one); the peer's own 0 means no reading as well.
// The other fields (contact, energy, RR intervals) are not read.
quint16 DecodeHeartRateMeasurement(const quint8* bytes, int length);
