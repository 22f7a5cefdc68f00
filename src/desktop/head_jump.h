#pragma once
// Tells a jump of the head (a seek, a skip, a repeat) from its run, for the
// media controls' Seeked signal: the poll shows where the head is, not why.
#include <chrono>

#include "desktop/media_remote.h"

// Whether the head jumped between two states shown `elapsed` apart.
bool head_jumped(const MediaShown& before, const MediaShown& after, std::chrono::steady_clock::duration elapsed);
