/*
 * Turns the packed command bytes of a move route into a list of command objects and back. Loading
 * reads the chunks first and then decodes Bytes up to Length; saving rebuilds Bytes and Length
 * from Commands before the chunks are written. Commands is therefore what a save keeps, and bytes
 * set directly are lost unless Decode runs first. Nothing in the block marks where a command ends,
 * so encoder and decoder must agree on the parameters of each code.
 */
#include "data/QD_MoveRoute.h"

#include <algorithm>

namespace {

void EncodeMoveRouteCommand(TMemoryStream& out, const TQorMoveRouteItem& c) {
  WriteVarInt(out, static_cast<uint32_t>(c.Code));
  // Codes not listed here are written as the bare code. A parameter added for a code must be added
  // in the same order to DecodeMoveRoute, or the commands after it are read from the wrong place.
  switch (c.Code) {
  case MoveCodeSwitchOn:
  case MoveCodeSwitchOff:
    WriteVarInt(out, static_cast<uint32_t>(c.SwitchId));
    break;
  case MoveCodeChangeSprite:
    WriteSizedString(out, c.SpriteFile);
    WriteVarInt(out, static_cast<uint32_t>(c.SpriteIndex));
    break;
  case MoveCodePlaySound:
    WriteSizedString(out, c.SoundFile);
    WriteVarInt(out, static_cast<uint32_t>(c.SoundVolume));
    WriteVarInt(out, static_cast<uint32_t>(c.SoundTempo));
    WriteVarInt(out, static_cast<uint32_t>(c.SoundBalance));
    break;
  }
}

} // namespace

TMemoryStream StatedBlock(const TByteBuffer& bytes, int32_t length) {
  // A negative length gives an empty block, and one beyond the buffer is cut to it: length 10 over
  // 4 bytes yields 4.
  size_t size = static_cast<size_t>(std::clamp<int64_t>(length, 0, bytes.size()));
  return TMemoryStream(std::string(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(size)));
}

std::string EncodeMoveRoute(const std::vector<std::unique_ptr<TQorMoveRouteItem>>& commands) {
  TMemoryStream out;
  for (const auto& c : commands) EncodeMoveRouteCommand(out, *c);
  return out.Bytes();
}

void DecodeMoveRoute(TMemoryStream& block,
                     std::vector<std::unique_ptr<TQorMoveRouteItem>>& commands) {
  while (block.Remaining() > 0) {
    auto c = std::make_unique<TQorMoveRouteItem>();
    c->Code = ReadVarInt(block);
    switch (c->Code) {
    case MoveCodeSwitchOn:
    case MoveCodeSwitchOff:
      c->SwitchId = ReadVarInt(block);
      break;
    case MoveCodeChangeSprite:
      ReadSizedString(block, c->SpriteFile);
      c->SpriteIndex = ReadVarInt(block);
      break;
    case MoveCodePlaySound:
      ReadSizedString(block, c->SoundFile);
      c->SoundVolume = ReadVarInt(block);
      c->SoundTempo = ReadVarInt(block);
      c->SoundBalance = ReadVarInt(block);
      break;
    }
    // Added only once its parameters are read, so a command cut short is not kept, though those
    // before it stay in the list.
    commands.push_back(std::move(c));
  }
}

void TQorMoveRoute::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  switch (chunkId) {
  case 11:
    d.InitInteger(&Length, 0, "Length");
    break;
  case 12:
    // Length is the size given for the bytes, so it must already hold the value of chunk 11.
    d.InitData(&Bytes, Length, "Commands");
    break;
  case 21:
    d.InitBoolean(&Repeat, 1, "Repeat");
    break;
  case 22:
    d.InitBoolean(&Skippable, 0, "Skippable");
    break;
  }
}

void TQorMoveRoute::Clear() {
  Length = 0;
  Bytes.clear();
  Repeat = 1;
  Skippable = 0;
  Commands.clear();
}

void TQorMoveRoute::Decode() {
  Commands.clear();
  TMemoryStream block = StatedBlock(Bytes, Length);
  DecodeMoveRoute(block, Commands);
}

void TQorMoveRoute::LoadFromStream(TMemoryStream& stream) {
  TCatalogBaseItem::LoadFromStream(stream);
  Decode();
}

void TQorMoveRoute::SaveToStream(TMemoryStream& stream) {
  std::string bytes = EncodeMoveRoute(Commands);
  Bytes.assign(bytes.begin(), bytes.end());
  Length = static_cast<int32_t>(Bytes.size());
  WriteChunks(stream);
}

TQorMoveRouteItem* TQorMoveRoute::GetCommand(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return Commands[static_cast<size_t>(index)].get();
}

void TQorMoveRoute::SetCommands(const uint8_t* bytes, int32_t length) {
  // A negative length would put the end pointer before the start.
  if (length < 0) length = 0;
  Bytes.assign(bytes, bytes + length);
  Length = length;
  Decode();
}

bool TQorMoveRoute::HasSameCodes(const TQorMoveRoute& other) const {
  // The four-iterator form also compares the list sizes. Parameters are ignored, so switch-on
  // commands for switches 1 and 2 match.
  return std::equal(Commands.begin(), Commands.end(), other.Commands.begin(), other.Commands.end(),
                    [](const auto& a, const auto& b) { return a->Code == b->Code; });
}
