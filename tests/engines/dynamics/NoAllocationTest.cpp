// The audio path of every product allocates nothing: before any prepare, and after prepares
// at the lowest and highest rates the engine takes. The global allocation functions of this
// executable count while armed.
#include "DynamicsTestSupport.h"
#include "reference/DynamicsSignals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace
{
thread_local bool armed = false;
thread_local long allocations = 0;

void* allocate (std::size_t size)
{
    if (armed)
        ++allocations;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

TEST (NoAllocation, CountingWorks)
{
    armed = true;
    allocations = 0;
    auto* volatile p = new int (4);
    armed = false;
    delete p;
    EXPECT_EQ (allocations, 1);
}

TEST (NoAllocation, NoProductAllocatesWhileProcessing)
{
    for (int id = 0; id <= 21; ++id)
    {
        const auto d = vyksuite::dynamicsCatalog (id);
        float lo[32] {}, hi[32] {};
        for (int i = 0; i < d.parameterCount; ++i)
        {
            lo[i] = d.parameters[i].minimum;
            hi[i] = d.parameters[i].maximum;
        }

        vyksuite::DynamicsEngine engine (id);
        for (const double rate : { 0.0, 8000.0, 384000.0 })
        {
            if (rate > 0.0)
                engine.prepare (rate);  // the limiter's ring is allocated here, and only here
            std::vector<float> left, right;
            vykreference::makeVariedMaterial (rate > 0.0 ? rate : 44100.0, 1.0, left, right);
            vykreference::Automation automation (lo, hi, d.parameterCount, 8000.0);

            armed = true;
            allocations = 0;
            for (std::size_t n = 0; n < left.size(); ++n)
                engine.process (&left[n], &right[n], automation.next());
            armed = false;
            EXPECT_EQ (allocations, 0) << "product " << id << " at " << rate;
        }
    }
}
