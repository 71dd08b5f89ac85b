#pragma once

#include "data/storage/IDataStorage.h"

class ZAttributeExceptionList;

// What the storages whose values follow a rule (interval, model range, index)
// answer alike: they hold no text, compute their values instead of storing
// them and, where they keep per-index flags, keep them in an attribute
// exception list. Text writes, block inserts and Reserved are not supported.
class ZImplicitStorage : public IDataStorage {
public:
    bool IsImplicit() const override;
    bool IsTextStorage() const override;
    bool HasFixedInterval() const override;

    // The numbers as text.
    ZDataResultCode GetStringValue(unsigned index, ZStringDataValue& out) const override;
    ZDataResultCode GetStringValues(unsigned first, unsigned& count, QVector<ZStringDataValue>& out) const override;

    unsigned FindString(const ZStringDataValue& value) const override;
    unsigned FindStringUnbounded(const ZStringDataValue& value) const override;

    ZDataResultCode AppendString(const ZStringDataValue& value) override;
    ZDataResultCode AppendStrings(const QVector<ZStringDataValue>& values) override;
    ZDataResultCode InsertString(unsigned index, const ZStringDataValue& value) override;
    ZDataResultCode InsertStrings(unsigned index, const QVector<ZStringDataValue>& values) override;
    ZDataResultCode InsertValues(unsigned index, const QVector<ZDataValue>& values) override;
    ZDataResultCode SetString(unsigned index, const ZStringDataValue& value) override;
    ZDataResultCode SetStrings(unsigned index, const QVector<ZStringDataValue>& values) override;
    ZDataResultCode Reserved() override;

    // Over first .. min(first + count - 1, GetCount() - 1) of the exception
    // list; InvalidIndex when first is outside or count is 0.
    // InvalidOperation for a storage without an exception list.
    ZDataResultCode ExcludeRange(unsigned first, unsigned count, QVector<ZExclusionRecord>& changes) override;
    ZDataResultCode IncludeRange(unsigned first, unsigned count, QVector<ZExclusionRecord>& changes) override;
    // The exception list's answers; false without one.
    bool HasExcludedValues() const override;
    bool HasExcludedInRange(unsigned first, unsigned last) const override;
    bool HasIncludedInRange(unsigned first, unsigned last) const override;

protected:
    // Whether a storage may hold count values.
    static bool FitsCount(quint64 count) { return count <= MaxElementCount; }

    // The attribute as an unsigned decimal number; 0 when missing or not one.
    static quint64 ReadUnsignedAttribute(const QDomElement& element, const QString& name);
    // The attribute as a double; fallback when missing, 0 when not a number.
    static double ReadDoubleAttribute(const QDomElement& element, const QString& name, double fallback);

    // The list of per-index flags; null for a storage that keeps none.
    virtual const ZAttributeExceptionList* GetExceptionList() const;
    ZAttributeExceptionList* GetExceptionList();

    // Writes the list as an "AttributeExceptionList" child when it holds
    // records; reads the element's first such child when there is one, false
    // when the list refused a record.
    static void SaveExceptionList(const ZAttributeExceptionList& list, QDomElement& element);
    static bool LoadExceptionList(ZAttributeExceptionList& list, const QDomElement& element);

private:
    ZDataResultCode MarkExclusion(unsigned first, unsigned count, bool exclude, QVector<ZExclusionRecord>& changes);
};
