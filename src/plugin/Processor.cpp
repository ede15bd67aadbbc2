/*
 * Sets up the host-facing processor for one product id: its buses, engine, parameter tree and the
 * pointers that the audio cycle reads. The constructor that takes an engine does the work; the
 * product-id constructor hands it the engine that makeEngine builds. Parameter pointers are looked
 * up once by catalog id, so each block reads atomics directly. The dynamics cast gives null for
 * any other engine, and the cycle then uses the generic engine. Only instruments get a keyboard
 * bridge, and there is a single fixed program.
 */
#include "Processor.h"

#include "../editor/Editor.h"
#include "../engines/EngineFactory.h"
#include "../engines/Model.h"
#include "../engines/dynamics/DynamicsEngine.h"

namespace vykplugin
{
juce::AudioProcessor::BusesProperties Processor::busesFor (ProductId id)
{
    BusesProperties buses;
    // A product without an input bus gets only the stereo output.
    if (vyksuite::hasInputBus (id))
        buses = buses.withInput ("Input", juce::AudioChannelSet::stereo(), true);
    return buses.withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

Processor::Processor (ProductId id) : Processor (id, makeEngine (id))
{
}

Processor::Processor (ProductId id, std::unique_ptr<Engine> engineToUse)
    : juce::AudioProcessor (busesFor (id)),
      engine (std::move (engineToUse)),
      dryDelayLeft (1, 0.0f),
      dryDelayRight (1, 0.0f),
      productId (id),
      descriptor (vyksuite::describeProduct (id)),
      parameterState (*this, nullptr, "VykState", createParameterLayout (id))
{
    // rawValues[i] pairs with descriptor.parameters[i], the order that takeParameterSnapshot and
    // the smoothers rely on.
    for (int i = 0; i < descriptor.parameterCount; ++i)
        rawValues[static_cast<size_t> (i)] = parameterState.getRawParameterValue (descriptor.parameters[i].id);

    bypassValue = parameterState.getRawParameterValue ("bypass");
    dynamicsEngine = dynamic_cast<Model<vyksuite::DynamicsEngine>*> (engine.get());
    // keyboardBridge stays null for effects, so updateKeyboardDisplay and prepareToPlay check it
    // before use.
    if (vyksuite::isInstrument (productId))
        keyboardBridge = std::make_unique<KeyboardBridge> (keyboardState);
}

void Processor::updateKeyboardDisplay()
{
    if (keyboardBridge != nullptr)
        keyboardBridge->updateKeyboard();
}

Processor::~Processor() = default;

const juce::String Processor::getName() const
{
    return juce::String ("Vyk ") + descriptor.name;
}

void Processor::releaseResources()
{
    // prepareToPlay clears the held and sustained note flags again before the next run.
    engine->allNotesOff();
}

double Processor::getTailLengthSeconds() const
{
    return vyksuite::tailLengthSeconds (productId);
}

bool Processor::acceptsMidi() const
{
    return vyksuite::isInstrument (productId);
}

bool Processor::producesMidi() const
{
    return false;
}

juce::AudioProcessorParameter* Processor::getBypassParameter() const
{
    // The framework's LV2 wrapper writes the host's "enabled" port into the bypass parameter
    // on every block, which would undo the BYPASS switch, presets and automation at once.
    // Without a bypass parameter it runs the bypassed cycle while the host disables the
    // plug-in instead, so both bypasses work, each on its own.
    if (wrapperType == wrapperType_LV2)
        return nullptr;
    return parameterState.getParameter ("bypass");
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

bool Processor::hasEditor() const
{
    return true;
}

int Processor::getNumPrograms()
{
    return 1;
}

int Processor::getCurrentProgram()
{
    return 0;
}

void Processor::setCurrentProgram (int)
{
}

const juce::String Processor::getProgramName (int)
{
    return "Default";
}

void Processor::changeProgramName (int, const juce::String&)
{
}

bool Processor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::stereo() && output != juce::AudioChannelSet::mono())
        return false;

    // Instruments accept any input layout; an effect's input must match its output, so mono in
    // with stereo out is refused.
    if (vyksuite::isInstrument (productId))
        return true;

    return layouts.getMainInputChannelSet() == output;
}
} // namespace vykplugin
