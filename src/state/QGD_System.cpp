/*
 * Holds the game-wide state that goes into a save: switches, variables, message settings, sounds,
 * transitions and the system graphic. Many settings are overrides, where an empty name or a marker
 * value means that the database's value applies, and setters turn a value equal to the database's
 * back into that unset form. Switch and variable writes are also logged, so that a reader can ask
 * what changed since it last looked. Clear and LoadFromStream both finish by reloading graphics
 * from the fields, which must be set by then.
 */
#include "state/QGD_System.h"

#include "data/DataBaseObj.h"
#include "data/RuntimeData.h"
#include "graphics/GR_System.h"
#include "media/Sonvex.h"
#include "media/VistrelDraw.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <climits>

TLink<TQorgSystem> QorgSystem("QorgSystem");

namespace {

// A file name with this text stands for silence; it is compared before any file is searched for.
const char* const OffName = "(OFF)";
constexpr int FaceSize = 48;

// In the order of the music slots and of chunks 71 to 82, since one index serves all three.
const char* const MusicNames[12] = {"TitleMusic",        "BattleMusic",    "VictoryMusic",
                                    "InnMusic",          "CurrentMusic",   "BeforeBoardingMusic",
                                    "BeforeBattleMusic", "MemorizedMusic", "BoatMusic",
                                    "ShipMusic",         "AirshipMusic",   "GameOverMusic"};

const char* const SoundNames[12] = {"CursorSound",        "DecisionSound",        "CancelSound",
                                    "BuzzerSound",        "BattleStartSound",     "EscapeSound",
                                    "MonsterAttackSound", "MonsterDamageSound",   "HeroDamageSound",
                                    "EvasionSound",       "MonsterDefeatedSound", "ItemUseSound"};

const char* const TransitionNames[6] = {"TransferEraseTransition",    "TransferShowTransition",
                                        "BattleStartEraseTransition", "BattleStartShowTransition",
                                        "BattleEndEraseTransition",   "BattleEndShowTransition"};

// The database's music of each slot; the four remembered slots have none.
constexpr int DatabaseMusic[12] = {smuTitle, smuBattle, smuVictory, smuInn,     -1,         -1, -1,
                                   -1,       smuBoat,   smuShip,    smuAirship, smuGameOver};

const TQorSystem& Db() {
  return *DBSystem;
}

// The menu sounds stay locked in the audio's memory. The test relies on cursor, decision, cancel
// and buzzer being the first slots, with the buzzer last of them.
bool IsResident(TSystemSound slot) {
  return slot <= ssBuzzer;
}

// Keeps a count, which may come from a damaged save, within what the stores may hold; a negative
// one becomes 0.
int32_t StoreCount(int32_t n) {
  return std::clamp(n, 0, MaxStoredId);
}

} // namespace

TQorgSystem::TQorgSystem() : SystemGraphic(std::make_unique<TQorSystemGraphic>()) {
  // The sheet is prepared before Clear, which already loads the face and the system graphic.
  FaceSheet.SetSize(FaceSize, FaceSize);
  FaceSheet.Transparent = true;
  TQorgSystem::Clear();
}

TQorgSystem::~TQorgSystem() = default;

void TQorgSystem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  // Twelve consecutive chunks share this line: chunk 75 is Music[4], named "CurrentMusic".
  if (chunkId >= 71 && chunkId <= 82) {
    d.InitData(&Music[static_cast<size_t>(chunkId - 71)], MusicNames[chunkId - 71]);
    return;
  }
  if (chunkId >= 91 && chunkId <= 102) {
    d.InitData(&Sounds[static_cast<size_t>(chunkId - 91)], SoundNames[chunkId - 91]);
    return;
  }
  if (chunkId >= 111 && chunkId <= 116) {
    d.InitData(vkBytes, &Transitions[static_cast<size_t>(chunkId - 111)], 1,
               TransitionNames[chunkId - 111]);
    return;
  }
  switch (chunkId) {
  case 1:
    d.InitData(vkBytes, &Scene, 1, "Scene");
    break;
  case 11:
    d.InitInteger(&FrameCount, 0, "FrameCount");
    break;
  case 21:
    d.InitString(&SystemGraphicName, true, "SystemGraphicName");
    break;
  case 22:
    d.InitInteger(&WallpaperMode, 0, "WallpaperMode");
    break;
  case 23:
    d.InitInteger(&FontChoice, 0, "FontChoice");
    break;
  case 31:
    d.InitInteger(&SwitchCount, 0, "SwitchCount");
    break;
  case 32:
    // The size comes from chunk 31, so the count must precede the bytes in a record. It is clamped
    // here because the stored count itself is corrected only by FitStores.
    d.InitData(&Switches, StoreCount(SwitchCount), "Switches");
    break;
  case 33:
    d.InitInteger(&VariableCount, 0, "VariableCount");
    break;
  case 34:
    // Each variable takes four bytes.
    d.InitData(&Variables, StoreCount(VariableCount) * 4, "Variables");
    break;
  case 41:
    d.InitInteger(&MessageTransparent, 0, "MessageTransparent");
    break;
  case 42:
    // The number given with a field matches what Clear assigns to it; the two have to be changed
    // together.
    d.InitInteger(&MessagePosition, 2, "MessagePosition");
    break;
  case 43:
    d.InitBoolean(&MessageAutoPosition, 1, "MessageAutoPosition");
    break;
  case 44:
    d.InitBoolean(&MessageEventsMove, 0, "MessageEventsMove");
    break;
  case 51:
    d.InitString(&FaceName, true, "FaceName");
    break;
  case 52:
    d.InitInteger(&FaceIndex, 0, "FaceIndex");
    break;
  case 53:
    d.InitInteger(&FacePosition, 0, "FacePosition");
    break;
  case 54:
    d.InitBoolean(&FaceMirror, 0, "FaceMirror");
    break;
  case 55:
    d.InitBoolean(&MessageActive, 0, "MessageActive");
    break;
  case 61:
    d.InitBoolean(&MusicStopped, 0, "MusicStopped");
    break;
  case 121:
    d.InitBoolean(&TeleportAllowed, 1, "TeleportAllowed");
    break;
  case 122:
    d.InitBoolean(&EscapeAllowed, 1, "EscapeAllowed");
    break;
  case 123:
    d.InitBoolean(&SaveAllowed, 1, "SaveAllowed");
    break;
  case 124:
    d.InitBoolean(&MenuAllowed, 1, "MenuAllowed");
    break;
  case 125:
    d.InitString(&BattleBackground, true, "BattleBackground");
    break;
  case 131:
    d.InitInteger(&SaveCount, 0, "SaveCount");
    break;
  case 132:
    d.InitInteger(&LastSaveSlot, 1, "LastSaveSlot");
    break;
  case 140:
    d.InitBoolean(&WaitMode, 0, "WaitMode");
    break;
  }
}

void TQorgSystem::Clear() {
  Scene = scField;
  FrameCount = 0;
  SystemGraphicName.clear();
  WallpaperMode = 0;
  FontChoice = 0;
  Switches.clear();
  SwitchCount = 0;
  Variables.clear();
  VariableCount = 0;
  // Also before a read, which fills the stores whole.
  ForgetStoreChanges();
  MessageTransparent = 0;
  MessagePosition = 2;
  MessageAutoPosition = 1;
  MessageEventsMove = 0;
  FaceName.clear();
  FaceIndex = 0;
  FacePosition = 0;
  FaceMirror = 0;
  MessageActive = 0;
  MusicStopped = 0;
  for (size_t i = 0; i < Music.size(); ++i) {
    Music[i].Clear();
    if (DatabaseMusic[i] >= 0) Music[i].FileName.clear(); // an override: unset
  }
  for (TQorSound& sound : Sounds) {
    sound.Clear();
    // An empty name is what GetSound takes as unset, so the database's sound applies.
    sound.FileName.clear();
  }
  Transitions.fill(TransitionFromDatabase);
  TeleportAllowed = EscapeAllowed = SaveAllowed = MenuAllowed = 1;
  BattleBackground.clear();
  SaveCount = 0;
  LastSaveSlot = 1;
  WaitMode = 0;
  // These three read the names and settings reset above, so they come after them.
  ReloadSystemGraphic();
  CacheMenuSounds();
  LoadFace();
}

void TQorgSystem::LoadFromStream(TMemoryStream& stream) {
  try {
    TCatalogBaseItem::LoadFromStream(stream);
  } catch (...) {
    // The stores must agree with their counts even when the read fails, as the caller may go on
    // using the object after catching the error.
    FitStores(); // a record cut short keeps what it read, within the store's limits
    throw;
  }
  FitStores();
  ReloadSystemGraphic();
  LoadFace();
}

// Makes the stores match their counts. If the count says 10 but only 6 switches were read, the
// last 4 are added as 0; bytes beyond the count are dropped.
void TQorgSystem::FitStores() {
  SwitchCount = StoreCount(SwitchCount);
  Switches.resize(static_cast<size_t>(SwitchCount));
  VariableCount = StoreCount(VariableCount);
  Variables.resize(static_cast<size_t>(VariableCount) * 4);
}

// ---- System graphic

std::string TQorgSystem::GetSystemGraphicName() const {
  // An empty stored name means that name, wallpaper and font all come from the database; the two
  // getters below therefore test the name and not their own fields.
  return SystemGraphicName.empty() ? Db().SystemName : SystemGraphicName;
}

std::string TQorgSystem::GetSystem2Name() const {
  return Db().System2Name;
}

int32_t TQorgSystem::GetWallpaperMode() const {
  return SystemGraphicName.empty() ? Db().WallpaperMode : WallpaperMode;
}

int32_t TQorgSystem::GetFontChoice() const {
  return SystemGraphicName.empty() ? Db().FontChoice : FontChoice;
}

void TQorgSystem::SetSystemGraphic(const std::string& name, int32_t wallpaper, int32_t font) {
  const TQorSystem& db = Db();
  // The three are kept as a group: if one differs from the database, all are stored, because the
  // name alone decides whether any of them is used.
  if (name != db.SystemName || wallpaper != db.WallpaperMode || font != db.FontChoice) {
    SystemGraphicName = name;
    WallpaperMode = wallpaper;
    FontChoice = font;
  } else {
    SystemGraphicName.clear();
    WallpaperMode = 0;
    FontChoice = 0;
  }
  ReloadSystemGraphic();
}

void TQorgSystem::ReloadSystemGraphic() {
  const TQorSystem& db = Db();
  // Passes the names after overrides are applied; without a frame overlay in the database the
  // frame's name is empty.
  SystemGraphic->LoadGraphics(GetSystemGraphicName(), GetSystem2Name(),
                              db.HasFrameOverlay() ? db.FrameName : std::string());
  SystemGraphic->WallpaperMode = GetWallpaperMode();
  SystemGraphic->SetFont(GetFontChoice());
}

// ---- Switches and variables

void TQorgSystem::SetSwitchCount(int32_t n) {
  const int32_t before = SwitchCount;
  SwitchCount = StoreCount(n);
  // New switches start at 0, which is what their ids read before, so growing the store is no
  // change worth noting.
  Switches.resize(static_cast<size_t>(SwitchCount), 0);
  if (SwitchCount < before) ForgetStoreChanges(); // the ids cut off now read 0
}

uint8_t TQorgSystem::GetSwitch(int32_t n) const {
  // Ids start at 1. The size is checked as well as the count, because while a record is being read
  // the count can be ahead of the bytes.
  if (n < 1 || n > SwitchCount || static_cast<size_t>(n) > Switches.size()) return 0;
  return Switches[static_cast<size_t>(n - 1)];
}

void TQorgSystem::SetSwitch(int32_t n, uint8_t value) {
  if (n < 1 || n > MaxStoredId) return;
  // Read before the store grows. An id beyond the end reads 0, so writing 0 there extends the
  // store but notes no change.
  const uint8_t before = GetSwitch(n);
  if (n > SwitchCount) SetSwitchCount(n);
  Switches[static_cast<size_t>(n - 1)] = value;
  if (value != before) NoteStoreChange(true, n);
}

void TQorgSystem::SetVariableCount(int32_t n) {
  const int32_t before = VariableCount;
  VariableCount = StoreCount(n);
  Variables.resize(static_cast<size_t>(VariableCount) * 4, 0);
  // The ids cut off now read 0 without a note of their own, so readers are made to look at
  // everything again.
  if (VariableCount < before) ForgetStoreChanges();
}

int32_t TQorgSystem::GetVariable(int32_t n) const {
  if (n < 1 || n > VariableCount || static_cast<size_t>(n) * 4 > Variables.size()) return 0;
  const uint8_t* p = &Variables[static_cast<size_t>(n - 1) * 4];
  // The lowest byte comes first whatever the machine's own order: bytes 44, 1, 0, 0 give 44 + 256
  // = 300. The unsigned shifts keep the top byte from overflowing a signed value.
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                              uint32_t(p[3]) << 24);
}

void TQorgSystem::SetVariable(int32_t n, int32_t value) {
  if (n < 1 || n > MaxStoredId) return;
  const int32_t before = GetVariable(n);
  // Must come before the pointer is taken, as growing the vector can move its bytes.
  if (n > VariableCount) SetVariableCount(n);
  uint8_t* p = &Variables[static_cast<size_t>(n - 1) * 4];
  const uint32_t v = static_cast<uint32_t>(value);
  // Writes the order that GetVariable reads: -2 is stored as 254, 255, 255, 255.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  if (value != before) NoteStoreChange(false, n);
}

namespace {

// Changes kept at most; the older half goes when they are reached, so that keeping them costs a
// constant a change and one who looks after every few changes never loses them.
constexpr size_t MaxKeptStoreChanges = 4096;

} // namespace

// Logs one changed id. Ids are at least 1, so the sign is free to tell a switch, positive, from a
// variable, negative.
void TQorgSystem::NoteStoreChange(bool isSwitch, int32_t id) {
  // At 4096 entries the oldest 2048 go. StoreChangeCount is not lowered, which is how a reader who
  // fell behind is later noticed.
  if (StoreChanges.size() >= MaxKeptStoreChanges)
    StoreChanges.erase(StoreChanges.begin(),
                       StoreChanges.begin() + static_cast<std::ptrdiff_t>(MaxKeptStoreChanges / 2));
  StoreChanges.push_back(isSwitch ? id : -id);
  ++StoreChangeCount;
}

void TQorgSystem::ForgetStoreChanges() {
  // With the log empty and the count raised, any position a reader kept is now too old, and
  // ForEachStoreChangeSince answers false.
  StoreChanges.clear();
  // Counted as a change, so that one who had looked at every change before still looks again.
  ++StoreChangeCount;
}

// The reader passes the StoreChangeCount it saw last. False means that the log no longer reaches
// back that far and everything must be read again. The callback must not write switches or
// variables, since that could trim or clear the log being walked.
bool TQorgSystem::ForEachStoreChangeSince(
    uint64_t since, const std::function<void(bool isSwitch, int32_t id)>& changed) const {
  // The position of the oldest entry kept. With a count of 10 and 4 entries it is 6: since 8
  // reports the last two, since 10 reports none and returns true, and since 5 returns false.
  const uint64_t first = StoreChangeCount - StoreChanges.size();
  if (since < first || since > StoreChangeCount) return false;
  for (size_t i = static_cast<size_t>(since - first); i < StoreChanges.size(); ++i) {
    const int32_t w = StoreChanges[i];
    // Reported in the order they happened; an id changed twice is reported twice.
    changed(w > 0, w > 0 ? w : -w);
  }
  return true;
}

// ---- Music and sound

std::string TQorgSystem::FindMusicFile(const std::string& name) {
  return FindResourceFile(name, "Music", MusicExtensions);
}

std::string TQorgSystem::FindSoundFile(const std::string& name) {
  return FindResourceFile(name, "Sound", SoundExtensions);
}

// Starts the music only if forced, if it was stopped or if the file differs. Otherwise the same
// piece plays on and just takes the new volume, tempo and balance.
void TQorgSystem::PlayMusic(const TQorMusic& music, bool force) {
  TQorMusic& current = Music[msCurrent];
  if (force || MusicStopped != 0 || music.FileName != current.FileName) {
    if (music.FileName == OffName) {
      AudioStopMusic();
    } else {
      AudioPlayMusic(FindMusicFile(music.FileName).c_str());
      AudioFadeInMusic(music.FadeIn);
    }
  }
  AudioSetMusicVolume(music.Volume);
  AudioSetMusicTempo(music.Tempo);
  AudioSetMusicBalance(music.Balance);
  // Stored after the comparison above, which needs the piece that was playing until now.
  current.Assign(music);
  MusicStopped = 0;
  // The time spent loading is not made up by skipped frames.
  GameDisplay->Resync();
}

void TQorgSystem::FadeOutMusic(int ms) {
  // Music already fading or stopped is left alone, so a second call cannot restart the fade.
  if (MusicStopped != 0) return;
  AudioFadeOutMusic(ms);
  // Current music keeps its name, and this flag makes PlayMusic start it again even when asked for
  // the same file.
  MusicStopped = 1;
}

void TQorgSystem::StopMusic() {
  AudioStopMusic();
  MusicStopped = 1;
}

void TQorgSystem::PlaySound(const TQorSound& sound) {
  if (sound.FileName == OffName) return;
  AudioPlaySound(FindSoundFile(sound.FileName).c_str(), sound.Volume, sound.Tempo, sound.Balance);
}

void TQorgSystem::CacheMenuSounds() {
  // Locks the sounds in use now, whether overridden or from the database; SetSound later swaps a
  // lock when one of them changes.
  for (TSystemSound slot : {ssCursor, ssDecision, ssCancel, ssBuzzer})
    AudioLockSound(FindSoundFile(GetSound(slot).FileName).c_str());
}

const TQorMusic& TQorgSystem::GetMusic(TMusicSlot slot) const {
  const TQorMusic& stored = Music[slot];
  // The remembered slots have no database entry, so they are returned as they are, even when
  // empty.
  if (!stored.FileName.empty() || DatabaseMusic[slot] < 0) return stored;
  return Db().Musics[static_cast<size_t>(DatabaseMusic[slot])];
}

void TQorgSystem::SetMusic(TMusicSlot slot, const TQorMusic& music) {
  TQorMusic& stored = Music[slot];
  // Meant for slots with a database entry, because the table's -1 is no index. For music equal to
  // the database's, clearing the name is enough, as GetMusic looks at nothing else to decide.
  if (music.IsEqual(Db().Musics[static_cast<size_t>(DatabaseMusic[slot])]))
    stored.FileName.clear();
  else
    stored.Assign(music);
}

const TQorSound& TQorgSystem::GetSound(TSystemSound slot) const {
  const TQorSound& stored = Sounds[slot];
  return stored.FileName.empty() ? Db().Sounds[slot] : stored;
}

void TQorgSystem::SetSound(TSystemSound slot, const TQorSound& sound) {
  // The old file is released while GetSound still names it; the new one is locked at the end, once
  // the slot has its final value. Another order would leave the locks on the wrong file.
  if (IsResident(slot)) AudioUnlockSound(FindSoundFile(GetSound(slot).FileName).c_str());
  TQorSound& stored = Sounds[slot];
  if (sound.IsEqual(Db().Sounds[slot]))
    stored.FileName.clear();
  else
    stored.Assign(sound);
  if (IsResident(slot)) AudioLockSound(FindSoundFile(GetSound(slot).FileName).c_str());
}

uint8_t TQorgSystem::GetTransition(TSystemTransition slot) const {
  uint8_t stored = Transitions[slot];
  // The marker is kept apart from real transition numbers, so 0 can be a stored choice.
  return stored != TransitionFromDatabase ? stored : Db().Transitions[slot];
}

void TQorgSystem::SetTransition(TSystemTransition slot, uint8_t value) {
  // A value equal to the database's is stored as the marker, so the slot follows the database
  // again.
  Transitions[slot] = value == Db().Transitions[slot] ? TransitionFromDatabase : value;
}

// ---- Face

void LoadFaceCell(TVistrelSheet& sheet, const std::string& faceName, int32_t faceIndex) {
  // No name means no face: the sheet is emptied, and no file is looked for.
  if (faceName.empty()) {
    sheet.Clear();
    return;
  }
  const std::string fileName = FindResourceFile(faceName, "FaceSet", ImageExtensions);
  // A named face that cannot be found is an error, unlike an empty name.
  if (fileName.empty()) throw EFOpenError(CannotOpenFileText(faceName));
  // A cell far outside any file copies nothing.
  const int64_t left = int64_t(faceIndex % 4) * FaceSize, top = int64_t(faceIndex / 4) * FaceSize;
  // Cells lie four to a row: index 6 is column 2 of row 1, so left is 96 and top 48. The positions
  // are worked out in 64 bits and clamped, so a huge index cannot overflow, and a negative
  // position becomes -1.
  sheet.LoadFromFileAt(fileName, static_cast<int>(std::clamp<int64_t>(left, -1, INT_MAX)),
                       static_cast<int>(std::clamp<int64_t>(top, -1, INT_MAX)), true);
}

void TQorgSystem::LoadFace() {
  LoadFaceCell(FaceSheet, FaceName, FaceIndex);
  // The cell has just been loaded afresh, so mirroring it once is right however often this runs.
  if (!FaceName.empty() && FaceMirror != 0) FaceSheet.Mirror();
}
