#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <vector>

class QuarvoInterfaceChannel;
class QuarvoMeasurement;

// One timing event of a digital channel, as the sensor hands it to its
// macro list.
struct CustomTimerEvent {
    static constexpr quint8 StateOn = 1;
    static constexpr quint8 StateOff = 2;
    static constexpr quint8 Counted = 3;

    double time = 0.0;
    // The count carried by a counted event.
    qint32 value = 0;
    // Null when the channel is not known.
    QuarvoInterfaceChannel* source = nullptr;
    // StateOn and StateOff (letters B and U), Counted (letter C).
    quint8 kind = 0;
};

// The sequence of a custom timer: tests of event kind and channel, matched
// against timing events in order, with the options of the test string that
// say what a completed sequence reports. For example B0B1 measures from a
// state-on event on channel 0 to one on channel 1; B0B0K1 reports every
// interval between successive state-on events on channel 0.
class CustomTimerTestSet {
public:
    // Either state change (letter Z).
    static constexpr int AnyState = -1;

    explicit CustomTimerTestSet(QuarvoMeasurement* owner = nullptr) : m_owner(owner) {}

    // The measurement whose sensor's channels the tests name.
    void SetOwner(QuarvoMeasurement* owner) { m_owner = owner; }

    // Replaces tests and options by those of the text (pairs of a letter
    // and a value digit, "*" meaning -1); unknown letters are logged and
    // skipped, a last letter without its digit is ignored. Always true.
    bool SetTests(const QString& text);
    // True when the event completes a sequence whose value is reported.
    bool Match(const CustomTimerEvent& event);
    // The time a completed sequence reports (option T).
    double GetX() const;
    // The value of the last completed sequence (option Y).
    double GetResult() const { return m_result; }

    // Back to the start of a recording; learnt channels are forgotten.
    void ResetState();
    // Binds each test to the channel of the owner's sensor that its channel
    // number names; with force also tests already bound. Numbers past the
    // sensor's channels keep their binding.
    void ResolveSources(bool force);
    // Removes every test and restores every option.
    void ClearTests();
    // Appends an enabled test on the channel (channel number 0 without one).
    void AddTest(int kind, QuarvoInterfaceChannel* channel);
    int GetTestCount() const { return static_cast<int>(m_tests.size()); }
    // False when there is no test n.
    bool GetTest(int n, int* kind, QuarvoInterfaceChannel** source) const;
    // Binds every test with channel number n to the channel, which also
    // gives them its index as their number.
    void SetTestSource(int n, QuarvoInterfaceChannel* channel);
    // The channel is going away: its tests lose it and stop matching, since
    // an unbound test would match every channel.
    void ForgetSource(const QuarvoInterfaceChannel* channel);

private:
    struct Test {
        int kind = 0;
        int channel = 0;
        QuarvoInterfaceChannel* source = nullptr;
        bool enabled = true;
    };
    struct Options {
        bool chained = false;   // K
        bool storedN = true;    // N: kept, read by nobody
        bool learn = false;     // Q
        int direction = 0;      // G
        int stopAfter = 0;      // S
        int restartAfter = 0;   // A
        int report = 0;         // Y
        int reportedTime = 0;   // T
        int parity = 0;         // I
    };

    void RestartSequences();
    void LearnChannel(const CustomTimerEvent& event);
    static int ChannelIndexOf(const Test& test);
    double ResultOfSequence(const CustomTimerEvent& event) const;

    QuarvoMeasurement* m_owner;
    std::vector<Test> m_tests;
    Options m_options;
    int m_position = 0;
    double m_first = 0.0;
    double m_last = 0.0;
    double m_elapsed = 0.0;
    int m_learnCounter = 0;
    int m_count = 0;
    double m_result = 0.0;
};
