// Input scripts for molven-replay: one key after the other, each held for two frames so that
// the poller sees it pressed and repeating once.
#pragma once

#include <map>
#include <string>
#include <vector>

// Lines "FRAME KEY down" and "FRAME+2 KEY up" for each key, the first at firstFrame and each
// next one spacing frames later.
inline std::string KeyPresses(int firstFrame, const std::vector<std::string>& keys,
                              int spacing = 6) {
  std::string script;
  int frame = firstFrame;
  for (const std::string& key : keys) {
    script += std::to_string(frame) + " " + key + " down\n";
    script += std::to_string(frame + 2) + " " + key + " up\n";
    frame += spacing;
  }
  return script;
}

// The frame after the last key of KeyPresses.
inline int AfterKeyPresses(int firstFrame, const std::vector<std::string>& keys, int spacing = 6) {
  return firstFrame + spacing * static_cast<int>(keys.size());
}

// A key script for playing a game through, built step by step: walking by whole tiles (a step
// takes 8 frames at the party's speed), keys for windows, and the frames of shots and saves.
// tapWait: the frames a tap waits for unless it says otherwise.
class TPlayScript {
public:
  explicit TPlayScript(int frame, int tapWait = 30) : Frame(frame), TapWait(tapWait) {}
  // The direction held until the n-th step has begun, then a few frames to settle.
  void Walk(const char* key, int tiles) {
    Lines += std::to_string(Frame) + " " + key + " down\n";
    Lines += std::to_string(Frame + 8 * tiles - 4) + " " + key + " up\n";
    Frame += 8 * tiles + 12;
  }
  void Tap(const char* key) { Tap(key, TapWait); }
  void Tap(const char* key, int wait) {
    Lines += std::to_string(Frame) + " " + key + " tap\n";
    Frame += wait;
  }
  // Held for two frames, which moves a cursor by one entry.
  void Move(const char* key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      Lines += std::to_string(Frame) + " " + key + " down\n";
      Lines += std::to_string(Frame + 2) + " " + key + " up\n";
      Frame += 8;
    }
    Frame += 4;
  }
  void Wait(int frames) { Frame += frames; }
  // The frame of a shot once the picture has settled.
  int Shot() {
    Frame += 10;
    const int at = Frame;
    Frame += 2;
    return at;
  }
  // A shot kept in Shots under its name.
  void Shot(const std::string& name) { Shots[name] = Shot(); }

  int Frame;
  int TapWait;
  std::string Lines;
  std::map<std::string, int> Shots; // name to frame
};
