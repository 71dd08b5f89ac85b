#pragma once

#include "data/bundles/base/IAlignedRowSource.h"
#include "data/calculated/ICalculationThreadOwner.h"
#include "data/calculator/expressions/NeutralCalculationExpression.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QMap>
#include <QtCore/QVector>

#include <atomic>
#include <functional>
#include <mutex>

namespace CalculationTests {

// A test formula y = scale * x over the first bundle input (or over the
// first fixed value when the bundle has none), with the row number as the
// independent value. It holds its own evaluation lock for each row, as a
// real formula does, and records what it was asked.
class ScaleFormula : public TestSupport::NeutralCalculationExpression {
public:
    explicit ScaleFormula(double factor = 2.0) : scale(factor) {}

    bool IsValid(bool) const override { return true; }
    bool IsCalculable() const override { return true; }
    bool HasDependencies() const override { return !inputs.empty(); }
    void GetDependencies(CalcInputList& out) const override { out = inputs; }
    bool UsesTM() const override { return usesTM; }
    bool GetSmoothingWidth(int& width) const override;
    bool GetWindowExtent(bool& wholeSeries, int& reach, int& halfWidth) const override;
    bool GetRestartRow(const QUuid&, int row, int& restart) override;
    bool GetReferencedRangeForm(bool& withoutStep, bool& unbounded) const override;
    void ChangeReferenceUnit(int index, const QUuid&, int shownUnit, int oldUnit, int newUnit) override;
    int EvaluateRow(const QUuid& dataSet, int row, ZData::IAlignedRowSource* bundle,
                    const QVector<ZDataValue>* fixed, bool rowIndexed, ZDataValue results[2],
                    const std::atomic<bool>* stopRequested) override;

    // A settings change made on the data-engine thread while workers may
    // evaluate: taken under the evaluation lock.
    void SetDegrees(bool useDegrees);
    // The rows evaluated so far, in order.
    QVector<int> EvaluatedRows() const;
    int Evaluations() const { return evaluations.load(); }
    bool InRow() const { return inRow.load(); }
    // Rows a stop request ended before their time was up.
    int StoppedRows() const { return stoppedRows.load(); }

    double scale;
    CalcInputList inputs;
    bool usesTM = false;
    // -1: no smoothing.
    int smoothingWidth = -1;
    bool wholeSeries = false;
    bool restarts = false;
    bool rangeWithoutStep = false;
    // Answers other than 0 for some rows.
    QMap<int, int> answers;
    // Each row takes this long; a stoppable row ends early on a stop request.
    int rowMilliseconds = 0;
    bool rowStoppable = true;
    // The status a row answers when a stop request ended it.
    static constexpr int StoppedStatus = 5;
    QVector<int> unitChanges;

private:
    mutable std::mutex m_evaluationLock;
    bool m_degrees = false;
    // What a row of the tree-walking evaluator would note per row.
    bool m_rowUsesDegrees = false;
    QVector<int> m_rows;
    std::atomic<int> evaluations{0};
    std::atomic<bool> inRow{false};
    std::atomic<int> stoppedRows{0};
};

// An owner that records each completed order and answers as told.
class RecordingThreadOwner final : public ICalculationThreadOwner {
public:
    struct Completion {
        unsigned start;
        unsigned end;
        bool operator==(const Completion& other) const = default;
    };

    bool OnWorkOrderCompleted(ZData::IDataBundle*, ZDataSet*, unsigned start, unsigned end) override
    {
        completions.append({start, end});
        return declineFurtherNotices;
    }

    QVector<Completion> completions;
    bool declineFurtherNotices = false;
};

// Runs the data-engine thread's events until the condition holds or five
// seconds have passed; answers the condition.
bool WaitFor(const std::function<bool()>& condition);

}  // namespace CalculationTests
