#pragma once

#include "hardware/wired/ISerialPort.h"

// The byte-stream operations the older interfaces' protocols need of a
// serial line, with the serial layer's names and arguments. A line that
// offers them derives from this face; once ISerialPort itself declares
// them, this face reduces to an alias of it.
class SerialLinePort : public ISerialPort {
public:
    // Parity 0 none, 1 even, 2 odd.
    virtual bool Configure(int baud, int parity, int dataBits, int stopBits) = 0;
    virtual void Flush() = 0;
    // Drops what was received and not read yet.
    virtual void PurgeReceive() = 0;
    virtual void PurgeTransmit() = 0;
    // Up to length bytes within the time-out (0: what is there); a short
    // count is success. The count pointer may be null.
    virtual bool ReadData(char* buffer, unsigned length, int* bytesRead, int timeoutMs) = 0;
    // True only when every byte went out.
    virtual bool WriteData(const char* buffer, unsigned length) = 0;

    // The line behind a port handed over by the manager; null when the
    // port offers no byte stream.
    static SerialLinePort* Of(ISerialPort* port) { return dynamic_cast<SerialLinePort*>(port); }
};
