/*
 * Checks that a second thread reading from a ZDataInput gets correct values while the read cache
 * is emptied and reloaded. The fixture puts a BlockingReads adapter above the input, which can
 * either hold a reload open at a known point or announce a change that empties the cache. The
 * first test uses the hold and semaphores to fix the order of two threads; the other two race a
 * worker against the owner and count mismatches. Row i is expected to hold 10 * i, so a value
 * shows which row it came from.
 */
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/inputs/InputTestSupport.h"

#include <QtCore/QSemaphore>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ZDataInputThreadTests {

namespace {

using namespace InputTests;
using Code = ZDataResultCode;

// Block reads stop, while blocking is set, until the test lets them go on:
// a reload then holds the input's lock for as long as the test wants.
class BlockingReads final : public ZDataAdapter {
public:
    BlockingReads() : ZDataAdapter(20) {}

    qint32 GetAdapterType() const override { return ZDataAdapterType::QuickCalculation; }

    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override
    {
        // The exchange clears the flag as it tests it, so one read stops per arming and later
        // ones, the waiting reader's included, pass through. Releasing entered before waiting on
        // proceed tells the test that the reload is inside the chain.
        if (blocking.exchange(false)) {
            entered.release();
            proceed.acquire();
        }
        return ZDataAdapter::GetDependentValues(first, count, values);
    }

    void Notify(qint32 kind)
    {
        ZData::ZDataChangedEventArgs args(0, 0, kind, false, false, false, false);
        RaiseDataChanged(args);
    }

    // These are mutable because the const GetDependentValues changes them.
    mutable std::atomic<bool> blocking{false};
    mutable QSemaphore entered;
    mutable QSemaphore proceed;
};

class InputThreadTest : public InputTest {
protected:
    InputThreadTest()
    {
        input.SetDataSource(&measurement, measurement.AddDataSet(Count), false);
        // The input takes ownership of the adapter; reads is only a way back to it and must not be
        // deleted here.
        reads = new BlockingReads();
        input.AddUpstreamAdapter(reads);
    }

    // The wrong reads a worker counts in passes of readPass(pass, stop)
    // while the owner empties the read cache and reads a far index, 300
    // times over.
    template <class ReadPass>
    int WrongReadsWhileTheOwnerResetsAndReloads(ReadPass readPass)
    {
        std::atomic<bool> stop{false};
        std::atomic<int> wrong{0};
        std::thread reader([&] {
            for (int pass = 0; !stop; ++pass)
                wrong += readPass(pass, stop);
        });
        ZDataValue value;
        for (int round = 0; round < 300; ++round) {
            reads->Notify(3);
            // The index strides across the rows and wraps: round 3 gives 23757 and round 4 gives
            // 31676 % 30000 = 1676, so successive reads land far apart.
            const int index = (round * 7919) % Count;
            // A fatal assertion would leave the function with the reader still joinable, and
            // destroying such a thread terminates the program.
            EXPECT_EQ(input.ReadDependentValueAtIndex(index, value), Code::NoError);
            EXPECT_EQ(value.ToDouble(), 10.0 * index);
        }
        stop = true;
        // The join comes before the load so that the worker's last pass is counted.
        reader.join();
        return wrong.load();
    }

    static constexpr int Count = 30000;
    ZDataInput input{&owner};
    BlockingReads* reads = nullptr;
};

TEST_F(InputThreadTest, AReaderWaitsWhileTheReadCacheReloads)
{
    ZDataValue value;
    // Row 10 is loaded first, so the later read of row 20000 has a block to replace.
    ASSERT_EQ(input.ReadDependentValueAtIndex(10, value), Code::NoError);

    reads->blocking = true;
    ZDataValue farValue;
    std::thread reloading([&] { input.ReadDependentValueAtIndex(20000, farValue); });
    ASSERT_TRUE(reads->entered.tryAcquire(1, 10000)) << "the reload reached the chain";

    // The block the reader asks for is the one being replaced.
    QSemaphore readerDone;
    std::atomic<bool> released{false};
    bool releasedBeforeTheReaderReturned = false;
    ZDataValue nearValue;
    std::thread reader([&] {
        input.ReadDependentValueAtIndex(11, nearValue);
        releasedBeforeTheReaderReturned = released.load();
        readerDone.release();
    });
    // Here the timeout is the expected result: the reader must not have finished after 200 ms.
    EXPECT_FALSE(readerDone.tryAcquire(1, 200)) << "the reader got past a reload in progress";
    // The flag is set before the semaphore is released, so a reader held until the reload ends
    // sees true. In the other order it could return while the flag is still false.
    released = true;
    reads->proceed.release();
    reloading.join();
    reader.join();

    EXPECT_TRUE(releasedBeforeTheReaderReturned);
    EXPECT_EQ(farValue.ToDouble(), 200000.0);
    EXPECT_EQ(nearValue.ToDouble(), 110.0);
}

TEST_F(InputThreadTest, ReadersSeeWholeBlocksWhileTheOwnerResetsAndReloads)
{
    const int wrong = WrongReadsWhileTheOwnerResetsAndReloads([this](int pass, const std::atomic<bool>& stop) {
        int wrongReads = 0;
        ZDataValue value;
        // The start shifts with the pass, so pass 0 reads 0, 97, 194 and pass 1 reads 1, 98, 195.
        // Testing stop inside the loop keeps the owner's join from waiting for a full pass.
        for (int index = pass % 7; index < Count && !stop; index += 97) {
            if (input.ReadDependentValueAtIndex(index, value) != Code::NoError || value.ToDouble() != 10.0 * index)
                ++wrongReads;
        }
        return wrongReads;
    });
    EXPECT_EQ(wrong, 0);
}

TEST_F(InputThreadTest, RunsOfRowsReadWhileTheOwnerResetsAndReloadsAreWhole)
{
    const int wrong = WrongReadsWhileTheOwnerResetsAndReloads([this](int pass, const std::atomic<bool>& stop) {
        constexpr unsigned RunRows = 64;
        int wrongReads = 0;
        ZDataValue run[RunRows];
        // The last start that fits is 29936, so a full 64 rows are due each time and a shorter
        // read counts as wrong.
        for (unsigned first = pass % 5; first + RunRows <= Count && !stop; first += 331) {
            const unsigned read = input.GetDependentValueRun(first, RunRows, run);
            if (read != RunRows)
                ++wrongReads;
            // A run pieced together from different blocks could have the right length and wrong
            // values, so each row is compared: with first at 331, entry 2 must be 3330.
            for (unsigned i = 0; i < read; ++i)
                if (run[i].ToDouble() != 10.0 * (first + i))
                    ++wrongReads;
        }
        return wrongReads;
    });
    EXPECT_EQ(wrong, 0);
}

}  // namespace

}  // namespace ZDataInputThreadTests
