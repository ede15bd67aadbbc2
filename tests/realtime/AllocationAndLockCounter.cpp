/*
 * Counts heap allocations and lock attempts on the armed thread by replacing the C allocation
 * functions, the global operator new and delete, and four pthread lock entry points with wrappers
 * that bump thread-local counters and forward to the real code. Allocation wrappers call glibc's
 * __libc_ entry points directly, while lock wrappers call pointers looked up during static
 * initialisation. armCounting zeroes and arms, disarmCounting disarms and returns the totals.
 * Frees, deletes and unlocks are never counted.
 */
#include "AllocationAndLockCounter.h"

#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
extern "C" void __libc_free (void*);

namespace
{
// Thread-local, so calls made on any other thread never reach these counts.
thread_local bool armed = false;
thread_local long allocations = 0;
thread_local long locks = 0;

void noteAllocation()
{
    if (armed)
        ++allocations;
}

void noteLock()
{
    if (armed)
        ++locks;
}

using MutexFunction = int (*) (pthread_mutex_t*);
using RwFunction = int (*) (pthread_rwlock_t*);

template <typename F>
F next (const char* name)
{
    // RTLD_NEXT returns the next definition after this object's, the library one, not the
    // same-named wrapper defined below.
    return reinterpret_cast<F> (dlsym (RTLD_NEXT, name));
}

// Resolved before main, while nothing is armed.
MutexFunction realMutexLock = next<MutexFunction> ("pthread_mutex_lock");
// Every attempt is counted, including a trylock that fails.
MutexFunction realMutexTryLock = next<MutexFunction> ("pthread_mutex_trylock");
RwFunction realReadLock = next<RwFunction> ("pthread_rwlock_rdlock");
RwFunction realWriteLock = next<RwFunction> ("pthread_rwlock_wrlock");
} // namespace

namespace vyktest
{
void armCounting()
{
    allocations = 0;
    locks = 0;
    armed = true;
}

Counts disarmCounting()
{
    // Cleared before reading, so nothing the caller does afterwards is counted.
    armed = false;
    return { allocations, locks };
}
} // namespace vyktest

extern "C"
{
void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}

void free (void* pointer)
{
    __libc_free (pointer);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : 12;
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    noteLock();
    return realMutexLock (mutex);
}

int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    noteLock();
    return realMutexTryLock (mutex);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
{
    noteLock();
    return realReadLock (lock);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
{
    noteLock();
    return realWriteLock (lock);
}
}

// Calls __libc_malloc rather than malloc, so one new counts once; a zero size becomes 1 so each
// call still gets its own pointer.
void* operator new (size_t size)
{
    noteAllocation();
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (size_t size)
{
    // Forwards to the scalar form, which does the single count.
    return operator new (size);
}

void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new[] (size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}

void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, size_t) noexcept { __libc_free (p); }
