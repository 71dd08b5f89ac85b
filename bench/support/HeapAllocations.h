#pragma once

// The number of heap allocations the data benchmark program has made so far;
// its operator new counts them.
long long HeapAllocationCount();
