/*
 * Turns a short test string into an ordered list of event tests and checks timing events against
 * it one position at a time. SetTests or AddTest fills the list, ResolveSources or, in learn mode,
 * LearnChannel ties the tests to channels, and Match moves m_position forward until the last test
 * has passed. The times of the first and last matching events then become the value and time that
 * GetResult and GetX return. ResetState clears the progress between recordings but keeps the list,
 * the options and the last result.
 */
#include "hardware/sensors/CustomTimerTestSet.h"

#include "hardware/api/IInterfaceChannel.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <QtCore/QDebug>

bool CustomTimerTestSet::SetTests(const QString& text)
{
    ClearTests();
    const QString upper = text.toUpper();
    // A last letter without its value character has nothing to say.
    for (int i = 0; i + 1 < upper.size(); i += 2) {
        const QChar letter = upper.at(i);
        const QChar valueCharacter = upper.at(i + 1);
        // For a test the value is its channel number. "B*" therefore stores -1, and ResolveSources
        // leaves that test unbound, open to state-on events from any channel.
        const int value = valueCharacter == QLatin1Char('*') ? -1 : valueCharacter.unicode() - '0';
        switch (letter.unicode()) {
        case 'A': m_options.restartAfter = value; break;
        case 'B': m_tests.push_back({CustomTimerEvent::StateOn, value, nullptr, true}); break;
        case 'C': m_tests.push_back({CustomTimerEvent::Counted, value, nullptr, true}); break;
        case 'G': m_options.direction = value; break;
        case 'I': m_options.parity = value; break;
        case 'K': m_options.chained = value != 0; break;
        case 'N': m_options.storedN = value != 0; break;
        case 'Q': m_options.learn = value != 0; break;
        case 'S': m_options.stopAfter = value; break;
        case 'T': m_options.reportedTime = value; break;
        case 'U': m_tests.push_back({CustomTimerEvent::StateOff, value, nullptr, true}); break;
        case 'Y': m_options.report = value; break;
        case 'Z': m_tests.push_back({AnyState, value, nullptr, true}); break;
        default:
            qDebug().noquote() << QStringLiteral("SetTests: Unrecognized test '%1'").arg(letter);
            break;
        }
    }
    return true;
}

bool CustomTimerTestSet::Match(const CustomTimerEvent& event)
{
    if (m_options.stopAfter != 0 && m_count >= m_options.stopAfter)
        return false;
    const int testCount = GetTestCount();
    // A single chained test would complete again on the very event that completed it, so the
    // nested call further down would recurse without end.
    if (testCount == 0 || (m_options.chained && testCount == 1))
        return false;
    if (m_position >= testCount)
        m_position = 0;

    // Counted events stand outside the sequence: m_position and m_count stay as they are, so a
    // counted test at the current position can report one count after another.
    if (event.kind == CustomTimerEvent::Counted) {
        m_last = event.time;
        m_result = event.value;
        const Test& current = m_tests[m_position];
        return current.kind == CustomTimerEvent::Counted && current.source == event.source;
    }
    if (event.kind != CustomTimerEvent::StateOn && event.kind != CustomTimerEvent::StateOff)
        return false;
    if (m_options.restartAfter != 0 && m_count >= m_options.restartAfter)
        RestartSequences();
    // Learning runs after a possible restart and before the comparison, so the event that
    // introduces a channel can itself pass the test just bound to it.
    if (m_options.learn)
        LearnChannel(event);

    // An event that fails the current test is skipped and the position stays. With B0B1 bound,
    // state-on events on channel 0 at 1.0 and 1.2 and on channel 1 at 1.5 give 0.5, because
    // m_first stays at 1.0.
    const Test& current = m_tests[m_position];
    if ((current.kind != AnyState && current.kind != event.kind) || !current.enabled
        || (current.source && current.source != event.source))
        return false;
    if (m_position == 0)
        m_first = event.time;
    if (++m_position < testCount)
        return false;

    m_position = 0;
    m_last = event.time;
    ++m_count;
    m_elapsed = m_last - m_first;
    // The sign tells which way the channels were passed. With B0B1 and G2 the first index 0 is
    // below the last index 1, so an interval of 0.5 becomes -0.5; G1 leaves it positive.
    if (m_options.direction != 0 && testCount >= 2) {
        const int first = ChannelIndexOf(m_tests.front());
        const int last = ChannelIndexOf(m_tests.back());
        if ((m_options.direction == 1 && last < first) || (m_options.direction == 2 && first < last))
            m_elapsed = -m_elapsed;
    }
    // Must come before the chained call, which can overwrite m_first with the time of this event.
    m_result = ResultOfSequence(event);
    if (m_options.chained) {
        // The completing event also starts the next sequence; with two or
        // more tests that call cannot complete one, so it goes no deeper.
        Match(event);
    }
    // An odd parity value reports even counts and an even nonzero one reports odd counts: with I1,
    // count 1 gives (1 ^ 1) & 1 = 0 and is held back, while count 2 gives 1 and is reported.
    return m_options.parity == 0 || ((m_options.parity ^ m_count) & 1) != 0;
}

double CustomTimerTestSet::ResultOfSequence(const CustomTimerEvent& event) const
{
    switch (m_options.report) {
    case 0: return m_elapsed;
    case 1: return m_last;
    case 2: return m_first;
    case 3: return m_count;
    case 4: return event.kind == CustomTimerEvent::StateOn ? 1.0 : 0.0;
    case 5: return (m_first + m_last) / 2;
    default: return 0.0;
    }
}

double CustomTimerTestSet::GetX() const
{
    switch (m_options.reportedTime) {
    case 1: return m_first;
    case 2: return (m_first + m_last) / 2;
    default: return m_last;
    }
}

// In learn mode the tests are also disabled, not just unbound, so they stay silent until
// LearnChannel gives them a channel again. m_result is left alone.
void CustomTimerTestSet::RestartSequences()
{
    m_position = 0;
    m_first = m_last = m_elapsed = 0.0;
    m_count = 0;
    m_learnCounter = 0;
    if (m_options.learn) {
        for (Test& test : m_tests) {
            test.source = nullptr;
            test.enabled = false;
        }
    }
}

// Hands out channels in order of first appearance. With B0B1 and Q1, a first state-on event from
// channel 3 binds the tests numbered 0, and the next new channel binds those numbered 1. The
// numbers in the tests do not change, so a later restart can learn afresh.
void CustomTimerTestSet::LearnChannel(const CustomTimerEvent& event)
{
    if (event.kind != CustomTimerEvent::StateOn || !event.source)
        return;
    for (const Test& test : m_tests) {
        if (test.source == event.source)
            return;
    }
    for (Test& test : m_tests) {
        if (test.channel == m_learnCounter) {
            test.source = event.source;
            test.enabled = true;
        }
    }
    ++m_learnCounter;
}

int CustomTimerTestSet::ChannelIndexOf(const Test& test)
{
    return test.source ? test.source->GetIndex() : 0;
}

void CustomTimerTestSet::ResetState()
{
    RestartSequences();
}

void CustomTimerTestSet::ResolveSources(bool force)
{
    const QuarvoSensor* sensor = m_owner ? m_owner->GetSensor() : nullptr;
    for (Test& test : m_tests) {
        if (m_options.learn) {
            test.source = nullptr;
            test.enabled = false;
            continue;
        }
        // Without a sensor the present bindings are kept, even with force.
        if (!sensor || (test.source && !force))
            continue;
        const auto& channels = sensor->GetChannels();
        if (test.channel < 0)
            test.source = nullptr;
        else if (test.channel < static_cast<int>(channels.size()))
            test.source = dynamic_cast<QuarvoInterfaceChannel*>(channels[test.channel]);
    }
}

void CustomTimerTestSet::ClearTests()
{
    m_tests.clear();
    m_options = Options{};
    m_position = 0;
    m_first = m_last = m_elapsed = 0.0;
    m_learnCounter = 0;
    m_count = 0;
    m_result = 0.0;
}

void CustomTimerTestSet::AddTest(int kind, QuarvoInterfaceChannel* channel)
{
    m_tests.push_back({kind, channel ? channel->GetIndex() : 0, channel, true});
}

bool CustomTimerTestSet::GetTest(int n, int* kind, QuarvoInterfaceChannel** source) const
{
    if (n < 0 || n >= GetTestCount())
        return false;
    if (kind)
        *kind = m_tests[n].kind;
    if (source)
        *source = m_tests[n].source;
    return true;
}

void CustomTimerTestSet::ForgetSource(const QuarvoInterfaceChannel* channel)
{
    for (Test& test : m_tests) {
        // Without the null check, a null argument would equal the source of every unbound test and
        // disable them all.
        if (channel != nullptr && test.source == channel) {
            test.source = nullptr;
            test.enabled = false;
        }
    }
}

void CustomTimerTestSet::SetTestSource(int n, QuarvoInterfaceChannel* channel)
{
    for (Test& test : m_tests) {
        if (test.channel == n) {
            test.source = channel;
            // A null channel leaves the number in place, so ResolveSources can still bind the test
            // by it later.
            if (channel)
                test.channel = channel->GetIndex();
        }
    }
}
