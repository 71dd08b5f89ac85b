#pragma once

#include <QtCore/QtGlobal>

#include <vector>

class QuarvoSensor;

// The rest of a bus adapter's triggered burst, which over the radio spans
// several polls: once its marker was found, every byte that comes is
// sample data until the burst's length is reached, so a sample byte that
// looks like a marker is never taken for a second trigger. A sample cut
// between two polls is kept and decoded when its last byte comes.
class AdapterBurst {
public:
    // A burst of totalBytes of samples of sampleSize bytes begins.
    void Begin(int totalBytes, int sampleSize);
    // Drops what is left of a burst: a new trigger is armed.
    void Clear();
    // Bytes of the burst are still to come.
    bool IsOpen() const { return m_remaining > 0; }
    // Decodes the burst's share of the bytes into the sensor, whole samples
    // only; answers true when this completed the burst.
    bool Take(QuarvoSensor& sensor, const quint8* bytes, int count);

private:
    int m_remaining = 0;
    int m_sampleSize = 1;
    // The start of a sample the last poll cut; allocated by Begin only.
    std::vector<quint8> m_cut;
    int m_cutBytes = 0;
};
