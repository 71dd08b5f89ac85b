#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

class PolynomialCalibrationSet;

// The user calibration block a smart sensor keeps in its memory, 488 bytes
// little-endian: signature 0x74C5, size, four 112-byte records for the
// polynomial calibrations of slots 0 to 3 (input and result unit, count of
// coefficients with 0 for an empty slot, eight coefficients, milliseconds
// since 1970 UTC, a name of up to 16 UTF-16 units) and four doubles of a
// two-point calibration at offset 456.
class SensorCalibrationBlock {
public:
    static constexpr int Size = 488;
    static constexpr quint16 Signature = 0x74C5;
    static constexpr int SlotCount = 4;
    static constexpr int MaxStoredCoefficients = 8;
    static constexpr int TwoPointOffset = 456;

    // The slots' calibrations with at most eight coefficients, the others
    // left empty; the two-point values (four, null: zeros) at the end.
    static QByteArray Encode(const PolynomialCalibrationSet& calibrations, const double* twoPoint);
    // False, with nothing changed, when the bytes are short or lack the
    // signature. Otherwise every record with 1 to 8 coefficients replaces
    // its slot (the others keep theirs) and the four two-point values are
    // copied into twoPoint when given.
    static bool Decode(const quint8* bytes, int size, PolynomialCalibrationSet& calibrations, double* twoPoint);
};
