// The saved fuzzing corpora as ordinary tests: every input must run without a crash, a hang
// or a read out of bounds (the sanitizer build checks the last).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "answer_replay.h"
#include "ioctl_replay.h"
#include "journal_replay.h"
#include "profile_replay.h"
#include "range_replay.h"
#include "saved_scan_replay.h"

namespace {

using Replay = std::function<void(const uint8_t*, size_t)>;

// Replays every file of one corpus folder; the number of inputs replayed.
size_t ReplayCorpus(const std::string& name, const Replay& replay) {
  size_t count = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(DORVEX_FUZZ_CORPUS) / name)) {
    std::ifstream file(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().filename().string());
    replay(bytes.data(), bytes.size());
    ++count;
  }
  return count;
}

TEST(FuzzCorpus, EveryInputReplaysCleanly) {
  const std::pair<const char*, Replay> corpora[] = {
      {"answers", dorvex::fuzz::ReplayAnswers}, {"profile", dorvex::fuzz::ReplayProfile},
      {"range", dorvex::fuzz::ReplayRangeText}, {"ioctl", dorvex::fuzz::ReplayIoctls},
      {"journal", dorvex::fuzz::ReplayJournal}, {"saved_scan", dorvex::fuzz::ReplaySavedScan},
  };
  for (const auto& [name, replay] : corpora) {
    SCOPED_TRACE(name);
    EXPECT_GT(ReplayCorpus(name, replay), 0u);
  }
}

TEST(AnswerCorpus, EdgeInputs) {
  const std::vector<std::vector<uint8_t>> inputs = {
      {},
      {0x00, 0xFF, 0xFF},                    // a good answer declaring 64 KiB, with none
      {0x01, 0x00, 0x00, 0x02, 0x3A, 0x00},  // no medium, then nothing
      {0x03, 0xFF, 0xFF},                    // overrun
      std::vector<uint8_t>(4096, 0xFF),      // every field at its largest
      std::vector<uint8_t>(4096, 0x00),      // good answers of zero length
  };
  for (const auto& input : inputs) dorvex::fuzz::ReplayAnswers(input.data(), input.size());
}

// Every pointer choice of the ioctl replay with every request kind, on both nodes.
TEST(IoctlCorpus, EveryPointerChoice) {
  for (const uint8_t setup : std::vector<uint8_t>{0x00, 0x20, 0x50, 0x70}) {
    for (uint8_t choice = 0; choice < 7; ++choice) {
      std::vector<uint8_t> input(1200, choice);
      input[0] = setup;
      for (size_t i = 1; i < input.size(); i += 97) input[i] = static_cast<uint8_t>(i / 97 % 3);
      dorvex::fuzz::ReplayIoctls(input.data(), input.size());
    }
  }
}

}  // namespace
