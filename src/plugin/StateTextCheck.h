#pragma once

#include <juce_core/juce_core.h>

namespace vykplugin
{
/** Deepest element nesting of a stored state: the root and its parameter elements. */
constexpr int maxStateDepth = 2;

/** Limits far above any state we write (a few dozen elements, a handful of attributes each,
    entities only in a file name) that keep the framework's parser and tree conversion in
    linear time: both slow down with the square of the number of entity references in a
    value, of attributes in an element, and of elements (200 000 entities in a 1 MiB preset
    took seconds). */
constexpr int maxStateEntities = 4096;
constexpr int maxStateAttributesPerElement = 64;
constexpr int maxStateElements = 1024;
constexpr int maxStateTextBytes = 1024 * 1024;

/** Decides whether the XML text of a state chunk or preset file may be handed to the
    framework's XML parser and tree conversion, which trust their input: the parser recurses
    once per nested element (a few thousand levels overflow the stack), expands entities from
    a document type declaration without end, steps over the closing quote of a value that
    holds a broken UTF-8 sequence and reads on past the end of the text, and the tree
    conversion base-64-decodes any attribute named "base64:..." into a buffer of whatever size
    the text claims.

    Accepts exactly the XML our state writer produces: ASCII only (the writer escapes every
    other character as a character reference), an optional declaration, then elements at most
    maxStateDepth deep with quoted attributes whose only escapes are the framework's character
    entities, and whitespace between them, within the limits above. Anything else (document
    types, comments, text content, CDATA, "base64:" attributes, deeper nesting) is no state of
    ours. Because the
    grammar is this small, the check reads the text exactly as the parser will and so knows
    the depth the parser would reach. Text after the root element is ignored, as the parser
    ignores it. */
bool isAcceptableStateText (const juce::String& xmlText);
} // namespace vykplugin
