#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtXml/QDomElement>

// A number within a namespace (run 1, trial 3, page 2). Process-wide registries
// remember per namespace which numbers are in use and which were released and
// may be reclaimed, so that a new object gets the next number and the
// registries can be saved with the workbook. The registries are unguarded:
// they are used from the data-engine thread only.
class ZNumberedObjectID {
public:
    // Number 0 in the namespace "None".
    ZNumberedObjectID();
    // That id, registered nowhere.
    ZNumberedObjectID(const QString& nameSpace, int number);

    int GetNumber() const { return m_number; }
    const QString& GetNamespace() const { return m_namespace; }

    friend bool operator==(const ZNumberedObjectID& a, const ZNumberedObjectID& b)
    {
        return a.m_number == b.m_number && a.m_namespace == b.m_namespace;
    }
    friend bool operator!=(const ZNumberedObjectID& a, const ZNumberedObjectID& b) { return !(a == b); }

    // The largest number a registry hands out or loads, so that the next
    // number always fits an int.
    static constexpr int LargestNumber = 2147483646;

    // A new registered id with the namespace's next number. Released numbers
    // are not reused; a number taken anew leaves the released list. When the
    // namespace has handed out LargestNumber the answer is number 0 in the
    // namespace, registered nowhere, and the failure is logged.
    static ZNumberedObjectID Create(const QString& nameSpace);

    // Gives the number back. With keep it goes to the released list, from
    // where Reclaim can take it back; without keep it leaves both lists. A
    // number that Create did not hand out is logged and changes nothing.
    void Release(bool keep);

    // Takes a released number back into use, keeping an ascending in-use list
    // ascending; does nothing unless the number was released.
    void Reclaim();

    bool IsReleased() const;

    // What Create would give: the last number in use + 1, or 1; 0 when the
    // numbers have run out.
    static int NextNumber(const QString& nameSpace);

    // The registry lists; asking creates the namespace's (empty) lists, and a
    // namespace that exists is saved even when its list is empty.
    static QList<int> NumbersInUse(const QString& nameSpace);
    static QList<int> ReleasedNumbers(const QString& nameSpace);

    // Discards every list of both registries.
    static void ResetRegistries();

    // Replaces the registries by what the node holds: one "namespace" element
    // (attribute "name") per key with one "nameID" element (attribute "value")
    // per number in use. Released numbers are not saved. Loaded lists are
    // sorted and rid of repeats, so new numbers stay unused; a number above
    // LargestNumber is refused and logged.
    static void LoadRegistry(const QDomElement& node);
    static void SaveRegistry(QDomElement& node);

private:
    int m_number;
    QString m_namespace;
};
