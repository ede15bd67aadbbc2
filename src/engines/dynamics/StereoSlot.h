#pragma once

// Both sections of a filter slot on one frame at once: the left section in lane 0, the right
// in lane 1. The arithmetic is BiquadSection::processSample's, operation for operation, so
// each lane gives the very bits of its section run alone.

#include "BiquadSection.h"
#include "PairedTanh.h"

#include <bit>
#include <cstdint>

namespace vyksuite
{
/** Each lane, or exactly 0 where its magnitude is below 1e-25 (NaN is kept). */
inline Double2 flushTinyPair (Double2 v) noexcept
{
    const Int2 bits = std::bit_cast<Int2> (v);
    const Double2 magnitude = std::bit_cast<Double2> (bits & Int2 { INT64_MAX, INT64_MAX });
    const Int2 tiny = magnitude < Double2 { 1.0e-25, 1.0e-25 };
    return std::bit_cast<Double2> (bits & ~tiny);
}

/** One stereo sample through both sections of a slot, as designed. */
inline Double2 runSlotPair (FilterSlot& slot, Double2 x) noexcept
{
    auto& l = slot.left;
    auto& r = slot.right;
    const Double2 y = Double2 { l.b0, r.b0 } * x + Double2 { l.z1, r.z1 };
    const Double2 z1 = flushTinyPair (Double2 { l.b1, r.b1 } * x - Double2 { l.a1, r.a1 } * y + Double2 { l.z2, r.z2 });
    const Double2 z2 = flushTinyPair (Double2 { l.b2, r.b2 } * x - Double2 { l.a2, r.a2 } * y);
    l.z1 = z1[0];
    r.z1 = z1[1];
    l.z2 = z2[0];
    r.z2 = z2[1];
    return y;
}

/** A slot held in registers over a run of frames: step gives runSlotPair's bits without
    storing the states after every frame, store puts them back into the slot. */
struct SlotInRegisters
{
    Double2 b0, b1, b2, a1, a2, z1, z2;

    explicit SlotInRegisters (const FilterSlot& slot) noexcept
        : b0 { slot.left.b0, slot.right.b0 }, b1 { slot.left.b1, slot.right.b1 }, b2 { slot.left.b2, slot.right.b2 },
          a1 { slot.left.a1, slot.right.a1 }, a2 { slot.left.a2, slot.right.a2 },
          z1 { slot.left.z1, slot.right.z1 }, z2 { slot.left.z2, slot.right.z2 }
    {
    }

    Double2 step (Double2 x) noexcept
    {
        const Double2 y = b0 * x + z1;
        z1 = flushTinyPair (b1 * x - a1 * y + z2);
        z2 = flushTinyPair (b2 * x - a2 * y);
        return y;
    }

    /** Each lane as its section's clearIfNotFinite. */
    void clearIfNotFinite() noexcept
    {
        const Int2 keep = ((z1 - z1) + (z2 - z2)) == Double2 { 0.0, 0.0 };
        z1 = std::bit_cast<Double2> (std::bit_cast<Int2> (z1) & keep);
        z2 = std::bit_cast<Double2> (std::bit_cast<Int2> (z2) & keep);
    }

    void store (FilterSlot& slot) const noexcept
    {
        slot.left.z1 = z1[0];
        slot.right.z1 = z1[1];
        slot.left.z2 = z2[0];
        slot.right.z2 = z2[1];
    }
};
} // namespace vyksuite
