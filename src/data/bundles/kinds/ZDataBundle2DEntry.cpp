/*
 * Appends (x, y) points to the data sets behind X and Y, takes them back, and creates, deletes and
 * restores those sets. AppendPoint and AppendPoints both end in AppendEntries, which writes rows
 * through the inputs and records the span each input received; the finished record goes on
 * m_appendUndoStack, from which UndoAppend takes the newest. Entry needs Y bound to a prediction
 * set, which StartPredictionSet arranges by creating the set and binding the inputs to it. Deleted
 * sets are kept by id in m_deletedPredictionSets until they are restored or reported as deleted
 * for good.
 */
#include "data/bundles/kinds/ZDataBundle2D.h"

#include "core/support/ZExperimentUIDManager.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/inputs/ZDataInput.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QDebug>

#include <memory>

// Point entry: typed or drawn points go into prediction data sets
// (data-group type 12) shown by Y, each entry undoable as one transaction.

namespace {

constexpr int PredictionGroupType = 12;
bool IsIndependentColumn(const ZDataInput& input)
{
    const ZData::IDataSource* source = input.GetDataSource();
    return source != nullptr && IsIndependentSourceType(static_cast<quint32>(source->GetDataSourceType()));
}

// An input without data info counts as not reading one, so the callers refuse it with
// InvalidOperation.
bool ReadsPredictionSet(ZDataInput& input)
{
    const ZData::IDataInfo* info = input.GetDataInfo();
    return info != nullptr && info->GetDataGroupType() == PredictionGroupType;
}

// Looks at the first element of each list and nothing else, so neither may be empty; AppendPoint
// passes lists of exactly one.
ZDataResultCode AppendOne(ZDataInput& input, const QVector<ZDataValue>& independent,
                          const QVector<ZDataValue>& dependent)
{
    return input.AppendPoint(independent.first(), dependent.first());
}

ZDataResultCode AppendAll(ZDataInput& input, const QVector<ZDataValue>& independent,
                          const QVector<ZDataValue>& dependent)
{
    return input.AppendPoints(independent, dependent);
}

}  // namespace

// Has to run right after the append, because the end of the span comes from the present sample
// count. With 5 samples before and 3 appended, firstRow is 5 and lastRow is the reference index
// answered for row 7.
ZDataBundle2D::InputAppend ZDataBundle2D::RecordAppend(ZDataInput& input, unsigned countBefore)
{
    InputAppend edit;
    edit.input = &input;
    edit.firstRow = static_cast<int>(countBefore);
    edit.lastRow = input.GetNearestReferenceIndex(static_cast<int>(input.GetSampleCount()) - 1, false);
    return edit;
}

ZDataResultCode ZDataBundle2D::RemoveAppended(const std::vector<InputAppend>& edits)
{
    // Remains the answer when the list names no input, so an undo that deleted nothing is not
    // reported as NoError.
    ZDataResultCode code = ZDataResultCode::NoDataConnection;
    for (const InputAppend& edit : edits) {
        if (edit.input == nullptr)
            continue;
        QUuid none;
        code = edit.input->DeleteBlock(none, static_cast<unsigned>(edit.firstRow), static_cast<unsigned>(edit.lastRow),
                                       false);
        if (code != ZDataResultCode::NoError)
            return code;
    }
    return code;
}

int ZDataBundle2D::AppendPoint(const ZDataValue& x, const ZDataValue& y)
{
    return AppendEntries({x}, {y}, &AppendOne);
}

int ZDataBundle2D::AppendPoints(const QVector<ZDataValue>& xs, const QVector<ZDataValue>& ys)
{
    // Refused before either input is touched, since each x needs its y.
    if (xs.size() != ys.size())
        return CodeNumber(ZDataResultCode::InvalidValue);
    // An empty entry succeeds without pushing a transaction, so it does not use up an undo step.
    if (xs.isEmpty())
        return CodeNumber(ZDataResultCode::NoError);
    return AppendEntries(xs, ys, &AppendAll);
}

int ZDataBundle2D::AppendEntries(const QVector<ZDataValue>& xs, const QVector<ZDataValue>& ys, EntryEdit edit)
{
    if (m_xInput == nullptr || !m_xInput->HasDataSetSource() || !m_yInput->HasDataSetSource())
        return CodeNumber(ZDataResultCode::NoDataConnection);
    if (!ReadsPredictionSet(*m_yInput))
        return CodeNumber(ZDataResultCode::InvalidOperation);
    auto transaction = std::make_unique<AppendTransaction>();
    transaction->id = ZExperimentUIDManager::Instance().CreateUID();
    ZDataResultCode code = ZDataResultCode::NoError;
    if (IsIndependentColumn(*m_xInput)) {
        // X shows Y's own independent values: only Y receives rows.
        const unsigned before = m_yInput->GetSampleCount();
        code = edit(*m_yInput, xs, ys);
        if (code != ZDataResultCode::NoError)
            return CodeNumber(code);
        transaction->edits.push_back(RecordAppend(*m_yInput, before));
    } else {
        if (!ReadsPredictionSet(*m_xInput))
            return CodeNumber(ZDataResultCode::InvalidOperation);
        // Both prediction sets are indexed by row, so that row k of X and Y
        // form one point.
        const unsigned first = m_xInput->GetSampleCount();
        // With 5 samples in X and three new points the rows are 5, 6 and 7; the x and the y values
        // are then both entered against these same numbers.
        QVector<ZDataValue> rows;
        rows.reserve(xs.size());
        for (int k = 0; k < xs.size(); ++k)
            rows.append(ZDataValue(static_cast<double>(first + static_cast<unsigned>(k))));
        // X goes first: if it refuses, Y has not been touched and there is nothing to take back.
        code = edit(*m_xInput, rows, xs);
        if (code != ZDataResultCode::NoError)
            return CodeNumber(code);
        transaction->edits.push_back(RecordAppend(*m_xInput, first));
        const unsigned yBefore = m_yInput->GetSampleCount();
        code = edit(*m_yInput, rows, ys);
        if (code != ZDataResultCode::NoError) {
            // X rows without their Y values would be points nobody can undo.
            const ZDataResultCode removed = RemoveAppended(transaction->edits);
            qWarning().noquote() << QStringLiteral("ZDataBundle2D::AppendEntries: Y refused the points, %1; X rows "
                                                   "removed, %2")
                                        .arg(FormatErrorNameCode(code), FormatErrorNameCode(removed));
            // The answer is Y's refusal, not the result of removing the X rows, which shows up
            // only in the log.
            return CodeNumber(code);
        }
        transaction->edits.push_back(RecordAppend(*m_yInput, yBefore));
    }
    // Reached only when the inputs concerned took their rows, so a failed entry leaves no undo
    // step.
    m_appendUndoStack.push_back(std::move(transaction));
    return CodeNumber(code);
}

int ZDataBundle2D::UndoAppend()
{
    // Tested before the connection, so undoing with an empty stack succeeds even when no data set
    // is bound.
    if (m_appendUndoStack.empty())
        return CodeNumber(ZDataResultCode::NoError);
    if (m_xInput == nullptr || !m_xInput->HasDataSetSource() || !m_yInput->HasDataSetSource())
        return CodeNumber(ZDataResultCode::NoDataConnection);
    // Taken off the stack before its rows are deleted: a failed delete is answered once, and the
    // next call moves on to the entry before it.
    const std::unique_ptr<AppendTransaction> transaction = std::move(m_appendUndoStack.back());
    m_appendUndoStack.pop_back();
    return CodeNumber(RemoveAppended(transaction->edits));
}

// ---- Prediction sets ----

void ZDataBundle2D::StartPredictionSet()
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZDataMeasurement* yMeasurement = MeasurementOf(m_yInput);
    if (repository == nullptr || yMeasurement == nullptr)
        return;
    const bool independentX = IsIndependentColumn(*m_xInput);
    ZDataMeasurement* xMeasurement = MeasurementOf(m_xInput);
    // X may lack a measurement only when it shows an independent column; otherwise there would be
    // nowhere to create its half of the pair.
    if (!independentX && xMeasurement == nullptr)
        return;
    const int number = repository->NextPredictionSetNumber();
    int independentType = 2;
    if (independentX && m_xInput->GetMeasurement() != nullptr)
        independentType = m_xInput->GetMeasurement()->GetIndependentVariableType();
    QUuid id;
    // Y's events stay deferred until X's set has been created too, so that they are not flushed
    // for a half-made pair.
    yMeasurement->BeginDeferredEvents();
    yMeasurement->CreateDataSet(id, PredictionSetNameFormat, number, independentType);
    // When both inputs share a measurement, the set is created and its events are flushed just
    // once.
    if (xMeasurement != nullptr && xMeasurement != yMeasurement) {
        xMeasurement->BeginDeferredEvents();
        xMeasurement->CreateDataSet(id, PredictionSetNameFormat, number, independentType);
    }
    yMeasurement->FlushDeferredEvents();
    if (xMeasurement != nullptr && xMeasurement != yMeasurement)
        xMeasurement->FlushDeferredEvents();
    BindInput(m_yInput, m_yInput->GetDataSource(), id, true, true, false);
    // An X with an Index source, or with none, keeps what it has; other kinds move to the new set
    // together with Y.
    if (m_xInput->GetDataSource() != nullptr &&
        m_xInput->GetDataSource()->GetDataSourceType() != ZDataSourceType::Index)
        BindInput(m_xInput, m_xInput->GetDataSource(), id, true, true, false);
}

int ZDataBundle2D::DeletePredictionSet()
{
    if (m_xInput == nullptr || !m_xInput->HasDataSetSource() || !m_yInput->HasDataSetSource())
        return CodeNumber(ZDataResultCode::NoDataConnection);
    if (!ReadsPredictionSet(*m_yInput))
        return CodeNumber(ZDataResultCode::InvalidOperation);
    if (m_yInput->GetDataSource()->GetDataSourceType() != ZDataSourceType::SensorMeasurement)
        return CodeNumber(ZDataResultCode::UnitializedStorage);
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return CodeNumber(ZDataResultCode::NoDataConnection);
    // Read from Y before the delete and stored as the newest entry, which is the one
    // UndoDeletePredictionSet restores first.
    const QUuid id = m_yInput->GetDataInfo()->GetDataSetID();
    m_deletedPredictionSets.append(id);
    repository->GetRunControl()->DeleteGroupDataSet(PredictionGroupType, id, true);
    return CodeNumber(ZDataResultCode::NoError);
}

void ZDataBundle2D::UndoDeletePredictionSet()
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (m_deletedPredictionSets.isEmpty() || repository == nullptr)
        return;
    // Restores in reverse order: after deleting A and then B, the first call asks for B and the
    // second for A. takeLast also drops the id, so each deletion is undone at most once.
    repository->GetRunControl()->RestoreGroupDataSet(PredictionGroupType, m_deletedPredictionSets.takeLast());
}

void ZDataBundle2D::OnRecoverableDataSetDeleted(ZRecoverableDataListener& listener,
                                                ZData::ZDataSetDeletedEventArgs& args)
{
    // Copied before the base handler runs, because that handler gets args by non-const reference
    // and could change it.
    const QUuid id = args.dataSetId;
    ZDataBundleFace::OnRecoverableDataSetDeleted(listener, args);
    m_deletedPredictionSets.removeAll(id);
}
