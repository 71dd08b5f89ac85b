#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

class CJAM;

// The three calls the player entry makes into a Jam STAPL interpreter. The
// interpreter is an outside component; the program carries a stand-in
// (UnbuiltJamInterpreter) and tests give scripted ones.
class JamInterpreter {
public:
    // CheckCrc codes the entry tells apart; any other is an error.
    static constexpr int kCrcMatched = 0;
    static constexpr int kCrcNotFound = 4;
    static constexpr int kCrcMismatch = 9;

    struct CrcResult {
        int code = kCrcNotFound;
        quint16 expected = 0;
        quint16 actual = 0;
    };
    struct Execution {
        int errorCode = 0;
        long errorLine = 0;
        int exitCode = 0;
    };

    virtual ~JamInterpreter() = default;

    virtual CrcResult CheckCrc(const quint8* program, int size) = 0;
    // The NOTE field number `index` of the program (texts of up to 256
    // characters); false when there is none.
    virtual bool GetNoteField(const quint8* program, int size, int index, QString* key, QString* value) = 0;
    // Runs the program's action; the interpreter reads the program and
    // drives the JTAG pins through `player`. `workBuffer` is null when
    // memory is allocated as needed.
    virtual Execution Execute(CJAM& player, quint8* workBuffer, int workBufferSize, const QString& action,
                              const QStringList& initialisations) = 0;
    // The interpreter's text for a nonzero error code up to 22.
    virtual QString ErrorText(int errorCode) const = 0;
    // Why no program can run at all; empty when it can. A flow asks before
    // it puts a device into the state the programming needs.
    virtual QString Unavailability() const { return {}; }
};
