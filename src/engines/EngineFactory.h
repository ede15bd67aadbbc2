#pragma once

#include "../catalog/ProductId.h"
#include "Engine.h"

#include <memory>

namespace vykplugin
{
/** The engine of a product's family, wrapped in its Model. */
std::unique_ptr<Engine> makeEngine (vyksuite::ProductId id);
} // namespace vykplugin
