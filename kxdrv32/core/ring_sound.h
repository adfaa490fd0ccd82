// The ring announcement's sound: the Sound24 file played on the sound card beside the line thread
// that announces the ring, and stopped when the next ring comes or the engine ends.
#pragma once

#include <string>

// Plays the wave file on its own thread, stopping a sound still playing first.
void PlayRingSound(const std::string& file);
// Stops the sound playing, if any, and waits until it has stopped.
void StopRingSound();
