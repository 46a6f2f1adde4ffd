/*
 * Keeps a stated count and the bytes really held in step, and gives the database sizes that such
 * sets can be trimmed to.
 */
#include "data/IdByteSet.h"

#include "data/DataBaseObj.h"

#include <algorithm>

int32_t TIdByteSet::GetHeldCount() const {
  // Count 5 with 3 bytes gives 3; Count -2 gives 0.
  return static_cast<int32_t>(std::clamp<int64_t>(Count, 0, static_cast<int64_t>(Bytes.size())));
}

uint8_t TIdByteSet::Get(int32_t id, uint8_t outside) const {
  if (id < 1 || id > GetHeldCount()) return outside;
  return Bytes[static_cast<size_t>(id - 1)];
}

void TIdByteSet::SetCount(int32_t n, uint8_t fill) {
  n = std::max(n, 0);
  Bytes.resize(static_cast<size_t>(n), fill);
  Count = n;
}

// Bytes 3, 0, 2, 0, 0 with neutral 0 and limit 2 go from 5 entries to 3, then to 2; the limit's
// cut may leave a neutral entry last.
void TIdByteSet::Trim(uint8_t neutral, int32_t limit) {
  int32_t n = GetHeldCount();
  while (n > 0 && Bytes[static_cast<size_t>(n - 1)] == neutral) --n;
  if (limit >= 0) n = std::min(n, limit);
  SetCount(n, neutral);
}

int32_t DataBaseConditionCount() {
  return DBStatus.IfInstalled() != nullptr ? DBStatus->GetCount() : -1;
}

int32_t DataBaseAttributeCount() {
  return DBAttrib.IfInstalled() != nullptr ? DBAttrib->GetCount() : -1;
}
