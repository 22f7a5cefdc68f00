#pragma once
// Names of discs as the desktop gives them: a path, a file:// URI (what a
// file manager's "Open with" and MPRIS OpenUri pass) or a cdda:// URI (what
// the desktop passes for an audio CD it has found in a drive).
#include <string>

// The types of what names a disc: a CUE sheet, an audio CD the desktop has
// found, a folder, and the sound files an album folder is made of. The
// desktop entry's MimeType= lists the same.
inline constexpr const char* kDiscMimeTypes[] = {
    "application/x-cue", "x-content/audio-cdda", "inode/directory", "audio/flac",          "audio/x-flac",
    "audio/wav",         "audio/x-wav",          "audio/vnd.wave",  "audio/x-aiff",        "audio/aiff",
    "audio/x-aifc",      "audio/ogg",            "audio/x-vorbis+ogg", "audio/x-opus+ogg", "audio/opus",
    "audio/mpeg",
};

// The disc that `name` names, as the drive takes it (a path of a sheet,
// folder, sound file or device). A plain path is taken relative to `start`
// (the folder the program was started from, absolute). file:// is decoded
// (%XX escapes; host empty or "localhost"); cdda://sr0 (the desktop's form)
// and cdda:///dev/sr0 name the device, cdda:// alone the system's default
// drive /dev/cdrom. False with `problem` set for an empty name, another
// scheme or host, a broken escape or an escaped NUL.
bool disc_from_name(const std::string& name, const std::string& start, std::string* disc, std::string* problem);

// `text` with every byte outside the unreserved set of URIs (letters,
// digits, "-", ".", "_", "~") and `also_kept` escaped as %XX.
std::string percent_encoded(const std::string& text, char also_kept = '\0');

// The URI of a path, for handing a disc to another program over the bus:
// file:// with every byte outside the unreserved set and "/" escaped.
std::string file_uri_of(const std::string& absolute_path);
