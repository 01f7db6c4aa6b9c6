#pragma once
// The one audio output of the process. Opening is asked for by the scene (a window run);
// headless runs and machines without an output never open it, and every player then stays
// silent while still counting what it was asked to play.
namespace engine::audio {

/// Opens the output (SDL audio + mixer). False, and silent from then on, when there is none.
/// Safe to call again: an open device stays open.
bool OpenDevice();
/// Closes the output and drops every clip's device copy; a later OpenDevice tries afresh.
/// Also runs at process exit.
void CloseDevice();
bool DeviceOpen();

}  // namespace engine::audio
