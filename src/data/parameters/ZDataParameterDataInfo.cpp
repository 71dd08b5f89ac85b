/*
 * Describes a run or trial row of a parameter column as if it were a data set. Names and run times
 * are read from and written to the current parameter manager, tokens and the measurement come from
 * the owning column, and the value is read through an adapter bound to that column. Each info
 * subscribes to the manager's name event on construction, filters it down to its own row, raises
 * its own event for its listeners, and unsubscribes in its destructor. The plot symbol is the one
 * piece of state that changes after construction.
 */
#include "data/parameters/ZDataParameterDataInfo.h"

#include "core/events/ZDelegate.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ITrialMeasurement.h"
#include "data/parameters/IDataParameterReferenceMeasurementAccess.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/values/FixedIdentifiers.h"

#include <QtCore/QVariant>

namespace {
// Shared by the constructors and destructors so that the delegate removed has the same type as the
// one added.
template <class Info>
using ParameterNameDelegate = ZTwoArgDelegate<Info, Info, ZData::IDataParameterControl&,
                                     ZData::ZDataParameterValueChangedEventArgs&>;
}  // namespace

// ---- ZDataParameterDataInfo ----

ZDataParameterDataInfo::ZDataParameterDataInfo(ZData::IDataParameterReferenceMeasurementAccess* owner,
                                               const QUuid& rowID, uint rowNumber)
    : m_owner(owner), m_rowID(rowID), m_rowNumber(rowNumber)
{
}

ZDataParameterDataInfo::~ZDataParameterDataInfo() = default;

// Asked anew on each use instead of being kept, and the answer can be null, so callers check it
// first.
ZData::IDataParameterControl* ZDataParameterDataInfo::Manager()
{
    return ZDataParameterManager::Current();
}

ZData::IDataMeasurement* ZDataParameterDataInfo::OwnerMeasurement() const
{
    return m_owner != nullptr ? m_owner->GetDataMeasurement() : nullptr;
}

// Starts from the column's token and puts the row's id in as the data set, which tells rows of one
// column apart. Without an owner the token is a default one.
ZDataToken ZDataParameterDataInfo::RowToken() const
{
    if (m_owner == nullptr)
        return ZDataToken();
    ZDataToken token = m_owner->GetDataToken();
    token.SetDataSetID(m_rowID);
    return token;
}

// Compares the parameter id and the row id alone; other parts of the token do not affect the
// match. Without an owner nothing matches.
bool ZDataParameterDataInfo::MatchesRowToken(const ZDataToken& token) const
{
    return m_owner != nullptr && token.GetEUID() == m_owner->GetParameterID() && token.GetDataSetID() == m_rowID;
}

// Does not create a symbol, unlike Symbol(), so asking for the colour does not use up an automatic
// one.
ColorValue ZDataParameterDataInfo::SymbolColor() const
{
    return m_symbol ? m_symbol->GetColor() : kNoColor;
}

ZDataSymbol* ZDataParameterDataInfo::Symbol()
{
    if (!m_symbol)
        m_symbol = std::make_unique<ZDataSymbol>(ZDataSymbol::NextSymbol());
    return m_symbol.get();
}

bool ZDataParameterDataInfo::StoreSymbol(const ZDataSymbol& symbol)
{
    // Written with the symbol's != operator. An equal symbol is not stored again, which lets the
    // callers skip their change event.
    if (m_symbol && !(*m_symbol != symbol))
        return false;
    // Replaces the object itself, so a pointer obtained earlier from Symbol() must not be used
    // after a change.
    m_symbol = std::make_unique<ZDataSymbol>(symbol);
    return true;
}

QString ZDataParameterDataInfo::RunParameterText(const QUuid& parameterID) const
{
    ZData::IDataParameterControl* manager = Manager();
    QVariant value;
    // The manager answers 0 for success; any other answer is turned into an empty text.
    if (manager == nullptr || manager->GetRunParameterDisplayText(value, m_rowNumber, parameterID) != 0)
        return QString();
    return value.toString();
}

QDateTime ZDataParameterDataInfo::RunParameterTime(const QUuid& parameterID) const
{
    ZData::IDataParameterControl* manager = Manager();
    // The variant goes in holding this text, whereas RunParameterText passes an empty one. Should
    // it come back unchanged, it does not parse as a date and the result is an invalid QDateTime.
    QVariant value(QStringLiteral("NoFormat"));
    if (manager == nullptr || manager->GetRunParameterDisplayText(value, m_rowNumber, parameterID) != 0 ||
        value.isNull())
        return QDateTime();
    return value.toDateTime();
}

QString ZDataParameterDataInfo::TrialParameterText(uint trialNumber, const QUuid& parameterID) const
{
    ZData::IDataParameterControl* manager = Manager();
    QVariant value;
    if (manager == nullptr || manager->GetDataParameterValueByTrialNumber(value, trialNumber, parameterID) != 0)
        return QString();
    return value.toString();
}

// The number alone is not enough: run 3 and trial 3 share it but differ in group type, 1 against
// 2048. The id must agree as well, so an event for another row under the same number is passed
// over.
bool ZDataParameterDataInfo::IsAboutThisRow(const ZData::ZDataParameterValueChangedEventArgs& args,
                                            int groupType) const
{
    return args.groupKind == groupType && args.rowNumber == static_cast<int>(m_rowNumber) && args.rowID == m_rowID;
}

// ---- ZRunParameterDataInfo ----

ZRunParameterDataInfo::ZRunParameterDataInfo(ZData::IDataParameterReferenceMeasurementAccess* owner,
                                             const QUuid& runID, uint runNumber)
    : ZDataParameterInfoFace(owner, runID, runNumber), m_adapter(owner, static_cast<int>(runNumber))
{
    // The manager now holds a delegate to this object, which is why the destructor has to take it
    // out again.
    if (ZData::IDataParameterControl* manager = Manager())
        manager->ZRunNameChanged.AddHandler(
            ParameterNameDelegate<ZRunParameterDataInfo>(this, &ZRunParameterDataInfo::OnRunNameChanged));
}

ZRunParameterDataInfo::~ZRunParameterDataInfo()
{
    if (ZData::IDataParameterControl* manager = Manager())
        manager->ZRunNameChanged.RemoveHandler(
            ParameterNameDelegate<ZRunParameterDataInfo>(this, &ZRunParameterDataInfo::OnRunNameChanged));
}

QString ZRunParameterDataInfo::GetName() const
{
    return RunParameterText(RunNameParameterID);
}

// Raises no event itself; DataSetNameChanged is raised in OnRunNameChanged, when the manager
// reports the change.
void ZRunParameterDataInfo::SetName(const QString& name)
{
    if (ZData::IDataParameterControl* manager = Manager())
        manager->SetRunParameterValueByRunNumber(GetRowNumber(), RunNameParameterID, name);
}

void ZRunParameterDataInfo::SetStartTime(const QDateTime& startTime)
{
    if (ZData::IDataParameterControl* manager = Manager())
        manager->SetRunParameterValueByRunNumber(GetRowNumber(), StartTimeParameterID, startTime);
}

QDateTime ZRunParameterDataInfo::GetStartTime() const
{
    return RunParameterTime(StartTimeParameterID);
}

QDateTime ZRunParameterDataInfo::GetStopTime() const
{
    return RunParameterTime(StopTimeParameterID);
}

void ZRunParameterDataInfo::SetSymbol(const ZDataSymbol& symbol)
{
    if (!StoreSymbol(symbol))
        return;
    // StoreSymbol has just succeeded, so Symbol() returns the stored copy and does not make an
    // automatic one. Listeners get that copy, not the caller's object.
    ZData::ZDataSymbolChangedEventArgs args(*Symbol());
    DataSymbolChanged.Raise(*this, args);
}

void ZRunParameterDataInfo::OnRunNameChanged(ZData::IDataParameterControl&,
                                             ZData::ZDataParameterValueChangedEventArgs& args)
{
    // With no listeners the new name is not even converted to text.
    if (!IsAboutThisRow(args, GetDataGroupType()) || DataSetNameChanged.HandlerCount() == 0)
        return;
    ZData::ZDataSetNameChangedEventArgs renamed(args.newValue.toString());
    DataSetNameChanged.Raise(*this, renamed);
}

// ---- ZTrialParameterTrialInfo ----

ZTrialParameterTrialInfo::ZTrialParameterTrialInfo(ZData::IDataParameterReferenceMeasurementAccess* owner,
                                                   const QUuid& trialID, uint trialNumber)
    : ZDataParameterInfoFace(owner, trialID, trialNumber), m_adapter(owner, static_cast<int>(trialNumber))
{
    if (ZData::IDataParameterControl* manager = Manager())
        manager->ZTrialNameChanged.AddHandler(
            ParameterNameDelegate<ZTrialParameterTrialInfo>(this, &ZTrialParameterTrialInfo::OnTrialNameChanged));
}

ZTrialParameterTrialInfo::~ZTrialParameterTrialInfo()
{
    if (ZData::IDataParameterControl* manager = Manager())
        manager->ZTrialNameChanged.RemoveHandler(
            ParameterNameDelegate<ZTrialParameterTrialInfo>(this, &ZTrialParameterTrialInfo::OnTrialNameChanged));
}

QString ZTrialParameterTrialInfo::GetName() const
{
    return TrialParameterText(GetRowNumber(), TrialNameParameterID);
}

// Raises the event from here with the name as given, unlike the run's SetName, which leaves that
// to its manager handler.
void ZTrialParameterTrialInfo::SetName(const QString& name)
{
    if (ZData::IDataParameterControl* manager = Manager())
        manager->SetDataParameterValueByTrialNumber(GetRowNumber(), TrialNameParameterID, name);
    if (ZTrialInfoNameChanged.HandlerCount() == 0)
        return;
    ZData::ZTrialNameChangedEventArgs args(name);
    ZTrialInfoNameChanged.Raise(*this, args);
}

void ZTrialParameterTrialInfo::SetSymbol(const ZDataSymbol& symbol)
{
    // The store must come first in this condition: the symbol has to be kept even when nobody
    // listens.
    if (!StoreSymbol(symbol) || ZTrialSymbolChanged.HandlerCount() == 0)
        return;
    ZData::ZDataSymbolChangedEventArgs args(*Symbol());
    ZTrialSymbolChanged.Raise(*this, args);
}

ZData::ITrialMeasurement* ZTrialParameterTrialInfo::GetTrialMeasurement()
{
    // Null without an owner, and also when the column's measurement is not a trial measurement.
    return dynamic_cast<ZData::ITrialMeasurement*>(OwnerMeasurement());
}

// Looks up which trial the run belongs to and compares numbers, so no list of runs is kept here.
// Without a manager no run is contained.
bool ZTrialParameterTrialInfo::ContainsRun(uint runNumber) const
{
    ZData::IDataParameterControl* manager = Manager();
    return manager != nullptr && manager->GetTrialNumberForRun(static_cast<int>(runNumber)) == GetRowNumber();
}

bool ZTrialParameterTrialInfo::HasValue() const
{
    // Judged by the text of the owning column's parameter for this trial, so a failed lookup and
    // an empty text both count as no value.
    return GetOwner() != nullptr && !TrialParameterText(GetRowNumber(), GetOwner()->GetParameterID()).isEmpty();
}

void ZTrialParameterTrialInfo::OnTrialNameChanged(ZData::IDataParameterControl&,
                                                  ZData::ZDataParameterValueChangedEventArgs& args)
{
    if (!IsAboutThisRow(args, GetDataGroupType()) || ZTrialInfoNameChanged.HandlerCount() == 0)
        return;
    ZData::ZTrialNameChangedEventArgs renamed(args.newValue.toString());
    ZTrialInfoNameChanged.Raise(*this, renamed);
}
