#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "engines/journal/journal_file.h"
#include "engines/results/summary.h"

// Scans a crash or a kill left unfinished, for a front end to offer at start-up.
namespace dorvex {

// The unfinished journals of `folder`, newest first, leaving out those of a program still
// running (the process id ends a journal's name): its test is not over.
std::vector<Journal> UnfinishedJournals(const std::filesystem::path& folder);

// Ends an unfinished journal as failed, so it is offered once: rewritten whole (a record a kill
// cut short is dropped) under a temporary name, then renamed over it. False when it cannot be
// written; the journal is then as it was.
bool CloseUnfinishedJournal(const std::filesystem::path& folder, const Journal& journal);

// The figures of a recovered scan from its samples, as the scan would have shown them at its
// end (the same summary as a finished scan's): an error-rate scan in the journal's layout, an
// ATIP/ADIP scan. Nothing for a performance test, which has no such figures.
std::optional<ScanSummary> RecoveredFigures(const Journal& journal,
                                            SpikeRule spike = SpikeRule::kKeep);

}  // namespace dorvex
