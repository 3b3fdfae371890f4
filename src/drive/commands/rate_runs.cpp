/*
 * Times runs of READ(10) and WRITE(10) commands on the device's rate timer, and repeats writes
 * that the drive refuses while a long write is in progress. The measuring loops build one Cdb,
 * change only its LBA on each pass and send it straight to ExecCommand; RunRate then reads the lap
 * and stops the timer. Both write paths use LongWriteInProgress to decide whether to repeat the
 * same command after a pause on the drive's clock.
 */
#include "drive/commands/rate_runs.h"

#include "drive/commands/cdb.h"
#include "drive/commands/mmc.h"
#include "drive/commands/test_pattern.h"

namespace dorvex {

namespace {

constexpr uint32_t kRunBlockSize = 2048;
constexpr uint32_t kLeadInBlocks = 32;

// kB/s of a finished run: each 2048-byte block is 2 kB.
double RunRate(AtapiDevice& dev, uint32_t commands, uint16_t blocksPerCommand) {
  // The lap is read before the timer is stopped.
  const double seconds = dev.RateTimer().LapSeconds();
  dev.RateTimer().Stop();
  if (seconds <= 0.0) return 0.0;
  // For example, 100 commands of 16 blocks take 3200 kB, and over 2 s that is 1600 kB/s.
  return static_cast<double>(blocksPerCommand) * commands * 2.0 / seconds;
}

// Sends a prepared command, repeating it while the drive is busy with a long write.
bool SendRetrying(AtapiDevice& dev, const Cdb& cdb, TransferDirection direction, uint32_t length,
                  uint32_t retryLimit) {
  // retries starts at 0, so up to retryLimit + 1 attempts are made; with the defaults that is
  // about 30 s of 1 ms pauses.
  for (uint32_t retries = 0;; ++retries) {
    if (dev.ExecCommand(cdb.bytes, direction, length)) return true;
    if (!LongWriteInProgress(dev) || retries >= retryLimit) return false;
    dev.GetClock().SleepMs(kLongWriteRetryPauseMs);
  }
}

}  // namespace

bool LongWriteInProgress(const AtapiDevice& dev) {
  // The status test keeps a failure with status kFailed from being repeated, even when its sense
  // fields happen to match.
  return dev.LastResult().status == CommandResult::kCheckCondition &&
         (dev.SenseIs(2, 0x04, 0x07) || dev.SenseIs(2, 0x04, 0x08));
}

bool Write10Retrying(AtapiDevice& dev, const WriteRequest& request, uint32_t retryLimit) {
  for (uint32_t retries = 0;; ++retries) {
    if (Write10(dev, request)) return true;
    if (!LongWriteInProgress(dev) || retries >= retryLimit) return false;
    dev.GetClock().SleepMs(kLongWriteRetryPauseMs);
  }
}

double MeasureReadRate(AtapiDevice& dev, uint32_t startLba, uint32_t commands,
                       uint16_t blocksPerCommand) {
  // The seek and the warm-up read come before the timer starts, so their time is not counted;
  // their results are not checked. For startLba 40 the warm-up reads blocks 8..39, and for a
  // startLba of 32 or less there is no warm-up read.
  Seek10(dev, startLba, 0);
  if (startLba > kLeadInBlocks) Read10(dev, 0, startLba - kLeadInBlocks, kLeadInBlocks, 0);

  // Prepared once; only the address changes between commands, so the time is the drive's.
  const uint32_t length = uint32_t{blocksPerCommand} * kRunBlockSize;
  // The buffer is grown before the timer starts, so the cost of resizing is not counted.
  if (dev.DataInLength() < length) dev.EnsureDataIn(length);
  Cdb cdb(0x28);
  cdb.PutBE16(7, blocksPerCommand);

  dev.RateTimer().Start(true);
  uint32_t lba = startLba;
  for (uint32_t i = 0; i < commands; ++i) {
    cdb.PutBE32(2, lba);
    // The first failed command stops the timer and throws away the partial run.
    if (!dev.ExecCommand(cdb.bytes, TransferDirection::In, length)) {
      dev.RateTimer().Stop();
      return 0.0;
    }
    // With 16 blocks per command starting at 1000, the commands go to 1000, 1016, 1032 and so on.
    lba += blocksPerCommand;
  }
  return RunRate(dev, commands, blocksPerCommand);
}

double MeasureWriteRate(AtapiDevice& dev, uint32_t startLba, uint32_t commands, uint16_t payloadSum,
                        bool restamp, uint16_t blocksPerCommand) {
  const uint32_t length = uint32_t{blocksPerCommand} * kRunBlockSize;
  if (dev.DataOutLength() < length) dev.EnsureDataOut(length);
  Cdb cdb(0x2A);
  cdb.PutBE16(7, blocksPerCommand);

  dev.RateTimer().Start(true);
  uint32_t lba = startLba;
  for (uint32_t i = 0; i < commands; ++i) {
    // Restamping happens inside the timed loop, so the time spent filling the pattern is counted
    // in the rate.
    if (restamp) FillTestPattern(dev, payloadSum, blocksPerCommand, false, false, lba);
    cdb.PutBE32(2, lba);
    // Repeats after pauses still count as one command, so the time spent waiting lowers the
    // measured rate.
    if (!SendRetrying(dev, cdb, TransferDirection::Out, length, kLongWriteRetryLimit)) {
      dev.RateTimer().Stop();
      return 0.0;
    }
    lba += blocksPerCommand;
  }
  return RunRate(dev, commands, blocksPerCommand);
}

}  // namespace dorvex
