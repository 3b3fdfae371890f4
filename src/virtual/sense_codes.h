/*
 * Fixed sense answers of the emulated drive, grouped by sense key. Each is the key, then the
 * additional sense code and its qualifier.
 */
#pragma once

#include "drive/sense.h"

// The sense codes the emulated drive answers with.
namespace dorvex::vdrive::sense {

// Default-constructed: the answer a command gets when it succeeds.
inline constexpr Sense kGood{};
// 02h NOT READY
inline constexpr Sense kBecomingReady{2, 0x04, 0x01};
// Shares code 0x30 with the ILLEGAL REQUEST format answers below, but reports it under NOT READY.
inline constexpr Sense kIncompatibleMedium{2, 0x30, 0x00};
inline constexpr Sense kNoMediumTrayClosed{2, 0x3A, 0x01};
// Only the qualifier tells an open tray from a closed one.
inline constexpr Sense kNoMediumTrayOpen{2, 0x3A, 0x02};
// 03h MEDIUM ERROR
inline constexpr Sense kTrackFollowingError{3, 0x09, 0x00};
inline constexpr Sense kUnrecoveredRead{3, 0x11, 0x00};
// 04h HARDWARE ERROR
inline constexpr Sense kLoadEjectFailed{4, 0x53, 0x00};
// 05h ILLEGAL REQUEST
inline constexpr Sense kParameterListLength{5, 0x1A, 0x00};
inline constexpr Sense kInvalidOpcode{5, 0x20, 0x00};
inline constexpr Sense kLbaOutOfRange{5, 0x21, 0x00};
inline constexpr Sense kInvalidField{5, 0x24, 0x00};
inline constexpr Sense kCommandSequenceError{5, 0x2C, 0x00};
inline constexpr Sense kInvalidParameter{5, 0x26, 0x00};
inline constexpr Sense kIncompatibleFormat{5, 0x30, 0x02};
inline constexpr Sense kCannotWriteUnformatted{5, 0x30, 0x05};
inline constexpr Sense kMediumNotFormatted{5, 0x30, 0x10};
inline constexpr Sense kSavingNotSupported{5, 0x39, 0x00};
// Same code 0x53 as kLoadEjectFailed, but as an illegal request with its own qualifier.
inline constexpr Sense kRemovalPrevented{5, 0x53, 0x02};
inline constexpr Sense kIllegalModeForTrack{5, 0x64, 0x00};
inline constexpr Sense kRegionResetCount{5, 0x6F, 0x05};
// 06h UNIT ATTENTION
inline constexpr Sense kMediumMayHaveChanged{6, 0x28, 0x00};

}  // namespace dorvex::vdrive::sense
