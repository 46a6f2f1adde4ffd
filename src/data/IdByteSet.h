// A count chunk followed by a buffer chunk of one byte per id (entry i - 1 answers for id i):
// the resistance ranks, the condition and attribute sets and the usability sets of records.
#pragma once

#include "data/Catalog.h"

class TIdByteSet {
public:
  int32_t Count = 0;
  TByteBuffer Bytes;

  void Clear() {
    Count = 0;
    Bytes.clear();
  }
  // The entries that are both counted and held: a count chunk larger than its buffer is
  // never read past.
  int32_t GetHeldCount() const;
  // The entry for id, or outside when id is not among the held entries.
  uint8_t Get(int32_t id, uint8_t outside) const;
  // Resizes to n entries (below 0: none); new entries are fill.
  void SetCount(int32_t n, uint8_t fill);
  // Cuts after the last entry that is not neutral, then to at most limit entries (a negative
  // limit: no database to count against).
  void Trim(uint8_t neutral, int32_t limit);

  void DescribeCount(TCatalogVarData& d, const char* name) { d.InitInteger(&Count, 0, name); }
  // The writer writes the held entries, so the count chunk and the buffer stay as they were.
  void DescribeBytes(TCatalogVarData& d, const char* name) {
    d.InitData(&Bytes, GetHeldCount(), name);
  }
  bool operator==(const TIdByteSet&) const = default;
};

// The number of conditions and of attributes in the database, or -1 when there is none.
int32_t DataBaseConditionCount();
int32_t DataBaseAttributeCount();
