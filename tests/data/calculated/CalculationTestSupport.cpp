/*
 * Implements a formula whose analysis answers come straight from fields a test sets, and whose
 * rows can be made slow enough to observe and stop. EvaluateRow holds one mutex for the whole row,
 * and SetDegrees and EvaluatedRows take the same one, so a settings change or a snapshot waits
 * until the running row ends. WaitFor keeps the calling thread's events flowing meanwhile.
 */
#include "data/calculated/CalculationTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

#include <chrono>
#include <thread>

namespace CalculationTests {

bool WaitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so a condition met during the last event pass still counts after the time
    // limit.
    return condition();
}

bool ScaleFormula::GetSmoothingWidth(int& width) const
{
    if (smoothingWidth < 0)
        return false;
    width = smoothingWidth;
    return true;
}

bool ScaleFormula::GetWindowExtent(bool& whole, int& reach, int& halfWidth) const
{
    whole = wholeSeries;
    reach = 0;
    halfWidth = 0;
    return wholeSeries;
}

bool ScaleFormula::GetRestartRow(const QUuid&, int row, int& restart)
{
    restart = row;
    return restarts;
}

bool ScaleFormula::GetReferencedRangeForm(bool& withoutStep, bool& unbounded) const
{
    withoutStep = rangeWithoutStep;
    unbounded = false;
    return rangeWithoutStep;
}

void ScaleFormula::ChangeReferenceUnit(int index, const QUuid&, int, int, int newUnit)
{
    unitChanges.append(index);
    unitChanges.append(newUnit);
}

int ScaleFormula::EvaluateRow(const QUuid&, int row, ZData::IAlignedRowSource* bundle,
                              const QVector<ZDataValue>* fixed, bool, ZDataValue results[2],
                              const std::atomic<bool>* stopRequested)
{
    std::scoped_lock lock(m_evaluationLock);
    inRow = true;
    ++evaluations;
    // Noted before the wait, so a row that is stopped early still appears in the evaluated rows
    // and the count.
    m_rows.append(row);
    m_rowUsesDegrees = m_degrees;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(rowMilliseconds);
    // With rowMilliseconds at 0 the loop is never entered and a stop request is not looked at.
    while (std::chrono::steady_clock::now() < until) {
        if (rowStoppable && stopRequested != nullptr && stopRequested->load()) {
            ++stoppedRows;
            inRow = false;
            return StoppedStatus;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ZDataValue x;
    const bool fromBundle = bundle != nullptr && bundle->GetInputValue(0, row, x) == 0;
    if (!fromBundle && fixed != nullptr && !fixed->isEmpty())
        x = fixed->front();
    results[0] = ZDataValue(static_cast<double>(row));
    // Without a present real x the row number takes its place: at scale 2, row 3 gives 6.
    results[1] = x.IsPresentReal() ? ZDataValue(scale * x.GetStoredValue()) : ZDataValue(scale * row);
    inRow = false;
    return answers.value(row, 0);
}

void ScaleFormula::SetDegrees(bool useDegrees)
{
    std::scoped_lock lock(m_evaluationLock);
    m_degrees = useDegrees;
}

QVector<int> ScaleFormula::EvaluatedRows() const
{
    std::scoped_lock lock(m_evaluationLock);
    return m_rows;
}

}  // namespace CalculationTests
