#pragma once

#include <QtCore/QtGlobal>

#include <vector>

class QuarvoSensor;

// The rest of a bus adapter's triggered burst, which over the radio spans
// several polls: once its marker was found, every byte that comes is
// sample data until the burst's length is reached, so a sample byte that
// looks like a marker is never taken for a second trigger. A sample cut
// between two polls is kept and decoded when its last byte comes.
//
// A burst ends when its length is reached, at once when that length is 0,
// at the device's burst end, or after PollsWithoutBytesEndingABurst polls
// in a row brought none of its bytes: a short burst ends with what came.
// An ended burst stays ended until the next arming, so the bytes that
// still come are never searched for a second trigger.
class AdapterBurst {
public:
    // A second of the 50 ms data poll.
    static constexpr int PollsWithoutBytesEndingABurst = 20;

    // A burst of totalBytes of samples of sampleSize bytes begins.
    void Begin(int totalBytes, int sampleSize);
    // Drops what is left of a burst: a new trigger is armed.
    void Clear();
    // Bytes of the burst are still to come.
    bool IsOpen() const { return m_state == State::Open; }
    // The burst is over; no trigger is looked for until the next arming.
    bool HasEnded() const { return m_state == State::Ended; }
    // Decodes the burst's share of the bytes into the sensor, whole samples
    // only; a poll that brings none (count 0) counts towards the bound.
    void Take(QuarvoSensor& sensor, const quint8* bytes, int count);
    // The device said its burst is over.
    void End();

private:
    enum class State { Armed, Open, Ended };

    State m_state = State::Armed;
    int m_remaining = 0;
    int m_sampleSize = 1;
    int m_pollsWithoutBytes = 0;
    // The start of a sample the last poll cut; allocated by Begin only.
    std::vector<quint8> m_cut;
    int m_cutBytes = 0;
};
