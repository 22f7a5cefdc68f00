#pragma once
// For tests and benchmarks: the state of the speakers' device.

// Whether the host device is open now (it closes a second after the last sound).
bool live_audio_device_open();
