/*
 * Copies bytes in and out of the memory block and builds the varint and sized-string formats on
 * top. A varint stores its seven-bit groups with the highest first, and reader and writer must
 * agree on that order. Reads that run out of data raise the stream read error.
 */
#include "data/StreamUtils.h"

#include "platform/SysUtils.h"

#include <cstring>

void RaiseStreamReadError() {
  throw EReadError(StreamReadErrorText);
}

void TMemoryStream::ReadBuffer(void* buffer, size_t count) {
  // Reading nothing succeeds even when the position is past the end.
  if (count == 0) return;
  // Checked before the copy, so a failed read changes neither the buffer nor the position.
  if (static_cast<uint64_t>(Remaining()) < count) RaiseStreamReadError();
  std::memcpy(buffer, Data.data() + Position, count);
  Position += static_cast<int64_t>(count);
}

uint8_t TMemoryStream::ReadByte() {
  uint8_t value;
  ReadBuffer(&value, 1);
  return value;
}

void TMemoryStream::WriteBuffer(const void* buffer, size_t count) {
  if (count == 0) return;
  size_t end = static_cast<size_t>(Position) + count;
  // Grows only: a write inside the existing data overwrites bytes and keeps the rest.
  if (end > Data.size()) Data.resize(end, '\0');
  std::memcpy(Data.data() + Position, buffer, count);
  Position = static_cast<int64_t>(end);
}

int32_t ReadVarInt(TMemoryStream& stream) {
  // Straight from the bytes: every record's every chunk starts with two varints.
  const std::string& bytes = stream.Bytes();
  int64_t at = stream.GetPosition();
  const int32_t value = ReadVarIntFrom([&]() -> uint8_t {
    if (at >= static_cast<int64_t>(bytes.size())) {
      // Leaves the position where the bytes ran out, as the local counter has not been stored yet.
      stream.SetPosition(at);
      RaiseStreamReadError();
    }
    return static_cast<uint8_t>(bytes[static_cast<size_t>(at++)]);
  });
  stream.SetPosition(at);
  return value;
}

void ReadSizedString(TMemoryStream& stream, std::string& text) {
  int32_t length = ReadVarInt(stream);
  if (length < 0 || length > stream.Remaining()) RaiseStreamReadError();
  text.resize(static_cast<size_t>(length));
  stream.ReadBuffer(text.data(), text.size());
}

int VarIntSize(uint32_t value) {
  int count = 1;
  // Finds the highest group that is not zero: 300 >> 7 is 2 and 300 >> 14 is 0, so 300 takes two
  // bytes. Zero still takes one.
  for (int i = 1; i <= 4; ++i)
    if ((value >> (7 * i)) != 0) count = i + 1;
  return count;
}

void WriteVarInt(TMemoryStream& stream, uint32_t value, bool withCount) {
  int count = VarIntSize(value);
  uint8_t bytes[5];
  for (int i = 0; i < count; ++i) {
    int shift = 7 * (count - 1 - i);
    // All bytes but the last carry the high bit: 300 becomes 0x82 0x2C.
    bytes[i] = static_cast<uint8_t>(((value >> shift) & 0x7F) | (i < count - 1 ? 0x80 : 0));
  }
  if (withCount) stream.WriteByte(static_cast<uint8_t>(count));
  stream.WriteBuffer(bytes, static_cast<size_t>(count));
}

void WriteSizedString(TMemoryStream& stream, const std::string& text) {
  WriteVarInt(stream, static_cast<uint32_t>(text.size()));
  stream.WriteBytes(text);
}
