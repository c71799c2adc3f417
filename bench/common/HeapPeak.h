// The peak of the bytes held through operator new, for benchmarks that report memory.
#pragma once

namespace HeapPeak {
// Starts a new measurement from the bytes held now.
void Reset();
// The most bytes held above those since the last Reset.
long long Since();
}  // namespace HeapPeak
