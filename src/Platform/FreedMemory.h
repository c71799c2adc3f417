#pragma once

// Hands memory the program has let go of back to the system, where the allocator keeps it.
namespace FreedMemory {
void ReturnNow();
// Once the window's thread has had a second with nothing of this kind to do; each call on that
// thread starts the second again.
void ReturnWhenIdle();
}  // namespace FreedMemory
