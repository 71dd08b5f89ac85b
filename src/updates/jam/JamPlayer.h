#pragma once

#include <QtCore/QtGlobal>

#include <cstddef>
#include <vector>

class JamInterpreter;

// The Jam STAPL player's state that the entry and the interpreter's
// callbacks share: the program being run and the read position in it. The
// JTAG pins are driven by the derived player (CJam).
class CJAM {
public:
    // The interpreter is not owned; by default the process's stand-in.
    CJAM();
    explicit CJAM(JamInterpreter& interpreter);
    virtual ~CJAM() = default;
    CJAM(const CJAM&) = delete;
    CJAM& operator=(const CJAM&) = delete;

    JamInterpreter& Interpreter() const { return m_interpreter; }

    // The next program byte, 0 to 255, or -1 at the end.
    int ReadByte();
    // -1 for an offset outside the program, else 0 with the position moved.
    int Seek(int offset);
    // Logs the frequency when verbose; 0.
    int SetFrequency(long hertz);
    // One clock of the JTAG pins; the TDO bit.
    virtual int JtagIo(int tms, int tdi) = 0;
    // `count` bits of both strings out, the captured TDO bits into `tdo`
    // when given; 0.
    virtual int JtagShift(int count, const quint8* tms, const quint8* tdi, quint8* tdo) = 0;

    // The program while RunJamPlayer runs it (empty otherwise).
    const quint8* ProgramBytes() const { return programBytes.data(); }
    int ProgramSize() const { return programSize; }

private:
    friend int RunJamPlayer(CJAM& player, int argc, const char* const argv[]);
    void ReleaseProgram();

    JamInterpreter& m_interpreter;
    std::vector<quint8> programBytes;
    int programSize = 0;
    int readPos = 0;
};

// The player's command-line front end: options (-a action, -d var=val,
// -h, -m buffer bytes, -v), the program file, its CRC, the execution, all
// reported to the log. A program whose CRC does not match the one it
// states is not run. 0 success; 1 a usage, argument, file or memory
// problem or a CRC mismatch; 100 + the interpreter's error code; 200 + the program's exit
// code.
int RunJamPlayer(CJAM& player, int argc, const char* const argv[]);

// Whether the last RunJamPlayer was given -v (shared by every player run).
bool IsJamPlayerVerbose();

// The interpreter's report of an exported value; logged when verbose.
void JamExportInteger(const char* key, long value);
// Plain allocation and release for the interpreter.
void* JamMalloc(std::size_t size);
void JamFree(void* block);
