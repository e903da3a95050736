#include "util/vector_state.h"

namespace lumacel {

void clear_upper_vector_state() {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
  // vzeroupper is undefined without AVX; asked once per process.
  static const bool has_avx = __builtin_cpu_supports("avx");
  if (has_avx) __asm__ volatile("vzeroupper");
#endif
}

}  // namespace lumacel
