#pragma once
// The CD-ROM extension of our virtual PC, on the multiplex interrupt 2Fh
// (function group 15h): 1500h (drive letters), 150Ch (version) and 1510h
// (a device driver request at ES:BX for the drive in CX), answered by the
// drive's device driver as a DOS CD-ROM driver answers them.
#include <cstdint>

// Device request status word bits.
constexpr uint16_t kStatusError = 0x8000;
constexpr uint16_t kStatusBusy = 0x0200;
constexpr uint16_t kStatusDone = 0x0100;
// Error codes in its low byte.
constexpr uint16_t kErrorNotReady = 0x02;
constexpr uint16_t kErrorUnknownCommand = 0x03;
constexpr uint16_t kErrorGeneralFailure = 0x0C;

// Device status bits (IOCTL input, control code 6).
constexpr uint32_t kDeviceDoorOpen = 0x001;
constexpr uint32_t kDeviceDoorUnlocked = 0x002;
constexpr uint32_t kDeviceCookedAndRaw = 0x004;
constexpr uint32_t kDeviceAudio = 0x010;
constexpr uint32_t kDeviceRedBook = 0x200;
constexpr uint32_t kDeviceNoDisc = 0x800;

constexpr uint16_t kDefaultVersion = 0x0215;  // 2.21

// Installs the extension on INT 2Fh with one drive letter, drive number
// `drive` (0 = A:). Needs dpmi_init first.
void mscdex_install(int drive);

// The drive number that VELCORA_CDLETTER names: a letter A-Z in either case;
// unset gives D, anything else D with a line on stderr.
int mscdex_drive_from_letter(const char* setting);
