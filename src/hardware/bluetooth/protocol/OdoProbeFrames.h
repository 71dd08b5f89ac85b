#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <array>

// Modbus RTU frames (slave 1) to the optical dissolved-oxygen probe inside a
// wireless sensor, and the checks of its answers. Registers are big-endian;
// the CRC (CRC-16/MODBUS) goes low byte first.
namespace OdoProbe {

constexpr int CapGroupCount = 3;
constexpr int CapCoefficientCount = 9;
constexpr int LongestFrame = 29;

struct Frame {
    std::array<quint8, LongestFrame> bytes{};
    int length = 0;
};

// Reads the two version registers from 0x0700.
Frame GetVersionsFrame();
// Reads the seven serial-number registers from 0x0900.
Frame GetSerialNumberFrame();
// Writes one group of the cap coefficients as single-precision values.
Frame WriteCapCoefficientFrame(int group, const double* coefficients);
// The high byte of a group's first register, which its answer repeats.
quint8 CapGroupStartRegisterHigh(int group);

// The probe's answers may come with a zero byte in front; the rest counts.
// Answers too short for a field read nothing and answer false.
bool ParseVersionsAnswer(const quint8* answer, int length, int& version1, int& version2);
bool ParseSerialNumberAnswer(const quint8* answer, int length, QString& serial);

enum class CapAnswer { Accepted, AcceptedWithBadCrc, Unreadable, WrongRegister };
// received and expected give the register byte of a wrong answer, or the
// CRCs of an answer accepted with a bad one.
CapAnswer CheckCapCoefficientAnswer(int group, const quint8* answer, int length, int& received, int& expected);

}  // namespace OdoProbe
