#pragma once

#include <QtCore/QtGlobal>

// CRC-16/MODBUS: reflected polynomial 0xA001, initial value 0xFFFF, no final
// XOR. The wireless sensors check their probe answers and the optical
// dissolved-oxygen cap coefficients with it.
quint16 Crc16Modbus(const quint8* bytes, int count);
