#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "virtual/media.h"
#include "virtual/msf.h"
#include "virtual/written_data.h"

namespace dorvex::vdrive {

enum class TrackMode : uint8_t { Audio, Mode1, Mode2, Mode2Form1, Mode2Form2 };

struct Track {
  uint32_t start = 0;   // LBA of the first block (index 01 on CD)
  uint32_t length = 0;  // blocks
  TrackMode mode = TrackMode::Mode1;
  // Q sub-channel control nibble: 4 data, 0 audio; bit 0 marks an incremental data track.
  uint8_t control = 4;
  uint32_t packetSize = 0;  // fixed packets of this many blocks; 0 when not packet-written
  // Being written: the last track of an open session, taking more data at End(). It is the
  // invisible track, reaching to the end of the disc until it is closed.
  bool open = false;
  uint32_t End() const { return start + length; }
};

struct Session {
  std::vector<Track> tracks;  // never empty
  bool closed = true;         // lead-in and lead-out written
  uint32_t Start() const { return tracks.front().start; }
  uint32_t End() const { return tracks.back().End(); }  // where the lead-out starts
};

// The pre-groove information of a recordable CD.
struct Atip {
  Msf leadIn;                  // start time of the lead-in: names the maker
  Msf leadOut;                 // last possible start time of the lead-out: the capacity
  uint8_t subType = 0;         // disc sub-type, 0..7
  uint8_t writePower = 5;      // indicative target writing power, 0..7
  uint8_t referenceSpeed = 1;  // 0..7
  bool unrestrictedUse = false;
  std::optional<std::array<uint8_t, 3>> a1, a2, a3;  // additional information, when present
};

// Spots where playback or the pre-groove misbehaves (used by the measuring models).
enum class DefectKind : uint8_t { Unreadable, Servo, SkipBack, Jump, Spike, AtipErrors, Skip };
struct Defect {
  DefectKind kind = DefectKind::Unreadable;
  uint32_t lba = 0;
  uint32_t length = 1;
  double level = 0;  // errors for spikes and groove errors; unused by the other kinds
};
// Mean error counts per sample the measuring models start from.
struct ErrorLevels {
  double c1 = 0;  // per second of CD
  double c2 = 0;
  double pi = 0;   // per 8 ECC blocks of DVD
  double pif = 0;  // per ECC block
  // Pre-groove (ATIP/ADIP) address units read wrong, per cent; every groove has a few.
  double ater = 0.3;
};

// A disc: what is recorded on it and what its lead-in and pre-groove say about it.
struct Disc {
  std::string name;
  std::string description;
  Media media = Media::CdRom;
  bool restrictedOverwrite = false;  // DVD-RW in restricted overwrite mode
  bool formatted = false;            // DVD+RW, DVD-RW (restricted overwrite), DVD-RAM
  bool finalized = true;             // closed: nothing can be appended
  std::vector<Session> sessions;     // empty: nothing recorded
  uint32_t capacity = 0;             // blocks it holds; 0: the ATIP lead-out or the recorded end
  std::optional<Atip> atip;
  uint8_t cdDiscType = 0x00;  // 0x00 CD-DA or CD-ROM, 0x10 CD-I, 0x20 CD-ROM XA
  PhysicalFormat physical;
  uint8_t layers = 1;
  bool oppositeTrackPath = true;  // two-layer discs: layer 1 runs outside in
  uint32_t layer0Size = 0;        // blocks of layer 0 on a two-layer disc
  // DVD+R/+RW: the disc manufacturer id (up to 8 characters) with media type id (3) and
  // revision. DVD-R/-RW: the pre-recorded manufacturer id (up to 12 characters).
  std::string mediaId;
  std::string mediaType;
  uint8_t mediaRevision = 0;
  uint8_t copyProtection = 0;  // 0 none, 1 CSS/CPPM, 2 CPRM
  uint8_t regionMask = 0;      // bit i set: the disc does not play in region i + 1
  double ratedSpeed = 0;       // the fastest writing (X) the disc is made for; 0: any
  ErrorLevels levels;
  std::vector<Defect> defects;
  // Filled by IndexDefects (measure/defects.h): the defects' indices by kind and position,
  // and at each place of that order the furthest end of its kind's defects up to it. When
  // their sizes differ from `defects`, lookups go through every defect.
  std::vector<uint32_t> defectOrder;
  std::vector<uint64_t> defectReach;
  // A restricted overwrite DVD-RW after a quick format: formatted only as far as it has been
  // written, appendable at the recorded end until its session is closed.
  bool intermediate = false;
  // The outer zone of a poor disc: from block `poorZoneStart` on, reading and writing drop to
  // at most `poorZoneX` (0: half the speed they would have).
  bool poorZone = false;
  uint32_t poorZoneStart = 0;
  double poorZoneX = 0;
  // The data the drive wrote (blocks not in it read as recorded by the profile).
  WrittenData written;

  // Facts that follow from the ones above.
  enum class Status : uint8_t { Empty = 0, Incomplete = 1, Complete = 2, Other = 3 };
  enum class Area : uint8_t { Recorded, Gap, Blank, Beyond };
  struct TrackInfo {
    Track track;
    uint16_t number = 0;
    uint16_t session = 0;
    bool invisible = false;  // the blank track the next write goes to
  };

  bool Blank() const { return sessions.empty(); }
  // MMC profile number of the medium.
  uint16_t Profile() const;
  // Written in order: sessions and tracks, next writable address.
  bool Sequential() const;
  // Written anywhere: DVD-RAM, formatted DVD+RW, restricted overwrite DVD-RW.
  bool RandomWritable() const;
  // First block after the last recorded track; 0 when blank.
  uint32_t RecordedEnd() const;
  // One past the last block the disc can address.
  uint32_t Capacity() const;
  std::optional<uint32_t> NextWritable() const;
  bool Appendable() const { return NextWritable().has_value(); }
  // The last track is open (being written).
  bool Writing() const;
  uint32_t FreeBlocks() const;
  Status DiscStatus() const;
  // READ DISC INFORMATION's state of the last session: 0 empty, 1 incomplete, 3 complete.
  uint8_t LastSessionState() const;
  // Sessions as the drive counts them: the open or empty one next to be written included.
  size_t ReportedSessions() const;
  size_t TrackCount() const;  // recorded tracks
  // Tracks by number (1-based across sessions); the invisible track follows the last one.
  std::optional<TrackInfo> TrackByNumber(size_t number) const;
  std::optional<TrackInfo> TrackContaining(uint32_t lba) const;
  std::optional<TrackInfo> FirstTrackOfSession(size_t session) const;
  Area Locate(uint32_t lba, const Track** track = nullptr) const;
  // Physical sector numbers of a DVD (layer 1 of an opposite-path disc counts down).
  uint32_t Psn(uint32_t lba) const;
  uint32_t DataEndPsn() const;
  uint32_t Layer0EndPsn() const;
  uint8_t LayerOf(uint32_t lba) const;
};

// The reason a disc is not consistent (tracks overlapping, beyond the capacity, ...), or empty.
std::string CheckDisc(const Disc& disc);

}  // namespace dorvex::vdrive
