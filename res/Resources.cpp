/*
 * Scans the generated table from the start, so the first entry with the name wins.
 */
#include "Resources.h"

#include "ResourceTable.h"

TEmbeddedResource FindEmbeddedResource(const std::string& name) {
  for (size_t i = 0; i < EmbeddedResourceCount; ++i)
    if (name == EmbeddedResources[i].Name)
      return {EmbeddedResources[i].Data, EmbeddedResources[i].Size};
  return {nullptr, 0};
}
