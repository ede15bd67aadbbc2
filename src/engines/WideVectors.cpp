#include "WideVectors.h"

#include <atomic>

namespace vyksuite
{
namespace
{
bool processorHasAvx2() noexcept
{
#if VYK_HAS_WIDE_VECTORS
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
#else
    return false;
#endif
}

// Asked once when the library loads, so that the audio thread only reads it.
const bool hasAvx2 = processorHasAvx2();
std::atomic<bool> allowed { true };
} // namespace

bool wideVectors() noexcept
{
    return hasAvx2 && allowed.load (std::memory_order_relaxed);
}

void allowWideVectors (bool allow) noexcept
{
    allowed.store (allow, std::memory_order_relaxed);
}
} // namespace vyksuite
