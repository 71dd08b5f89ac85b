#pragma once

#include <QtCore/QByteArray>

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/usb/SimulatedUsbBus.h"

namespace FirmwareSim {

// An interface whose controller passes bytes to and from a classic
// Bluetooth module of the iWRAP kind (request 0xFB at index 0x1400) and sets
// the module port's parity (0x2700) and boot pin (0x2800). In its
// application the module takes "BOOT 0001\r\n"; at even parity it then
// speaks BCSP: it sends SYNC, answers SYNC with SYNC RESP and CONF, and CONF
// with CONF RESP, and takes DFU requests on channel 12 (detach, download,
// get status, clear status, abort, the vendor reset that restarts it in DFU
// mode). Its own BCSP code is written apart from the program's, with a
// bitwise CRC, so the two check each other.
class SimulatedIwrapModule final : public Platform::SimulatedUsbDevice {
public:
    static constexpr int kVendorId = 0x0945;

    explicit SimulatedIwrapModule(int productId);

    // ---- Platform::SimulatedUsbDevice ----
    std::array<std::uint8_t, 18> Descriptor() const override;
    bool OnControlIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, std::uint8_t* buffer,
                     int length, int& actual) override;
    bool OnControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const std::uint8_t* data,
                      int length) override;
    bool OnBulk(std::uint8_t, std::uint8_t*, int, int&) override { return false; }

    // ---- iWRAP text ----
    // What INFO answers (by default a version line "WRAP THOR AI (5.0.2
    // build 1200)"); the settings SET lists (by default an address and a
    // name).
    void SetInfoAnswer(const QByteArray& answer);
    void SetSettingLines(const QByteArray& lines);
    // Settings starting so are answered but not kept.
    void IgnoreSettingsStartingWith(const QByteArray& prefix);
    QByteArray SettingLines() const;
    int PairingClears() const;

    // ---- Faults ----
    // The DFU state the module reports first (10: an earlier error).
    void SetInitialDfuState(int state);
    // The next n replies go out first with a broken CRC, then again sound.
    void CorruptNextReplies(int n);
    // Every reply is sent twice under the same sequence number.
    void SetDuplicateReplies(bool duplicate);
    // Nothing comes back at all.
    void SetSilent(bool silent);
    // Get-status replies announce one byte more than they carry.
    void SetOversizedStatus(bool oversized);

    // ---- What happened ----
    // The firmware downloaded, block by block; complete after the empty
    // block.
    std::vector<int> BlockSizes() const;
    QByteArray Downloaded() const;
    bool IsManifested() const;
    // DFU request codes in arrival order (vendor reset as 0x107).
    std::vector<int> RequestCodes() const;
    int AcknowledgementsReceived() const;
    int Restarts() const;
    // Frames the module sent and got back on the link channel.
    std::vector<QByteArray> LinkFramesSent() const;
    std::vector<QByteArray> LinkFramesReceived() const;
    std::vector<int> ParityChanges() const;
    std::vector<int> BootPinChanges() const;
    QByteArray TextReceived() const;

private:
    struct Packet {
        std::vector<std::uint8_t> payload;
        int channel = 0;
        int seq = 0;
        int ack = 0;
        bool reliable = false;
    };

    void TakeHostBytes(const std::uint8_t* data, int length);
    void TakeTextLine(const QByteArray& line);
    void TakeFrame(const QByteArray& frame);
    void TakeDfuRequest(const Packet& packet);
    void Send(const Packet& packet, bool corrupt = false);
    void Reply(const Packet& request, const std::vector<std::uint8_t>& payload);
    void StartLink();

    const int m_productId;
    mutable std::mutex m_mutex;

    QByteArray m_output;
    QByteArray m_text;
    QByteArray m_line;
    QByteArray m_infoAnswer = "WRAP THOR AI (5.0.2 build 1200)\r\nCopyright (c) 2003-2012 Simulated\r\nREADY.\r\n";
    std::vector<QByteArray> m_settings = {"SET BT BDADDR 00:07:80:12:0a:bc", "SET BT NAME WT12-Module"};
    QByteArray m_ignoredPrefix;
    int m_pairingClears = 0;
    bool m_bootAsked = false;
    bool m_bcsp = false;
    bool m_inDfuMode = false;
    int m_parity = 0;
    QByteArray m_frame;
    bool m_inFrame = false;

    int m_dfuState = 0;
    int m_seq = 0;
    int m_lastHostSeq = -1;
    Packet m_lastReply;

    int m_corruptReplies = 0;
    bool m_duplicates = false;
    bool m_silent = false;
    bool m_oversizedStatus = false;

    std::vector<int> m_blockSizes;
    QByteArray m_downloaded;
    bool m_manifested = false;
    std::vector<int> m_requestCodes;
    int m_acks = 0;
    int m_restarts = 0;
    std::vector<QByteArray> m_linkSent;
    std::vector<QByteArray> m_linkReceived;
    std::vector<int> m_parityChanges;
    std::vector<int> m_bootPinChanges;
};

}  // namespace FirmwareSim
