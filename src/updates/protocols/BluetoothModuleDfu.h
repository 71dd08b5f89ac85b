#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <vector>

#include "core/events/ZEvent.h"
#include "updates/protocols/BcspCodec.h"

class QuadrinDriver;

// Replaces the firmware of an interface's classic Bluetooth module: USB
// DFU requests inside BCSP packets on channel 12, through the wired link's
// pass-through to the module's serial port. Runs on the update flow's
// thread; its waits go through the process clock.
class BluetoothModuleDfu {
public:
    // 0 to 100 while Run goes.
    ZEvent<int, ZNullTypelist> Progress;

    enum State { kStart = 0, kLinkSetUp = 1, kDownloading = 2, kFinishing = 3, kComplete = 4 };
    // DFU states the module reports.
    enum DfuState { kAppIdle = 0, kAppDetach = 1, kDfuIdle = 2, kDfuDownloadIdle = 5, kDfuError = 10 };

    struct DfuStatus {
        int status = 0;
        int pollTimeout = 0;
        int state = 0;
        int stringIndex = 0;
    };

    static constexpr int kReceiveBytes = 2048;
    static constexpr int kBlockBytes = 1023;
    static constexpr int kRequestMilliseconds = 2000;
    static constexpr int kLinkSetUpMilliseconds = 10000;

    // Binds the link (not owned), forgets the file and every sequence
    // number, and drains the module's output.
    void SetDriver(QuadrinDriver* link);
    // Reads the .dfu file and checks its suffix; a file that fails is
    // refused (false, logged) so the module never leaves its application.
    bool OpenFile(const QString& path);
    // The whole upgrade; false at once without an open file or a link.
    bool Run();
    bool ProcessPackets();
    bool EnterDfuMode();
    bool DfuGetStatus(DfuStatus& status);
    bool DfuDownload(int block, const quint8* data, int count);
    // One request on channel 12 and its reply, within kRequestMilliseconds.
    // A module-to-host request takes at most `count` reply bytes into
    // `data`.
    bool DfuRequest(bool toHost, bool classRequest, int code, int value, int index, quint8* data, int count,
                    int* received);
    // True when a whole packet with a good CRC came; false after a silent
    // read.
    bool ReadPacket(BcspPacket& packet);
    bool WritePacket(const BcspPacket& packet);
    void Drain();

    int GetState() const { return m_state; }

private:
    bool EchoLinkMessage(const BcspPacket& packet);
    bool DownloadNextBlock();
    bool Finish();
    void RaiseProgress(int percent) { Progress.Raise(percent); }
    bool SendRequest(bool toHost, bool classRequest, int code, int value, int index, const quint8* data,
                     int count);
    bool Acknowledge(const BcspPacket& packet);

    QuadrinDriver* m_link = nullptr;
    std::vector<quint8> m_frame;
    std::array<quint8, kReceiveBytes> m_receiveBuffer{};
    int m_received = 0;
    int m_readPos = 0;
    BcspDecoder m_decoder;
    int m_txSeq = 0;
    int m_ackToSend = 0;
    int m_lastRxSeq = -1;
    int m_state = kStart;
    int m_block = 0;
    int m_length = 0;
    int m_sent = 0;
    int m_lastProgress = 0;
    // The file without its suffix, which is not sent.
    QByteArray m_image;
    bool m_hasFile = false;
};
