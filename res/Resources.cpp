#include "Resources.h"

TEmbeddedResource FindEmbeddedResource(const std::string& name) {
  for (const TNamedResource* r = EmbeddedResources; r->Name; ++r)
    if (name == r->Name) return r->Resource;
  return {nullptr, 0};
}
