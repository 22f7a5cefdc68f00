#pragma once
// A new disc's texts, cover and lyrics from the network look-up
// (desktop/lookup.h): asked for when the library does not know the disc,
// taken in the drive poll as they arrive, written into the disc model and
// saved into the library at once, then shown.
//
// What an answer fills: the title, artist and track titles that are the
// defaults or names of files and folders (a text the disc carries, CD-Text
// or tags, stays), the label and the date when empty, the picture and the
// lyrics file when the record names none. An answer is dropped when the disc has
// gone or the user has changed the record since it was asked for; while
// edit mode is on, answers wait until it is left.

// Called by the library lookup (CDLFILE_Read(0)) for a disc it does not
// know, after the disc's own texts and lyrics are in the model. Nothing when
// Velcora.ini has LOOKUP=NO or the look-up is off.
void arrival_lookup_ask();
// The drive poll, while a disc is in the drive: takes what has arrived.
void arrival_lookup_poll();
// The disc has gone: its look-up ends and nothing of it arrives.
void arrival_lookup_forget();
