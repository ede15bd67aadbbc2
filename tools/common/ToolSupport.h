#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vyktools
{
/** The ids of the catalog's products, with runs shown as "2 to 62". */
juce::String catalogProductList();

/** Reads a --product value: a whole number naming a product of the catalog, or (with
    anyCatalogId) any id from the catalog's first to its last. On failure sets error to one
    line listing what is accepted. */
std::optional<int> parseProductId (const juce::String& text, bool anyCatalogId, juce::String& error);

/** An output stream that writes into another one it does not own, for the framework's
    writers, which delete the stream they are given. */
class ForwardingStream final : public juce::OutputStream
{
public:
    explicit ForwardingStream (juce::OutputStream& target) : out (target) {}
    bool write (const void* data, size_t bytes) override { return out.write (data, bytes); }
    void flush() override { out.flush(); }
    bool setPosition (juce::int64 position) override { return out.setPosition (position); }
    juce::int64 getPosition() override { return out.getPosition(); }

private:
    juce::OutputStream& out;
};
} // namespace vyktools
