#pragma once

#include <QtCore/QtGlobal>

#include <array>

// The link to one wireless sensor over Bluetooth LE. The sensor model uses
// the probe's non-volatile records and the optical dissolved-oxygen cap
// coefficients; until the Bluetooth layer drives a device every command
// answers that the probe did not take it.
class QuarvoBLEDriver {
public:
    // Nine coefficients, then the check value.
    using OdoCapCoefficients = std::array<double, 10>;

    virtual ~QuarvoBLEDriver() = default;

    // Reads at most maxBytes (1 to 16) of the record into buffer; count gets
    // the number of bytes the probe returned.
    virtual bool ReadNvr(int /*recordTag*/, quint8* /*buffer*/, int /*maxBytes*/, int* /*count*/) { return false; }
    // Writes length (1 to 16) bytes as the record.
    virtual bool WriteNvr(int /*recordTag*/, const quint8* /*bytes*/, int /*length*/) { return false; }
    virtual bool WriteOdoCapCoefficients(const OdoCapCoefficients& /*values*/) { return false; }
};
