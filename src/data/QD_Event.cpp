/*
 * Reads, keeps and writes event scripts, and the pages and events that carry them. A script's
 * bytes are measured when read and stay encoded in Unbuilt until a line is asked for, added or
 * saved; Build then turns them into Lines, so one form at a time holds the script. A page gathers
 * ScriptLength and ScriptBytes while its chunks are read and decodes them afterwards; saving goes
 * the other way and encodes the script into both before the chunks are written. ScriptToBeRead
 * keeps Clear from making an end line that the read would replace.
 */
#include "data/QD_Event.h"

#include "data/ErrorMessage.h"

#include <algorithm>

// ---- TQorEventScriptLine

void TQorEventScriptLine::SetParamCount(int32_t count) {
  // Up to 7 parameters live in Inline, more live in Overflow, so crossing the limit moves them
  // all. ParamCount keeps the old count until the end, since the branches compare against it.
  count = std::max(count, 0);
  if (count > InlineParams) {
    // Growing from 5 to 9 copies the five inline values, and the resize then adds four zeros. If
    // the line already used Overflow, the resize alone does the work.
    if (ParamCount <= InlineParams) Overflow.assign(Inline.begin(), Inline.begin() + ParamCount);
    Overflow.resize(static_cast<size_t>(count));
  } else if (ParamCount > InlineParams) {
    // Shrinking from 9 to 3 brings the first three values back into Inline.
    std::copy_n(Overflow.begin(), count, Inline.begin());
    // Assigning a new vector lets go of the heap block, which clear() would keep.
    Overflow = std::vector<int32_t>();
  } else if (count > ParamCount) {
    // These slots may still hold values from an earlier, larger count, so they are zeroed before
    // they come into use again.
    std::fill(Inline.begin() + ParamCount, Inline.begin() + count, 0);
  }
  ParamCount = count;
}

int32_t TQorEventScriptLine::GetParam(int index) const {
  if (index < 0 || index >= ParamCount) return 0;
  return ParamCount > InlineParams ? Overflow[static_cast<size_t>(index)]
                                   : Inline[static_cast<size_t>(index)];
}

void TQorEventScriptLine::SetParam(int index, int32_t value) {
  if (index < 0 || index >= ParamCount) return;
  if (ParamCount > InlineParams)
    Overflow[static_cast<size_t>(index)] = value;
  else
    Inline[static_cast<size_t>(index)] = value;
}

// ---- TQorEventScriptList

namespace {

// The byte count of the whole lines at the front of bytes, read as the lines would be built
// but without building them; cut tells whether a line is cut short after them.
size_t MeasureLines(const uint8_t* bytes, size_t size, size_t& count, bool& cut) {
  // Example: the bytes 00 00 00 00 05 hold one whole line, which sets whole to 4 and count to 1.
  // The fifth byte begins a line whose indent is missing, so cut is set and 4 is returned.
  size_t at = 0;
  cut = false;
  const auto varInt = [&] {
    return ReadVarIntFrom([&]() -> uint8_t {
      if (at < size) return bytes[at++];
      cut = true;
      return 0;
    });
  };
  // A length or count that is negative or past the bytes left cuts the line, as it does when
  // the line is built (every parameter takes a byte at least).
  const auto fits = [&](int32_t n) {
    // The sign is tested before the cast, which would turn a negative n into a huge size. The
    // subtraction cannot wrap, as at never passes size.
    if (n < 0 || static_cast<size_t>(n) > size - at) cut = true;
    return !cut;
  };
  count = 0;
  size_t whole = 0;
  while (at < size) {
    varInt();
    varInt();
    const int32_t length = varInt();
    if (fits(length)) at += static_cast<size_t>(length);
    // After a cut there is nothing left to read a count from, and fits then fails whatever it is
    // given.
    const int32_t params = cut ? 0 : varInt();
    if (fits(params))
      for (int32_t i = 0; i < params && !cut; ++i) varInt();
    if (cut) break;
    // Moves forward after a complete line alone, so a cut leaves it at the end of the last whole
    // one.
    whole = at;
    ++count;
  }
  return whole;
}

void BuildLines(TMemoryStream& stream, std::vector<std::unique_ptr<TQorEventScriptLine>>& lines) {
  while (stream.Remaining() > 0) {
    auto line = std::make_unique<TQorEventScriptLine>();
    line->Code = ReadVarInt(stream);
    line->Indent = ReadVarInt(stream);
    ReadSizedString(stream, line->Text);
    const int32_t count = ReadVarInt(stream);
    // The count has to be set first, because SetParam ignores an index outside it.
    line->SetParamCount(count);
    for (int32_t i = 0; i < count; ++i) line->SetParam(i, ReadVarInt(stream));
    lines.push_back(std::move(line));
  }
}

} // namespace

TQorEventScriptLine* TQorEventScriptList::GetLine(int index) const {
  // Built first: the bounds are those of the lines there are.
  Build();
  if (index < 0 || static_cast<size_t>(index) >= Lines.size()) return nullptr;
  return Lines[static_cast<size_t>(index)].get();
}

TQorEventScriptLine* TQorEventScriptList::Add() {
  // The encoded lines come before the new one, so they are built before it is appended.
  Build();
  // Each line is its own heap object, so a pointer handed out earlier stays good when the vector
  // grows.
  Lines.push_back(std::make_unique<TQorEventScriptLine>());
  ++Revision;
  return Lines.back().get();
}

// Const because the script stays the same and only its form changes; Revision is left alone for
// that reason. It still writes to the mutable members, so threads sharing a list need a lock even
// for GetLine.
void TQorEventScriptList::Build() const {
  if (Unbuilt.empty()) return;
  // The bytes were measured when they were read: every line in them is whole.
  TMemoryStream stream(std::string(Unbuilt.begin(), Unbuilt.end()));
  // An empty Unbuilt marks the list as built, and GetCount goes by Lines from here on.
  Unbuilt = TByteBuffer();
  Lines.reserve(UnbuiltCount);
  BuildLines(stream, Lines);
}

void TQorEventScriptList::LoadFromStream(TMemoryStream& stream) {
  const int64_t start = stream.GetPosition();
  const int64_t size = stream.Remaining();
  // The stream is moved to its end before the lines are measured, so it counts as consumed even if
  // the read raises.
  stream.SetPosition(start + size);
  LoadFromBytes(reinterpret_cast<const uint8_t*>(stream.Bytes().data()) + start,
                static_cast<size_t>(size));
}

void TQorEventScriptList::LoadFromBytes(const uint8_t* bytes, size_t size) {
  LoadFromBuffer(TByteBuffer(bytes, bytes + size));
}

void TQorEventScriptList::LoadFromBuffer(TByteBuffer&& bytes) {
  // Empties both forms and raises Revision, also when the new bytes turn out to be cut short.
  Clear();
  bool cut = false;
  const size_t whole = MeasureLines(bytes.data(), bytes.size(), UnbuiltCount, cut);
  // Drops the piece of a line at the end, so that Build meets whole lines alone.
  bytes.resize(whole);
  Unbuilt = std::move(bytes);
  // Raised last, when the whole lines are already in place for a caller that catches the error.
  if (cut) RaiseStreamReadError();
}

TByteBuffer TQorEventScriptList::Bytes() const {
  if (!Unbuilt.empty()) return Unbuilt;
  TMemoryStream written;
  SaveToStream(written);
  return TByteBuffer(written.Bytes().begin(), written.Bytes().end());
}

void TQorEventScriptList::SaveToStream(TMemoryStream& stream) const {
  // Built first: a read takes any varint, the writer writes each in its shortest form.
  Build();
  for (const auto& line : Lines) {
    // The casts pass negative numbers on as their 32-bit pattern.
    WriteVarInt(stream, static_cast<uint32_t>(line->Code));
    WriteVarInt(stream, static_cast<uint32_t>(line->Indent));
    WriteSizedString(stream, line->Text);
    WriteVarInt(stream, static_cast<uint32_t>(line->GetParamCount()));
    for (int32_t i = 0; i < line->GetParamCount(); ++i)
      WriteVarInt(stream, static_cast<uint32_t>(line->GetParam(i)));
  }
}

void TQorEventScriptList::Assign(const TQorEventScriptList& source) {
  // Without this, Clear would empty the source along with the target.
  if (&source == this) return;
  // Bytes not yet built were measured when the source read them, so they are copied with their
  // count and not measured again.
  if (!source.Unbuilt.empty()) {
    Clear();
    Unbuilt = source.Unbuilt;
    UnbuiltCount = source.UnbuiltCount;
    return;
  }
  // A built source is encoded first, which gives this list lines of its own and shares none.
  LoadFromBuffer(source.Bytes());
}

// ---- TQorBaseEventPageItem

void TQorBaseEventPageItem::DescribeScript(int chunkId, TCatalogVarData& d, bool reading,
                                           int lengthChunk) {
  // The bytes follow in the next chunk number: 51 and 52 for a map event's page, 21 and 22 for a
  // common event.
  if (chunkId == lengthChunk)
    d.InitInteger(&ScriptLength, 0, "ScriptLength");
  else if (chunkId == lengthChunk + 1) {
    // Once decoded, the bytes are held by the script alone.
    if (!reading && ScriptBytes.empty()) ScriptBytes = Script.Bytes();
    // ScriptLength is passed as the size, so it must be right before this chunk is described;
    // SaveToStream sets it first.
    d.InitData(&ScriptBytes, ScriptLength, "Script");
    // Becomes true just within LoadFromStream; when the chunk is described for writing,
    // ScriptToBeRead is false.
    ScriptBytesRead = ScriptToBeRead;
  }
}

void TQorBaseEventPageItem::Clear() {
  TCatalogItem::Clear();
  // The end line takes four bytes: code 0, indent 0, an empty text and no parameters.
  ScriptLength = 4;
  // While the record is read, the bytes are made once it is known that none were read.
  if (ScriptToBeRead) {
    ScriptBytes.clear();
    ScriptBytesRead = false;
  } else {
    ScriptBytes.assign(4, 0);
  }
  // The decoding of those bytes.
  if (!ScriptToBeRead) {
    Script.Clear();
    // A new line is all zeros and empty, which is what the four zero bytes decode to.
    Script.Add();
  }
}

void TQorBaseEventPageItem::DecodeScript() {
  // What lies past the stated length is never read.
  TByteBuffer bytes = std::move(ScriptBytes);
  // A moved-from buffer need not be empty, and DescribeScript goes by its being empty.
  ScriptBytes.clear();
  // With 6 bytes, a length of 4 drops the last two, a length of 10 keeps all 6 and a negative one
  // keeps none.
  bytes.resize(static_cast<size_t>(std::clamp<int64_t>(ScriptLength, 0, bytes.size())));
  Script.LoadFromBuffer(std::move(bytes));
}

void TQorBaseEventPageItem::LoadFromStream(TMemoryStream& stream) {
  // Set before the base class reads, so that a Clear during the read leaves the lines alone.
  ScriptToBeRead = true;
  try {
    TCatalogItem::LoadFromStream(stream);
  } catch (...) {
    // Has to be lowered on failure too, or later calls of Clear would go on leaving the old lines
    // in place.
    ScriptToBeRead = false;
    if (!ScriptBytesRead) ScriptBytes.assign(4, 0);
    Script.Clear();
    Script.Add();
    throw;
  }
  ScriptToBeRead = false;
  // With no script chunk in the record, the end line's bytes are decoded instead.
  if (!ScriptBytesRead) ScriptBytes.assign(4, 0);
  // Outside the try block, so an error in the script itself keeps the whole lines before it.
  DecodeScript();
}

void TQorBaseEventPageItem::SaveToStream(TMemoryStream& stream) {
  TMemoryStream block;
  // The script is what gets saved: bytes put into ScriptBytes directly are overwritten here unless
  // DecodeScript ran first.
  Script.SaveToStream(block);
  ScriptBytes.assign(block.Bytes().begin(), block.Bytes().end());
  ScriptLength = static_cast<int32_t>(ScriptBytes.size());
  WriteChunks(stream);
}

// ---- TQorEventCondition

void TQorEventCondition::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  switch (chunkId) {
  case 1:
    d.InitData(vkBytes, &Flags, 1, "Flags");
    break;
  case 2:
    d.InitInteger(&SwitchA, 1, "SwitchA");
    break;
  case 3:
    d.InitInteger(&SwitchB, 1, "SwitchB");
    break;
  case 4:
    d.InitInteger(&Variable, 1, "Variable");
    break;
  case 5:
    d.InitInteger(&Value, 0, "Value");
    break;
  case 6:
    d.InitInteger(&Item, 1, "Item");
    break;
  case 7:
    // Read as hero 1 when absent, yet the writer leaves out 0.
    d.InitInteger(&Hero, 0, "Hero");
    break;
  case 8:
    d.InitInteger(&Timer1, 0, "Timer1");
    break;
  case 9:
    d.InitInteger(&Timer2, 0, "Timer2");
    break;
  case 10:
    d.InitInteger(&Comparison, 1, "Comparison");
    break;
  }
}

void TQorEventCondition::Clear() {
  Flags = 0;
  SwitchA = 1;
  SwitchB = 1;
  Variable = 1;
  Value = 0;
  Item = 1;
  // Differs from the 0 given in DescribeField, so hero 1 is written out.
  Hero = 1;
  Timer1 = 0;
  Timer2 = 0;
  Comparison = 1;
}

// ---- TQorEventPageItem

void TQorEventPageItem::DescribeField(int chunkId, TCatalogVarData& d, bool reading) {
  switch (chunkId) {
  case 2:
    d.InitData(&Condition, "Condition");
    break;
  case 21:
    d.InitString(&SpriteFile, true, "SpriteFile");
    break;
  case 22:
    d.InitInteger(&SpriteIndex, 0, "SpriteIndex");
    break;
  case 23:
    d.InitData(vkBytes, &Direction, 1, "Direction");
    break;
  case 24:
    d.InitInteger(&Pattern, 1, "Pattern");
    break;
  case 25:
    d.InitData(vkBytes, &Translucent, 1, "Translucent");
    break;
  case 31:
    d.InitData(vkBytes, &MoveKind, 1, "MoveKind");
    break;
  case 32:
    d.InitInteger(&Frequency, 3, "Frequency");
    break;
  case 33:
    d.InitData(vkBytes, &Trigger, 1, "Trigger");
    break;
  case 34:
    d.InitData(vkBytes, &Layer, 1, "Layer");
    break;
  case 35:
    d.InitData(vkBytes, &BlocksEvents, 1, "BlocksEvents");
    break;
  case 36:
    d.InitData(vkBytes, &AnimKind, 1, "AnimKind");
    break;
  case 37:
    d.InitInteger(&Speed, 3, "Speed");
    break;
  case 41:
    d.InitData(&MoveRoute, "MoveRoute");
    break;
  default:
    DescribeScript(chunkId, d, reading, 51);
  }
}

void TQorEventPageItem::Clear() {
  TQorBaseEventPageItem::Clear();
  Condition.Clear();
  SpriteFile.clear();
  SpriteIndex = 0;
  Direction = 2;
  Pattern = 1;
  Translucent = 0;
  MoveKind = 0;
  Frequency = 3;
  Trigger = 0;
  Layer = 0;
  BlocksEvents = 0;
  AnimKind = 0;
  Speed = 3;
  MoveRoute.Clear();
}

TQorEventPageItem::TQorEventPageItem(int32_t id, TToRead) : TQorBaseEventPageItem(id) {
  // Set around Clear, so the page starts without a script line; lowered again so that a later
  // Clear makes one.
  ScriptToBeRead = true;
  TQorEventPageItem::Clear();
  ScriptToBeRead = false;
}

std::unique_ptr<TCatalogItem> TQorEventPage::NewItemToRead(int32_t id) const {
  return std::make_unique<TQorEventPageItem>(id, TToRead{});
}

TQorEventPageItem* TQorEventPage::GetByID(int32_t id) const {
  return GetByIDOrRaise(id, SEventPageNotFound);
}

TQorEventPageItem* TQorEventPage::GetByIndex(int index) const {
  return GetByIndexOrRaise(index, SEventPageNotFound);
}

// ---- TQorEventItem

void TQorEventItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  switch (chunkId) {
  case 1:
    d.InitString(&Name, true, "Name");
    break;
  case 2:
    d.InitInteger(&X, 0, "X");
    break;
  case 3:
    d.InitInteger(&Y, 0, "Y");
    break;
  case 5:
    d.InitData(&Pages, "Pages");
    break;
  }
}

void TQorEventItem::ClearFields() {
  TCatalogItem::Clear();
  X = 0;
  Y = 0;
  Pages.Clear();
}

void TQorEventItem::Clear() {
  ClearFields();
  Pages.Reset(1);
}

void TQorEventItem::LoadFromStream(TMemoryStream& stream) {
  ClearFields();
  // Taken after ClearFields, so that a change can come from ReadChunks alone. If the number is the
  // same afterwards, the record brought no pages and the event gets its one cleared page.
  const uint64_t cleared = Pages.GetRevision();
  ReadChunks(stream);
  if (Pages.GetRevision() == cleared) Pages.Reset(1);
}

std::unique_ptr<TCatalogItem> TQorEvent::NewItemToRead(int32_t id) const {
  return std::make_unique<TQorEventItem>(id, TToRead{});
}

TQorEventItem* TQorEvent::GetByID(int32_t id) const {
  return GetByIDOrRaise(id, SEventNotFound);
}

TQorEventItem* TQorEvent::GetByIndex(int index) const {
  return GetByIndexOrRaise(index, SEventNotFound);
}
