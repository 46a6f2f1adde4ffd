// The audio routines: each works on the global facade and answers -1 for true and 0 for false,
// and 0 when the facade does not exist. They never raise. File names are CP932.
#pragma once

int AudioCreate();
int AudioDestroy();
int AudioEnableMidi();
int AudioEnableWave();
int AudioDisableWave();
int AudioPlayMusic(const char* fileName);
int AudioFadeInMusic(int ms);
int AudioFadeOutMusic(int ms);
int AudioSetMusicVolume(int volume);
int AudioSetMusicTempo(int tempo);
int AudioSetMusicBalance(int balance);
int AudioStopMusic();
int AudioIsMusicPlaying();
int AudioHasMusicPlayedOnce();
int AudioPlaySound(const char* fileName, int volume, int tempo, int balance);
int AudioStopSounds();
int AudioLockSound(const char* fileName);
int AudioUnlockSound(const char* fileName);
// The music position (0 without the facade).
int AudioGetMusicPosition();
