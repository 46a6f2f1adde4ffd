// Move routes: a compact list of movement commands kept as bytes inside a record.
#pragma once

#include "data/Catalog.h"

#include <memory>
#include <string>
#include <vector>

// Codes whose commands carry parameters.
enum : int32_t {
  MoveCodeSwitchOn = 32,
  MoveCodeSwitchOff = 33,
  MoveCodeChangeSprite = 34,
  MoveCodePlaySound = 35,
};

// One decoded command; only the fields of its code are meaningful.
class TQorMoveRouteItem {
public:
  int32_t Code = 0;
  int32_t SwitchId = 0;
  std::string SpriteFile;
  int32_t SpriteIndex = 0;
  std::string SoundFile;
  int32_t SoundVolume = 0;
  int32_t SoundTempo = 0;
  int32_t SoundBalance = 0;
};

class TQorMoveRoute : public TCatalogBaseItem {
public:
  TQorMoveRoute() { TQorMoveRoute::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  // No bytes, repeat on, skippable off, no commands.
  void Clear() override;
  // The chunks, then the command bytes decoded.
  void LoadFromStream(TMemoryStream& stream) override;
  // The commands encoded into the bytes, then the chunks.
  void SaveToStream(TMemoryStream& stream) override;

  int GetCount() const { return static_cast<int>(Commands.size()); }
  // nullptr outside the list.
  TQorMoveRouteItem* GetCommand(int index) const;
  // Replaces the commands by the decoding of length bytes.
  void SetCommands(const uint8_t* bytes, int32_t length);
  // The same number of commands with the same codes in the same order.
  bool HasSameCodes(const TQorMoveRoute& other) const;
  // The commands decoded afresh from Bytes (within Length), for bytes set directly.
  void Decode();

  int32_t Length;
  TByteBuffer Bytes;
  uint8_t Repeat;
  uint8_t Skippable;

private:
  std::vector<std::unique_ptr<TQorMoveRouteItem>> Commands;
};

// The block of bytes a length field states: never more than the bytes held.
TMemoryStream StatedBlock(const TByteBuffer& bytes, int32_t length);

// The move-route encoding of a command list, and its decoding (appended to commands). A
// command cut short raises the stream read error.
std::string EncodeMoveRoute(const std::vector<std::unique_ptr<TQorMoveRouteItem>>& commands);
void DecodeMoveRoute(TMemoryStream& block,
                     std::vector<std::unique_ptr<TQorMoveRouteItem>>& commands);
