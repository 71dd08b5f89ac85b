#pragma once

#include <atomic>
#include <functional>

#include "hardware/wired/ISerialPort.h"

// The receive thread's loop that every byte-stream port runs: reads of up
// to 100 bytes with a 100 ms time-out handed to the sink until stop is set;
// a failed read logs "Serial thread recv failed: err=" with lastError(),
// closes the port and tells the sink (code 1).
void RunSerialReceiveLoop(ISerialPort& port, const std::atomic<bool>& stop,
                          const std::atomic<ISerialPortEvents*>& sink, const std::function<int()>& lastError);

// Logs every received block with its bytes while set; off unless asked for.
void SetSerialTrace(bool on);
bool IsSerialTraceOn();
