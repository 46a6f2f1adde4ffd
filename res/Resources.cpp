#include "Resources.h"

// The resource table; the generated resource units add their entries here as they land.
TEmbeddedResource FindEmbeddedResource(const std::string&) { return {nullptr, 0}; }
