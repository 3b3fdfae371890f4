// JSON profiles: a built-in drive model and disc profile to start from, and the facts that
// differ. The format is described in docs/virtual-drive.md.
#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <span>
#include <set>
#include <sstream>
#include <vector>

#include "system/file_flags.h"
#include "system/text.h"
#include "virtual/builtin_profiles.h"
#include "virtual/measure/defects.h"
#include "virtual/profile_loader.h"

namespace dorvex::vdrive {

namespace {

using Json = nlohmann::json;

// The drive models and disc profiles a profile starts from by name: the built-in ones, or
// those read so far while the built-in ones themselves are read.
struct Bases {
  // These are references, not copies, so the vectors must outlive this struct. In
  // ParseProfileLibrary they are the lists being filled, so an entry can start from any earlier
  // one.
  const std::vector<DriveModel>& models;
  const std::vector<DiscProfile>& discs;

  // Returns the first model with exactly this name, or null. The pointer points into the vector,
  // so callers copy from it before the vector grows.
  const DriveModel* FindModel(const std::string& name) const {
    for (const DriveModel& d : models) {
      if (d.name == name) return &d;
    }
    return nullptr;
  }
  const DiscProfile* FindDisc(const std::string& name) const {
    for (const DiscProfile& p : discs) {
      if (p.name == name) return &p;
    }
    return nullptr;
  }
  // Joins the names with commas in list order for the unknown-name error; it is empty when the
  // list is.
  std::string ModelNames() const {
    std::string names;
    for (const DriveModel& d : models) names += (names.empty() ? "" : ", ") + d.name;
    return names;
  }
  std::string DiscNames() const {
    std::string names;
    for (const DiscProfile& p : discs) names += (names.empty() ? "" : ", ") + p.name;
    return names;
  }
};

// Thrown inside this file only: the first problem found, with where it is.
struct ProfileError {
  // Already prefixed with the location, as Fail builds it.
  std::string text;
};

// The longest profile file read, and the most of a user's text an error line repeats.
constexpr size_t kMaxProfileBytes = 1u << 20;
constexpr size_t kMaxQuoted = 60;

// A text as an error line shows it: one line, cut to `limit` characters.
std::string Shown(const std::string& text, size_t limit = kMaxQuoted) {
  // Cuts by byte count before passing the text on, then marks the cut: a 70-byte text shows its
  // first 60 bytes followed by "...".
  std::string out = TerminalText(std::string_view(text).substr(0, limit));
  if (text.size() > limit) out += "...";
  return out;
}

// Throws rather than returns, so reading at any depth stops at the first problem; ParseJsonProfile
// and ParseProfileLibrary catch it. The location is cut to 200 bytes and the message to 400.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw ProfileError{Shown(where, 200) + ": " + Shown(what, 400)};
}

// Builds the dotted location of a field: At("", "drive") is "drive", and At("drive", "vendor") is
// "drive.vendor".
std::string At(const std::string& where, const std::string& key) {
  return where.empty() ? key : where + "." + key;
}
// At("disc.sessions", 2) is "disc.sessions[2]".
std::string At(const std::string& where, size_t index) {
  return where + "[" + std::to_string(index) + "]";
}

// Every reader of a nested object calls this first, so a wrong type fails at its own location.
void RequireObject(const Json& v, const std::string& where) {
  if (!v.is_object()) Fail(where, "expected an object");
}

// Fails at the first key not in keys, in the object's iteration order, which for nlohmann's
// default object is sorted by key.
void CheckKeys(const Json& v, const std::string& where, std::initializer_list<const char*> keys) {
  for (auto it = v.begin(); it != v.end(); ++it) {
    bool known = false;
    for (const char* k : keys) known = known || it.key() == k;
    if (!known) Fail(At(where, it.key()), "unknown field");
  }
}

// Accepts only integer JSON numbers from 0 to max: 3.0, 3.5 and -3 all fail, as does 300 when max
// is 255. A negative value is caught through its signed reading before the unsigned conversion.
uint64_t Unsigned(const Json& v, const std::string& where, uint64_t max) {
  if (!v.is_number_integer() ||
      (v.is_number_integer() && !v.is_number_unsigned() && v.get<int64_t>() < 0)) {
    Fail(where, "expected a whole number from 0 to " + std::to_string(max));
  }
  const uint64_t n = v.get<uint64_t>();
  if (n > max) Fail(where, "expected a whole number from 0 to " + std::to_string(max));
  return n;
}
// The casts here and below cannot lose bits, because Unsigned already capped the value at the
// type's largest or lower.
uint32_t U32(const Json& v, const std::string& where) {
  return static_cast<uint32_t>(Unsigned(v, where, std::numeric_limits<uint32_t>::max()));
}
uint8_t U8(const Json& v, const std::string& where, uint8_t max = 255) {
  return static_cast<uint8_t>(Unsigned(v, where, max));
}
uint16_t U16(const Json& v, const std::string& where) {
  return static_cast<uint16_t>(Unsigned(v, where, 65535));
}

// Uses default stream formatting, so the bounds read as written: 0.1 as "0.1", 10000 as "10000".
std::string NumberText(double n) {
  std::ostringstream text;
  text << n;
  return text.str();
}

// A number from `min` to `max`.
double Number(const Json& v, const std::string& where, double min, double max) {
  // Infinity and NaN fail with the range message. get runs only after the type test, so a
  // non-number never reaches it.
  const bool number = v.is_number() && std::isfinite(v.get<double>());
  const double n = number ? v.get<double>() : 0;
  if (!number || n < min || n > max) {
    Fail(where, "expected a number from " + NumberText(min) + " to " + NumberText(max));
  }
  return n;
}

// The ranges of the measured and mechanical facts.
constexpr double kMaxCount = 65535;  // what the drive's 16-bit counters hold
constexpr double kMaxSpeedX = 100;   // no drive or disc comes near
constexpr double kMaxMilliseconds = 10000;
// Rates and speeds that are divided by: far from 0, so no time grows without bound.
constexpr double kMinRate = 0.1;
constexpr double kMaxSpinUpSeconds = 86400;  // a day: a drive that never gets ready
constexpr double kMaxInterfaceMBps = 10000;

// The most blocks a disc kind holds: a CD's time codes end at 99:59:74; a DVD layer holds
// at most as many blocks as a DVD-R layer.
constexpr uint32_t kMaxCdBlocks = 99 * 4500 + 59 * 75 + 74 - 150 + 1;
constexpr uint32_t kMaxDvdLayerBlocks = 2298496;

// A CD is capped at kMaxCdBlocks: 99:59:74 as a block count is 449999, less 150, plus one, giving
// 449850. A DVD is capped at the layer maximum times its layers, with 0 layers counting as 1; two
// layers give 4596992.
uint32_t MaxCapacity(const Disc& d) {
  return IsCd(d.media) ? kMaxCdBlocks : kMaxDvdLayerBlocks * std::max<uint32_t>(d.layers, 1);
}

// Accepts 0 to 100 inclusive, fractions allowed.
double Percent(const Json& v, const std::string& where) {
  return Number(v, where, 0, 100);
}

// Accepts only JSON true or false; 0 and 1 fail.
bool Flag(const Json& v, const std::string& where) {
  if (!v.is_boolean()) Fail(where, "expected true or false");
  return v.get<bool>();
}

// maxLength counts bytes of the UTF-8 text, not characters.
std::string Text(const Json& v, const std::string& where, size_t maxLength) {
  if (!v.is_string()) Fail(where, "expected a text");
  const std::string s = v.get<std::string>();
  if (s.size() > maxLength) {
    Fail(where, "'" + Shown(s) + "' is longer than " + std::to_string(maxLength) + " characters");
  }
  return s;
}

// "MM:SS:FF" with seconds below 60 and frames below 75.
Msf Time(const Json& v, const std::string& where) {
  // The length must be exactly eight, and it is tested before any digit is read, so the digit
  // tests never index past the end. Minutes run 00 to 99: "12:60:00" and "00:00:75" fail, while
  // "99:59:74" passes.
  const std::string bad = "expected a time MM:SS:FF";
  if (!v.is_string()) Fail(where, bad);
  const std::string s = v.get<std::string>();
  const auto digits = [&](size_t at) {
    return std::isdigit(static_cast<unsigned char>(s[at])) &&
           std::isdigit(static_cast<unsigned char>(s[at + 1]));
  };
  if (s.size() != 8 || !digits(0) || s[2] != ':' || !digits(3) || s[5] != ':' || !digits(6)) {
    Fail(where, bad + ", got '" + Shown(s) + "'");
  }
  const auto number = [&](size_t at) {
    return static_cast<uint8_t>((s[at] - '0') * 10 + (s[at + 1] - '0'));
  };
  const Msf t{number(0), number(3), number(6)};
  if (t.second > 59 || t.frame > 74) Fail(where, bad + ", got '" + Shown(s) + "'");
  return t;
}

// A value that is either a name from a list or a number up to max.
using Names = std::span<const std::pair<const char*, uint8_t>>;

// A text must match a name exactly, case included, and an unknown one lists the known names. A
// number is taken as it is up to max, so mode 3 and "mode2-form1" mean the same.
uint8_t NamedNumber(const Json& v, const std::string& where, Names names, uint8_t max) {
  if (v.is_string()) {
    for (const auto& [name, value] : names) {
      if (v.get<std::string>() == name) return value;
    }
    std::string list;
    for (const auto& [name, value] : names) list += (list.empty() ? "" : ", ") + std::string(name);
    Fail(where, "unknown name '" + Shown(v.get<std::string>()) + "' (known: " + list + ")");
  }
  return U8(v, where, max);
}

constexpr std::pair<const char*, uint8_t> kProtections[] = {{"none", 0}, {"css", 1}, {"cprm", 2}};
constexpr std::pair<const char*, uint8_t> kCdDiscTypes[] = {
    {"cd-rom", 0x00}, {"cd-i", 0x10}, {"cd-rom-xa", 0x20}};
constexpr std::pair<const char*, uint8_t> kTrackModes[] = {
    {"audio", 0}, {"mode1", 1}, {"mode2", 2}, {"mode2-form1", 3}, {"mode2-form2", 4}};
constexpr std::pair<const char*, uint8_t> kDefectKinds[] = {
    {"unreadable", 0}, {"servo", 1},       {"skip-back", 2}, {"jump", 3},
    {"spike", 4},      {"atip-errors", 5}, {"skip", 6}};

// The kinds of media by name, in the order of Media.
const std::vector<std::pair<const char*, uint8_t>>& MediaNames() {
  // Built once on first use. Each value is the Media index of its traits row, so MediaName can
  // cast it straight back.
  static const auto names = [] {
    std::vector<std::pair<const char*, uint8_t>> list;
    for (const MediaTraits& t : kMediaTraits) {
      list.emplace_back(t.name.data(), static_cast<uint8_t>(Index(t.media)));
    }
    return list;
  }();
  return names;
}

// The book types of the DVD kinds by their names, lowest first.
const std::vector<std::pair<const char*, uint8_t>>& BookTypeNames() {
  // Takes only DVD rows. The stable sort keeps table order among kinds that share a book type, and
  // every name stays findable.
  static const auto names = [] {
    std::vector<std::pair<const char*, uint8_t>> list;
    for (const MediaTraits& t : kMediaTraits) {
      if (IsDvd(t.media)) list.emplace_back(t.name.data(), t.physical.bookType);
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    return list;
  }();
  return names;
}

// Accepts a media name or its index up to kMediaCount - 1.
Media MediaName(const Json& v, const std::string& where) {
  return static_cast<Media>(NamedNumber(v, where, MediaNames(), kMediaCount - 1));
}

// ReadMediaList treats classes 1 to 5 as CD media and the rest as DVD media.
constexpr std::pair<const char*, uint8_t> kMediaClasses[] = {
    {"cd-r", 1},  {"cd-rw", 2},  {"ls-cdr", 3},  {"us-rw", 4},
    {"hs-rw", 5}, {"dvd+r", 10}, {"dvd+rw", 11}, {"dvd-r", 12}};

// Where the next session starts when the profile does not say.
uint32_t DefaultSessionStart(const Disc& disc, const std::vector<Session>& before) {
  // The first session starts at block 0. A later one starts a fixed gap after the previous
  // session's end: on a CD, 11400 blocks after a single earlier session and 6900 after more; on
  // other discs, 0x3000 (12288). A CD whose only session ends at 10000 gives 21400.
  if (before.empty()) return 0;
  if (IsCd(disc.media)) return before.back().End() + (before.size() == 1 ? 11400u : 6900u);
  return before.back().End() + 0x3000u;
}

// A bare number is a length: the track then starts at start, is Mode1 and keeps Track's other
// defaults. An object may give its own start, mode, control and packet size; control defaults to 0
// for audio and 4 otherwise.
Track ReadTrack(const Json& v, const std::string& where, uint32_t start) {
  Track t;
  t.start = start;
  t.mode = TrackMode::Mode1;
  // is_number also lets 12.5 through to U32, which then rejects it.
  if (v.is_number()) {
    t.length = U32(v, where);
  } else {
    RequireObject(v, where);
    CheckKeys(v, where, {"start", "length", "mode", "control", "packetSize"});
    if (!v.contains("length")) Fail(where, "a track needs a length");
    t.length = U32(v["length"], At(where, "length"));
    if (v.contains("start")) t.start = U32(v["start"], At(where, "start"));
    if (v.contains("mode")) {
      t.mode = static_cast<TrackMode>(NamedNumber(v["mode"], At(where, "mode"), kTrackModes, 4));
    }
    t.control = t.mode == TrackMode::Audio ? 0 : 4;
    if (v.contains("control")) t.control = U8(v["control"], At(where, "control"), 15);
    if (v.contains("packetSize")) {
      t.packetSize =
          static_cast<uint32_t>(Unsigned(v["packetSize"], At(where, "packetSize"), 65535));
    }
  }
  if (t.length == 0) Fail(At(where, "length"), "a track holds at least one block");
  // The end is kept in 32 bits: a start and length past that must not wrap round.
  if (uint64_t{t.start} + t.length > std::numeric_limits<uint32_t>::max()) {
    Fail(At(where, "length"), "the track ends beyond the largest block address");
  }
  return t;
}

// Reads sessions in order. A session without a start takes DefaultSessionStart from the sessions
// read so far. Each track then begins where the previous one ended unless it gives its own start.
// An empty list gives no sessions.
std::vector<Session> ReadSessions(const Json& v, const std::string& where, const Disc& disc) {
  if (!v.is_array()) Fail(where, "expected a list of sessions");
  std::vector<Session> sessions;
  for (size_t i = 0; i < v.size(); ++i) {
    const std::string here = At(where, i);
    const Json& s = v[i];
    RequireObject(s, here);
    CheckKeys(s, here, {"start", "tracks", "closed"});
    // Each key is tested with contains before v[key] on a const Json, because nlohmann's const
    // operator[] expects the key to be present.
    if (!s.contains("tracks") || !s["tracks"].is_array() || s["tracks"].empty()) {
      Fail(At(here, "tracks"), "expected a list of one or more tracks");
    }
    Session session;
    uint32_t next = s.contains("start") ? U32(s["start"], At(here, "start"))
                                        : DefaultSessionStart(disc, sessions);
    for (size_t t = 0; t < s["tracks"].size(); ++t) {
      Track track = ReadTrack(s["tracks"][t], At(At(here, "tracks"), t), next);
      next = track.End();
      session.tracks.push_back(track);
    }
    if (s.contains("closed")) session.closed = Flag(s["closed"], At(here, "closed"));
    sessions.push_back(std::move(session));
  }
  return sessions;
}

// null removes the ATIP. Otherwise the given fields change the ATIP the disc already has, or a new
// one that must then get both lead-in and lead-out times. The disc is changed only after every
// field has passed.
void ReadAtip(const Json& v, const std::string& where, Disc& disc) {
  if (v.is_null()) {
    disc.atip.reset();
    return;
  }
  RequireObject(v, where);
  CheckKeys(v, where,
            {"leadIn", "leadOut", "subType", "writePower", "referenceSpeed", "a1", "a2", "a3"});
  Atip atip = disc.atip.value_or(Atip{});
  if (!disc.atip && !(v.contains("leadIn") && v.contains("leadOut"))) {
    Fail(where, "a disc without ATIP needs both leadIn and leadOut");
  }
  if (v.contains("leadIn")) atip.leadIn = Time(v["leadIn"], At(where, "leadIn"));
  if (v.contains("leadOut")) atip.leadOut = Time(v["leadOut"], At(where, "leadOut"));
  if (v.contains("subType")) atip.subType = U8(v["subType"], At(where, "subType"), 7);
  if (v.contains("writePower")) atip.writePower = U8(v["writePower"], At(where, "writePower"), 7);
  if (v.contains("referenceSpeed")) {
    atip.referenceSpeed = U8(v["referenceSpeed"], At(where, "referenceSpeed"), 7);
  }
  // The additional information (A1, A2, A3): three bytes each, null when absent.
  for (auto [key, field] : {std::pair{"a1", &atip.a1}, {"a2", &atip.a2}, {"a3", &atip.a3}}) {
    if (!v.contains(key)) continue;
    const Json& bytes = v[key];
    const std::string here = At(where, key);
    if (bytes.is_null()) {
      field->reset();
      continue;
    }
    if (!bytes.is_array() || bytes.size() != 3) Fail(here, "expected three bytes or null");
    *field = std::array<uint8_t, 3>{U8(bytes[0], At(here, 0)), U8(bytes[1], At(here, 1)),
                                    U8(bytes[2], At(here, 2))};
  }
  disc.atip = atip;
}

// The count is checked before any item is read. Each defect needs a kind and an lba inside the
// disc. length is capped at capacity and defaults by kind; level is a percent for atip-errors and
// 0 to 65535 otherwise.
std::vector<Defect> ReadDefects(const Json& v, const std::string& where, uint32_t capacity) {
  if (!v.is_array()) Fail(where, "expected a list of defects");
  if (v.size() > kMaxDefects) {
    Fail(where,
         "at most " + std::to_string(kMaxDefects) + " defects, got " + std::to_string(v.size()));
  }
  std::vector<Defect> defects;
  for (size_t i = 0; i < v.size(); ++i) {
    const std::string here = At(where, i);
    RequireObject(v[i], here);
    CheckKeys(v[i], here, {"kind", "lba", "length", "level"});
    if (!v[i].contains("kind") || !v[i].contains("lba"))
      Fail(here, "a defect needs a kind and an lba");
    Defect d;
    d.kind = static_cast<DefectKind>(NamedNumber(v[i]["kind"], At(here, "kind"), kDefectKinds, 6));
    // For capacity 1000 an lba runs from 0 to 999; a capacity of 0 lets only lba 0 through.
    const uint32_t last = capacity == 0 ? 0 : capacity - 1;
    d.lba = static_cast<uint32_t>(Unsigned(v[i]["lba"], At(here, "lba"), last));
    d.length = v[i].contains("length")
                   ? static_cast<uint32_t>(Unsigned(v[i]["length"], At(here, "length"), capacity))
                   : DefaultDefectLength(d.kind);
    if (d.length == 0) Fail(At(here, "length"), "a defect covers at least one block");
    if (v[i].contains("level")) {
      d.level = d.kind == DefectKind::AtipErrors
                    ? Percent(v[i]["level"], At(here, "level"))
                    : Number(v[i]["level"], At(here, "level"), 0, kMaxCount);
    }
    defects.push_back(d);
  }
  return defects;
}

// true (from 85 % of the disc on, at half speed), false, or {"start": lba, "maxSpeed": X}.
void ReadPoorZone(const Json& v, const std::string& where, Disc& disc) {
  // The defaults reset on every call. The start is 85 % of capacity, so capacity 1000 gives 850,
  // computed in 64 bits so capacities above about 50 million blocks do not overflow. poorZoneX
  // stays 0 unless maxSpeed is given.
  disc.poorZoneStart = static_cast<uint32_t>(uint64_t{disc.Capacity()} * 85 / 100);
  disc.poorZoneX = 0;
  // true or false only switches the zone on or off with the default start; the start check below
  // applies to the object form alone.
  if (v.is_boolean()) {
    disc.poorZone = v.get<bool>();
    return;
  }
  if (!v.is_object()) Fail(where, "expected true, false or an object");
  CheckKeys(v, where, {"start", "maxSpeed"});
  disc.poorZone = true;
  if (v.contains("start")) disc.poorZoneStart = U32(v["start"], At(where, "start"));
  if (v.contains("maxSpeed")) {
    disc.poorZoneX = Number(v["maxSpeed"], At(where, "maxSpeed"), 1, kMaxSpeedX);
  }
  // A start at or past capacity fails; on a disc of capacity 0, every start does.
  if (disc.poorZoneStart >= disc.Capacity()) Fail(At(where, "start"), "lies beyond the disc");
}

// A new disc of a kind, as its row of the media traits sets it up: nothing recorded.
Disc NewDisc(Media media) {
  // Copies the traits row. A multi-layer kind gets half the capacity as layer 0; a single-layer
  // one gets 0. The disc is named after the kind.
  const MediaTraits& t = Traits(media);
  Disc d;
  d.name = std::string(t.name);
  d.media = media;
  d.layers = t.layers;
  d.capacity = t.capacity;
  d.layer0Size = t.layers > 1 ? t.capacity / 2 : 0;
  d.physical = t.physical;
  return d;
}

// A string copies a named base disc. An object starts from "profile", which is itself a name or an
// object read recursively, or from a blank disc of "media", or else from what out already holds.
// It then applies its other fields in the code's fixed order, whatever their order in the text.
void ReadDisc(const Json& v, const std::string& where, std::optional<Disc>& out,
              const Bases& bases) {
  if (v.is_string()) {
    const DiscProfile* p = bases.FindDisc(v.get<std::string>());
    if (!p) {
      Fail(where, "unknown disc profile '" + Shown(v.get<std::string>()) +
                      "' (built-in profiles: " + bases.DiscNames() + ")");
    }
    out = p->disc;
    return;
  }
  RequireObject(v, where);
  CheckKeys(
      v, where,
      {"profile",    "media",         "discType",     "description", "atip",       "mediaId",
       "mediaType",  "mediaRevision", "sessions",     "finalized",   "capacity",   "layers",
       "layer0Size", "trackPath",     "bookType",     "bookVersion", "regionMask", "copyProtection",
       "formatted",  "ratedSpeed",    "c1",           "c2",          "pi",         "pif",
       "ater",       "defects",       "poorOuterZone"});
  if (v.contains("profile") && v.contains("media")) {
    Fail(At(where, "media"), "a disc starts from a profile or from a kind of medium, not both");
  }
  if (v.contains("profile")) ReadDisc(v["profile"], At(where, "profile"), out, bases);
  if (v.contains("media")) out = NewDisc(MediaName(v["media"], At(where, "media")));
  // An object with only "profile", or an empty one, takes the base as it is: no field changes and
  // no check reruns.
  if (v.size() == (v.contains("profile") ? 1u : 0u)) return;
  // out can still be empty here when the base is a library profile without a disc, or when nothing
  // gave a disc to start from.
  if (!out) Fail(where, "the empty profile has no disc to change; start from a disc profile");
  Disc& d = *out;
  const bool dvd = IsDvd(d.media);

  if (v.contains("description"))
    d.description = Text(v["description"], At(where, "description"), 200);
  if (v.contains("capacity")) d.capacity = U32(v["capacity"], At(where, "capacity"));
  if (v.contains("atip")) {
    // The groove in the medium's traits decides: only kinds with Groove::Atip accept ATIP.
    if (Traits(d.media).groove != Groove::Atip) {
      Fail(At(where, "atip"), "only CD-R and CD-RW discs have ATIP");
    }
    ReadAtip(v["atip"], At(where, "atip"), d);
  }
  if (v.contains("mediaId")) {
    // The medium's traits give the id length; 0 means the kind carries no id. Otherwise the text
    // may be up to that many bytes.
    const size_t length = Traits(d.media).mediaIdLength;
    if (length == 0) Fail(At(where, "mediaId"), "only DVD±R/RW discs carry a media id");
    d.mediaId = Text(v["mediaId"], At(where, "mediaId"), length);
  }
  if (v.contains("mediaType")) {
    if (!IsDvdPlus(d.media)) {
      Fail(At(where, "mediaType"), "only DVD+R/+RW discs carry a media type id");
    }
    d.mediaType = Text(v["mediaType"], At(where, "mediaType"), 3);
  }
  if (v.contains("discType")) {
    if (!IsCd(d.media)) Fail(At(where, "discType"), "a CD fact, and this disc is a DVD");
    d.cdDiscType = NamedNumber(v["discType"], At(where, "discType"), kCdDiscTypes, 255);
  }
  if (v.contains("mediaRevision"))
    d.mediaRevision = U8(v["mediaRevision"], At(where, "mediaRevision"));
  // DVD-only fields are read for DVD kinds and refused for all others, naming the first one found
  // in the list below.
  if (dvd) {
    if (v.contains("layers")) {
      d.layers = U8(v["layers"], At(where, "layers"), 2);
      if (d.layers == 0) Fail(At(where, "layers"), "a DVD has one or two layers");
    }
    if (v.contains("layer0Size")) {
      d.layer0Size = static_cast<uint32_t>(
          Unsigned(v["layer0Size"], At(where, "layer0Size"), kMaxDvdLayerBlocks));
    }
    if (v.contains("trackPath")) {
      const std::string path = Text(v["trackPath"], At(where, "trackPath"), 3);
      if (path != "otp" && path != "ptp")
        Fail(At(where, "trackPath"), "expected \"otp\" or \"ptp\"");
      d.oppositeTrackPath = path == "otp";
    }
    if (v.contains("bookType"))
      d.physical.bookType = NamedNumber(v["bookType"], At(where, "bookType"), BookTypeNames(), 15);
    if (v.contains("bookVersion"))
      d.physical.partVersion = U8(v["bookVersion"], At(where, "bookVersion"), 15);
    if (v.contains("regionMask")) d.regionMask = U8(v["regionMask"], At(where, "regionMask"));
    if (v.contains("copyProtection")) {
      d.copyProtection =
          NamedNumber(v["copyProtection"], At(where, "copyProtection"), kProtections, 255);
    }
  } else {
    for (const char* key : {"layers", "layer0Size", "trackPath", "bookType", "bookVersion",
                            "regionMask", "copyProtection"}) {
      if (v.contains(key)) Fail(At(where, key), "a DVD fact, and this disc is a CD");
    }
  }
  // Two layers with no layer 0 size take half the capacity, so 4000000 gives 2000000. One layer
  // forces 0, even over a size given above.
  if (d.layers == 2 && d.layer0Size == 0) d.layer0Size = d.Capacity() / 2;
  if (d.layers == 1) d.layer0Size = 0;

  // formatted is allowed only on formattable kinds. For kinds that record sequentially or by
  // overwrite, it also sets restrictedOverwrite.
  if (v.contains("formatted")) {
    if (!Formattable(d.media)) {
      Fail(At(where, "formatted"), "only DVD+RW, DVD-RW and DVD-RAM discs are formatted");
    }
    d.formatted = Flag(v["formatted"], At(where, "formatted"));
    if (Traits(d.media).recording == Recording::SequentialOrOverwrite) {
      d.restrictedOverwrite = d.formatted;
    }
  }
  // Order matters here. A sessions list replaces the old one and marks the disc finalized unless
  // the list is empty. Otherwise a formatted random-writable disc, even one that inherited
  // formatted, becomes one closed session holding one track over the whole capacity. An explicit
  // formatted false clears the sessions. An explicit finalized is applied after this, and no
  // sessions always means not finalized.
  if (v.contains("sessions")) {
    d.sessions = ReadSessions(v["sessions"], At(where, "sessions"), d);
    d.finalized = !d.sessions.empty();
  } else if (d.RandomWritable() && d.formatted) {
    // A formatted disc is one track over the whole (perhaps changed) capacity.
    Track t;
    t.length = d.Capacity();
    t.packetSize = Traits(d.media).packetSize;
    d.sessions = {Session{{t}, true}};
    d.finalized = true;
  } else if (v.contains("formatted") && !d.formatted) {
    d.sessions.clear();
    d.finalized = false;
  }
  if (v.contains("finalized")) d.finalized = Flag(v["finalized"], At(where, "finalized"));
  if (d.sessions.empty()) d.finalized = false;
  // Checked only when capacity is given, and after layers are settled, since the DVD limit grows
  // with them.
  if (v.contains("capacity") && d.Capacity() > MaxCapacity(d)) {
    Fail(At(where, "capacity"),
         "expected at most " + std::to_string(MaxCapacity(d)) + " blocks on this disc");
  }
  if (v.contains("ratedSpeed"))
    d.ratedSpeed = Number(v["ratedSpeed"], At(where, "ratedSpeed"), 0, kMaxSpeedX);
  if (v.contains("c1")) d.levels.c1 = Number(v["c1"], At(where, "c1"), 0, kMaxCount);
  if (v.contains("c2")) d.levels.c2 = Number(v["c2"], At(where, "c2"), 0, kMaxCount);
  if (v.contains("pi")) d.levels.pi = Number(v["pi"], At(where, "pi"), 0, kMaxCount);
  if (v.contains("pif")) d.levels.pif = Number(v["pif"], At(where, "pif"), 0, kMaxCount);
  if (v.contains("ater")) d.levels.ater = Percent(v["ater"], At(where, "ater"));
  // Read after capacity is final, so defect blocks are checked against it. IndexDefects runs for
  // every object form, whether the defects were given or inherited.
  if (v.contains("defects")) {
    d.defects = ReadDefects(v["defects"], At(where, "defects"), d.Capacity());
  }
  IndexDefects(d);
  // Read after capacity as well, since its default start is a share of it.
  if (v.contains("poorOuterZone")) ReadPoorZone(v["poorOuterZone"], At(where, "poorOuterZone"), d);

  // CheckDisc returns an empty text when the finished disc is consistent, and otherwise the
  // problem, which is reported at the disc's location.
  const std::string problem = CheckDisc(d);
  if (!problem.empty()) Fail(where, problem);
}

// Each medium needs a class and a speed. Classes 1 to 5 need a lead-in time and read a lead-out
// only for 1, 3 and 5; a lead-out on 2 or 4 is ignored, and a missing one is left at 00:00:00. Any
// other class needs an id of up to 11 bytes.
std::vector<MediaListEntry> ReadMediaList(const Json& v, const std::string& where) {
  if (!v.is_array()) Fail(where, "expected a list of media");
  std::vector<MediaListEntry> list;
  for (size_t i = 0; i < v.size(); ++i) {
    const std::string here = At(where, i);
    const Json& e = v[i];
    RequireObject(e, here);
    CheckKeys(e, here, {"class", "speed", "leadIn", "leadOut", "id"});
    if (!e.contains("class") || !e.contains("speed"))
      Fail(here, "a medium needs a class and a speed");
    const uint8_t cls = NamedNumber(e["class"], At(here, "class"), kMediaClasses, 255);
    const uint8_t speed = U8(e["speed"], At(here, "speed"));
    if (cls >= 1 && cls <= 5) {
      if (!e.contains("leadIn")) Fail(here, "a CD medium needs its leadIn time");
      const Msf in = Time(e["leadIn"], At(here, "leadIn"));
      const bool withLeadOut = cls == 1 || cls == 3 || cls == 5;
      const Msf out =
          withLeadOut && e.contains("leadOut") ? Time(e["leadOut"], At(here, "leadOut")) : Msf{};
      list.push_back(CdMediaEntry(cls, speed, in.minute, in.second, in.frame, out.minute,
                                  out.second, out.frame));
    } else {
      if (!e.contains("id")) Fail(here, "a DVD medium needs its id");
      list.push_back(DvdMediaEntry(cls, speed, Text(e["id"], At(here, "id"), 11)));
    }
  }
  return list;
}

// Per medium: "read" (X) and "write" (the X speeds offered; an empty list: not written).
void ReadSpeeds(const Json& v, const std::string& where, DriveModel& d) {
  RequireObject(v, where);
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string here = At(where, it.key());
    const Media media = MediaName(Json(it.key()), here);
    RequireObject(*it, here);
    CheckKeys(*it, here, {"read", "write"});
    SpeedTable& table = d.speeds[Index(media)];
    if (it->contains("read")) table.readX = Number((*it)["read"], At(here, "read"), 0, kMaxSpeedX);
    if (it->contains("write")) {
      const Json& w = (*it)["write"];
      if (!w.is_array()) Fail(At(here, "write"), "expected a list of speeds");
      table.writeX.clear();
      for (size_t i = 0; i < w.size(); ++i) {
        const double x = Number(w[i], At(At(here, "write"), i), 0, kMaxSpeedX);
        if (x < kMinRate)
          Fail(At(At(here, "write"), i), "expected a speed above 0 (0.1 X or more)");
        table.writeX.push_back(x);
      }
      // Sorted highest first through reverse iterators: [4, 16, 8] becomes [16, 8, 4].
      std::sort(table.writeX.rbegin(), table.writeX.rend());
      d.writes = table.writeX.empty() ? static_cast<MediaSet>(d.writes & ~Bit(media))
                                      : static_cast<MediaSet>(d.writes | Bit(media));
    }
  }
}

std::array<uint16_t, 2> PowerPair(const Json& v, const std::string& where) {
  // Takes exactly two 16-bit values, as [base, value].
  if (!v.is_array() || v.size() != 2) Fail(where, "expected [base, value]");
  return {U16(v[0], At(where, 0)), U16(v[1], At(where, 1))};
}

// A list of media names as a set.
MediaSet ReadMediaSet(const Json& v, const std::string& where) {
  if (!v.is_array()) Fail(where, "expected a list of media");
  MediaSet set = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    set = static_cast<MediaSet>(set | Bit(MediaName(v[i], At(where, i))));
  }
  return set;
}

// The GET CONFIGURATION profile list of the media named, highest number first.
std::vector<uint16_t> ProfilesOf(MediaSet media) {
  std::vector<uint16_t> profiles;
  for (const MediaTraits& t : kMediaTraits) {
    if (!Has(media, t.media)) continue;
    profiles.push_back(t.profile);
    if (t.overwriteProfile != 0) profiles.push_back(t.overwriteProfile);
  }
  std::sort(profiles.rbegin(), profiles.rend());
  return profiles;
}

// A string copies a named base model, name included. An object first applies "model", then its
// other fields over whatever d holds: the default model in a user profile, or a fresh DriveModel
// in the built-in list.
void ReadDrive(const Json& v, const std::string& where, DriveModel& d, const Bases& bases) {
  if (v.is_string()) {
    const DriveModel* m = bases.FindModel(v.get<std::string>());
    if (!m) {
      Fail(where, "unknown drive model '" + Shown(v.get<std::string>()) +
                      "' (built-in models: " + bases.ModelNames() + ")");
    }
    d = *m;
    return;
  }
  RequireObject(v, where);
  CheckKeys(v, where, {"model",     "vendor",         "product",          "revision",
                       "dateCode",  "serial",         "flashId",          "laserPower",
                       "mediaList", "region",         "getConfiguration", "getPerformance",
                       "readsAtip", "regionControl",  "vendorCommands",   "mediaListCommand",
                       "booktype",  "bufferKB",       "interfaceMBps",    "spinUpSeconds",
                       "speeds",    "fullStrokeMs",   "layerJumpMs",      "eventStatus",
                       "tray",      "startUpSeconds", "description",      "firmwareDate",
                       "reads",     "profiles"});
  if (v.contains("model")) ReadDrive(v["model"], At(where, "model"), d, bases);
  if (v.contains("description"))
    d.description = Text(v["description"], At(where, "description"), 200);
  if (v.contains("firmwareDate"))
    d.firmwareDate = Text(v["firmwareDate"], At(where, "firmwareDate"), 14);
  if (v.contains("reads")) d.reads = ReadMediaSet(v["reads"], At(where, "reads"));
  // profiles is given as media and turned into their profile numbers.
  if (v.contains("profiles")) {
    d.profiles = ProfilesOf(ReadMediaSet(v["profiles"], At(where, "profiles")));
  }
  if (v.contains("vendor")) d.vendor = Text(v["vendor"], At(where, "vendor"), 8);
  if (v.contains("product")) d.product = Text(v["product"], At(where, "product"), 16);
  if (v.contains("revision")) d.revision = Text(v["revision"], At(where, "revision"), 4);
  if (v.contains("dateCode")) d.dateCode = Text(v["dateCode"], At(where, "dateCode"), 10);
  if (v.contains("serial")) d.serial = Text(v["serial"], At(where, "serial"), 10);
  if (v.contains("flashId")) {
    const Json& f = v["flashId"];
    if (!f.is_array() || f.size() != 2)
      Fail(At(where, "flashId"), "expected [manufacturer, device]");
    // flashId is exactly two bytes.
    d.flashId = {U8(f[0], At(At(where, "flashId"), 0)), U8(f[1], At(At(where, "flashId"), 1))};
  }
  if (v.contains("laserPower")) {
    const Json& l = v["laserPower"];
    const std::string here = At(where, "laserPower");
    RequireObject(l, here);
    CheckKeys(l, here, {"cd", "dvd"});
    if (l.contains("cd")) {
      const auto p = PowerPair(l["cd"], At(here, "cd"));
      d.laser.cdBase = p[0];
      d.laser.cdValue = p[1];
    }
    if (l.contains("dvd")) {
      const auto p = PowerPair(l["dvd"], At(here, "dvd"));
      d.laser.dvdBase = p[0];
      d.laser.dvdValue = p[1];
    }
  }
  if (v.contains("mediaList")) d.mediaList = ReadMediaList(v["mediaList"], At(where, "mediaList"));
  if (v.contains("region")) {
    const Json& r = v["region"];
    const std::string here = At(where, "region");
    RequireObject(r, here);
    // Any of the three region fields may be changed alone; the two counters stay within 0 to 7.
    CheckKeys(r, here, {"mask", "userChanges", "vendorResets"});
    if (r.contains("mask")) d.region.mask = U8(r["mask"], At(here, "mask"));
    if (r.contains("userChanges"))
      d.region.userChanges = U8(r["userChanges"], At(here, "userChanges"), 7);
    if (r.contains("vendorResets"))
      d.region.vendorResets = U8(r["vendorResets"], At(here, "vendorResets"), 7);
  }
  if (v.contains("getConfiguration"))
    d.getConfiguration = Flag(v["getConfiguration"], At(where, "getConfiguration"));
  if (v.contains("getPerformance"))
    d.getPerformance = Flag(v["getPerformance"], At(where, "getPerformance"));
  if (v.contains("readsAtip")) d.readsAtip = Flag(v["readsAtip"], At(where, "readsAtip"));
  if (v.contains("regionControl"))
    d.regionControl = Flag(v["regionControl"], At(where, "regionControl"));
  if (v.contains("vendorCommands"))
    d.vendorCommands = Flag(v["vendorCommands"], At(where, "vendorCommands"));
  if (v.contains("mediaListCommand"))
    d.mediaListCommand = Flag(v["mediaListCommand"], At(where, "mediaListCommand"));
  if (v.contains("eventStatus")) d.eventStatus = Flag(v["eventStatus"], At(where, "eventStatus"));
  if (v.contains("tray")) {
    const Json& t = v["tray"];
    // Comparing with a text is false for any non-text, so a number or object falls through to the
    // error.
    if (t == "working") {
      d.tray = TrayMechanism::Working;
    } else if (t == "stuck-open") {
      d.tray = TrayMechanism::StuckOpen;
    } else {
      Fail(At(where, "tray"), "expected \"working\" or \"stuck-open\"");
    }
  }
  if (v.contains("booktype")) {
    d.booktype = Flag(v["booktype"], At(where, "booktype")) ? BooktypeFirmware::Supported
                                                            : BooktypeFirmware::Absent;
  }
  if (v.contains("bufferKB")) d.bufferKB = U16(v["bufferKB"], At(where, "bufferKB"));
  if (v.contains("interfaceMBps")) {
    // Rates that are divided by later are kept at kMinRate or more.
    d.interfaceMBps =
        Number(v["interfaceMBps"], At(where, "interfaceMBps"), kMinRate, kMaxInterfaceMBps);
  }
  if (v.contains("spinUpSeconds"))
    d.spinUpSeconds = Number(v["spinUpSeconds"], At(where, "spinUpSeconds"), 0, kMaxSpinUpSeconds);
  if (v.contains("startUpSeconds")) {
    d.startUpSeconds =
        Number(v["startUpSeconds"], At(where, "startUpSeconds"), 0, kMaxSpinUpSeconds);
  }
  // Reading speeds may also change writes, the set of written media.
  if (v.contains("speeds")) ReadSpeeds(v["speeds"], At(where, "speeds"), d);
  if (v.contains("fullStrokeMs")) {
    // fullStrokeMs has the same 0.1 floor, while layerJumpMs may be 0.
    d.fullStrokeMs =
        Number(v["fullStrokeMs"], At(where, "fullStrokeMs"), kMinRate, kMaxMilliseconds);
  }
  if (v.contains("layerJumpMs"))
    d.layerJumpMs = Number(v["layerJumpMs"], At(where, "layerJumpMs"), 0, kMaxMilliseconds);
}

// The text of a profile file: a regular file of at most kMaxProfileBytes. A FIFO is opened
// without waiting for a writer and then refused, like a device or a folder.
bool ReadProfileFile(const std::string& path, std::string& text, std::string& error) {
  // Opens without blocking, so a FIFO with no writer returns at once and is then refused by the
  // regular-file test. The size is checked from fstat first and again while reading, in case the
  // file grows. text is appended to, so it must start empty for the limit to hold. The descriptor
  // is closed on every path after a successful open.
  const std::string shown = "profile file '" + Shown(path, 300) + "'";
  const int fd = open(path.c_str(), O_RDONLY | kOpenNonBlocking | kOpenCloseOnExec |
                                        kOpenNoControllingTerminal | kOpenBinary);
  if (fd < 0) {
    error = "cannot open " + shown + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  bool ok = fstat(fd, &info) == 0;
  if (!ok) {
    error = "cannot read " + shown + ": " + std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    error = "cannot read " + shown + ": not a regular file";
    ok = false;
  } else if (static_cast<uint64_t>(info.st_size) > kMaxProfileBytes) {
    error =
        "cannot read " + shown + ": larger than " + std::to_string(kMaxProfileBytes >> 10) + " KiB";
    ok = false;
  }
  char buffer[65536];
  while (ok) {
    // read is retried when a signal interrupts it; 0 means end of file.
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read " + shown + ": " + std::strerror(errno);
      ok = false;
    } else if (n == 0) {
      break;
    } else if (text.size() + static_cast<size_t>(n) > kMaxProfileBytes) {
      // It grew while being read.
      error = "cannot read " + shown + ": larger than " + std::to_string(kMaxProfileBytes >> 10) +
              " KiB";
      ok = false;
    } else {
      text.append(buffer, static_cast<size_t>(n));
    }
  }
  close(fd);
  return ok;
}

// JSON lets an object name a key twice and keeps the last; a profile that says one thing twice
// is a mistake to point out, not to guess about. Follows the objects and arrays as the parser
// meets them and fails at a key seen before in the same object, naming it.
class DuplicateKeyCheck {
 public:
  // Called by the parser for each event; returning true keeps every value. A frame is pushed for
  // each object or array with its location. Each key is checked against the keys of its own frame.
  // Values and closed containers advance the index of an enclosing array. Fail throws out of
  // Json::parse.
  bool operator()(int, Json::parse_event_t event, const Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start:
        // The name comes from the parent before the push: for {"disc":{"sessions":[{...}]}} the
        // frames are named "", "disc", "disc.sessions" and "disc.sessions[0]".
        frames_.push_back({event == Json::parse_event_t::array_start, ChildName(), {}, {}, 0});
        break;
      case Json::parse_event_t::key: {
        Frame& frame = frames_.back();
        frame.key = parsed.get<std::string>();
        // Keys are compared only within one object, so the same key in two sibling objects is
        // accepted.
        if (!frame.keys.insert(frame.key).second)
          Fail(At(frame.name, frame.key), "given twice; each field is given once");
        break;
      }
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        // Popped first, so the finished container counts as one element of the array around it.
        frames_.pop_back();
        Counted();
        break;
      case Json::parse_event_t::value:
        Counted();
        break;
    }
    return true;
  }

 private:
  struct Frame {
    bool array;
    std::string name;
    std::set<std::string> keys;
    std::string key;   // the key of the value being read (objects)
    size_t index = 0;  // the index of the value being read (arrays)
  };
  std::string ChildName() const {
    // The root has no parent and an empty name.
    if (frames_.empty()) return "";
    const Frame& parent = frames_.back();
    return parent.array ? At(parent.name, parent.index) : At(parent.name, parent.key);
  }
  // Only arrays count positions; a child of an object is named by its key instead.
  void Counted() {
    if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
  }
  std::vector<Frame> frames_;
};

}  // namespace

// Parses the text with duplicate keys refused, then reads it over a default profile: the default
// drive model, no disc and seed 1. Bases come from the built-in tables. Every failure becomes an
// error line prefixed with origin, and the result is empty.
std::optional<Profile> ParseJsonProfile(const std::string& json, const std::string& origin,
                                        std::string& error) {
  Json root;
  try {
    root = Json::parse(json, DuplicateKeyCheck());
  } catch (const ProfileError& e) {
    error = Shown(origin, 300) + ": " + e.text;
    return std::nullopt;
  } catch (const Json::exception& e) {
    // A syntax error, or a number too large for any field (1e400). The library's message
    // starts with its own tag in brackets: keep only the sentence.
    std::string what = e.what();
    // Keeps what follows the first "] ", dropping the library's bracketed tag; a message without
    // one is kept whole.
    const size_t tag = what.find("] ");
    if (tag != std::string::npos) what = what.substr(tag + 2);
    error = Shown(origin, 300) + ": not valid JSON: " + Shown(what, 300);
    return std::nullopt;
  }
  try {
    // The root is named "profile" in its own error, while its keys are named bare, as "drive".
    RequireObject(root, "profile");
    CheckKeys(root, "", {"drive", "disc", "seed"});
    const Bases bases{BuiltinDriveModelTable(), BuiltinDiscTable()};
    Profile profile{*FindDriveModel(kDefaultDriveModel), std::nullopt, 1};
    // drive and disc are read independently: either may be absent, and a disc given alone runs
    // with the default drive.
    if (root.contains("drive")) ReadDrive(root["drive"], "drive", profile.drive, bases);
    if (root.contains("disc")) ReadDisc(root["disc"], "disc", profile.disc, bases);
    if (root.contains("seed")) {
      // Accepts any unsigned 64-bit whole number.
      profile.seed = Unsigned(root["seed"], "seed", std::numeric_limits<uint64_t>::max());
    }
    return profile;
  } catch (const ProfileError& e) {
    error = Shown(origin, 300) + ": " + e.text;
    return std::nullopt;
  } catch (const Json::exception& e) {
    // Library errors raised while reading keep their full text, tag included.
    error = Shown(origin, 300) + ": " + Shown(e.what(), 300);
    return std::nullopt;
  }
}

// Reads the built-in models, then the discs, each list a JSON array. Both outputs are cleared and
// serve as the bases, so an entry can start from an earlier one by name but not from a later one.
// On failure they keep the entries read so far, and error names the list.
bool ParseProfileLibrary(std::string_view models, std::string_view discs,
                         std::vector<DriveModel>& modelsOut, std::vector<DiscProfile>& discsOut,
                         std::string& error) {
  modelsOut.clear();
  discsOut.clear();
  const Bases bases{modelsOut, discsOut};
  std::string part = "drive models";
  try {
    // Parsed without the duplicate-key check, so a repeated key keeps its last value.
    const Json modelList = Json::parse(models);
    if (!modelList.is_array()) Fail("models", "expected a list of drive models");
    for (size_t i = 0; i < modelList.size(); ++i) {
      const std::string here = At("models", i);
      const Json& e = modelList[i];
      RequireObject(e, here);
      CheckKeys(e, here, {"name", "drive"});
      if (!e.contains("name") || !e.contains("drive")) Fail(here, "expected a name and a drive");
      DriveModel d;
      // The drive is read before the name is set, so a copied base's name is replaced. The pointer
      // from FindModel is used up before push_back can move the vector.
      ReadDrive(e["drive"], At(here, "drive"), d, bases);
      d.name = Text(e["name"], At(here, "name"), 40);
      modelsOut.push_back(std::move(d));
    }
    part = "disc profiles";
    const Json discList = Json::parse(discs);
    if (!discList.is_array()) Fail("discs", "expected a list of disc profiles");
    for (size_t i = 0; i < discList.size(); ++i) {
      const std::string here = At("discs", i);
      const Json& e = discList[i];
      RequireObject(e, here);
      CheckKeys(e, here, {"name", "description", "disc"});
      if (!e.contains("name") || !e.contains("disc")) Fail(here, "expected a name and a disc");
      DiscProfile p;
      p.name = Text(e["name"], At(here, "name"), 40);
      // A null disc leaves the profile without one, and it then needs its own description.
      if (!e["disc"].is_null()) ReadDisc(e["disc"], At(here, "disc"), p.disc, bases);
      if (p.disc) {
        // The disc takes the profile's name, and the profile takes the disc's description.
        p.disc->name = p.name;
        p.description = p.disc->description;
      } else {
        if (!e.contains("description")) Fail(here, "a profile without a disc needs a description");
        p.description = Text(e["description"], At(here, "description"), 200);
      }
      discsOut.push_back(std::move(p));
    }
    return true;
  } catch (const ProfileError& e) {
    // part says which list failed; it switches to disc profiles only after every model has been
    // read.
    error = "built-in " + part + ": " + e.text;
  } catch (const Json::exception& e) {
    error = "built-in " + part + ": " + Shown(e.what(), 300);
  }
  return false;
}

// The path doubles as the origin in error lines.
std::optional<Profile> LoadJsonProfile(const std::string& path, std::string& error) {
  std::string text;
  if (!ReadProfileFile(path, text, error)) return std::nullopt;
  return ParseJsonProfile(text, path, error);
}

}  // namespace dorvex::vdrive
