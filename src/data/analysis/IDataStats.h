#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <functional>
#include <memory>

struct ZDataStatsResult;

namespace ZData {
class IDataBundle;
class IDataRead;
}  // namespace ZData

// The statistics of one bundle input, as the input drives them: computed on
// a worker of their own, delivered through the input's statistics event.
// Owned by the input that made it.
class IDataStats {
public:
    virtual ~IDataStats() = default;

    // 0 while there are no results yet.
    virtual quint8 GetState() const = 0;
    // The reader summarised, its index in its bundle and a companion input
    // (may be null); subscribes to the reader's statistics event.
    virtual void SetInput(ZData::IDataRead* input, int index, ZData::IDataRead* companion) = 0;
    virtual void SetBundle(ZData::IDataBundle* bundle) = 0;
    // False: unwanted. True: wanted, and the next request starts a fresh worker.
    virtual void SetActive(bool active) = 0;
    virtual void SetOption(int option) = 0;
    // Kinds 0 and 1 restart the worker, 3 continues with the appended
    // values; name is the source's name.
    virtual void HandleInputChange(int kind, const QString& name) = 0;
    // Wanted again; an idle worker is woken.
    virtual void ResumeCalculation() = 0;
    // Copies the statistics list, state and progress into the record.
    virtual void GetResults(ZDataStatsResult& result) const = 0;
    // Stops and deletes the worker, when there is one.
    virtual void StopThread() = 0;
    // Stops the worker and waits until it reads nothing; true when it was
    // running. A restart starts it again, a continuation goes on from the
    // values it had read.
    virtual bool PauseReading() = 0;
};

// How bundle inputs make their statistics: the statistics service installs
// its maker at start-up. Without one no statistics are made.
class ZDataStatsMaker {
public:
    using Maker = std::function<std::unique_ptr<IDataStats>()>;

    // Replaces the maker; an empty one makes nothing. Install it before the
    // first input asks, on the data-engine thread.
    static void Install(Maker maker);
    // A new statistics object, or null without a maker.
    static std::unique_ptr<IDataStats> Make();
};
