/*
 * Reads the sensor datasheets from an XML file and answers lookups by id, tag or group for
 * sensors, measurements, interfaces and outputs. Load() has to run first: it reads the document
 * when needed, then rebuilds a map of sensor elements and a list of translated records from it.
 * Sensor lookups go through those two, while the other sections are searched in the document on
 * demand. Before a successful read the document is empty, so lookups come back empty, null or with
 * their not-found value. Group queries filter the records and sort them by rules that depend on
 * the group number.
 */
#include "hardware/manager/ZDatasheetDatabase.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>

#include <algorithm>
#include <array>
#include <climits>

#include "core/support/XmlDocumentLoader.h"
#include "hardware/manager/DatasheetNames.h"
#include "hardware/manager/IHWResourceInfo.h"
#include "platform/keyboard/IKeyboardState.h"

namespace {

const QString DatasheetFileName = QStringLiteral("datasheets.xml");

// Members of this group come first in the standard order of sensor lists.
constexpr int FirstInStandardOrderGroup = 16;
// While Shift is held, queries of the first group answer for the second.
constexpr int ShiftedGroupFrom = 8;
constexpr int ShiftedGroupTo = 9;

constexpr int FixedOrderGroup = 19;
// The position in this table is the order shown, so moving an id moves its sensor in the list.
constexpr std::array<int, 17> FixedGroupOrder = {23015, 23005, 23001, 23002, 23003, 23006, 23011, 23004, 23019,
                                                 23007, 23018, 23010, 23008, 23050, 23052, 23051, 23053};
// In this group the ids of GroupLeaders come first and the remaining sensors follow in standard
// order.
constexpr int LeadersFirstGroup = 20;
constexpr std::array<int, 4> GroupLeaders = {23050, 23052, 23051, 23053};

template <std::size_t N>
int RankIn(const std::array<int, N>& order, int id)
{
    // The rank is the zero-based position: 23001 gets 2 in FixedGroupOrder. An id outside the
    // table gets INT_MAX and so sorts behind the listed ones.
    const auto found = std::find(order.begin(), order.end(), id);
    return found == order.end() ? INT_MAX : static_cast<int>(found - order.begin());
}

// One record with what the standard order compares.
struct RecordSortEntry {
    int rank;
    int key;
    // Used for comparing only; the name handed out is the one in the record, with any question
    // mark kept.
    QString name;
    ZDatasheetDatabase::SensorRecord record;
};

QString WithoutOneLeadingQuestionMark(const QString& name)
{
    return name.startsWith(QLatin1Char('?')) ? name.mid(1) : name;
}

// The first child of the section with the name whose ID equals the id.
QDomElement FirstChildWithId(const QDomElement& section, const QString& name, int id)
{
    for (QDomElement element = section.firstChildElement(name); !element.isNull();
         element = element.nextSiblingElement(name)) {
        if (DatasheetNames::IntegerAttribute(element, DatasheetNames::ID) == id)
            return element;
    }
    // A null element reads as having no attributes, so a caller may ask it for one without
    // checking first.
    return {};
}

}  // namespace

ZDatasheetDatabase::ZDatasheetDatabase() : m_resources(*this) {}

ZDatasheetDatabase& ZDatasheetDatabase::Instance()
{
    static ZDatasheetDatabase database;
    // The initialiser runs once, on the first call, after the database above it has been built.
    // Until then neither interface has been given its instance from here.
    static const bool installed = [] {
        IDatasheetDatabase::SetInstance(&database);
        IHWResourceInfo::SetInstance(&database.Resources());
        return true;
    }();
    (void)installed;
    return database;
}

// Returns the number of records, duplicates of an id included. Calling it again rebuilds the
// records and invalidates pointers into the old list.
int ZDatasheetDatabase::Load()
{
    m_records.clear();
    m_recordIndex.clear();
    // An engine started over another resources folder reads that folder's
    // file.
    if (m_document.documentElement().isNull() || m_datasheetPath != m_resources.GetSensorsFolder())
        ReadDocument();
    // Has to follow a possible ReadDocument(), since the map holds elements of the current
    // document.
    IndexSensorElements();
    const QDomElement sensors = Section(DatasheetNames::Sensors);
    for (QDomElement element = sensors.firstChildElement(DatasheetNames::Sensor); !element.isNull();
         element = element.nextSiblingElement(DatasheetNames::Sensor)) {
        SensorRecord record;
        // An id of 0 gets no record, though IndexSensorElements() still files its element.
        record.id = DatasheetNames::IntegerAttribute(element, DatasheetNames::ID);
        if (record.id == 0)
            continue;
        record.iconId = DatasheetNames::IntegerAttribute(element, DatasheetNames::IconID);
        record.inputCount = DatasheetNames::IntegerAttribute(element, DatasheetNames::NumInputs, 1);
        record.name = m_resources.TranslateSensorString(element.attribute(DatasheetNames::Tag));
        record.element = element;
        // The size before the append is the position the record is about to take: the third record
        // is indexed as 2. With a repeated id the first record keeps the index entry, and later
        // ones are reached only by walking the list.
        if (!m_recordIndex.contains(record.id))
            m_recordIndex.insert(record.id, m_records.size());
        m_records.append(record);
    }
    return m_records.size();
}

void ZDatasheetDatabase::ReadDocument()
{
    // Emptied before the file is opened, so a failed read cannot leave the previous folder's data
    // behind. The groups are reset with it because they were filled from the old document.
    m_document = QDomDocument();
    m_sensorGroups.Reset(QDomElement());
    m_interfaceGroups.Reset(QDomElement());
    m_datasheetPath = m_resources.GetSensorsFolder();
    qDebug().noquote() << QStringLiteral("mDatasheetPath = ") + m_datasheetPath;
    // The two parts are joined as they are, so the folder has to end with a separator.
    QFile file(m_datasheetPath + DatasheetFileName);
    // Ending here leaves the root element null, which makes the next Load() read again even for
    // the same folder.
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << QStringLiteral("datasheets.xml file not found");
        return;
    }
    // A file that does not parse is reported by the loader, with its position,
    // and leaves the document empty, so the next load tries it again; the
    // resources' strings, which come from their own file too, load either way.
    if (XmlDocumentLoader::Load(m_document, file.readAll(), file.fileName())) {
        m_sensorGroups.Reset(Section(DatasheetNames::SensorGroups));
        m_interfaceGroups.Reset(Section(DatasheetNames::InterfaceGroups));
    }
    // Comes before Load() translates the record names through these resources.
    m_resources.Reload();
}

void ZDatasheetDatabase::IndexSensorElements()
{
    // An id enters the map only together with an element, so a list found in it has at least one
    // entry; GetSensorTag() relies on this when it takes the front.
    m_sensorElements.clear();
    const QDomElement sensors = Section(DatasheetNames::Sensors);
    for (QDomElement element = sensors.firstChildElement(DatasheetNames::Sensor); !element.isNull();
         element = element.nextSiblingElement(DatasheetNames::Sensor))
        m_sensorElements[DatasheetNames::IntegerAttribute(element, DatasheetNames::ID)].append(element);
}

QDomElement ZDatasheetDatabase::Section(const QString& name) const
{
    // With an empty document or a missing section this is a null element, and loops over its
    // children simply do not run.
    return m_document.documentElement().firstChildElement(name);
}

// The pointer leads into m_records and holds only until the next Load(). An unknown id gives null.
const ZDatasheetDatabase::SensorRecord* ZDatasheetDatabase::FindSensorRecord(int sensorId) const
{
    const auto found = m_recordIndex.constFind(sensorId);
    return found == m_recordIndex.constEnd() ? nullptr : &m_records[*found];
}

int ZDatasheetDatabase::GetSensorIconId(int sensorId) const
{
    const SensorRecord* record = FindSensorRecord(sensorId);
    return record ? record->iconId : 0;
}

bool ZDatasheetDatabase::GetSensorElement(int sensorId, QDomElement& element) const
{
    const SensorRecord* record = FindSensorRecord(sensorId);
    if (!record)
        return false;
    // The copy refers to the same node, so a change made through it changes the loaded document.
    // On failure the caller's element is left as it was.
    element = record->element;
    return true;
}

QString ZDatasheetDatabase::GetSensorTag(int sensorId) const
{
    const auto found = m_sensorElements.constFind(sensorId);
    // This is the raw tag from the file, whereas a record's name is the translation of it.
    return found == m_sensorElements.constEnd() ? QString() : found->front().attribute(DatasheetNames::Tag);
}

QList<QDomElement> ZDatasheetDatabase::FindMeasurementElements(int sensorId, int measurementId) const
{
    // Matches are gathered from all sensor elements sharing the id, in document order; an unknown
    // sensor gives an empty list.
    QList<QDomElement> measurements;
    for (const QDomElement& sensor : m_sensorElements.value(sensorId)) {
        for (QDomElement measurement = sensor.firstChildElement(DatasheetNames::Measurement); !measurement.isNull();
             measurement = measurement.nextSiblingElement(DatasheetNames::Measurement)) {
            if (DatasheetNames::IntegerAttribute(measurement, DatasheetNames::ID) == measurementId)
                measurements.append(measurement);
        }
    }
    return measurements;
}

QString ZDatasheetDatabase::GetMeasurementNameTag(int sensorId, int measurementId) const
{
    // When several elements share the sensor id, the first one holding the measurement decides,
    // even if its name tag is empty.
    for (const QDomElement& sensor : m_sensorElements.value(sensorId)) {
        const QDomElement measurement = FirstChildWithId(sensor, DatasheetNames::Measurement, measurementId);
        if (!measurement.isNull())
            return measurement.attribute(DatasheetNames::NameTag);
    }
    return {};
}

int ZDatasheetDatabase::GetEquivalentSensorId(int sensorId)
{
    // The pairs work in both directions, so a new pair needs two cases. An id without a
    // counterpart gives -1.
    switch (sensorId) {
    case 2041: return 2097;
    case 2097: return 2041;
    case 2501: return 2502;
    case 2502: return 2501;
    default: return -1;
    }
}

bool ZDatasheetDatabase::GetInterfaceElement(int interfaceType, QDomElement& element) const
{
    // Refused before the search, so an element whose ID reads as 0 is not returned.
    if (interfaceType == 0)
        return false;
    const QDomElement found =
        FirstChildWithId(Section(DatasheetNames::Interfaces), DatasheetNames::Interface, interfaceType);
    if (found.isNull())
        return false;
    element = found;
    return true;
}

bool ZDatasheetDatabase::GetOutputElement(int outputId, QDomElement& element) const
{
    if (outputId == 0)
        return false;
    const QDomElement found = FirstChildWithId(Section(DatasheetNames::Outputs), DatasheetNames::Output, outputId);
    if (found.isNull())
        return false;
    element = found;
    return true;
}

bool ZDatasheetDatabase::GetGenericMeasurements(QStringList& tags, QList<int>& ids) const
{
    // Both lists are refilled in step: the id at a position belongs to the tag at the same
    // position.
    tags.clear();
    ids.clear();
    const QDomElement section = Section(DatasheetNames::GenericMeasurements);
    for (QDomElement element = section.firstChildElement(DatasheetNames::Measurement); !element.isNull();
         element = element.nextSiblingElement(DatasheetNames::Measurement)) {
        tags.append(element.attribute(DatasheetNames::Tag));
        ids.append(DatasheetNames::IntegerAttribute(element, DatasheetNames::ID));
    }
    return !tags.isEmpty();
}

QString ZDatasheetDatabase::GetGenericMeasurementTag(int genericId) const
{
    return FirstChildWithId(Section(DatasheetNames::GenericMeasurements), DatasheetNames::Measurement, genericId)
        .attribute(DatasheetNames::Tag);
}

int ZDatasheetDatabase::FindGenericMeasurementId(const QString& tag) const
{
    const QDomElement section = Section(DatasheetNames::GenericMeasurements);
    for (QDomElement element = section.firstChildElement(DatasheetNames::Measurement); !element.isNull();
         element = element.nextSiblingElement(DatasheetNames::Measurement)) {
        if (element.attribute(DatasheetNames::Tag) == tag)
            return DatasheetNames::IntegerAttribute(element, DatasheetNames::ID);
    }
    return -1;
}

// Without all, a unit group is listed once, at the place of its first measurement. Take ids 5, 7
// and 9 in groups A, B and A, with 9 marked as default: the result is A, B with 9, 7. With all it
// is A, B, A with 5, 7, 9.
bool ZDatasheetDatabase::GetGenericMeasurementUnitGroups(QList<int>& ids, QStringList& unitGroupTags, bool all) const
{
    ids.clear();
    unitGroupTags.clear();
    const QDomElement section = Section(DatasheetNames::GenericMeasurements);
    for (QDomElement element = section.firstChildElement(DatasheetNames::Measurement); !element.isNull();
         element = element.nextSiblingElement(DatasheetNames::Measurement)) {
        const QString unitGroup = element.attribute(DatasheetNames::UnitGroupAttribute);
        const int id = DatasheetNames::IntegerAttribute(element, DatasheetNames::ID);
        const int listed = unitGroupTags.indexOf(unitGroup);
        if (all || listed < 0) {
            unitGroupTags.append(unitGroup);
            ids.append(id);
        } else if (DatasheetNames::IntegerAttribute(element, DatasheetNames::Default) != 0) {
            // Only the id is replaced, so the group keeps its place. If several later measurements
            // are marked as default, the last one wins.
            ids[listed] = id;
        }
    }
    return !unitGroupTags.isEmpty();
}

bool ZDatasheetDatabase::IsSensorInGroup(int sensorId, int group) const
{
    // The key is read at the time of the call, so the same arguments can give different answers.
    if (group == ShiftedGroupFrom && Platform::CurrentKeyboard().IsShiftHeld())
        group = ShiftedGroupTo;
    return m_sensorGroups.Contains(group, sensorId);
}

bool ZDatasheetDatabase::IsInterfaceInGroup(int interfaceType, int group) const
{
    return m_interfaceGroups.Contains(group, interfaceType);
}

void ZDatasheetDatabase::GetSensorRecordsInGroup(int group, QList<SensorRecord>& records) const
{
    // Matches are added to what the caller's list already holds, and the sort below then reorders
    // the whole list.
    for (const SensorRecord& record : m_records) {
        if (IsSensorInGroup(record.id, group))
            records.append(record);
    }
    SortRecords(group, records);
}

void ZDatasheetDatabase::SortRecords(int group, QList<SensorRecord>& records) const
{
    QVector<RecordSortEntry> entries;
    entries.reserve(records.size());
    for (const SensorRecord& record : records) {
        // In the fixed-order group the key stays 0 and the name empty, so the rank alone decides
        // there.
        RecordSortEntry entry{0, 0, {}, record};
        if (group == FixedOrderGroup) {
            entry.rank = RankIn(FixedGroupOrder, record.id);
        } else {
            entry.rank = group == LeadersFirstGroup ? RankIn(GroupLeaders, record.id) : INT_MAX;
            // Members of the first group get 1, a sensor with one input gets 2 and one with two
            // inputs gets 3, so sensors using fewer inputs come earlier.
            entry.key = IsSensorInGroup(record.id, FirstInStandardOrderGroup) ? 1 : record.inputCount + 1;
            entry.name = WithoutOneLeadingQuestionMark(record.name);
        }
        entries.append(entry);
    }
    // Rank comes first, then key, then name. Entries equal in all three have no guaranteed order,
    // as std::sort is not stable.
    std::sort(entries.begin(), entries.end(), [](const RecordSortEntry& a, const RecordSortEntry& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.key != b.key)
            return a.key < b.key;
        // Compares character codes, so "Zinc" comes before "acid".
        return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
    });
    // The entries hold their own copies of the records, so the list can be emptied and refilled in
    // sorted order.
    records.clear();
    for (const RecordSortEntry& entry : entries)
        records.append(entry.record);
}

void ZDatasheetDatabase::GetMeasurementNames(int group, QList<QPair<QString, int>>& names) const
{
    QList<SensorRecord> records;
    GetSensorRecordsInGroup(group, records);
    // The pairs hold sensor names and sensor ids in the group's sorted order, added behind
    // whatever the caller's list contains.
    for (const SensorRecord& record : records)
        names.append({record.name, record.id});
}
