#pragma once

// An element a summary view shows, which brings itself up to date from the
// repository when asked.
class ISummaryItem {
public:
    virtual ~ISummaryItem() = default;
    virtual void Update() = 0;
};

// The elements of a summary view: counted for the caller's value, then
// reached by index.
class ISummaryItemCollection {
public:
    virtual ~ISummaryItemCollection() = default;
    virtual int GetCount(int value) const = 0;
    // Null past the end.
    virtual ISummaryItem* GetItem(int index) const = 0;
};
