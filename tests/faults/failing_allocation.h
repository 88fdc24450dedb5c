// Out of memory on demand: once armed, the next allocation through operator new throws
// std::bad_alloc, as it would when the system has no memory left to give.
#pragma once

void FailNextAllocation();
// Whether an armed failure has happened since FailNextAllocation().
bool AllocationFailed();
