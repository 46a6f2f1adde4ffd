/*
 * Describes animation records and their nested timings, frames and cells by chunk id, and loads
 * and saves a record together with its bytes. Integer and boolean defaults stand both in
 * DescribeField and in Clear, so a change to one has to be made in the other. Loading first finds
 * where the record ends, then parses a copy of that span and keeps it in RawBytes. Saving writes
 * RawBytes and rebuilds it from the fields only while ParsePending is true, so code that edits a
 * loaded record has to set that flag before saving.
 */
#include "data/QD_Animation.h"

#include "data/ErrorMessage.h"

// ---- TQorAnimationTimingItem

void TQorAnimationTimingItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  switch (chunkId) {
  case 1:
    d.InitInteger(&Frame, 0, "Frame");
    break;
  case 2:
    d.InitData(&Sound, "Sound");
    break;
  case 3:
    d.InitData(vkBytes, &FlashScope, 1, "FlashScope");
    break;
  case 4:
    d.InitInteger(&FlashRed, 31, "FlashRed");
    break;
  case 5:
    d.InitInteger(&FlashGreen, 31, "FlashGreen");
    break;
  case 6:
    d.InitInteger(&FlashBlue, 31, "FlashBlue");
    break;
  case 7:
    d.InitInteger(&FlashStrength, 31, "FlashStrength");
    break;
  case 8:
    d.InitInteger(&ShakeScope, 0, "ShakeScope");
    break;
  }
}

void TQorAnimationTimingItem::Clear() {
  TCatalogItem::Clear();
  Frame = 0;
  Sound.Clear();
  FlashScope = 0;
  FlashRed = FlashGreen = FlashBlue = FlashStrength = 31;
  ShakeScope = 0;
}

// ---- TQorAnimationCellItem

void TQorAnimationCellItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  switch (chunkId) {
  case 1:
    d.InitBoolean(&Visible, 1, "Visible");
    break;
  case 2:
    d.InitInteger(&Pattern, 0, "Pattern");
    break;
  case 3:
    d.InitInteger(&X, 0, "X");
    break;
  case 4:
    d.InitInteger(&Y, 0, "Y");
    break;
  case 5:
    d.InitInteger(&Zoom, 100, "Zoom");
    break;
  case 6:
    d.InitInteger(&ToneRed, 100, "ToneRed");
    break;
  case 7:
    d.InitInteger(&ToneGreen, 100, "ToneGreen");
    break;
  case 8:
    d.InitInteger(&ToneBlue, 100, "ToneBlue");
    break;
  case 9:
    d.InitInteger(&Saturation, 100, "Saturation");
    break;
  case 10:
    d.InitInteger(&Transparency, 0, "Transparency");
    break;
  }
}

void TQorAnimationCellItem::Clear() {
  TCatalogItem::Clear();
  Visible = 1;
  Pattern = 0;
  X = Y = 0;
  Zoom = 100;
  ToneRed = ToneGreen = ToneBlue = Saturation = 100;
  Transparency = 0;
}

// ---- TQorAnimationPatternItem

void TQorAnimationPatternItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  if (chunkId == 1) d.InitData(&Cells, "Cells");
}

void TQorAnimationPatternItem::Clear() {
  TCatalogItem::Clear();
  Cells.Clear();
}

// ---- TQorAnimationItem

void TQorAnimationItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  switch (chunkId) {
  case 1:
    d.InitString(&Name, true, "Name");
    break;
  case 2:
    d.InitString(&GraphicName, true, "GraphicName");
    break;
  case 3:
    d.InitBoolean(&LargeCells, 0, "LargeCells");
    break;
  case 6:
    d.InitData(&Timings, "Timings");
    break;
  case 9:
    d.InitData(vkBytes, &Scope, 1, "Scope");
    break;
  case 10:
    d.InitData(vkBytes, &Position, 1, "Position");
    break;
  case 12:
    d.InitData(&Frames, "Frames");
    break;
  }
}

void TQorAnimationItem::Clear() {
  TCatalogItem::Clear();
  GraphicName.clear();
  LargeCells = 0;
  Timings.Clear();
  Scope = 0;
  Position = 2;
  Frames.Reset(20);
  RawBytes.clear();
  // No bytes are kept now, so a record saved without ever being loaded has to be built from its
  // fields.
  ParsePending = true;
}

void TQorAnimationItem::LoadFromStream(TMemoryStream& stream) {
  // Always parsed: bytes kept from an earlier read may come from another file.
  Clear();
  // The record's end follows from the chunk sizes alone, as the reader's own seeks find it.
  int64_t start = stream.GetPosition();
  // Id 0 ends the record. Any other id is followed by a size and that many bytes, skipped unread:
  // size 5 moves the position 5 bytes on.
  while (ReadVarInt(stream) != 0) {
    int32_t size = ReadVarInt(stream);
    // A negative size would move the position back, and the loop could meet the same chunks again
    // without end.
    if (size < 0) RaiseStreamReadError();
    stream.SetPosition(stream.GetPosition() + size);
  }
  // The position is now just past the 0 id, so the copied span includes the end marker, and the
  // stream already stands where the next data begins.
  int64_t end = stream.GetPosition();
  // Parsed from its own bytes only, so the kept bytes read back the same wherever they are
  // written; a nested list reading past the record's end is a read error.
  TMemoryStream own(
      stream.Bytes().substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
  TCatalogItem::LoadFromStream(own);
  // Reached only when the parse succeeds. If it throws, ParsePending is still true from Clear and
  // no bytes are kept.
  RawBytes = own.Bytes();
  ParsePending = false;
}

void TQorAnimationItem::SaveToStream(TMemoryStream& stream) {
  // The rebuilt bytes are kept, so another save without changes writes the same bytes and does not
  // build them again.
  if (ParsePending) {
    TMemoryStream fresh;
    WriteChunks(fresh);
    RawBytes = fresh.Bytes();
    ParsePending = false;
  }
  stream.WriteBytes(RawBytes);
}

TQorAnimationItem* TQorAnimation::GetByID(int32_t id) const {
  return GetByIDOrRaise(id, SAnimationNotFound);
}

TQorAnimationItem* TQorAnimation::GetByIndex(int index) const {
  return GetByIndexOrRaise(index, SAnimationNotFound);
}
