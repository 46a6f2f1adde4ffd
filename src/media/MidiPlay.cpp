/*
 * Plays a MIDI file as one merged event list, stepped by the audio clock. LoadFromFile parses the
 * tracks outside the lock, merges them by tick and swaps the result in; Play resets the playing
 * state and picks the start position. Step then sends the start-up messages in timed stages before
 * it advances the position and sends the events that are due. Volume, balance and fades are worked
 * into the controller messages on their way out. Lock guards the state that the clock's thread and
 * the callers share.
 */
#include "media/MidiPlay.h"

#include "platform/PlatformAudio.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformMidiSynth.h"
#include "platform/PlatformMulDiv.h"

#include <algorithm>
#include <limits>
#include <queue>

namespace {

const uint8_t GmSystemOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};

// One track of the file while it is merged: its bytes are [Pos, End) of the file data.
struct TTrack {
  size_t Pos = 0;
  size_t End = 0;
  // 0 until the track's first channel message.
  uint8_t RunningStatus = 0;
  // Absolute tick of the next event, the sum of the delta times read so far.
  uint64_t NextTick = 0;
  bool HasBytes() const { return Pos < End; }
};

class TMidiReader {
public:
  explicit TMidiReader(const std::string& data) : Data(data) {}

  // Stops at the track's own end, so a damaged track cannot read into the next one.
  uint8_t Byte(TTrack& track) {
    if (!track.HasBytes()) throw EInvalidMidiFile();
    return static_cast<uint8_t>(Data[track.Pos++]);
  }

  // 7 bits per byte, most significant first, continued while the high bit is set.
  uint64_t VarLen(TTrack& track) {
    uint64_t value = 0;
    uint8_t b;
    do {
      b = Byte(track);
      // 0x81 0x48 gives 1 * 128 + 72 = 200. The cap keeps a long run of continued bytes from
      // overflowing the shift.
      value = std::min<uint64_t>((value << 7) | (b & 0x7F), uint64_t(1) << 40);
    } while (b & 0x80);
    return value;
  }

  std::vector<uint8_t> Bytes(TTrack& track, uint64_t n) {
    // Checked against what is left before the copy, so an oversized length in the file raises.
    if (n > track.End - track.Pos) throw EInvalidMidiFile();
    std::vector<uint8_t> bytes(Data.begin() + track.Pos, Data.begin() + track.Pos + n);
    track.Pos += n;
    return bytes;
  }

  // Reads one event and then the delta time after it, so NextTick is ready for the merge when this
  // returns.
  std::unique_ptr<TMidiEvent> Event(TTrack& track) {
    auto event = std::make_unique<TMidiEvent>();
    event->Tick = static_cast<uint32_t>(
        std::min<uint64_t>(track.NextTick, std::numeric_limits<uint32_t>::max()));
    uint8_t s = Byte(track);
    if (s == 0xFF) {
      uint8_t type = Byte(track);
      uint64_t n = VarLen(track);
      std::vector<uint8_t> bytes = Bytes(track, n);
      if (type == 0x51) {
        if (n != 3) throw EInvalidMidiFile();
        // Microseconds per quarter note, high byte first: 07 A1 20 gives 500000.
        event->Tempo = (bytes[0] << 16) | (bytes[1] << 8) | bytes[2];
      }
      // The two leading bytes are kept because IsTempo recognises the event by them.
      event->Data = {0xFF, type};
      event->Data.insert(event->Data.end(), bytes.begin(), bytes.end());
    } else if (s >= 0xF0) {
      uint64_t n = VarLen(track);
      std::vector<uint8_t> bytes = Bytes(track, n);
      event->Data = {s};
      event->Data.insert(event->Data.end(), bytes.begin(), bytes.end());
    } else {
      uint8_t status, data1;
      if (s >= 0x80) {
        status = track.RunningStatus = s;
        data1 = Byte(track);
      } else {
        // A byte below 0x80 is already the first data byte, and the track's previous status
        // applies. Without one it has no meaning.
        if (track.RunningStatus == 0) throw EInvalidMidiFile();
        status = track.RunningStatus;
        data1 = s;
      }
      uint32_t message = status | (data1 << 8);
      // Program change (0xC0) and channel pressure (0xD0) have a single data byte; the others take
      // a second. 90 3C 64 packs to 0x643C90.
      if (status < 0xC0 || status > 0xDF) message |= uint32_t(Byte(track)) << 16;
      event->Message = message;
    }
    event->DataLength = static_cast<uint32_t>(event->Data.size());
    // The last event has no delta time after it, so reading one there would raise.
    if (track.HasBytes()) track.NextTick += VarLen(track);
    return event;
  }

private:
  // A reference, so the file data must outlive the reader.
  const std::string& Data;
};

uint32_t ReadBe32(const std::string& data, size_t pos) {
  if (data.size() < pos + 4) throw EInvalidMidiFile();
  // Each byte passes through uint8_t first, or a char above 0x7F could spread its sign over the
  // higher bits.
  return (uint32_t(uint8_t(data[pos])) << 24) | (uint8_t(data[pos + 1]) << 16) |
         (uint8_t(data[pos + 2]) << 8) | uint8_t(data[pos + 3]);
}

uint16_t ReadBe16(const std::string& data, size_t pos) {
  if (data.size() < pos + 2) throw EInvalidMidiFile();
  return static_cast<uint16_t>((uint8_t(data[pos]) << 8) | uint8_t(data[pos + 1]));
}

// Masks out the channel, so a controller matches on all 16.
bool IsControl(uint32_t message, int number) {
  return (message & 0xF0) == 0xB0 && ((message >> 8) & 0xFF) == uint32_t(number);
}

bool IsTempo(const TMidiEvent& event) {
  return event.DataLength >= 2 && event.Data[0] == 0xFF && event.Data[1] == 0x51;
}

} // namespace

// An event beyond Capacity is dropped without notice; LoadFromFile checks the count first and
// treats that file as broken.
void TMidiEventList::Add(std::unique_ptr<TMidiEvent> event) {
  if (FCount >= Capacity) return;
  Buckets[FCount / BucketSize].Add(std::move(event));
  ++FCount;
}

// Null outside the list. The list keeps ownership of what it returns.
TMidiEvent* TMidiEventList::Get(int index) const {
  if (index < 0 || index >= FCount) return nullptr;
  return Buckets[index / BucketSize].Items(index % BucketSize);
}

void TMidiEventList::Clear() {
  for (auto& bucket : Buckets) bucket.Clear();
  FCount = 0;
}

bool TMidiSysEx::Prepare() {
  Prepared = Device != nullptr;
  return Prepared;
}

bool TMidiSysEx::Unprepare() {
  bool was = Prepared;
  Prepared = false;
  return was;
}

// Does nothing unless Prepare has succeeded since the last Unprepare.
bool TMidiSysEx::Send() {
  if (!Prepared) return false;
  Device->LongMessage(Data.data(), Data.size());
  return true;
}

TMidiPlayer::TMidiPlayer() {
  try {
    Device = OpenMidiOut();
  } catch (const std::exception& e) {
    throw EMidiError(std::string(e.what()).substr(0, 128));
  }
  // Comes after the device is open, since a step may send to it.
  Timer = AddAudioClockListener([this](uint32_t now) { Step(now); });
}

TMidiPlayer::~TMidiPlayer() {
  // Stop silences the channels while the device is still there; the lists are cleared after the
  // last step that could read them.
  Stop();
  Timer.reset(); // no step runs after this
  Device->Reset();
  SysExList.Clear();
  Events.Clear();
}

TMidiPlayer::TTempoFactors TMidiPlayer::FactoriseTempo(int32_t tempoMicros, int tempoPercent) {
  int64_t q = int64_t(tempoMicros) * 100 / std::max(tempoPercent, 1);
  int best = 0;
  // Looks for the smallest factor up to 128 that brings the quotient below 65536 with the least
  // remainder. 500000 at 100 percent first fits at 8, with quotient 62500 and remainder 0, so 8
  // stays. At 200 percent q is 250000 and the factor 4.
  for (int i = 1; i <= 128; ++i)
    if (q / i < 65536 && (best == 0 || q % i < q % best)) best = i;
  TTempoFactors factors;
  // No factor fits once q reaches 128 * 65536 = 8388608.
  int factor = best == 0 ? 1024 : best;
  int64_t quotient = q / factor;
  factors.Quotient = static_cast<uint16_t>(std::min<int64_t>(quotient, 65535));
  factors.Factor = static_cast<int16_t>(factor);
  // q reduced to a multiple of the factor; a tempo that comes to 0 counts as 1.
  factors.Divisor = static_cast<int32_t>(std::max<int64_t>(quotient * factor, 1));
  return factors;
}

void TMidiPlayer::Factorise() {
  TTempoFactors factors = FactoriseTempo(TempoMicros, TempoPercent);
  TempoQuotient = factors.Quotient;
  TempoFactor = factors.Factor;
  // A quarter note shorter than a step cannot be played as one: at such a tempo every step
  // would play the whole song again. A step plays at most a quarter note.
  TempoDivisor = std::max(factors.Divisor, PeriodMicros);
}

// A bad header or track layout raises and leaves the player empty, as the old song is cleared
// first. Errors inside the events do not raise.
void TMidiPlayer::LoadFromFile(const std::string& fileName) {
  {
    std::lock_guard<std::mutex> lock(Lock);
    StopLocked();
    SysExList.Clear();
    Events.Clear();
    LastTick = LoopTick = LoopIndex = 0;
    FileName.clear();
  }
  // Parsing runs outside the lock; the steps see an empty player meanwhile.
  std::string data = ReadCp932File(fileName);
  if (data.compare(0, 4, "MThd") != 0 || ReadBe32(data, 4) != 6) throw EInvalidMidiFile();
  int trackCount = ReadBe16(data, 10);
  uint16_t division = ReadBe16(data, 12);
  // Ticks per quarter only: 0 and time-code divisions (high bit) cannot be played.
  if (division == 0 || (division & 0x8000) != 0) throw EInvalidMidiFile();
  TMidiReader reader(data);
  std::vector<TTrack> tracks(trackCount);
  // The header reads above have proved that 14 bytes exist.
  size_t pos = 14;
  for (TTrack& track : tracks) {
    if (data.compare(pos, 4, "MTrk") != 0) throw EInvalidMidiFile();
    uint32_t length = ReadBe32(data, pos + 4);
    pos += 8;
    // ReadBe32 has proved 8 bytes at the old pos, so the subtraction cannot wrap; this check keeps
    // pos within the data for the next track.
    if (length > data.size() - pos) throw EInvalidMidiFile();
    track.Pos = pos;
    track.End = pos + length;
    pos += length;
    // A track of length 0 raises here, outside the try below, and fails the whole load.
    track.NextTick = reader.VarLen(track);
  }
  TMidiEventList events;
  TObjectList<TMidiSysEx> sysExList;
  // Index 0 is kept for the start-up message, which Step sends by that number; the song's own
  // messages follow from 1.
  sysExList.Add(std::make_unique<TMidiSysEx>(
      Device.get(), std::vector<uint8_t>(std::begin(GmSystemOn), std::end(GmSystemOn))));
  sysExList.Items(0)->Prepare();
  for (int c = 0; c < 16; ++c) Controller(c, 121, 0);
  int64_t loopTick = 0, lastTick = 0;
  int32_t loopIndex = 0;
  try {
    // The track with the smallest next tick, the lower number on a tie.
    using TEntry = std::pair<uint64_t, size_t>;
    // Holds at most one entry per track, pushed again after its event has been read and NextTick
    // has moved on.
    std::priority_queue<TEntry, std::vector<TEntry>, std::greater<TEntry>> due;
    for (size_t i = 0; i < tracks.size(); ++i)
      if (tracks[i].HasBytes()) due.push({tracks[i].NextTick, i});
    uint32_t tick = 0;
    int32_t firstAtTick = 0;
    while (!due.empty()) {
      size_t number = due.top().second;
      due.pop();
      // Raised before Add would silently cut the song short.
      if (events.Count() >= TMidiEventList::Capacity) throw EInvalidMidiFile();
      std::unique_ptr<TMidiEvent> event = reader.Event(tracks[number]);
      if (tracks[number].HasBytes()) due.push({tracks[number].NextTick, number});
      int index = events.Count();
      if (index == 0 || event->Tick != tick) {
        tick = event->Tick;
        firstAtTick = index;
      }
      if (IsControl(event->Message, 111)) {
        loopTick = event->Tick;
        // The loop goes back to the first event on the marker's tick, not to the marker itself:
        // with events 40 to 42 on one tick and controller 111 at 42, it starts at 40. A later
        // marker replaces an earlier one.
        loopIndex = firstAtTick;
      }
      // Only a message framed F0 ... F7 goes out; an empty or unterminated one is dropped, as
      // a synthesiser would take the next bytes for its end.
      if (event->Data.size() >= 2 && event->Data[0] == 0xF0 && event->Data.back() == 0xF7) {
        event->SysExIndex = sysExList.Count();
        sysExList.Add(std::make_unique<TMidiSysEx>(Device.get(), event->Data));
        sysExList.Items(event->SysExIndex)->Prepare();
      }
      events.Add(std::move(event));
    }
    // Caught just below, so a file without events also loads as empty.
    if (events.Count() == 0) throw EInvalidMidiFile();
    lastTick = events.Get(events.Count() - 1)->Tick;
  } catch (const std::exception&) {
    // Broken track data: the file loads as empty and plays nothing.
    events.Clear();
    sysExList.Clear();
    loopTick = loopIndex = lastTick = 0;
  }
  std::lock_guard<std::mutex> lock(Lock);
  Division = division;
  // Step adds this each time and divides by the microseconds per quarter, which gives ticks
  // without rounding drift.
  TickIncrement = int64_t(Division) * PeriodMicros;
  std::swap(Events, events);
  std::swap(SysExList, sysExList);
  LoopTick = loopTick;
  LoopIndex = loopIndex;
  LastTick = lastTick;
  FileName = fileName;
}

// Puts volume, balance, tempo and fade back to their defaults, so settings for a song must be made
// after this call. An empty player stays stopped.
void TMidiPlayer::Play() {
  std::lock_guard<std::mutex> lock(Lock);
  StopLocked();
  if (Events.Count() == 0) return;
  EventIndex = 0;
  FPosition = TickRemainder = 0;
  Balance = 50;
  Volume = 100;
  TempoPercent = 100;
  FadingIn = FadingOut = false;
  FadeDuration = 0;
  FadeLevel = 100;
  GmRequested = GmSent = PitchBendSent = VolumesSent = PansSent = false;
  // The standard 120 beats per minute, unless the song has a tempo event; the first one counts
  // from the start, wherever it stands.
  TempoMicros = 500000;
  for (int i = 0; i < Events.Count(); ++i)
    if (IsTempo(*Events.Get(i))) {
      TempoMicros = Events.Get(i)->Tempo;
      break;
    }
  Factorise();
  // Half a beat before the first sound.
  for (int i = 0; i < Events.Count(); ++i) {
    const TMidiEvent* event = Events.Get(i);
    if ((event->Message & 0xF0) == 0x90 || IsControl(event->Message, 111) ||
        (!event->Data.empty() && event->Data[0] == 0xF0)) {
      // With 480 ticks per quarter and the first sound at tick 960, the song starts at 720. Events
      // before that are already due and go out together.
      FPosition = std::max<int64_t>(0, int64_t(event->Tick) - Division / 2);
      break;
    }
  }
  ChannelVolume.fill(100);
  ChannelPan.fill(64);
  FPlaying = true;
  FPlayedOnce = false;
  StartTime = AudioClockMs();
}

void TMidiPlayer::Stop() {
  std::lock_guard<std::mutex> lock(Lock);
  StopLocked();
}

void TMidiPlayer::StopLocked() {
  // The guard also spares a stopped player from sending messages.
  if (!FPlaying) return;
  FPlaying = FPlayedOnce = false;
  for (int c = 0; c < 16; ++c) {
    // The sustain pedal is released along with the all-notes-off, as a held pedal would let notes
    // ring on.
    Controller(c, 64, 0);
    Controller(c, 123, 0);
  }
  for (int i = 0; i < SysExList.Count(); ++i) SysExList.Items(i)->Unprepare();
}

void TMidiPlayer::FadeIn(int ms) {
  std::lock_guard<std::mutex> lock(Lock);
  uint32_t now = AudioClockMs();
  FadingIn = true;
  FadingOut = false;
  FadeDuration = std::max(ms, 0);
  // A fade-in starts from silence, whatever the level was; a fade-out starts from the present
  // level.
  FadeLevel = FadeFrom = 0;
  FadeStart = now;
  if (FadeDuration == 0) {
    FadingIn = false;
    FadeLevel = 100;
  }
  // Before the start-up has reached its volume stage the change is just stored, and Step sends it
  // then.
  if (VolumesSent) VolumeUpdate(now);
}

void TMidiPlayer::FadeOut(int ms) {
  std::lock_guard<std::mutex> lock(Lock);
  uint32_t now = AudioClockMs();
  FadingIn = false;
  FadingOut = true;
  FadeDuration = std::max(ms, 0);
  FadeFrom = FadeLevel;
  FadeStart = now;
  if (FadeDuration == 0) {
    FadingOut = false;
    FadeLevel = 0;
  }
  if (VolumesSent) VolumeUpdate(now);
}

void TMidiPlayer::SetVolume(int volume) {
  std::lock_guard<std::mutex> lock(Lock);
  Volume = static_cast<int16_t>(std::clamp(volume, 0, 100));
  if (VolumesSent) VolumeUpdate(AudioClockMs());
}

void TMidiPlayer::SetBalance(int balance) {
  std::lock_guard<std::mutex> lock(Lock);
  Balance = static_cast<uint16_t>(std::clamp(balance, 0, 100));
  if (PansSent) PanUpdate();
}

void TMidiPlayer::SetTempo(int percent) {
  std::lock_guard<std::mutex> lock(Lock);
  TempoPercent = static_cast<int16_t>(std::clamp(percent, 1, 10000));
  // Changes the divisor that the next step uses; the position reached is kept.
  Factorise();
}

bool TMidiPlayer::Playing() const {
  std::lock_guard<std::mutex> lock(Lock);
  return FPlaying;
}

bool TMidiPlayer::PlayedOnce() const {
  std::lock_guard<std::mutex> lock(Lock);
  return FPlayedOnce;
}

// In ticks, held at the largest int.
int TMidiPlayer::Position() const {
  std::lock_guard<std::mutex> lock(Lock);
  return static_cast<int>(std::min<int64_t>(FPosition, std::numeric_limits<int>::max()));
}

int TMidiPlayer::EventCount() const {
  std::lock_guard<std::mutex> lock(Lock);
  return Events.Count();
}

void TMidiPlayer::ShortMessage(uint32_t message) {
  Device->ShortMessage(message);
}

void TMidiPlayer::Controller(int channel, int number, int value) {
  // Channel 2, controller 7, value 100 gives 0x6407B2.
  ShortMessage(0xB0 + channel + (number << 8) + (value << 16));
}

void TMidiPlayer::SendSysEx(int index, uint32_t now) {
  if (index < 0 || index >= SysExList.Count()) return;
  // Leaves one message prepared at a time.
  for (int i = 0; i < SysExList.Count(); ++i) SysExList.Items(i)->Unprepare();
  SysExList.Items(index)->Prepare();
  SysExList.Items(index)->Send();
  if (index == 0) {
    GmSent = true;
    // Setting the start back by 50 puts the next stage, due at 100, 50 ms after this message.
    StartTime = now - 50; // the start-up counts from the moment the message went out
  }
}

// Needs Lock held. Works the fade out from its start level and elapsed time, so late calls do not
// slow it. A channel at 100 with volume 50 and fade 50 is sent as 25.
void TMidiPlayer::VolumeUpdate(uint32_t now) {
  if (FadeDuration > 0) {
    int moved = MulDiv(static_cast<int>(now - FadeStart), 100, FadeDuration);
    if (FadingIn) {
      FadeLevel = static_cast<int16_t>(std::min(FadeFrom + moved, 100));
      if (FadeLevel >= 100) FadingIn = false;
    } else if (FadingOut) {
      FadeLevel = static_cast<int16_t>(std::max(FadeFrom - moved, 0));
      if (FadeLevel <= 0) FadingOut = false;
    }
  }
  for (int c = 0; c < 16; ++c)
    Controller(c, 7,
               std::clamp(MulDiv(MulDiv(ChannelVolume[c], Volume, 100), FadeLevel, 100), 0, 127));
  LastVolumeTime = now;
}

void TMidiPlayer::PanUpdate() {
  for (int c = 0; c < 16; ++c)
    Controller(c, 10, std::clamp(ChannelPan[c] + Balance * 2 - 100, 0, 127));
}

// Each call passes at most one start-up stage and returns, so the stages keep their order and
// spacing even when calls come late. Song time stands still until they are done.
void TMidiPlayer::Step(uint32_t now) {
  std::lock_guard<std::mutex> lock(Lock);
  if (!FPlaying) return;
  const uint32_t t0 = StartTime;
  if (!GmRequested) {
    if (now - t0 >= 50) {
      GmRequested = true;
      SendSysEx(0, now);
    }
    return;
  }
  if (!GmSent) return;
  if (!PitchBendSent) {
    if (now - t0 >= 100) {
      PitchBendSent = true;
      for (int c = 0; c < 16; ++c) { // registered parameter 0: bend range 2 semitones, 0 cents
        Controller(c, 101, 0);
        Controller(c, 100, 0);
        Controller(c, 6, 2);
        Controller(c, 38, 0);
      }
    }
    return;
  }
  if (!VolumesSent) {
    if (now - t0 >= 120) {
      VolumesSent = true;
      VolumeUpdate(now);
    }
    return;
  }
  if (!PansSent) {
    if (now - t0 >= 130) {
      PansSent = true;
      PanUpdate();
    }
    return;
  }
  if (now - t0 <= 140) return;

  int64_t s = TickRemainder + TickIncrement;
  int64_t n = s / TempoDivisor;
  // The remainder carries the fraction of a tick over. With 480 ticks, a tempo of 500000 and a
  // step of 1000 microseconds, the first step gives 0 ticks and keeps 480000; the second gives 1
  // and keeps 460000.
  TickRemainder = s - n * TempoDivisor;
  FPosition += n;

  // Holds a fade to one round of 16 volume messages per 100 ms.
  if (FadeRunning() && now - LastVolumeTime >= 100) VolumeUpdate(now);

  for (;;) {
    if (EventIndex >= Events.Count()) {
      // A loop that spans no tick would replay itself for ever within this step; without a
      // loop point the loop starts at the first event, whatever its tick.
      if (int64_t(Events.Get(LoopIndex)->Tick) >= LastTick) break; // the song rests at its end
      EventIndex = LoopIndex;
      FPlayedOnce = true;
      // The position jumps back with the index, or the events after the loop point would all be
      // due at once.
      FPosition = Events.Get(EventIndex)->Tick;
      TickRemainder = 0;
    }
    const TMidiEvent* event = Events.Get(EventIndex);
    if (FPosition < int64_t(event->Tick)) return;
    ++EventIndex;
    if (event->Message != 0) {
      uint32_t message = event->Message;
      int channel = message & 0x0F;
      int value = (message >> 16) & 0xFF;
      if (IsControl(message, 7)) {
        // The song's own value is stored unscaled, so later volume changes and fades start from
        // it. A value of 100 with volume 80 and fade 50 goes out as 40.
        ChannelVolume[channel] = static_cast<int16_t>(value);
        Controller(channel, 7, std::clamp((value * Volume / 100 * FadeLevel) / 100, 0, 127));
      } else if (IsControl(message, 10)) {
        ChannelPan[channel] = static_cast<int16_t>(value);
        Controller(channel, 10, std::clamp(value + Balance * 2 - 100, 0, 127));
      } else {
        ShortMessage(message);
      }
    } else if (IsTempo(*event)) {
      // The ticks of this step are already counted, so the new tempo takes hold from the next one.
      TempoMicros = event->Tempo;
      Factorise();
    } else if (event->SysExIndex >= 0) {
      SendSysEx(event->SysExIndex, now);
      // Other events already due wait for the next step; EventIndex has moved past this one.
      return; // at most one system-exclusive message per step
    }
  }
  // Reached when the song rests at its end. It still counts as playing, and later steps come here
  // again.
  FPlayedOnce = true;
}
