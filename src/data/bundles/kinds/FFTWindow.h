#pragma once

// The window of newest samples an FFT bundle transforms, and the transform
// size N: which rows the next spectrum covers, when a spectrum is due, and
// how N follows the visible frequency range. Counts and comparisons are
// unsigned 32-bit, as the bundle's saved sizes are. N is always a power of
// two between the minimum and the maximum size.
class FFTWindow {
public:
    static constexpr unsigned MinimumSize = 16;
    // The transform buffer holds 16384 doubles: N may never pass this.
    static constexpr unsigned LargestSize = 8192;
    static constexpr unsigned DefaultSize = 512;
    static constexpr double BinsPerSpan = 220.0;
    // Update modes: 3 a spectrum of the newest rows on every change; 0, 1
    // and 2 a spectrum per block of new rows.
    static constexpr int EveryChangeMode = 3;

    // What a change of the source rows asks of the bundle.
    enum class Action {
        None,
        // Rows were dropped: empty the outputs and pass the change on.
        Clear,
        // Fill the buffer from the window and publish a spectrum, then
        // FinishSpectrum.
        Spectrum,
    };

    // Steps of a source change with its last row. restart: the collection
    // runs a fast monitor and the change is a burst, so the window starts
    // again from row 0.
    Action Advance(unsigned last, int reason, bool restart);
    void FinishSpectrum();

    // ---- Size choice ----
    // The size giving BinsPerSpan bins across the span at sampling
    // frequency fs; false when fs or the span give no finite, non-negative
    // size (the size then stays as it is). A size past 32 bits is the
    // largest unsigned.
    static bool TargetSize(double fs, double span, unsigned& target);
    // N towards the target; force also rounds when N is already above it.
    // Answers false when nothing but the range is to be stored (target equal
    // to N without force).
    bool ChooseSize(unsigned target, bool force);
    // m is brought to a power of two within [MinimumSize, LargestSize]
    // first; false when that equals the maximum (nothing happens). validTarget
    // false skips the growth towards the target.
    bool SetMaximumSize(unsigned m, unsigned target, bool validTarget);
    // The largest power of two not above the request, within the bounds.
    bool SetIdealSize(unsigned request);
    // Double or halve N within the bounds; false when N stays.
    bool Increase();
    bool Decrease();
    void ResetThreshold();

    // ---- Values read from a workbook, each brought into bounds ----
    void RestoreMaximumSize(long long m);
    void RestoreSize(long long n);
    void RestoreThreshold(long long c);
    void RestorePosition(long long p);
    void RestoreLastRow(long long l);

    void SetUpdateMode(int mode) { m_updateMode = mode; }
    // 0 -> 1 -> 2 -> 3, any other value -> 0.
    void CycleUpdateMode();
    void ClearPosition() { m_position = 0; }

    unsigned GetSize() const { return m_size; }
    unsigned GetMinimumSize() const { return m_minimumSize; }
    unsigned GetMaximumSize() const { return m_maximumSize; }
    unsigned GetThreshold() const { return m_threshold; }
    // P: the newest rows the next transform uses.
    unsigned GetPosition() const { return m_position; }
    // L: the last source row already seen.
    unsigned GetLastRow() const { return m_lastRow; }
    bool IsBuildingUp() const { return m_buildingUp; }
    bool IsRestartPending() const { return m_restartPending; }
    int GetUpdateMode() const { return m_updateMode; }

    // Power-of-two helpers, shared with the bundle's reading of sizes.
    static bool IsPowerOfTwo(unsigned long long n) { return n != 0 && (n & (n - 1)) == 0; }
    static unsigned FloorPowerOfTwo(unsigned long long n);

private:
    // Both flags that make the next qualifying change restart the window;
    // mode 0 also empties it when N grew.
    void MarkResized(unsigned oldSize);
    // |target - N| beyond a quarter of N and room below: the neighbour.
    bool IsFarFrom(unsigned target) const;

    unsigned m_minimumSize = MinimumSize;
    unsigned m_maximumSize = LargestSize;
    unsigned m_size = DefaultSize;
    unsigned m_threshold = MinimumSize;
    unsigned m_position = 0;
    unsigned m_lastRow = 0;
    bool m_buildingUp = true;
    bool m_restartPending = false;
    int m_updateMode = EveryChangeMode;
};
