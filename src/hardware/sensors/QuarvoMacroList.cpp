/*
 * Links the macros of a sensor's measurements into an evaluation order and runs them over packets,
 * timer events and the last derivative points. LinkMacroList has to come first: it fixes the byte
 * offsets in datasheet order, then sorts the macros so that inputs stand before their readers.
 * Processing relies on that order, since a macro reads what its inputs produced earlier in the
 * same pass. Packets and timer events prepare the delivery buffers beforehand and flush them
 * afterwards unless delivery is held.
 */
#include "hardware/sensors/QuarvoMacroList.h"

#include "hardware/sensors/PolynomialCalibrationSet.h"
#include "hardware/sensors/QuarvoDerivedMacros.h"
#include "hardware/sensors/QuarvoMacroCalc.h"
#include "hardware/sensors/QuarvoMacroDerivative.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

constexpr int UltrasonicPositionMeasurementId = 1;
constexpr int SpeedOfSoundMeasurementId = 100;

// The measurement ids written in brackets in an equation, in text order.
void CollectBracketedIds(const QString& text, QuarvoMeasurementMacro& macro)
{
    int b = text.indexOf(QLatin1Char('['));
    // "[3]+[12]" adds 3 and then 12. A "[" as the last character ends the loop, one with no "]"
    // after it adds nothing, and brackets without a number add id 0.
    while (b >= 0 && b < text.size() - 1) {
        const int c = text.indexOf(QLatin1Char(']'), b + 1);
        if (c > 0)
            macro.AddInputId(text.mid(b + 1, c - b - 1).toInt(nullptr, 10));
        b = text.indexOf(QLatin1Char('['), b + 1);
    }
}

bool IsReadyToOrder(const QuarvoMeasurementMacro& macro)
{
    for (const QuarvoMeasurementMacro* input : macro.GetInputs()) {
        // A macro that names itself as an input does not wait for itself; otherwise it would never
        // be ready and would count as a cycle.
        if (input != &macro && !input->IsOrdered())
            return false;
    }
    const PolynomialCalibrationSet* calibration = macro.GetPolynomialCalibration();
    // The calibration's independent macro is a dependency outside the input list, so it is checked
    // separately. One that was not found does not hold the macro back.
    return !calibration || !calibration->GetIndependentMacro() || calibration->GetIndependentMacro()->IsOrdered();
}

// False, with the macro left unlinked, for an input that names no
// measurement.
bool LinkInputs(QuarvoMeasurementMacro& macro, const QuarvoMacroList& list)
{
    macro.ClearInputs();
    for (int id : macro.GetInputIds()) {
        QuarvoMeasurementMacro* input = FindMacroByMeasurementId(list, id);
        if (!input) {
            // Inputs linked before the unknown id are dropped too, so a macro has either all its
            // inputs or none.
            macro.ClearInputs();
            return false;
        }
        macro.AddInput(input);
    }
    // An independent id that matches no macro leaves a null link here and is not reported as a
    // fault.
    if (PolynomialCalibrationSet* calibration = macro.GetPolynomialCalibration())
        calibration->SetIndependentMacro(FindMacroByMeasurementId(list, calibration->GetIndependentMeasurementId()));
    return true;
}

void UnlinkInputs(QuarvoMeasurementMacro& macro)
{
    // Only the links go; the input ids stay, so a later link can resolve them again.
    macro.ClearInputs();
    if (PolynomialCalibrationSet* calibration = macro.GetPolynomialCalibration())
        calibration->SetIndependentMacro(nullptr);
}

// Each macro's bytes follow those of the macros before it in the datasheet;
// the evaluation order may differ, so the offsets are fixed before ordering.
void AssignByteOffsets(const std::vector<QuarvoMeasurementMacro*>& macros)
{
    // Summed in 64 bits and capped when stored, so huge sizes cannot overflow. Sizes 2, 0 and 4
    // give offsets 0, 2 and 2.
    qint64 offset = 0;
    for (QuarvoMeasurementMacro* macro : macros) {
        macro->SetByteOffset(static_cast<int>(std::min<qint64>(offset, std::numeric_limits<int>::max())));
        offset += std::max(0, macro->GetDataSize());
    }
}

// Orders the macros so that each follows those it reads; on a cycle
// answers the first macro left out and leaves the order as it was.
const QuarvoMeasurementMacro* OrderMacros(std::vector<QuarvoMeasurementMacro*>& macros)
{
    const std::vector<QuarvoMeasurementMacro*> unordered = macros;
    std::vector<QuarvoMeasurementMacro*> ordered;
    ordered.reserve(unordered.size());
    for (QuarvoMeasurementMacro* macro : unordered) {
        // A calibration may depend on another macro, so a macro with one waits for the passes
        // below even when it has no inputs. The flag is written for every macro because an earlier
        // link may have left it set.
        const bool free = macro->GetInputs().empty() && !macro->GetPolynomialCalibration();
        macro->SetOrdered(free);
        if (free)
            ordered.push_back(macro);
    }
    // Without a cycle each pass places at least one waiting macro, so as many passes as macros are
    // enough. With A reading B and B reading C, listed A, B, C: C is free, pass 0 places B, pass 1
    // places A, and the order becomes C, B, A.
    for (size_t pass = 0; pass < unordered.size(); ++pass) {
        bool everyVisitedWasReady = true;
        for (QuarvoMeasurementMacro* macro : unordered) {
            if (macro->IsOrdered())
                continue;
            if (IsReadyToOrder(*macro)) {
                macro->SetOrdered(true);
                ordered.push_back(macro);
            } else {
                everyVisitedWasReady = false;
            }
        }
        // Also true when nothing was left to visit. Only here is the caller's list replaced, so a
        // cycle leaves it untouched.
        if (everyVisitedWasReady) {
            macros = std::move(ordered);
            return nullptr;
        }
    }
    const auto left = std::find_if(unordered.begin(), unordered.end(),
                                   [](const QuarvoMeasurementMacro* macro) { return !macro->IsOrdered(); });
    // The front() fallback needs a list that is not empty, which LinkMacroList checks before
    // calling.
    return left != unordered.end() ? *left : unordered.front();
}

}  // namespace

void QuarvoMacroList::ProcessPacket(const quint8* data, int length, double period, double startTime, bool logged)
{
    MacroProcessingContext context;
    // For null data or a length of zero or less the end equals the start, so nothing is available
    // and no macro runs.
    context.end = data && length > 0 ? data + length : data;
    context.samplePeriod = period;
    context.sampleTime = startTime;
    context.logged = logged;
    if (logged)
        SetLoggedMode(*this, true);
    PrepareDelivery(logged);
    const qint64 sampleSize = GetSampleSize(*this);
    const qint64 available = context.end - data;
    qint64 at = 0;
    if (sampleSize > 0 && CanStepBlocks())
        at = ProcessWholeSamplesInBlocks(context, data, sampleSize, available / sampleSize);
    // The macros run once per sample; held apart from the vector, whose
    // ends the calls would otherwise make the loop read again each time.
    QuarvoMeasurementMacro* const* const first = m_macros.data();
    QuarvoMeasurementMacro* const* const last = first + m_macros.size();
    // Starts where the blocks stopped. A remainder shorter than a sample still gets a pass, with
    // context.end marking where its bytes stop: 10 bytes at 4 per sample leave one pass at offset
    // 8.
    for (; at < available; at += sampleSize) {
        context.sample = data + at;
        for (QuarvoMeasurementMacro* const* macro = first; macro != last; ++macro) {
            (*macro)->SetTime(context.sampleTime);
            (*macro)->Process(context);
        }
        // Without raw bytes the position would never advance, so the macros run just once for the
        // packet.
        if (sampleSize == 0)
            break;
        context.sampleTime += period;
    }
    if (!m_holdDelivery)
        FlushAll();
    // Logged mode covers this packet only and is lifted after the flush, not before it.
    if (logged)
        SetLoggedMode(*this, false);
}

// One macro that cannot step blocks sends the whole list sample by sample, because the macros read
// each other's results.
bool QuarvoMacroList::CanStepBlocks() const
{
    return std::all_of(m_macros.begin(), m_macros.end(),
                       [](const QuarvoMeasurementMacro* macro) { return macro->CanStepBlocks(); });
}

qint64 QuarvoMacroList::ProcessWholeSamplesInBlocks(MacroProcessingContext& context, const quint8* data,
                                                    qint64 sampleSize, qint64 samples)
{
    std::array<double, MacroSampleBlock::MaxSamples> times;
    MacroSampleBlock block;
    block.sampleSize = sampleSize;
    block.times = times.data();
    for (qint64 done = 0; done < samples; done += block.count) {
        block.first = data + done * sampleSize;
        // The last block takes what remains. The loop header then advances by this count, so it
        // must be set on every round.
        block.count = static_cast<int>(std::min<qint64>(samples - done, MacroSampleBlock::MaxSamples));
        // Summed as sample by sample, so the times agree to the bit.
        double time = context.sampleTime;
        for (int k = 0; k < block.count; ++k, time += context.samplePeriod)
            times[size_t(k)] = time;
        // Each macro finishes the whole block before the next one starts, so a reader needs its
        // input's result for every sample and not just the last. LinkMacroList marks such inputs
        // with SetBlockStepsKept.
        for (QuarvoMeasurementMacro* macro : m_macros)
            macro->ProcessBlock(context, block);
        // The sum has already run one period past the block's last sample, which is the time of
        // the next block's first sample or of the remainder.
        context.sampleTime = time;
    }
    return samples * sampleSize;
}

void QuarvoMacroList::ProcessTimerEvent(const CustomTimerEvent& event)
{
    MacroProcessingContext context;
    // The context holds only the address of the caller's event, and both last no longer than this
    // call.
    context.timerEvent = &event;
    PrepareDelivery(false);
    for (QuarvoMeasurementMacro* macro : m_macros)
        macro->Process(context);
    if (!m_holdDelivery)
        FlushAll();
}

void QuarvoMacroList::FlushDerivatives()
{
    MacroProcessingContext context;
    PrepareDelivery(false);
    bool produced = !m_macros.empty();
    // Each round draws at most one point per derivative; the first round in which none yields a
    // point ends the loop.
    while (produced) {
        produced = false;
        for (QuarvoMeasurementMacro* macro : m_macros) {
            // Cleared in evaluation order, so a derivative sees its input's state from this round.
            // Macros that are not derivatives stay invalid, which makes the derivatives reading
            // them drain their own points.
            macro->SetValid(false);
            if (auto* derivative = dynamic_cast<QuarvoMacroDerivative*>(macro)) {
                derivative->SetFlushing(true);
                derivative->Process(context);
                derivative->SetFlushing(false);
                produced = produced || derivative->IsValid();
            }
        }
    }
    // Flushes even while delivery is held.
    FlushAll();
}

void QuarvoMacroList::SetHoldDelivery(bool hold)
{
    // Releasing the hold delivers at once what has gathered in the buffers.
    m_holdDelivery = hold;
    if (!hold)
        FlushAll();
}

void QuarvoMacroList::PrepareDelivery(bool logged)
{
    for (QuarvoMeasurementMacro* macro : m_macros)
        macro->PrepareDelivery(logged);
}

void QuarvoMacroList::FlushAll()
{
    for (QuarvoMeasurementMacro* macro : m_macros)
        macro->GetDeliveryBuffer().Flush(true);
}

bool LinkMacroList(QuarvoMacroList& list, const std::vector<QuarvoMeasurement*>& measurements, MacroLinkFault* fault)
{
    MacroLinkFault found;
    std::vector<QuarvoMeasurementMacro*>& macros = list.Macros();
    macros.clear();
    for (QuarvoMeasurement* measurement : measurements) {
        QuarvoMeasurementMacro* macro = measurement ? measurement->GetMacro() : nullptr;
        if (!macro)
            continue;
        macros.push_back(macro);
        if (QuarvoMacroCalc* equation = macro->GetEquation()) {
            // An equation macro's inputs are exactly its bracketed ids, so a
            // second link does not add them twice.
            macro->ClearInputIds();
            CollectBracketedIds(equation->GetText(), *macro);
            // The result is not read here: LinkInputs looks up the same bracketed ids below and
            // reports an unknown one.
            equation->BindInputs();
        }
    }
    if (macros.empty())
        found.kind = MacroLinkFault::Kind::NoMeasurements;
    AssignByteOffsets(macros);
    for (QuarvoMeasurementMacro* macro : macros) {
        // LinkInputs stands first in the condition so that every macro is linked even after a
        // fault. Only the first unknown input is kept.
        if (!LinkInputs(*macro, list) && found.kind == MacroLinkFault::Kind::None)
            found = {MacroLinkFault::Kind::UnknownInput, macro->GetMeasurementId()};
    }
    if (!macros.empty()) {
        if (const QuarvoMeasurementMacro* left = OrderMacros(macros)) {
            // A cycle replaces an unknown input found earlier. Every macro is unlinked, not just
            // those in the cycle, because no valid order exists.
            found = {MacroLinkFault::Kind::InputCycle, left->GetMeasurementId()};
            for (QuarvoMeasurementMacro* macro : macros)
                UnlinkInputs(*macro);
        }
    }
    // All marks are cleared before any is set; clearing inside the next loop could wipe a mark
    // that another reader had just set.
    for (QuarvoMeasurementMacro* macro : macros)
        macro->SetBlockStepsKept(false);
    for (QuarvoMeasurementMacro* macro : macros) {
        for (QuarvoMeasurementMacro* input : macro->GetInputs())
            input->SetBlockStepsKept(true);
        macro->PrepareBlockSteps();
    }
    if (fault)
        *fault = found;
    return found.kind == MacroLinkFault::Kind::None;
}

int GetSampleSize(const QuarvoMacroList& list)
{
    // Datasheets from smart sensors may name any size; the sum saturates
    // instead of overflowing.
    qint64 size = 0;
    // Negative sizes count as 0, as in AssignByteOffsets, so the sample size and the offsets
    // agree.
    for (const QuarvoMeasurementMacro* macro : list.Macros())
        size += std::max(0, macro->GetDataSize());
    return static_cast<int>(std::min<qint64>(size, std::numeric_limits<int>::max()));
}

QuarvoMeasurementMacro* FindMacroByMeasurementId(const QuarvoMacroList& list, int id)
{
    for (QuarvoMeasurementMacro* macro : list.Macros()) {
        // When two macros share an id the first in the list wins.
        if (macro->GetMeasurement() && macro->GetMeasurementId() == id)
            return macro;
    }
    return nullptr;
}

bool CollectMaskedMeasurements(QuarvoMacroList& list, int mask, std::vector<QuarvoMeasurement*>& out)
{
    out.clear();
    // The validity flags serve as marks here: whatever ends up invalid is affected by the mask.
    for (QuarvoMeasurementMacro* macro : list.Macros())
        macro->SetValid(true);
    int bit = 0;
    for (QuarvoMeasurementMacro* macro : list.Macros()) {
        if (!macro->HasRawData())
            continue;
        // A mask has 32 bits; raw macros past them are never selected.
        if (bit < 32 && (static_cast<quint32>(mask) >> bit & 1u)) {
            macro->SetValid(false);
            out.push_back(macro->GetMeasurement());
        }
        // Only raw macros use up a bit. In a list of raw, derived, raw, a mask of 2 selects the
        // third macro.
        ++bit;
    }
    // One pass is enough because inputs stand before their readers, so the mark travels down a
    // whole chain.
    for (QuarvoMeasurementMacro* macro : list.Macros()) {
        const auto& inputs = macro->GetInputs();
        const bool readsInvalid = std::any_of(inputs.begin(), inputs.end(), [](const QuarvoMeasurementMacro* input) {
            return !input->IsValid();
        });
        if (readsInvalid) {
            macro->SetValid(false);
            // A selected raw macro that also reads an invalid one is already in the list and must
            // not appear twice.
            if (std::find(out.begin(), out.end(), macro->GetMeasurement()) == out.end())
                out.push_back(macro->GetMeasurement());
        }
    }
    return true;
}

void ResetMacroList(QuarvoMacroList& list)
{
    for (QuarvoMeasurementMacro* macro : list.Macros()) {
        macro->ResetAveraging();
        macro->Reset();
    }
    QuarvoMeasurementMacro* position = FindMacroByMeasurementId(list, UltrasonicPositionMeasurementId);
    const QuarvoMeasurementMacro* speedOfSound = FindMacroByMeasurementId(list, SpeedOfSoundMeasurementId);
    // Set after the loop, so the position macro's own Reset cannot undo it. The cast of a null
    // position gives null, which covers a missing macro.
    if (speedOfSound && dynamic_cast<QuarvoMacroUSoundPos*>(position))
        position->SetParam(0, speedOfSound->GetValue());
}

void SetLoggedMode(QuarvoMacroList& list, bool logged)
{
    for (QuarvoMeasurementMacro* macro : list.Macros())
        macro->SetLoggedMode(logged);
}

void SetRotaryZeroOnStart(QuarvoMacroList& list, bool zero)
{
    for (QuarvoMeasurementMacro* macro : list.Macros()) {
        if (auto* rotary = dynamic_cast<QuarvoMacroRotaryPos*>(macro))
            rotary->SetZeroOnStart(zero);
    }
}

bool GetRotaryZeroOnStart(const QuarvoMacroList& list)
{
    for (const QuarvoMeasurementMacro* macro : list.Macros()) {
        // The setter writes to every rotary macro, so the first one found answers for the list.
        if (const auto* rotary = dynamic_cast<const QuarvoMacroRotaryPos*>(macro))
            return rotary->GetZeroOnStart();
    }
    return false;
}

bool ClearZeroOffsets(QuarvoMacroList& list)
{
    for (QuarvoMeasurementMacro* macro : list.Macros())
        macro->SetZeroOffset(0.0);
    return true;
}

bool ZeroMacroList(QuarvoMacroList& list)
{
    for (QuarvoMeasurementMacro* macro : list.Macros()) {
        if (!macro->GetLinearCalibration())
            continue;
        // The sign is turned back for a negated macro: a reading of -0.5 adds 0.5.
        const double value = macro->IsNegated() ? -macro->GetValue() : macro->GetValue();
        // The reading is added to the existing offset instead of replacing it: offset 2 with a
        // reading of 0.5 becomes 2.5.
        macro->SetZeroOffset(macro->GetZeroOffset() + value);
    }
    return true;
}

void BroadcastToEquations(QuarvoMacroList& list, double x)
{
    for (QuarvoMeasurementMacro* macro : list.Macros()) {
        // Macros without an equation are passed over, and an equation without a tree ignores the
        // value.
        if (QuarvoMacroCalc* equation = macro->GetEquation())
            equation->SetParameter(x);
    }
}
