#pragma once

// Disc and drive identification: kinds, ATIP, sessions and tracks, capacities, speeds,
// media identifiers and the CD time maths.
#include "drive/identify/atip.h"
#include "drive/identify/capacity.h"
#include "drive/identify/disc_kind.h"
#include "drive/identify/disc_state.h"
#include "drive/identify/drive_kind.h"
#include "drive/identify/max_speeds.h"
#include "drive/identify/media_id.h"
#include "drive/identify/time_math.h"
