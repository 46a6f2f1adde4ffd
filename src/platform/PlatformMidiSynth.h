// MIDI output in place of the system's MIDI mapper: a software synthesiser with the General MIDI
// soundfont, rendered into the audio mixer. Tests put a recorder in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class TPlatformMidiOut {
public:
  virtual ~TPlatformMidiOut() = default;
  // A channel message packed as status + data1 * 256 + data2 * 65536.
  virtual void ShortMessage(uint32_t message) = 0;
  // A system-exclusive message from its 0xF0 to its 0xF7.
  virtual void LongMessage(const uint8_t* data, size_t size) = 0;
  // Ends every sounding note.
  virtual void Reset() = 0;
};

// Opens the synthesiser; raises Exception when it or its soundfont cannot be loaded.
std::unique_ptr<TPlatformMidiOut> OpenMidiOut();

// Tests and tools: OpenMidiOut answers what this makes instead (an empty function restores the
// synthesiser).
void SetMidiOutFactory(std::function<std::unique_ptr<TPlatformMidiOut>()> factory);
