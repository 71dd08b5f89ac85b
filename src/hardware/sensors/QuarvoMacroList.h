#pragma once

#include <QtCore/QtGlobal>

#include <vector>

class QuarvoMeasurement;
class QuarvoMeasurementMacro;
struct CustomTimerEvent;
struct MacroProcessingContext;

// The macros of one sensor's measurements, ordered so that every macro comes
// after the macros it reads; not owned (the measurements own their macros).
class QuarvoMacroList {
public:
    // Runs every macro once per sample of the packet, the samples timed
    // from startTime a period apart; each raw macro reads its bytes at its
    // offset within the sample, and a list that takes no bytes runs once.
    // Logged packets compute values without delivering. Then every delivery
    // buffer is flushed, unless delivery is held. When every macro can step
    // blocks (no macro reads another's value but through the same sample's
    // step), the whole samples run a macro at a time over blocks of them,
    // with the same results.
    void ProcessPacket(const quint8* data, int length, double period, double startTime, bool logged);
    // Runs every macro once for a custom-timer event.
    void ProcessTimerEvent(const CustomTimerEvent& event);
    // Drains the derivatives at the end of data.
    void FlushDerivatives();
    // Clearing the hold flushes every delivery buffer.
    void SetHoldDelivery(bool hold);
    bool IsDeliveryHeld() const { return m_holdDelivery; }

    std::vector<QuarvoMeasurementMacro*>& Macros() { return m_macros; }
    const std::vector<QuarvoMeasurementMacro*>& Macros() const { return m_macros; }

    // Whether every macro can step blocks, for the packets from now on.
    bool CanStepBlocks() const;

private:
    void PrepareDelivery(bool logged);
    // The block form over the packet's whole samples; answers the bytes
    // they take, and moves the context's time past them.
    qint64 ProcessWholeSamplesInBlocks(MacroProcessingContext& context, const quint8* data, qint64 sampleSize,
                                       qint64 samples);
    void FlushAll();

    std::vector<QuarvoMeasurementMacro*> m_macros;
    bool m_holdDelivery = false;
};

// Why LinkMacroList answered false, and the first measurement it concerns
// (-1 for none).
struct MacroLinkFault {
    enum class Kind { None, NoMeasurements, UnknownInput, InputCycle };
    Kind kind = Kind::None;
    int measurementId = -1;
};

// Builds the list from the sensor's measurements (datasheet order), gives
// each macro its byte offset in that order, links every macro's inputs and
// orders it. False for an input that names no measurement (that macro stays
// unlinked and yields nothing), for inputs that cannot be ordered (a cycle
// not through the macro itself: then no macro stays linked, so no walk over
// the inputs can go round) and for no measurements. Whatever the answer,
// the list holds every macro, so the sample size covers every offset.
bool LinkMacroList(QuarvoMacroList& list, const std::vector<QuarvoMeasurement*>& measurements,
                   MacroLinkFault* fault = nullptr);
// Bytes of one sample: the sum of the data sizes.
int GetSampleSize(const QuarvoMacroList& list);
QuarvoMeasurementMacro* FindMacroByMeasurementId(const QuarvoMacroList& list, int id);
// Marks the raw macros that bit k of mask selects (k counting the macros
// that take bytes) and every macro that reads one of them invalid, and
// lists their measurements.
bool CollectMaskedMeasurements(QuarvoMacroList& list, int mask, std::vector<QuarvoMeasurement*>& out);
// Before sampling; an ultrasonic position (measurement 1) takes its speed of
// sound from measurement 100.
void ResetMacroList(QuarvoMacroList& list);
void SetLoggedMode(QuarvoMacroList& list, bool logged);
void SetRotaryZeroOnStart(QuarvoMacroList& list, bool zero);
// The first rotary position's flag; false without one.
bool GetRotaryZeroOnStart(const QuarvoMacroList& list);
bool ClearZeroOffsets(QuarvoMacroList& list);
// Every linearly calibrated macro takes its current value as its zero.
bool ZeroMacroList(QuarvoMacroList& list);
// Hands x to every equation.
void BroadcastToEquations(QuarvoMacroList& list, double x);
