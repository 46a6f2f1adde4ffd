// Seeded mutators over valid map and map-tree files: every mutant loads or raises an
// Exception, never crashes, hangs or allocates without bound.
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "platform/SysUtils.h"
#include "support/Mutator.h"

#include <gtest/gtest.h>
