/*
 * Turns operations on the interface into vendor requests and moves the sample stream from the
 * device into a ring buffer. Requests pass through RequestIn or RequestOut to the attached driver,
 * with RequestInWhole on top for replies that must arrive complete. The stream has its own path:
 * ReadStreamOnce, StoreStreamBytes and ConfirmStop are the reader's side, while StartStream,
 * StopStream and ReadSamples serve the consumer. Both sides meet in the ring, guarded by
 * m_ringMutex, and in atomic flags, with condition variables for waking the reader and confirming
 * a stop. Parameter writes may collect in m_batch and leave together.
 */
#include "hardware/wired/universal/Nx630Driver.h"

#include "hardware/wired/universal/Nx630Parameters.h"
#include "hardware/wired/universal/Nx630Thread.h"
#include "hardware/wired/usb/UsbDriver.h"
#include "hardware/wired/usb/ble/BleUsbDriver.h"

#include <QtCore/QDebug>

#include <chrono>
#include <cstring>

namespace {

constexpr std::uint8_t Nx630ParameterRequest = 0x61;
constexpr std::uint8_t Nx630BatchRequest = 0x62;
constexpr std::uint8_t Nx630TunnelStreamRequest = 0x08;
constexpr int Nx630TunnelProductId = 14;
constexpr int Nx630MaxRequestLength = 0xFFFF;
constexpr int Nx630StopConfirmMs = 1000;

std::uint32_t Nx630Word(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

void PutNx630Word(std::uint32_t value, std::uint8_t* bytes)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = std::uint8_t(value >> (8 * i));
}

std::uint16_t AddressLowHalf(std::uint32_t address)
{
    return std::uint16_t(address & 0xFFFF);
}

std::uint16_t AddressHighHalf(std::uint32_t address)
{
    return std::uint16_t(address >> 16);
}

// The length field of a USB control request has 16 bits, so a longer buffer can't be described in
// one request and is refused before it reaches the driver.
bool IsNx630RequestLength(int length)
{
    return length >= 0 && length <= Nx630MaxRequestLength;
}

}  // namespace

Nx630Driver::Nx630Driver(Nx630Pause& pause)
    : m_pause(pause),
      m_device(&UsbDriver::Null()),
      m_thread(std::make_unique<Nx630Thread>(*this))
{
    m_ring.Init(RingCapacity);
    // Started last: the thread object is created before the ring, locks and flags, which are
    // declared after it, so it may run only once they exist and the ring has its size.
    m_thread->start(QThread::InheritPriority);
}

Nx630Driver::~Nx630Driver()
{
    {
        // m_quit changes under the mutex that StopStream waits with, so a waiter can't test it,
        // miss the notification and then sleep on.
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_quit.store(true);
        m_wake.notify_all();
        m_stopConfirmed.notify_all();
    }
    Device().AbortPipe(StreamPipe);
    // The join must finish inside this body, because the ring and the locks are destroyed before
    // m_thread.
    m_thread->Join();
}

// ---- Device ----

UsbDriver& Nx630Driver::Device() const
{
    // m_device is never null, since the null driver stands in for a missing one; callers can use
    // the result without a check.
    return *m_device.load();
}

void Nx630Driver::SetUsbDriver(UsbDriver* driver)
{
    // The exchange comes before the abort, so once the old transfer ends, the reader's next one
    // loads the new device.
    UsbDriver* previous = m_device.exchange(driver ? driver : &UsbDriver::Null());
    if (previous == driver)
        return;
    previous->AbortPipe(StreamPipe);
    // The reader may still be in a transfer on the previous device.
    std::lock_guard<std::mutex> wait(m_transferMutex);
}

UsbDriver* Nx630Driver::GetUsbDriver() const
{
    UsbDriver* device = m_device.load();
    return device == &UsbDriver::Null() ? nullptr : device;
}

bool Nx630Driver::RequestIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, void* buffer,
                            int length, int* actual)
{
    if (!IsNx630RequestLength(length))
        return false;
    return Device().VendorRequestIn(request, value, index, buffer, length, actual);
}

bool Nx630Driver::RequestOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const void* data,
                             int length)
{
    if (!IsNx630RequestLength(length))
        return false;
    return Device().VendorRequestOut(request, value, index, data, length);
}

// A reply shorter than asked is a failure: the caller reads the whole of it.
bool Nx630Driver::RequestInWhole(std::uint8_t request, std::uint16_t value, std::uint16_t index, void* buffer,
                                 int length)
{
    // Stays 0 if the driver reports no count, which fails any request for one byte or more.
    int actual = 0;
    return RequestIn(request, value, index, buffer, length, &actual) && actual == length;
}

// ---- Stream ----

void Nx630Driver::WakeReader()
{
    std::lock_guard<std::mutex> lock(m_wakeMutex);
    m_wake.notify_all();
}

void Nx630Driver::ClearRing()
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    m_ring.Clear();
}

// Everything left from the last stream is cleared before the start request. Clearing the flags
// after m_streaming is set could wipe out an overflow or error that the reader has just recorded.
bool Nx630Driver::StartStream(int mode)
{
    Device().ResetPipe(StreamPipe);
    ClearRing();
    m_stopPending.store(false);
    m_overflow.store(false);
    m_readError.store(false);
    // The stream counts as running only when the device accepted the request; the reader is woken
    // after the flag is set, so it finds the new state.
    m_streaming.store(RequestOut(0x82, std::uint16_t(mode), 0, nullptr, 0));
    WakeReader();
    return m_streaming.load();
}

// The stop request goes out even when no stream is known to run, which also covers a device that
// was already streaming when it was attached. The result is true whether or not the device
// accepted it.
bool Nx630Driver::StopStream()
{
    RequestOut(0x83, 0, 0, nullptr, 0);
    if (m_streaming.load()) {
        std::unique_lock<std::mutex> lock(m_wakeMutex);
        m_stopPending.store(true);
        m_wake.notify_all();
        // Waiting releases m_wakeMutex, which ConfirmStop needs. The wait ends on the
        // confirmation, on shutdown, or after 1,000 ms.
        m_stopConfirmed.wait_for(lock, std::chrono::milliseconds(Nx630StopConfirmMs), [this] {
            return !m_stopPending.load() || !m_streaming.load() || m_quit.load();
        });
        m_stopPending.store(false);
        // Without the reader's word the stream still ends here, so it does
        // not feed a buffer nobody reads.
        m_streaming.store(false);
    }
    // Done last, so that bytes stored while waiting for the reader don't show up as samples of a
    // later stream.
    ClearRing();
    return true;
}

bool Nx630Driver::ReadSamples(std::uint8_t* buffer, int size, int& count)
{
    count = 0;
    {
        std::lock_guard<std::mutex> lock(m_ringMutex);
        m_ring.Get(buffer, size, &count, 1);
    }
    // An empty read is still a success while streaming. Once the stream has ended, the result
    // stays true until the remaining bytes are taken, so false marks the end of the data.
    return count > 0 || m_streaming.load();
}

int Nx630Driver::BytesWaiting() const
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    return m_ring.Count();
}

bool Nx630Driver::ReadStreamOnce(std::uint8_t* buffer, int& got)
{
    got = 0;
    // Held for the whole transfer, with the device loaded under it. SetUsbDriver takes the same
    // lock after swapping the pointer, so when it returns the old device is no longer in use here.
    std::lock_guard<std::mutex> transfer(m_transferMutex);
    UsbDriver* device = m_device.load();
    if (device == &UsbDriver::Null())
        return false;
    // This product behind a BleUsbDriver delivers its stream through a vendor request instead of
    // the bulk pipe; both the id and the type must match.
    if (device->GetProductId() == Nx630TunnelProductId && dynamic_cast<BleUsbDriver*>(device)) {
        const bool read = device->VendorRequestIn(Nx630TunnelStreamRequest, 0, 0, buffer, TransferSize, &got);
        // An empty answer is not an error. The pause keeps the reader from repeating the request
        // at once, and m_transferMutex stays held during it.
        if (read && got == 0)
            m_pause.Pause(100);
        return read;
    }
    return device->ReadPipe(StreamPipe, buffer, TransferSize, &got);
}

void Nx630Driver::StoreStreamBytes(const std::uint8_t* bytes, int count)
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    // A block is stored whole or not at all. With a full transfer of 16,384 bytes, 245,739 waiting
    // bytes still pass, but 245,740 reach 262,144 and the block is dropped. The overflow flag then
    // stays set until the next StartStream, and the stream is asked to stop.
    if (m_ring.Count() + 20 + count >= RingCapacity) {
        m_stopPending.store(true);
        m_overflow.store(true);
        return;
    }
    m_ring.Put(bytes, count);
}

// The reader's answer to a pending stop. Both flags change under m_wakeMutex, so StopStream sees
// them together when it wakes.
void Nx630Driver::ConfirmStop()
{
    std::lock_guard<std::mutex> lock(m_wakeMutex);
    m_stopPending.store(false);
    m_streaming.store(false);
    m_stopConfirmed.notify_all();
}

// ---- Parameters ----

bool Nx630Driver::SendBatch()
{
    if (m_batch.empty())
        return true;
    // Each collected write takes two words, or 8 bytes. RequestOut refuses more than 65,535 bytes,
    // so one batch can carry at most 8,191 writes.
    std::vector<std::uint8_t> bytes(m_batch.size() * 4);
    for (std::size_t i = 0; i < m_batch.size(); ++i)
        PutNx630Word(m_batch[i], bytes.data() + 4 * i);
    // Emptied before sending, so a batch that fails is lost rather than repeated with the next
    // one.
    m_batch.clear();
    return RequestOut(Nx630BatchRequest, 0, 0, bytes.data(), int(bytes.size()));
}

// While batching, true means only that the write was collected; a failure on the device shows when
// the batch is sent.
bool Nx630Driver::SetParameter(int channel, int parameter, std::uint32_t value)
{
    if (m_batching) {
        // The parameter goes in the high half and the channel in the low half: parameter 2 on
        // channel 35 becomes 0x00020023, followed by the value.
        m_batch.push_back(std::uint32_t(parameter) << 16 | std::uint32_t(channel & 0xFFFF));
        m_batch.push_back(value);
        return true;
    }
    // Sending the older writes first keeps the order in which they were made. If that fails, this
    // value is still sent, but the result is false.
    const bool flushed = SendBatch();
    std::uint8_t bytes[4];
    PutNx630Word(value, bytes);
    return RequestOut(Nx630ParameterRequest, std::uint16_t(channel), std::uint16_t(parameter), bytes, 4) && flushed;
}

bool Nx630Driver::FlushParameters()
{
    return SendBatch();
}

// Doesn't send a waiting batch, so reading back a collected write needs FlushParameters first.
bool Nx630Driver::ReadParameter(int channel, int parameter, std::uint32_t& value)
{
    std::uint8_t bytes[4] = {};
    value = 0;
    if (!RequestInWhole(Nx630ParameterRequest, std::uint16_t(channel), std::uint16_t(parameter), bytes, 4))
        return false;
    value = Nx630Word(bytes);
    return true;
}

// A failure can't be told from a real 0; use ReadParameter where that matters.
std::uint32_t Nx630Driver::ReadParameterOrZero(int channel, int parameter)
{
    std::uint32_t value = 0;
    ReadParameter(channel, parameter, value);
    return value;
}

bool Nx630Driver::SetPeriod(int channel, double seconds)
{
    // The encoding picks the parameter id as well as the value, so two periods may be written to
    // different parameters.
    const Nx630Parameter::PeriodSetting setting = Nx630Parameter::EncodePeriod(seconds);
    return SetParameter(channel, setting.id, setting.value);
}

std::uint32_t Nx630Driver::GetPortStates()
{
    return ReadParameterOrZero(0, Nx630Parameter::PortStates);
}

std::uint32_t Nx630Driver::GetDigitalInputState(int channel)
{
    return ReadParameterOrZero(channel, Nx630Parameter::DigitalInputState);
}

std::uint32_t Nx630Driver::GetDigitalInputStates()
{
    // 23 is the first digital channel of the larger model, as 35 in GetOvercurrent is its first
    // output.
    return ReadParameterOrZero(23, Nx630Parameter::DigitalInputStates);
}

bool Nx630Driver::GetOvercurrent()
{
    return ReadParameterOrZero(35, Nx630Parameter::Overcurrent) != 0;
}

// ---- Requests ----

bool Nx630Driver::ResetSampling()
{
    return RequestOut(0x60, 0, 0, nullptr, 0);
}

bool Nx630Driver::SetScanList(const std::uint8_t* bytes, int count)
{
    return RequestOut(0x65, 0, 0, bytes, count);
}

bool Nx630Driver::ReadStatusBlock(std::array<std::uint8_t, StatusBlockSize>& block)
{
    block.fill(0);
    return RequestInWhole(0x66, 0, 0, block.data(), StatusBlockSize);
}

// A query and its answer share request 0x67, so the write must come first. The id is in bytes 4
// and 5, low byte first.
int Nx630Driver::ReadRearPanelIDOnce()
{
    static constexpr std::uint8_t query[7] = {0x03, 0, 0, 0, 0, 0, 0};
    if (!RequestOut(0x67, 0, 0, query, int(sizeof query))) {
        qWarning("ReadRearPanelID: Read request Failed");
        return -1;
    }
    std::uint8_t answer[8] = {};
    if (!RequestInWhole(0x67, 0, 0, answer, int(sizeof answer))) {
        qWarning("ReadRearPanelID: Read response request Failed");
        return -1;
    }
    return answer[4] | answer[5] << 8;
}

int Nx630Driver::ReadRearPanelID()
{
    return StableRead([this](int& id) {
        id = ReadRearPanelIDOnce();
        // A failed exchange (-1) and the reading 0xFFFF both count as failures, so neither can
        // become the stable value.
        return id >= 0 && id != 0xFFFF;
    });
}

int Nx630Driver::ReadSensorId(int port)
{
    return StableRead([this, port](int& id) {
        std::uint8_t bytes[2] = {};
        if (!RequestInWhole(0x01, std::uint16_t(port), 0, bytes, 2))
            return false;
        id = bytes[0] | bytes[1] << 8;
        return true;
    });
}

// Four equal values in a row, 50 ms apart; failures wait 100, 100 and
// 1,000 ms, the fourth gives up, and so does the tenth attempt.
int Nx630Driver::StableRead(const std::function<bool(int&)>& readOnce)
{
    int previous = 0;
    // Without this flag a first reading of 0 would match the initial value of previous and count
    // as a repeat.
    bool havePrevious = false;
    int matches = 0;
    int failures = 0;
    for (int attempt = 0; attempt < RearPanelRetries; ++attempt) {
        int value = 0;
        if (!readOnce(value)) {
            // Failures add up over the whole call and are not reset by a good reading. They also
            // leave previous and matches alone, so equal readings on both sides of a failure still
            // count as a row.
            if (++failures >= 4)
                return 0;
            m_pause.Pause(failures < 3 ? 100 : 1000);
            continue;
        }
        // Counts repeats, not readings: 7, 7, 9, 9, 9, 9 gives 0, 1, 0, 1, 2, 3 and returns 9 on
        // the sixth attempt.
        matches = havePrevious && value == previous ? matches + 1 : 0;
        if (matches == 3)
            return value;
        previous = value;
        havePrevious = true;
        m_pause.Pause(50);
    }
    return 0;
}

// The same request as in ReadSensorId, which takes just the first two bytes, so a datasheet begins
// with the sensor id.
bool Nx630Driver::ReadDatasheet(int port, std::uint8_t* buffer, int length)
{
    return RequestInWhole(0x01, std::uint16_t(port), 0, buffer, length);
}

// Accepts a short reply, unlike the reads through RequestInWhole; the caller has to check count.
bool Nx630Driver::ReadChannel(int channel, std::uint8_t* buffer, int length, int& count)
{
    count = 0;
    return RequestIn(0x21, std::uint16_t(channel), 0, buffer, length, &count);
}

bool Nx630Driver::SensorCommand(int port, const std::uint8_t* bytes, int length)
{
    return RequestOut(0xC6, std::uint16_t(port), 0, bytes, length);
}

bool Nx630Driver::SensorResponse(int port, std::uint8_t* buffer, int length)
{
    return RequestInWhole(0xC6, std::uint16_t(port), 0, buffer, length);
}

bool Nx630Driver::SendRequest02(int value, const std::uint8_t* bytes, int length)
{
    return RequestOut(0x02, std::uint16_t(value), 0, bytes, length);
}

bool Nx630Driver::ReadMemory(std::uint32_t address, std::uint8_t* buffer, int length)
{
    // Address 0x00012345 travels as value 0x2345 and index 0x0001.
    return RequestInWhole(0xA0, AddressLowHalf(address), AddressHighHalf(address), buffer, length);
}

bool Nx630Driver::WriteMemory(std::uint32_t address, const std::uint8_t* bytes, int length)
{
    return RequestOut(0xA0, AddressLowHalf(address), AddressHighHalf(address), bytes, length);
}

bool Nx630Driver::ReadCalibrationBlock(std::array<std::uint8_t, CalibrationRecordSize>& record)
{
    record.fill(0);
    // The two checks run only after a complete read. On a mismatch the result is false, yet the
    // record keeps the bytes that arrived.
    return RequestInWhole(0xA1, 0xF000, 0xD41F, record.data(), CalibrationRecordSize) &&
           Nx630Word(record.data()) == CalibrationMagic &&
           Nx630Word(record.data() + 4) == std::uint32_t(CalibrationRecordSize);
}

bool Nx630Driver::SendRequestA2(const std::array<std::uint32_t, 4>& words)
{
    std::uint8_t bytes[16];
    for (int i = 0; i < 4; ++i)
        PutNx630Word(words[std::size_t(i)], bytes + 4 * i);
    return RequestOut(0xA2, 0, 0, bytes, int(sizeof bytes));
}

// An answer of 0 looks the same as a failed request.
std::uint32_t Nx630Driver::QueryA3(std::uint32_t byteCount)
{
    std::uint8_t bytes[4] = {};
    if (!RequestInWhole(0xA3, AddressLowHalf(byteCount), AddressHighHalf(byteCount), bytes, 4))
        return 0;
    return Nx630Word(bytes);
}

bool Nx630Driver::SendRequestA3(int value)
{
    return RequestOut(0xA3, std::uint16_t(value), 0, nullptr, 0);
}

bool Nx630Driver::SendRequestA5(int value)
{
    return RequestOut(0xA5, std::uint16_t(value & 0xFF), 0, nullptr, 0);
}

bool Nx630Driver::SendRequestA5Zero()
{
    return SendRequestA5(0);
}

// The address goes in value and index as for WriteMemory, and the length follows as four data
// bytes.
bool Nx630Driver::EraseBlock(std::uint32_t address, std::uint32_t length)
{
    std::uint8_t bytes[4];
    PutNx630Word(length, bytes);
    return RequestOut(0xA6, AddressLowHalf(address), AddressHighHalf(address), bytes, 4);
}

bool Nx630Driver::GetFirmwareVersion(int& major, int& minor, int& build)
{
    std::uint8_t bytes[3] = {};
    major = minor = build = 0;
    if (!RequestInWhole(0xF2, 0, 0, bytes, 3))
        return false;
    // The bytes are taken as signed, so 0xFF gives -1.
    major = std::int8_t(bytes[0]);
    minor = std::int8_t(bytes[1]);
    build = std::int8_t(bytes[2]);
    return true;
}
