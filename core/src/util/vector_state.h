// Some vector code we call but do not compile (ISA-L's AVX-512 checksum among
// it) returns with the upper halves of the AVX registers still in use. Until
// they are cleared, every SSE instruction of ours after it, on the same
// thread, pays a state-transition penalty: measured on our build machine, a
// 24-byte append to a string went from 3 ns to over 120 ns. Call this right
// after such a library returns.
#pragma once

namespace lumacel {

// Clears the upper halves of the AVX registers (vzeroupper); nothing on a
// processor without AVX or of another architecture.
void clear_upper_vector_state();

}  // namespace lumacel
