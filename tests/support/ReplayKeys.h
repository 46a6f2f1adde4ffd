// Input scripts for molven-replay: one key after the other, each held for two frames so that
// the poller sees it pressed and repeating once.
#pragma once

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
