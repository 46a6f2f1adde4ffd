// The byte stream every data file is read from and written to, the variable-length integer
// and the sized string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A growable block of bytes with a position. Whole files are read into one before they are
// parsed. The position may be set past the end; reading there raises the read error.
class TMemoryStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string bytes) : Data(std::move(bytes)) {}

  int64_t GetSize() const { return static_cast<int64_t>(Data.size()); }
  int64_t GetPosition() const { return Position; }
  void SetPosition(int64_t position) { Position = position < 0 ? 0 : position; }
  // Bytes between the position and the end; 0 at or past the end.
  int64_t Remaining() const { return Position < GetSize() ? GetSize() - Position : 0; }

  // Exact read: fewer bytes left than asked raises EReadError "Stream read error".
  void ReadBuffer(void* buffer, size_t count);
  uint8_t ReadByte();
  // Writes at the position, growing the stream (with zeros when the position is past the end).
  void WriteBuffer(const void* buffer, size_t count);
  void WriteByte(uint8_t value) { WriteBuffer(&value, 1); }
  void WriteBytes(const std::string& bytes) { WriteBuffer(bytes.data(), bytes.size()); }

  void Clear() {
    Data.clear();
    Position = 0;
  }
  const std::string& Bytes() const { return Data; }

private:
  std::string Data;
  int64_t Position = 0;
};

// Raises the platform's stream read error.
[[noreturn]] void RaiseStreamReadError();

int32_t ReadVarInt(TMemoryStream& stream);
// A varint of the bytes next() gives one at a time: seven bits a byte, the high bit set on all
// but the last.
template <class TNextByte> int32_t ReadVarIntFrom(TNextByte next) {
  uint32_t result = 0;
  uint8_t byte;
  do {
    byte = next();
    result = (result << 7) | (byte & 0x7F);
  } while (byte & 0x80);
  return static_cast<int32_t>(result);
}
// A varint length, then that many bytes; a length that is negative or past the end raises the
// read error before anything is allocated.
void ReadSizedString(TMemoryStream& stream, std::string& text);
// withCount first writes one byte holding the number of varint bytes (1 to 5).
void WriteVarInt(TMemoryStream& stream, uint32_t value, bool withCount = false);
void WriteSizedString(TMemoryStream& stream, const std::string& text);
// The number of bytes WriteVarInt takes for value (1 to 5).
int VarIntSize(uint32_t value);
