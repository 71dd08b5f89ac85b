#pragma once

// The number of heap allocations this benchmark program has made so far;
// the operator new of HeapAllocations.cpp counts them.
long long HeapAllocationCount();
// Those of them made on the calling thread.
long long HeapAllocationCountOnThisThread();
