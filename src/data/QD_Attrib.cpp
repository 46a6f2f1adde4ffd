/*
 * Describes an attribute's name, kind and five damage rates, and returns a rate by rank.
 * DescribeField and Clear share RateDefaults, so the two cannot disagree on a rate.
 */
#include "data/QD_Attrib.h"

#include "data/ErrorMessage.h"

namespace {
const int32_t RateDefaults[5] = {300, 200, 100, 50, 0};
}

void TQorAttribItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  static const char* const RateNames[5] = {"RateA", "RateB", "RateC", "RateD", "RateE"};
  if (chunkId == 1) {
    d.InitString(&Name, true, "Name");
  } else if (chunkId == 2) {
    d.InitData(vkBytes, &Kind, 1, "Kind");
  } else if (chunkId >= 11 && chunkId <= 15) {
    // Chunk 11 is rank 0 and chunk 15 rank 4; id 13 gives i = 2, RateC with default 100.
    int i = chunkId - 11;
    d.InitInteger(&Rate[i], RateDefaults[i], RateNames[i]);
  }
}

void TQorAttribItem::Clear() {
  TCatalogItem::Clear();
  Kind = 0;
  for (int i = 0; i < 5; ++i) Rate[i] = RateDefaults[i];
}

int32_t TQorAttribItem::GetRate(int rank) const {
  return rank >= 0 && rank < 5 ? Rate[static_cast<size_t>(rank)] : 0;
}

TQorAttribItem* TQorAttrib::GetByID(int32_t id) const {
  return GetByIDOrRaise(id, SAttributeNotFound);
}
