/*
 * Decodes RIFF wave files and plays each through a set of voices, so that a sound can overlap
 * itself. Loading turns the file into samples, makes one voice from them and duplicates it for the
 * rest. The setters and fades record their values per voice in State and then pass them on to the
 * voices that exist. The player's timer calls Update regularly, which is what moves a fade along.
 * One recursive lock in the player guards all of this, since locked methods call one another.
 */
#include "media/WavePlayer.h"

#include "media/DirectSound.h"
#include "platform/MsAdpcm.h"
#include "platform/Platform.h"
#include "platform/PlatformAudio.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformMulDiv.h"

#include <algorithm>

namespace {

uint32_t Le32(const std::string& data, size_t pos) {
  return uint32_t(uint8_t(data[pos])) | (uint8_t(data[pos + 1]) << 8) |
         (uint8_t(data[pos + 2]) << 16) | (uint32_t(uint8_t(data[pos + 3])) << 24);
}

int Le16(const std::string& data, size_t pos) {
  return uint8_t(data[pos]) | (uint8_t(data[pos + 1]) << 8);
}

struct TChunk {
  size_t Pos = 0; // of the payload
  uint32_t Size = 0;
};

// The next chunk with the id, skipping others (and the pad byte after an odd size). A chunk
// header or payload past the end of the data is an invalid file.
TChunk FindChunk(const std::string& data, size_t& pos, const char* id) {
  for (;;) {
    if (data.size() - pos < 8) throw EInvalidWaveFile();
    TChunk chunk{pos + 8, Le32(data, pos + 4)};
    if (chunk.Size > data.size() - chunk.Pos) throw EInvalidWaveFile();
    // A payload of 5 bytes moves on by 6; the min allows for a last chunk whose pad byte is
    // absent.
    pos = std::min(data.size(), chunk.Pos + chunk.Size + (chunk.Size & 1));
    if (data.compare(chunk.Pos - 8, 4, id) == 0) return chunk;
  }
}

std::shared_ptr<TPlatformPcm> DecodeWaveFile(const std::string& data) {
  if (data.size() < 12 || data.compare(0, 4, "RIFF") != 0 || data.compare(8, 4, "WAVE") != 0)
    throw EInvalidWaveFile();
  size_t pos = 12;
  TChunk fmt = FindChunk(data, pos, "fmt ");
  if (fmt.Size < 16) throw EInvalidWaveFile();
  int tag = Le16(data, fmt.Pos);
  int channels = Le16(data, fmt.Pos + 2);
  // Capped while still unsigned, so the cast to int cannot turn negative.
  int rate = static_cast<int>(std::min<uint32_t>(Le32(data, fmt.Pos + 4), 1000000));
  int blockAlign = Le16(data, fmt.Pos + 12);
  int bits = Le16(data, fmt.Pos + 14);
  if ((tag != 1 && tag != 2) || channels < 1 || channels > 2 || rate <= 0) throw EInvalidWaveFile();
  TMsAdpcmFormat adpcm;
  if (tag == 1 && bits != 8 && bits != 16) throw EInvalidWaveFile();
  if (tag == 2) {
    if (bits != 4 || fmt.Size < 18) throw EInvalidWaveFile();
    // The format's own count of extra bytes is cut to what the chunk really holds, so the parser
    // stays inside it.
    size_t extra = std::min<size_t>(Le16(data, fmt.Pos + 16), fmt.Size - 18);
    if (!ParseMsAdpcmFormat(channels, blockAlign,
                            reinterpret_cast<const uint8_t*>(data.data()) + fmt.Pos + 18, extra,
                            adpcm))
      throw EAcmError(ACMERR_NOTPOSSIBLE);
  }
  TChunk sound = FindChunk(data, pos, "data");
  if (sound.Size == 0) throw EDirectSoundError(DS_E_INVALIDARG); // no empty buffers
  auto pcm = std::make_shared<TPlatformPcm>();
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data()) + sound.Pos;
  if (tag == 1) {
    MakePcm(channels, rate, bits, bytes, sound.Size, *pcm);
  } else {
    pcm->Channels = channels;
    pcm->SampleRate = rate;
    // The ADPCM branch describes its samples as 16-bit, hence 2 bytes per channel.
    pcm->BytesPerFrame = 2 * channels;
    pcm->Samples = DecodeMsAdpcm(adpcm, bytes, sound.Size);
  }
  if (pcm->Frames() == 0) throw EDirectSoundError(DS_E_INVALIDARG);
  return pcm;
}

// Both arguments run from 0 to 100. The product is divided first, so the result moves in steps of
// 35: 100 and 100 give 0, 50 and 100 give -1750, and a product of 1 to 99 gives -3500. Only a
// product of 0 drops to -10000.
int VolumeInHundredthsDb(int volume, int fadeLevel) {
  int level = volume * fadeLevel;
  return level == 0 ? -10000 : level / 100 * 35 - 3500;
}

} // namespace

EDirectSoundError::EDirectSoundError(int32_t code)
    : Exception("DirectSound Error\r(" + DirectSoundErrorName(code) + ")"), Code(code) {}

EAcmError::EAcmError(int32_t code)
    : Exception("ACM Error\r(" + AcmErrorName(code) + ")"), Code(code) {}

TWaveBuffer::TWaveBuffer(TWavePlayer* player) : Player(player) {}

TWaveBuffer::~TWaveBuffer() {
  Unload();
}

// The old sound is unloaded first, so a file that fails to load leaves the buffer empty.
void TWaveBuffer::LoadFromFile(const std::string& fileName) {
  Unload();
  // Reading and decoding take no lock.
  std::shared_ptr<const TPlatformPcm> pcm = DecodeWaveFile(ReadCp932File(fileName));
  std::array<std::unique_ptr<TPlatformSoundBuffer>, VoiceCount> voices;
  voices[0] = std::make_unique<TPlatformSoundBuffer>(pcm);
  for (int v = 1; v < VoiceCount; ++v) voices[v] = voices[v - 1]->Duplicate();
  std::lock_guard<std::recursive_mutex> lock(Player->Lock);
  // The voices and the sample rate must be in place before the setters below, which write to the
  // voices and, for the tempo, multiply by the rate.
  Voices = std::move(voices);
  FSampleRate = pcm->SampleRate;
  BytesPerSecond = pcm->SampleRate * pcm->BytesPerFrame;
  FFileName = fileName;
  NextVoice = 0;
  State.fill(TVoiceState{});
  SetBalance(-1, 50);
  SetVolume(-1, 100);
  SetTempo(-1, 100);
}

void TWaveBuffer::Unload() {
  // The voices are moved out under the lock but destroyed after it is released, when this array
  // goes out of scope.
  std::array<std::unique_ptr<TPlatformSoundBuffer>, VoiceCount> voices;
  {
    std::lock_guard<std::recursive_mutex> lock(Player->Lock);
    Stop();
    voices = std::move(Voices);
    FFileName.clear();
  }
}

// Calls apply for one voice, or for all with -1. Empty slots are skipped, so the callers need no
// check for an unloaded buffer.
template <class F> void TWaveBuffer::ForVoices(int voice, F apply) {
  for (int v = 0; v < VoiceCount; ++v)
    if ((voice == -1 || voice == v) && Voices[v]) apply(v);
}

// Takes the voices in turn, so the one reused is the one started longest ago, and it is cut off if
// still sounding.
void TWaveBuffer::Play(int volume, int tempo, int balance, bool loop) {
  std::lock_guard<std::recursive_mutex> lock(Player->Lock);
  if (!Voices[0]) return;
  int v = NextVoice;
  // The fade is cleared before SetVolume, which would otherwise apply the voice's old fade level.
  State[v].FadingIn = State[v].FadingOut = false;
  State[v].FadeDuration = 0;
  State[v].FadeLevel = 100;
  SetVolume(v, volume);
  SetTempo(v, tempo);
  SetBalance(v, balance);
  Voices[v]->Stop();
  Voices[v]->SetCurrentPosition(0);
  Voices[v]->Play(loop);
  NextVoice = (v + 1) % VoiceCount;
}

void TWaveBuffer::Stop() {
  std::lock_guard<std::recursive_mutex> lock(Player->Lock);
  ForVoices(-1, [&](int v) { Voices[v]->Stop(); });
}

void TWaveBuffer::SetVolume(int voice, int volume) {
  std::lock_guard<std::recursive_mutex> lock(Player->Lock);
  for (int v = 0; v < VoiceCount; ++v)
    if (voice == -1 || voice == v) State[v].Volume = std::clamp(volume, 0, 100);
  // Goes through Update so that a running fade is counted into the new volume.
  Update();
}

void TWaveBuffer::SetBalance(int voice, int balance) {
  std::lock_guard<std::recursive_mutex> lock(Player->Lock);
  for (int v = 0; v < VoiceCount; ++v)
    if (voice == -1 || voice == v) State[v].Balance = std::clamp(balance, 0, 100);
  // Balance 0 gives -3000, 50 gives 0 and 100 gives 3000.
  ForVoices(voice, [&](int v) { Voices[v]->SetPan(State[v].Balance * 60 - 3000); });
}

void TWaveBuffer::SetTempo(int voice, int tempo) {
  std::lock_guard<std::recursive_mutex> lock(Player->Lock);
  for (int v = 0; v < VoiceCount; ++v)
    if (voice == -1 || voice == v) State[v].Tempo = std::clamp(tempo, 1, 10000);
  ForVoices(voice, [&](int v) {
    // Tempo is a percentage of the file's own rate: 150 at 22050 gives 33075. The product can
    // reach 10000 times 1000000, hence 64 bits.
    int64_t hz = int64_t(State[v].Tempo) * FSampleRate / 100;
    Voices[v]->SetFrequency(static_cast<int>(std::clamp<int64_t>(hz, 100, 100000)));
  });
}

// Raises the fade level of every voice from 0 to 100 over ms, or at once when ms is not positive.
// A call while voice 0 is already fading in is ignored, so repeated calls don't restart the fade.
void TWaveBuffer::FadeIn(int ms) {
  std::lock_guard<std::recursive_mutex> lock(Player->Lock);
  if (State[0].FadingIn) return;
  uint32_t now = Platform().TimeMs();
  for (TVoiceState& s : State) {
    s.FadingIn = ms > 0;
    s.FadingOut = false;
    s.FadeDuration = std::max(ms, 0);
    s.FadeLevel = s.FadeFrom = ms > 0 ? 0 : 100;
    s.FadeStart = now;
  }
  Update();
}

void TWaveBuffer::FadeOut(int ms) {
  std::lock_guard<std::recursive_mutex> lock(Player->Lock);
  if (State[0].FadingOut) return;
  uint32_t now = Platform().TimeMs();
  for (TVoiceState& s : State) {
    s.FadingIn = false;
    // The flag is set only with a positive duration, so ApplyVolume never divides by 0.
    s.FadingOut = ms > 0;
    s.FadeDuration = std::max(ms, 0);
    s.FadeFrom = s.FadeLevel; // from the level it has now
    if (ms <= 0) s.FadeLevel = 0;
    s.FadeStart = now;
  }
  Update();
}

bool TWaveBuffer::IsPlaying() const {
  std::lock_guard<std::recursive_mutex> lock(Player->Lock);
  for (const auto& voice : Voices)
    if (voice && voice->IsPlaying()) return true;
  return false;
}

// The position, in seconds at the file's own rate, of the first playing voice by index, which need
// not be the latest started; 0 when none plays.
double TWaveBuffer::GetPosition() const {
  std::lock_guard<std::recursive_mutex> lock(Player->Lock);
  for (const auto& voice : Voices)
    if (voice && voice->IsPlaying())
      return static_cast<double>(voice->GetCurrentPosition()) / BytesPerSecond;
  return 0.0;
}

void TWaveBuffer::Update() {
  std::lock_guard<std::recursive_mutex> lock(Player->Lock);
  uint32_t now = Platform().TimeMs();
  ForVoices(-1, [&](int v) { ApplyVolume(v, now); });
}

// Works out the fade level from the time elapsed rather than from the number of calls, so extra or
// late updates don't change a fade's speed. The caller must hold the lock and pass a voice that
// exists.
void TWaveBuffer::ApplyVolume(int v, uint32_t now) {
  TVoiceState& s = State[v];
  if (s.FadingIn) {
    // The unsigned difference stays right when the millisecond counter wraps.
    s.FadeLevel = MulDiv(static_cast<int>(now - s.FadeStart), 100, s.FadeDuration);
    if (s.FadeLevel >= 100) {
      s.FadeLevel = 100;
      s.FadingIn = false;
    }
  } else if (s.FadingOut) {
    // The duration is that of a full fade from 100: with 1000 ms and a start at 60, the level is
    // 30 after 300 ms and 0 after 600. The voice is then muted, not stopped, so IsPlaying may
    // still be true.
    s.FadeLevel = s.FadeFrom - MulDiv(static_cast<int>(now - s.FadeStart), 100, s.FadeDuration);
    if (s.FadeLevel <= 0) {
      s.FadeLevel = 0;
      s.FadingOut = false;
    }
  }
  Voices[v]->SetVolume(VolumeInHundredthsDb(s.Volume, s.FadeLevel));
}

std::string TWaveBuffer::FileName() const {
  std::lock_guard<std::recursive_mutex> lock(Player->Lock);
  return FFileName;
}

TWavePlayer::TWavePlayer() : FMusic(std::make_unique<TWaveBuffer>(this)) {
  // Started last, when FMusic already exists for the callback. At 50 ms a tick, a fade of 1000 ms
  // moves in steps of about 5.
  Timer = Platform().StartTimer(50, [this] {
    std::lock_guard<std::recursive_mutex> lock(Lock);
    FMusic->Update();
    for (auto& sound : Sounds) sound->Update();
  });
}

TWavePlayer::~TWavePlayer() {
  // The timer goes first because its callback uses the buffers; these go while Lock still exists,
  // since their destructors take it.
  Timer.reset();
  FMusic.reset();
  Sounds.clear();
}

// The player keeps ownership: the pointer survives growth of the list but not a SetSoundCount that
// drops its index.
TWaveBuffer* TWavePlayer::GetSound(int index) const {
  return index >= 0 && index < SoundCount() ? Sounds[index].get() : nullptr;
}

void TWavePlayer::SetSoundCount(int count) {
  std::lock_guard<std::recursive_mutex> lock(Lock);
  count = std::max(count, 0);
  while (SoundCount() < count) Sounds.push_back(std::make_unique<TWaveBuffer>(this));
  // Only shrinks by now; growing with resize would add null pointers, which the timer callback
  // would dereference.
  Sounds.resize(count);
}
