#include "Architecture/Storey.h"

namespace arch
{
Storey::Storey(Architecture* architecture) : mArchitecture(architecture) {}

Storey::~Storey() = default;
} // namespace arch
