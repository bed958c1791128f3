#pragma once

// How the agent's allocator hands freed memory back to the system. A large job allocates and frees
// hundreds of megabytes on its own thread. Left to itself, glibc raises the size below which it keeps
// freed memory each time a large buffer is freed, up to 64 MiB, and never shrinks a thread's heap
// below it: after a few large jobs the agent would keep well over a hundred megabytes of memory it
// no longer uses, which malloc_trim does not reach either.
namespace veltrip::FreedMemory {

// Fixes glibc's limits at their starting values (128 KiB: a buffer that large is mapped on its own
// and unmapped when freed, and a heap whose free end reaches that much gives it back), so that they
// stay there. Call it at the start of the process, before any thread exists.
void returnToSystem();

} // namespace veltrip::FreedMemory
