/*
 * Keeps a video set's identity, name, symbol and sync offset, and turns changes of them into
 * events and XML. A set with a data group subscribes to the parameter manager's change event on
 * construction and leaves it in Retire, which the destructor calls. A run's name lives in the run
 * parameters: GetName looks it up by group number on each call, SetName writes it there, and the
 * rename event follows when the manager reports the change. Other sets keep the name in m_name and
 * raise the event themselves.
 */
#include "data/measurements/video/ZVideoSetBase.h"

#include "core/events/EventSubscription.h"
#include "core/events/ZDelegate.h"
#include "core/files/ApplicationFolders.h"
#include "core/support/NumberHelpers.h"
#include "core/support/XmlAttributes.h"
#include "data/measurements/video/IVideoDataSource.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/parameters/ZDataParameterValueChangedEventArgs.h"
#include "data/repository/IRepository.h"
#include "data/values/FixedIdentifiers.h"

#include <QtCore/QDebug>

namespace {

using RunParameterDelegate = ZTwoArgDelegate<ZVideoSetBase, ZVideoSetBase, ZData::IDataParameterControl&,
                                             ZData::ZDataParameterValueChangedEventArgs&>;

const QString kNameAttribute = QStringLiteral("Name");
const QString kSymbolTag = QStringLiteral("DataSymbol");

ZData::IDataParameterControl* ParameterControl()
{
    return ZData::IRepository::GetDataParameterManager();
}

// The limit itself still passes, on both sides of zero: 1e12 and -1e12 are accepted, 2e12 and
// -2e12 are not.
bool IsBeyondLimit(double offset)
{
    return CompareWithTolerance(offset, ZVideoSetBase::SyncOffsetLimit, 0x1p-52) > 0 ||
           CompareWithTolerance(offset, -ZVideoSetBase::SyncOffsetLimit, 0x1p-52) < 0;
}

}  // namespace

ZVideoSetBase::ZVideoSetBase(const QUuid& id, quint32 dataGroupNumber, qint32 dataGroupType, bool readOnly,
                             ZData::IVideoDataSource* owner)
    : m_id(id),
      m_dataGroupNumber(dataGroupNumber),
      m_dataGroupType(dataGroupType),
      m_symbol(ZDataSymbol::NextSymbol()),
      m_readOnly(readOnly),
      m_owner(owner)
{
    if (m_dataGroupType != NoGroupType)
        SetSubscribedToRunParameters(true);
}

ZVideoSetBase::~ZVideoSetBase()
{
    Retire();
}

void ZVideoSetBase::Retire()
{
    SetSubscribedToRunParameters(false);
    // With the id cleared, neither a token nor a parameter notice that carries the old id matches
    // this set any more.
    m_id = QUuid();
}

void ZVideoSetBase::SetSubscribedToRunParameters(bool subscribe)
{
    if (m_subscribed == subscribe)
        return;
    ZData::IDataParameterControl* manager = ParameterControl();
    // Without a manager the flag keeps its old value, so it tells of a subscription really made
    // and a later call tries again.
    if (manager == nullptr)
        return;
    // The delegate is built anew for both directions, so removal depends on it matching by object
    // and method, not by instance.
    SetSubscribed(manager->ZRunParameterValueChanged, RunParameterDelegate(this, &ZVideoSetBase::OnRunParameterChanged),
                  subscribe);
    m_subscribed = subscribe;
}

bool ZVideoSetBase::RemovesFilesOnDestruction() const
{
    switch (m_fileDisposal) {
    case FileDisposal::Remove:
        return true;
    case FileDisposal::Keep:
        return false;
    case FileDisposal::FollowStaging:
        break;
    }
    // The staging setting is asked for at the time of the call, so the value in force when the set
    // is destroyed decides, not the one at its creation.
    return GetRemoveStorageFilesOnClose();
}

QVariant ZVideoSetBase::RunParameter(const QUuid& parameterID) const
{
    // Without a manager the variant stays invalid, which the callers turn into an empty string or
    // an invalid date.
    QVariant value;
    if (ZData::IDataParameterControl* manager = ParameterControl())
        manager->GetRunParameterDisplayText(value, m_dataGroupNumber, parameterID);
    return value;
}

QString ZVideoSetBase::GetName() const
{
    if (m_dataGroupType == RunGroupType)
        return RunParameter(RunNameParameterID).toString();
    return m_name;
}

void ZVideoSetBase::SetName(const QString& name)
{
    // A run returns before m_name is touched and raises nothing here. A name for a run number the
    // manager does not know is dropped.
    if (m_dataGroupType == RunGroupType) {
        ZData::IDataParameterControl* manager = ParameterControl();
        if (manager != nullptr && manager->RunNumberExists(m_dataGroupNumber))
            manager->SetRunParameterValueByRunNumber(m_dataGroupNumber, RunNameParameterID, name);
        return;
    }
    if (name == m_name)
        return;
    // Stored before the event, so that a listener calling GetName gets the new name.
    m_name = name;
    RaiseRenamed(name);
}

void ZVideoSetBase::RaiseRenamed(const QString& name)
{
    ZData::ZDataSetNameChangedEventArgs renamed(name);
    DataSetNameChanged.Raise(*this, renamed);
}

void ZVideoSetBase::OnRunParameterChanged(ZData::IDataParameterControl&,
                                          ZData::ZDataParameterValueChangedEventArgs& args)
{
    // The manager reports changes of all its parameters; only the name parameter in this set's own
    // group type and row counts as a rename.
    if (args.groupKind != m_dataGroupType || args.parameterID != RunNameParameterID || args.rowID != m_id)
        return;
    RaiseRenamed(args.newValue.toString());
}

QDateTime ZVideoSetBase::GetStartTime() const
{
    return RunParameter(StartTimeParameterID).toDateTime();
}

QDateTime ZVideoSetBase::GetStopTime() const
{
    return RunParameter(StopTimeParameterID).toDateTime();
}

ZDataToken ZVideoSetBase::GetDataToken() const
{
    if (m_owner == nullptr)
        return ZDataToken();
    ZDataToken token = m_owner->GetDataToken();
    // The owner's token names the column; the set id narrows it to this set. MatchesToken compares
    // the same two parts.
    token.SetDataSetID(m_id);
    return token;
}

bool ZVideoSetBase::MatchesToken(const ZDataToken& token) const
{
    return m_owner != nullptr && token.GetEUID() == m_owner->GetEUID() && token.GetDataSetID() == m_id;
}

void ZVideoSetBase::SetSymbol(const ZDataSymbol& symbol)
{
    if (!(symbol != m_symbol))
        return;
    m_symbol = symbol;
    ZData::ZDataSymbolChangedEventArgs changed(m_symbol);
    DataSymbolChanged.Raise(*this, changed);
}

void ZVideoSetBase::SaveCommonAttributes(QDomElement& element, const XmlNames& names) const
{
    element.setAttribute(kNameAttribute, m_name);
    element.setAttribute(names.id, m_id.toString());
    element.setAttribute(names.number, QString::number(m_dataGroupNumber));
    WriteBoolAttribute(element, names.readOnly, m_readOnly);
    if (IsBeyondLimit(m_syncOffset))
        qDebug().noquote() << names.suspiciousOffset;
    // Zero is left out because loading takes a missing offset as zero. An offset of 2e12 is
    // written here but comes back as 0.
    if (m_syncOffset != 0.0)
        WriteDoubleAttribute(element, names.syncOffset, m_syncOffset);
}

void ZVideoSetBase::LoadCommonAttributes(const QDomElement& element, const XmlNames& names)
{
    m_name = element.attribute(kNameAttribute);
    m_id = QUuid(element.attribute(names.id));
    // A missing or unreadable number gives 0. The group type is not part of the XML and stays as
    // constructed.
    m_dataGroupNumber = element.attribute(names.number).toUInt();
    ReadBoolAttribute(element, names.readOnly, m_readOnly);
    m_syncOffset = 0.0;
    ReadDoubleAttribute(element, names.syncOffset, m_syncOffset);
    if (IsBeyondLimit(m_syncOffset))
        m_syncOffset = 0.0;
}

void ZVideoSetBase::SaveSymbol(QDomElement& element) const
{
    QDomElement symbolElement = AppendChildElement(element, kSymbolTag);
    m_symbol.SaveToXml(symbolElement);
}

void ZVideoSetBase::LoadSymbol(const QDomElement& element)
{
    const QDomElement symbolElement = element.firstChildElement(kSymbolTag);
    // Without a symbol element the set keeps the symbol it has, at first the one drawn by the
    // constructor.
    if (!symbolElement.isNull())
        m_symbol.LoadFromXml(symbolElement);
}
