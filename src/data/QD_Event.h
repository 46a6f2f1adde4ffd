// Event scripts (command lines kept as bytes inside a record), event pages with their
// conditions, and the events of a map.
#pragma once

#include "data/Catalog.h"
#include "data/QD_MoveRoute.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class TQorEventScriptLine {
public:
  int32_t Code = 0;
  int32_t Indent = 0;
  std::string Text;

  int32_t GetParamCount() const { return ParamCount; }
  // New entries are 0.
  void SetParamCount(int32_t count);
  // 0 outside the parameters.
  int32_t GetParam(int index) const;
  // Ignored outside the parameters.
  void SetParam(int index, int32_t value);

private:
  // Most lines have a few parameters: those are kept in the line itself, so that a map's
  // scripts are read without a heap block for each line's parameters. A line with more keeps
  // all of them in Overflow.
  static constexpr int32_t InlineParams = 7;
  int32_t ParamCount = 0;
  std::array<int32_t, InlineParams> Inline{};
  std::vector<int32_t> Overflow;
};

// The lines of one script. Encoded as lines back to back, each: varint code, varint indent,
// sized string, varint parameter count, the parameters as varints.
//
// A read checks the lines and keeps their bytes; they are built the first time a line is asked
// for. A map holds thousands of scripts and runs few of them, so most are never built.
class TQorEventScriptList {
public:
  int GetCount() const { return static_cast<int>(Unbuilt.empty() ? Lines.size() : UnbuiltCount); }
  // nullptr outside the list.
  TQorEventScriptLine* GetLine(int index) const;
  TQorEventScriptLine* Add();
  void Clear() {
    Lines.clear();
    Unbuilt.clear();
    ++Revision;
  }
  // Clear, then lines until the stream ends; a line cut short raises the stream read error and
  // leaves the lines before it.
  void LoadFromStream(TMemoryStream& stream);
  void LoadFromBytes(const uint8_t* bytes, size_t size);
  // As LoadFromBytes, taking the bytes over rather than copying them.
  void LoadFromBuffer(TByteBuffer&& bytes);
  void SaveToStream(TMemoryStream& stream) const;
  // The bytes the lines are written as: those read while no line is built, else the lines
  // written as SaveToStream writes them.
  TByteBuffer Bytes() const;
  // A deep copy.
  void Assign(const TQorEventScriptList& source);
  // Grows with every Clear, Add and read, so that what is worked out from the lines can tell
  // when to be worked out again.
  uint64_t GetRevision() const { return Revision; }

private:
  void Build() const;

  mutable std::vector<std::unique_ptr<TQorEventScriptLine>> Lines;
  // The encoding of the lines while they are not built; empty once they are (a line takes at
  // least four bytes).
  mutable TByteBuffer Unbuilt;
  size_t UnbuiltCount = 0;
  uint64_t Revision = 0;
};

// Made for the reader, which reads the record at once: what its Clear would build only to be
// replaced is left out.
struct TToRead {};

// A record that carries one script; its subclasses give the chunks of length and bytes.
class TQorBaseEventPageItem : public TCatalogItem {
public:
  explicit TQorBaseEventPageItem(int32_t id) : TCatalogItem(id) {}
  // The script is the single end line (the four bytes 00 00 00 00).
  void Clear() override;
  // A read whose chunks fail leaves the script the single end line; one whose script fails
  // keeps the lines before the one cut short.
  void LoadFromStream(TMemoryStream& stream) override;
  void SaveToStream(TMemoryStream& stream) override;
  // The script decoded afresh from ScriptBytes (within ScriptLength), for bytes set directly;
  // the bytes go to the script.
  void DecodeScript();

  int32_t ScriptLength;
  // The bytes as read or set, until decoded; described to be written, they are the script's.
  TByteBuffer ScriptBytes;
  TQorEventScriptList Script;

protected:
  void DescribeScript(int chunkId, TCatalogVarData& d, bool reading, int lengthChunk);
  // Set while the script is to be decoded from bytes about to be read: Clear leaves the lines
  // alone then.
  bool ScriptToBeRead = false;
  // Whether the read under way gave the script bytes.
  bool ScriptBytesRead = false;
};

// When a page applies: the parts whose bits are set in Flags must all hold.
class TQorEventCondition : public TCatalogBaseItem {
public:
  enum : uint8_t {
    SwitchAFlag = 0x01,
    SwitchBFlag = 0x02,
    VariableFlag = 0x04,
    ItemFlag = 0x08,
    HeroFlag = 0x10,
    Timer1Flag = 0x20,
    Timer2Flag = 0x40,
  };

  TQorEventCondition() { TQorEventCondition::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;

  uint8_t Flags;
  int32_t SwitchA;
  int32_t SwitchB;
  int32_t Variable;
  int32_t Value;
  int32_t Item;
  int32_t Hero;
  int32_t Timer1;     // seconds
  int32_t Timer2;     // seconds
  int32_t Comparison; // 0 =, 1 >=, 2 <=, 3 >, 4 <, 5 <>
};

// One page of a map event; its id is its page number.
class TQorEventPageItem : public TQorBaseEventPageItem {
public:
  explicit TQorEventPageItem(int32_t id) : TQorBaseEventPageItem(id) { TQorEventPageItem::Clear(); }
  // Without the script's end line: LoadFromStream decodes the script.
  TQorEventPageItem(int32_t id, TToRead);
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;

  TQorEventCondition Condition;
  // Character set of the page graphic; empty: a tile graphic.
  std::string SpriteFile;
  int32_t SpriteIndex;
  uint8_t Direction;
  int32_t Pattern;
  uint8_t Translucent;
  uint8_t MoveKind;
  int32_t Frequency;
  uint8_t Trigger;
  uint8_t Layer;
  // Other events may not enter its tile.
  uint8_t BlocksEvents;
  uint8_t AnimKind;
  int32_t Speed;
  // The route of movement kind 6.
  TQorMoveRoute MoveRoute;
};

class TQorEventPage : public TCatalogOf<TQorEventPageItem> {
public:
  TQorEventPageItem* GetByID(int32_t id) const;
  TQorEventPageItem* GetByIndex(int index) const;

protected:
  std::unique_ptr<TCatalogItem> NewItemToRead(int32_t id) const override;
};

// One event of a map.
class TQorEventItem : public TCatalogItem {
public:
  explicit TQorEventItem(int32_t id) : TCatalogItem(id) { TQorEventItem::Clear(); }
  // Without its page: LoadFromStream makes the pages.
  TQorEventItem(int32_t id, TToRead) : TCatalogItem(id) { ClearFields(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  // One cleared page, id 1.
  void Clear() override;
  // The pages chunk brings the pages: the cleared page is made only when the record has none.
  void LoadFromStream(TMemoryStream& stream) override;

  int32_t X;
  int32_t Y;
  TQorEventPage Pages;

private:
  // Clear without the page.
  void ClearFields();
};

class TQorEvent : public TCatalogOf<TQorEventItem> {
public:
  TQorEventItem* GetByID(int32_t id) const;
  TQorEventItem* GetByIndex(int index) const;

protected:
  std::unique_ptr<TCatalogItem> NewItemToRead(int32_t id) const override;
};
