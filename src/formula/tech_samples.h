// The six sample techniques the formula editor offers.
#pragma once

#include <memory>
#include <vector>

#include "formula/tech_library.h"

// CV1_MA to CV6_QSDD with their group "Sample", descriptions "Sample 1" to
// "Sample 6", placements and parameters.
std::vector<std::unique_ptr<CTechnique>> MakeSampleTechniques();
