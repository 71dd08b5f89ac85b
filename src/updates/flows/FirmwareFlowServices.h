#pragma once

#include <QtCore/QString>

class FirmwarePause;
class JamInterpreter;

// What the update flows take from the program around them. Tests give a
// pause on a simulated clock, a scripted interpreter and folders of their
// own.
struct FirmwareFlowServices {
    // Every pause of a flow and of the writers it drives; null sleeps for
    // real.
    FirmwarePause* pause = nullptr;
    // Runs the programmable logic's .jam files; null for the program's
    // stand-in.
    JamInterpreter* jamInterpreter = nullptr;
    // Empty: the resources' firmware and sensors folders, and the interface
    // language.
    QString firmwareFolder;
    QString sensorsFolder;
    QString languageAbbreviation;
};
