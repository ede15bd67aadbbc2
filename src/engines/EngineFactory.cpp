/*
 * Builds the per-product engine: the product's family picks one of four engine classes, each
 * wrapped in a Model constructed with the product id.
 */
#include "EngineFactory.h"

#include "Model.h"
#include "colour/ColourEngine.h"
#include "dynamics/DynamicsEngine.h"
#include "instrument/InstrumentEngine.h"
#include "time/TimeEngine.h"

namespace vykplugin
{
std::unique_ptr<Engine> makeEngine (vyksuite::ProductId id)
{
    using vyksuite::ProductFamily;

    switch (vyksuite::familyOf (id))
    {
        case ProductFamily::dynamics: return std::make_unique<Model<vyksuite::DynamicsEngine>> (id);
        case ProductFamily::colour: return std::make_unique<Model<vyksuite::ColourEngine>> (id);
        case ProductFamily::time: return std::make_unique<Model<vyksuite::TimeEngine>> (id);
        case ProductFamily::instrument: return std::make_unique<Model<vyksuite::InstrumentEngine>> (id);
    }
    // Reached when familyOf yields none of the four listed families; the id then gets the dynamics
    // engine.
    return std::make_unique<Model<vyksuite::DynamicsEngine>> (id);
}
} // namespace vykplugin
