// The MIDI sequencer: a Standard MIDI File merged into one event list at load time and played on
// the MIDI output from the audio clock, one step per millisecond, with a loop point (controller
// 111), a General MIDI start-up sequence, tempo factor, volume, balance and fades.
#pragma once

#include "media/ObjList.h"
#include "platform/SysUtils.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TPlatformMidiOut;
class TPlatformAudioHandle;

class EMidiError : public Exception {
public:
  using Exception::Exception;
};

class EInvalidMidiFile : public Exception {
public:
  EInvalidMidiFile() : Exception("Invalid MIDI File") {}
};

struct TMidiEvent {
  uint32_t Tick = 0;
  // A channel message (status + data1 * 256 + data2 * 65536); 0 for meta and system exclusive.
  uint32_t Message = 0;
  int32_t Tempo = 0;       // microseconds per quarter of a tempo meta event
  int32_t SysExIndex = -1; // of a 0xF0 event in the player's SysEx list
  uint32_t DataLength = 0;
  // Meta: 0xFF, type, the bytes; system exclusive: the status byte and the bytes.
  std::vector<uint8_t> Data;
};

class TMidiEventList {
public:
  static constexpr int BucketSize = 10000;
  static constexpr int Capacity = 100000;
  // Events beyond the capacity are dropped.
  void Add(std::unique_ptr<TMidiEvent> event);
  // Null outside 0..Count-1.
  TMidiEvent* Get(int index) const;
  int Count() const { return FCount; }
  void Clear();

private:
  std::array<TObjectList<TMidiEvent>, Capacity / BucketSize> Buckets;
  int FCount = 0;
};

// A system-exclusive message ready for the output.
class TMidiSysEx {
public:
  TMidiSysEx(TPlatformMidiOut* device, std::vector<uint8_t> data)
      : Device(device), Data(std::move(data)) {}
  bool Prepare();
  bool Unprepare();
  bool Send();

private:
  TPlatformMidiOut* Device;
  std::vector<uint8_t> Data;
  bool Prepared = false;
};

class TMidiPlayer {
public:
  // Raises EMidiError when there is no MIDI output.
  TMidiPlayer();
  ~TMidiPlayer();
  TMidiPlayer(const TMidiPlayer&) = delete;
  TMidiPlayer& operator=(const TMidiPlayer&) = delete;

  // Header errors raise EInvalidMidiFile; broken track data loads as empty.
  void LoadFromFile(const std::string& fileName);
  void Play();
  void Stop();
  void FadeIn(int ms);
  void FadeOut(int ms);
  void SetVolume(int volume);
  void SetBalance(int balance);
  void SetTempo(int percent);

  bool Playing() const;
  bool PlayedOnce() const;
  int Position() const; // the current tick
  int EventCount() const;

  // The tempo factorisation: quotient x factor, the effective microseconds per quarter.
  struct TTempoFactors {
    uint16_t Quotient;
    int16_t Factor;
    int32_t Divisor;
  };
  static TTempoFactors FactoriseTempo(int32_t tempoMicros, int tempoPercent);

private:
  void Step(uint32_t now);
  void SendSysEx(int index, uint32_t now);
  void ShortMessage(uint32_t message);
  void Controller(int channel, int number, int value);
  void VolumeUpdate(uint32_t now);
  void PanUpdate();
  void Factorise();
  void StopLocked();
  bool FadeRunning() const { return FadingIn || FadingOut; }

  mutable std::mutex Lock; // between the main thread and the audio clock's steps
  std::unique_ptr<TPlatformMidiOut> Device;
  std::string FileName;
  int32_t Division = 0;
  TMidiEventList Events;
  TObjectList<TMidiSysEx> SysExList;
  bool FPlaying = false;
  bool FPlayedOnce = false;
  int64_t LastTick = 0;
  int64_t LoopTick = 0;
  int32_t LoopIndex = 0;
  int32_t PeriodMicros = 1000; // one step per millisecond of audio
  int64_t TickIncrement = 0;
  int32_t TempoMicros = 500000;
  int32_t TempoDivisor = 500000;
  uint16_t TempoQuotient = 62500;
  int16_t TempoFactor = 8;
  std::array<int16_t, 16> ChannelVolume{};
  std::array<int16_t, 16> ChannelPan{};
  int32_t EventIndex = 0;
  int64_t FPosition = 0;
  int64_t TickRemainder = 0;
  uint16_t Balance = 50;
  int16_t Volume = 100;
  int16_t TempoPercent = 100;
  bool FadingIn = false;
  bool FadingOut = false;
  int32_t FadeDuration = 0;
  int16_t FadeLevel = 100;
  int16_t FadeFrom = 100;
  bool GmRequested = false;
  bool GmSent = false;
  bool PitchBendSent = false;
  bool VolumesSent = false;
  bool PansSent = false;
  uint32_t FadeStart = 0;
  uint32_t LastVolumeTime = 0;
  uint32_t StartTime = 0;
  std::unique_ptr<TPlatformAudioHandle> Timer;
};
