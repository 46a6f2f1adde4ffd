#include "state/SaveData.h"

#include "data/DataBaseObj.h"
#include "data/ErrorMessage.h"
#include "data/HelperUtils.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "data/RuntimeData.h"
#include "platform/Platform.h"
#include "platform/PlatformFiles.h"
#include "platform/SysUtils.h"
#include "state/QGD_CmnEvent.h"
#include "state/QGD_Event.h"
#include "state/QGD_Map.h"
#include "state/QGD_Monster.h"
#include "state/QGD_Panorama.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Picture.h"
#include "state/QGD_Player.h"
#include "state/QGD_Screen.h"
#include "state/QGD_Scripter.h"
#include "state/QGD_Ship.h"
#include "state/QGD_System.h"
#include "state/QGD_Teleport.h"
#include "state/SceneServices.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

TLink<TQorgSaveData> GameSaveData("GameSaveData");
TLink<TQorgSaveHeader> QorgSaveHeader("QorgSaveHeader");

namespace {

// The saved object of a chunk id; none for other ids.
TSaveChunk OwnerOf(int32_t id) {
  for (const TSaveChunk& chunk : TQorgSaveData::Chunks())
    if (chunk.Id == id) return chunk;
  return {id, nullptr, nullptr, nullptr};
}

void LoadChunk(const TSaveChunk& chunk, TMemoryStream& stream) {
  if (chunk.Record != nullptr)
    chunk.Record->LoadFromStream(stream);
  else if (chunk.List != nullptr)
    chunk.List->LoadFromStream(stream);
}

bool IsSaveChunk(int32_t id) {
  return id >= sciSaveHeader && id <= sciCommonEvent;
}

// A save file as its frame is read: from memory, or from the file itself, so that a slot's
// summary reads no other payload.
class TSaveBytes {
public:
  virtual ~TSaveBytes() = default;
  virtual int64_t Size() const = 0;
  // The count bytes at offset, which the frame has found inside the file.
  virtual std::string Read(int64_t offset, size_t count) const = 0;
};

class TStreamBytes : public TSaveBytes {
public:
  explicit TStreamBytes(const TMemoryStream& stream) : Stream(stream) {}
  int64_t Size() const override { return Stream.GetSize(); }
  std::string Read(int64_t offset, size_t count) const override {
    return Stream.Bytes().substr(static_cast<size_t>(offset), count);
  }

private:
  const TMemoryStream& Stream;
};

class TFileBytes : public TSaveBytes {
public:
  explicit TFileBytes(const std::string& fileName) : File(fileName) {}
  int64_t Size() const override { return File.Size(); }
  std::string Read(int64_t offset, size_t count) const override { return File.Read(offset, count); }

private:
  TFileReader File;
};

// Where a chunk's payload lies in the file.
struct TChunkPlace {
  int32_t Id;
  int64_t Start;
  int32_t Size;
};

enum class TFrameRead {
  Whole,       // each of the chunks 100..114 exactly once: a game that can be loaded
  SummaryOnly, // stops after chunk 100, which must come
  AsItIs,      // the chunks the file has
};

// The chunks of ids 100..114 in file order, checked before anything is read into the game: the
// signature, each id at most once, every length inside the file. Other ids are skipped.
std::vector<TChunkPlace> ReadSaveFrame(const TSaveBytes& bytes, TFrameRead read) {
  int64_t position = 0;
  auto readVarInt = [&] {
    return ReadVarIntFrom([&] {
      if (position >= bytes.Size()) RaiseStreamReadError();
      return static_cast<uint8_t>(bytes.Read(position++, 1)[0]);
    });
  };
  auto readLength = [&] {
    const int32_t length = readVarInt();
    if (length < 0 || length > bytes.Size() - position) RaiseStreamReadError();
    return length;
  };
  const std::string signature = SaveDataSignature;
  const int32_t signatureLength = readLength();
  // A longer signature is told apart by one byte more than ours.
  const size_t compared = std::min(static_cast<size_t>(signatureLength), signature.size() + 1);
  if (bytes.Read(position, compared) != signature) RaiseBadSignature();
  position += signatureLength;
  std::vector<TChunkPlace> chunks;
  std::set<int32_t> seen;
  while (position < bytes.Size()) {
    const int32_t id = readVarInt();
    const int32_t size = readLength();
    if (IsSaveChunk(id)) {
      if (!seen.insert(id).second) RaiseStreamReadError();
      chunks.push_back({id, position, size});
    }
    position += size;
    if (read == TFrameRead::SummaryOnly && id == sciSaveHeader) return chunks;
  }
  // A summary is read only from a file that has one; a game is loaded only whole.
  if (read == TFrameRead::SummaryOnly ||
      (read == TFrameRead::Whole && chunks.size() != sciCommonEvent - sciSaveHeader + 1))
    RaiseStreamReadError();
  return chunks;
}

std::string Payload(const TSaveBytes& bytes, const TChunkPlace& chunk) {
  return bytes.Read(chunk.Start, static_cast<size_t>(chunk.Size));
}

// Reads the summary of the frame into QorgSaveHeader.
void LoadSummary(const TSaveBytes& bytes, const std::vector<TChunkPlace>& chunks) {
  for (const TChunkPlace& chunk : chunks)
    if (chunk.Id == sciSaveHeader) {
      TMemoryStream payload(Payload(bytes, chunk));
      QorgSaveHeader->LoadFromStream(payload);
    }
}

} // namespace

// --- TQorgSaveHeader ---

void TQorgSaveHeader::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  static const char* const faceNames[4] = {"FaceName1", "FaceName2", "FaceName3", "FaceName4"};
  static const char* const faceIndexes[4] = {"FaceIndex1", "FaceIndex2", "FaceIndex3",
                                             "FaceIndex4"};
  switch (chunkId) {
  case 1:
    d.InitDouble(&TimeStamp, 0.0, "TimeStamp");
    return;
  case 11:
    d.InitString(&LeaderName, true, "LeaderName");
    return;
  case 12:
    d.InitInteger(&LeaderLevel, 0, "LeaderLevel");
    return;
  case 13:
    d.InitInteger(&LeaderHP, 0, "LeaderHP");
    return;
  }
  if (chunkId >= 21 && chunkId <= 28) {
    const size_t member = static_cast<size_t>((chunkId - 21) / 2);
    if ((chunkId - 21) % 2 == 0)
      d.InitString(&FaceNames[member], true, faceNames[member]);
    else
      d.InitInteger(&FaceIndexes[member], 0, faceIndexes[member]);
  }
}

void TQorgSaveHeader::Clear() {
  TimeStamp = 0.0;
  LeaderName.clear();
  LeaderLevel = 0;
  LeaderHP = 0;
  for (std::string& name : FaceNames) name.clear();
  FaceIndexes.fill(0);
}

void TQorgSaveHeader::SaveToStream(TMemoryStream& stream) {
  Clear();
  TimeStamp = Platform().LocalDateTime();
  const int members = QorgPartyInfo->MemberCount;
  for (int i = 0; i < members && i < 4; ++i) {
    const TQorgPlayerItem* hero = QorgPlayer->GetByID(QorgPartyInfo->GetMemberId(i));
    if (i == 0) {
      LeaderName = hero->GetName();
      LeaderLevel = hero->GetLevel();
      LeaderHP = hero->HP;
    }
    FaceNames[static_cast<size_t>(i)] = hero->GetFaceName();
    FaceIndexes[static_cast<size_t>(i)] = hero->GetFaceIndex();
  }
  WriteChunks(stream);
}

std::string TQorgSaveHeader::GetFaceName(int index) const {
  return index >= 0 && index < 4 ? FaceNames[static_cast<size_t>(index)] : std::string();
}

int32_t TQorgSaveHeader::GetFaceIndex(int index) const {
  return index >= 0 && index < 4 ? FaceIndexes[static_cast<size_t>(index)] : 0;
}

// --- TQorgSaveData ---

TQorgSaveData::TQorgSaveData() {
  QorgSaveHeader = new TQorgSaveHeader();
  QorgSystem = new TQorgSystem();
  QorgScreen = new TQorgScreen();
  QorgPicture = new TQorgPicture();
  QorgParty = new TQorgParty();
  QorgBoat = new TQorgShip(vhBoat);
  QorgShip = new TQorgShip(vhShip);
  QorgAirship = new TQorgShip(vhAirship);
  QorgPlayer = new TQorgPlayer();
  QorgPartyInfo = new TQorgPartyInfo();
  QorgTeleport = new TQorgTeleport();
  QorgMap = new TQorgMap();
  CharacterWorld = &*QorgMap;
  QorgPanorama = new TQorgPanorama();
  QorgScripter = new TQorgScripter();
  QorgCommonEvent = new TQorgCommonEvent();
  QorgMonster = new TQorgMonster();
  QorgBattleScripter = new TQorgBattleScripter();
}

TQorgSaveData::~TQorgSaveData() {
  FreeLinked(QorgBattleScripter);
  FreeLinked(QorgMonster);
  FreeLinked(QorgCommonEvent);
  FreeLinked(QorgScripter);
  FreeLinked(QorgPanorama);
  CharacterWorld = nullptr;
  FreeLinked(QorgMap);
  FreeLinked(QorgTeleport);
  FreeLinked(QorgPartyInfo);
  FreeLinked(QorgPlayer);
  FreeLinked(QorgAirship);
  FreeLinked(QorgShip);
  FreeLinked(QorgBoat);
  FreeLinked(QorgParty);
  FreeLinked(QorgPicture);
  FreeLinked(QorgScreen);
  FreeLinked(QorgSystem);
  FreeLinked(QorgSaveHeader);
}

void TQorgSaveData::Reset() {
  QorgSaveHeader->Clear();
  QorgSystem->Clear();
  QorgScreen->Clear();
  QorgPicture->CreatePictures();
  for (TCatalogBaseItem* character :
       {static_cast<TCatalogBaseItem*>(&*QorgParty), static_cast<TCatalogBaseItem*>(&*QorgBoat),
        static_cast<TCatalogBaseItem*>(&*QorgShip), static_cast<TCatalogBaseItem*>(&*QorgAirship)})
    character->Clear();
  // The heroes come before the party, whose new-game members take their faces from them.
  QorgPlayer->ResetHeroes();
  QorgPartyInfo->Clear();
  QorgTeleport->Reset();
  QorgMap->Clear();
  // The map's own clearing keeps its events for a load to fill; a new game has none yet.
  QorgMap->Events->Clear();
  QorgPanorama->Clear();
  QorgScripter->Clear();
  QorgCommonEvent->Reset();
  QorgMonster->Clear();
  QorgBattleScripter->Clear();
}

void TQorgSaveData::NewGame() {
  Reset();
  const TQorMapStartPosition& start = MapTree->StartPosition;
  const int32_t mapId = start.GetMapID(TQorMapStartPosition::KindParty);
  if (mapId == 0) RaiseResString(SNoStartPosition);
  TFieldServices& field = *FieldServices;
  field.RequestTransfer(mapId, start.GetX(TQorMapStartPosition::KindParty),
                        start.GetY(TQorMapStartPosition::KindParty), 0);
  field.PerformTransfer();
}

std::vector<TSaveChunk> TQorgSaveData::Chunks() {
  return {
      {sciSaveHeader, "QorgSaveHeader", &*QorgSaveHeader, nullptr},
      {sciSystem, "QorgSystem", &*QorgSystem, nullptr},
      {sciScreen, "QorgScreen", &*QorgScreen, nullptr},
      {sciPicture, "QorgPicture", nullptr, &*QorgPicture},
      {sciParty, "QorgParty", &*QorgParty, nullptr},
      {sciBoat, "QorgBoat", &*QorgBoat, nullptr},
      {sciShip, "QorgShip", &*QorgShip, nullptr},
      {sciAirship, "QorgAirship", &*QorgAirship, nullptr},
      {sciPlayer, "QorgPlayer", nullptr, &*QorgPlayer},
      {sciPartyInfo, "QorgPartyInfo", &*QorgPartyInfo, nullptr},
      {sciTeleport, "QorgTeleport", nullptr, &*QorgTeleport},
      {sciMap, "QorgMap", &*QorgMap, nullptr},
      {sciPanorama, "QorgPanorama", &*QorgPanorama, nullptr},
      {sciScripter, "QorgScripter", &*QorgScripter, nullptr},
      {sciCommonEvent, "QorgCommonEvent", nullptr, &*QorgCommonEvent},
  };
}

void WriteSaveFile(TMemoryStream& stream, const std::map<int32_t, std::string>& payloads) {
  WriteSizedString(stream, SaveDataSignature);
  for (const auto& [id, payload] : payloads) WriteChunk(stream, id, payload);
}

void TQorgSaveData::SaveToStream(TMemoryStream& stream) {
  std::map<int32_t, std::string> payloads;
  TMemoryStream scratch;
  for (int32_t id = sciSaveHeader; id <= sciCommonEvent; ++id) {
    scratch.Clear();
    const TSaveChunk chunk = OwnerOf(id);
    if (chunk.Record != nullptr)
      chunk.Record->SaveToStream(scratch);
    else
      chunk.List->SaveToStream(scratch);
    payloads[id] = scratch.Bytes();
  }
  WriteSaveFile(stream, payloads);
}

void TQorgSaveData::RestoreChunk(int32_t id, TMemoryStream& payload) {
  if (id == sciParty) {
    // A game at the title has its party on no map, and enters none.
    QorgParty->TQorgCharacter::LoadFromStream(payload);
    if (QorgParty->MapId == 0) return;
    payload.SetPosition(0);
  }
  // Entering the map and reading the party show the leader's sprite on the player character;
  // a game at the title or in a battle test saved none, and gains none.
  const std::string spriteName = QorgParty->SpriteName;
  const int32_t spriteIndex = QorgParty->SpriteIndex, transparency = QorgParty->Transparency;
  // The interpreter as it was saved: a game put back is on the map it was saved on.
  if (id == sciScripter)
    QorgScripter->TQorgBaseScripter::LoadFromStream(payload);
  else
    ReadChunk(id, payload);
  if (id == sciParty || id == sciPartyInfo) {
    QorgParty->SpriteName = spriteName;
    QorgParty->SpriteIndex = spriteIndex;
    QorgParty->Transparency = transparency;
  }
}

void TQorgSaveData::ReadChunk(int32_t id, TMemoryStream& payload) {
  LoadChunk(OwnerOf(id), payload);
  if (id == sciPicture) QorgScreen->RefreshWeather();
}

void TQorgSaveData::LoadHeaderFromStream(TMemoryStream& stream) {
  const TStreamBytes bytes(stream);
  LoadSummary(bytes, ReadSaveFrame(bytes, TFrameRead::SummaryOnly));
}

void TQorgSaveData::LoadHeaderFromFile(const std::string& fileName) {
  const TFileBytes bytes(fileName);
  LoadSummary(bytes, ReadSaveFrame(bytes, TFrameRead::Whole));
}

void TQorgSaveData::RestoreFromStream(TMemoryStream& stream) {
  const TStreamBytes bytes(stream);
  const auto chunks = ReadSaveFrame(bytes, TFrameRead::AsItIs);
  Reset();
  for (const TChunkPlace& chunk : chunks) {
    TMemoryStream payload(Payload(bytes, chunk));
    RestoreChunk(chunk.Id, payload);
  }
  QorgScreen->ResolveAnimationTarget();
}

void TQorgSaveData::LoadFromStream(TMemoryStream& stream) {
  const TStreamBytes bytes(stream);
  const auto chunks = ReadSaveFrame(bytes, TFrameRead::Whole);
  // A chunk that its reader rejects must not leave half a game behind: the state before the
  // read is kept in save form and put back.
  TMemoryStream before;
  SaveToStream(before);
  try {
    Reset();
    for (const TChunkPlace& chunk : chunks) {
      TMemoryStream payload(Payload(bytes, chunk));
      ReadChunk(chunk.Id, payload);
    }
    QorgScreen->ResolveAnimationTarget();
  } catch (const std::exception&) {
    before.SetPosition(0);
    RestoreFromStream(before);
    throw;
  }
}

void TQorgSaveData::SaveToFile(const std::string& fileName) {
  TMemoryStream stream;
  SaveToStream(stream);
  ReplaceFileAtomically(fileName, stream.Bytes());
}

void TQorgSaveData::LoadFromFile(const std::string& fileName) {
  TMemoryStream stream(ReadWholeFile(fileName));
  LoadFromStream(stream);
}

std::string TQorgSaveData::GetSlotFileName(int slot) {
  const std::string folder =
      IsExeReadOnly ? AppendPathDelimiter(GetDocumentsFolder() + GameFolderName) : GameFolder;
  ForceDirectories(folder);
  char name[16];
  std::snprintf(name, sizeof name, "Save%.2d.qsd", slot);
  // Found as every game file is, in any letter case; a new slot gets the name above.
  const std::string found = FindNameInFolder(folder, name);
  return found.empty() ? folder + name : found;
}

bool TQorgSaveData::LoadSlot(int slot) {
  const std::string fileName = GetSlotFileName(slot);
  if (!FileExists(fileName)) return false;
  LoadFromFile(fileName);
  return true;
}

bool TQorgSaveData::LoadSlotHeader(int slot) {
  QorgSaveHeader->Clear();
  const std::string fileName = GetSlotFileName(slot);
  if (!FileExists(fileName)) return false;
  try {
    LoadHeaderFromFile(fileName);
    return true;
  } catch (const std::exception&) {
    QorgSaveHeader->Clear();
    return false;
  }
}

void TQorgSaveData::SaveSlot(int slot) {
  SaveToFile(GetSlotFileName(slot));
}
