// dorvex-cli compare: two saved scans (CSV files of any test) side by side, with their
// verdicts, and where they differ most.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>

#include "cli/cli_context.h"
#include "cli/compare/scan_comparison.h"
#include "cli/json/json_document.h"
#include "cli/json/test_document.h"
#include "cli/options.h"
#include "engines/results/chart_points.h"
#include "engines/results/saved_scan.h"
#include "system/text.h"

namespace dorvex::cli {
namespace {

struct CompareOptions {
  std::string first;
  std::string second;
};

// These two kinds take DVD position labels; every other kind takes CD labels.
bool Dvd(SavedScanKind kind) {
  return kind == SavedScanKind::kDvdErrorRate || kind == SavedScanKind::kDvdGroove;
}

// The ATER and ADER counts print as percentages; all other counts print as plain numbers.
bool Percent(const CountFigures& count) {
  return count.name == "ATER" || count.name == "ADER";
}

std::string MaxText(const CountFigures& count) {
  // A count's maximum is rounded half away from zero, so 12.5 shows as "13".
  return Percent(count) ? FormatRate(count.max) + " %" : std::to_string(std::llround(count.max));
}

std::string AverageText(const CountFigures& count) {
  return Percent(count) ? FormatRate(count.average) + " %" : FormatAverage(count.average);
}

std::string Label(int32_t position, SavedScanKind kind) {
  return ChartPositionLabel(position, Dvd(kind));
}

// For example, 3 samples over the limit with the worst at 40 read "exceeded 3, worst 40 at
// <position>".
std::string CheckText(const LimitCheck& c, bool dvd) {
  if (!c.comparable) return "not comparable";
  if (c.exceeded == 0) return "within";
  return "exceeded " + std::to_string(c.exceeded) + ", worst " + std::to_string(c.worstCount) +
         " at " + ChartPositionLabel(c.worstPosition, dvd);
}

// Rows of caption and the two scans' texts.
class SideBySide {
 public:
  void Row(std::string caption, std::string a, std::string b) {
    rows_.push_back({std::move(caption), std::move(a), std::move(b)});
  }
  // Each of the first two columns is padded to its longest text plus two spaces, and the third is
  // left as it is. Trailing blanks are trimmed, so a row with an empty last column leaves none
  // behind.
  void Print() const {
    size_t first = 0, second = 0;
    for (const auto& r : rows_) {
      first = std::max(first, r[0].size());
      second = std::max(second, r[1].size());
    }
    for (const auto& r : rows_) {
      std::string line =
          PadString(r[0], first + 2, ' ', false) + PadString(r[1], second + 2, ' ', false) + r[2];
      while (!line.empty() && line.back() == ' ') line.pop_back();
      std::cout << TerminalText(line) << "\n";
    }
  }

 private:
  std::vector<std::array<std::string, 3>> rows_;
};

// The value of `name`'s count in `s`, or "-" when the scan has no such count.
template <class F>
std::string CountCell(const SavedScanSummary& s, const std::string& name, F text) {
  // Takes the first count with that name.
  for (const CountFigures& c : s.counts) {
    if (c.name == name) return text(c);
  }
  return "-";
}

void PrintText(const SavedScanSummary& a, const SavedScanSummary& b,
               const std::vector<Difference>& diffs) {
  SideBySide table;
  const auto files = [](const SavedScanSummary& s) {
    std::string text;
    // Joins the file names with " + ", for example "PI_scan.csv + PO_scan.csv".
    for (const std::string& f : s.files) text += (text.empty() ? "" : " + ") + f;
    return text;
  };
  table.Row("", files(a), files(b));
  table.Row("Scan", SavedScanKindName(a.kind), SavedScanKindName(b.kind));
  const auto scans = [](const SavedScanSummary& s) { return s.kind != SavedScanKind::kRateCurve; };
  const auto cell = [](bool has, std::string text) { return has ? text : std::string("-"); };
  // Range and sum rows appear when either scan has them, with "-" on the side that has none.
  if (scans(a) || scans(b)) {
    table.Row("Range", cell(scans(a), Label(a.first, a.kind) + " - " + Label(a.last, a.kind)),
              cell(scans(b), Label(b.first, b.kind) + " - " + Label(b.last, b.kind)));
  }
  const auto sums = [](const SavedScanSummary& s) {
    return s.kind == SavedScanKind::kDvdErrorRate;
  };
  if (sums(a) || sums(b)) {
    const auto text = [](const SavedScanSummary& s) {
      // A sum of zero or less shows as "-".
      const auto sum = [](int64_t n) { return n > 0 ? std::to_string(n) : std::string("-"); };
      return "PI " + sum(s.piSum) + ", PIF " + sum(s.pifSum);
    };
    table.Row("Sums (ECC blocks)", cell(sums(a), text(a)), cell(sums(b), text(b)));
  }
  // The counts of both, in the order of the first.
  std::vector<std::string> names;
  for (const SavedScanSummary* s : {&a, &b}) {
    for (const CountFigures& c : s->counts) {
      if (std::find(names.begin(), names.end(), c.name) == names.end()) names.push_back(c.name);
    }
  }
  for (const std::string& name : names) {
    table.Row(name + " Max", CountCell(a, name, MaxText), CountCell(b, name, MaxText));
    table.Row(name + " Average", CountCell(a, name, AverageText), CountCell(b, name, AverageText));
    const auto total = [](const CountFigures& c) { return std::to_string(c.total); };
    table.Row(name + " Total", CountCell(a, name, total), CountCell(b, name, total));
    const auto samples = [](const CountFigures& c) { return std::to_string(c.samples); };
    table.Row(name + " Samples", CountCell(a, name, samples), CountCell(b, name, samples));
  }
  const auto rates = [](const SavedScanSummary& s) { return s.kind == SavedScanKind::kRateCurve; };
  if (rates(a) || rates(b)) {
    // The pointer to member lets one lambda print any of the three rate fields.
    const auto row = [&](const char* caption, double SavedScanSummary::*field) {
      table.Row(caption, cell(rates(a), FormatRate(a.*field) + " X"),
                cell(rates(b), FormatRate(b.*field) + " X"));
    };
    row("Start", &SavedScanSummary::startRate);
    row("End", &SavedScanSummary::endRate);
    row("Average", &SavedScanSummary::averageRate);
    table.Row("Points", cell(rates(a), std::to_string(a.points)),
              cell(rates(b), std::to_string(b.points)));
  }
  if (a.verdict || b.verdict) {
    const auto result = [](const SavedScanSummary& s) {
      if (!s.verdict) return std::string("-");
      std::string text = VerdictName(s.verdict->kind);
      if (!s.verdict->reason.empty()) text += " (" + s.verdict->reason + ")";
      return text;
    };
    table.Row("Verdict", result(a), result(b));
    std::vector<std::string> limits;
    for (const SavedScanSummary* s : {&a, &b}) {
      if (!s->verdict) continue;
      for (const LimitCheck& c : s->verdict->checks) {
        // Captions are deduplicated across both scans; a limit of 0 reads "none".
        const std::string caption =
            c.count + (c.limit == 0 ? " none" : " at most " + std::to_string(c.limit));
        if (std::find(limits.begin(), limits.end(), caption) == limits.end())
          limits.push_back(caption);
      }
    }
    const auto check = [](const SavedScanSummary& s, const std::string& caption) {
      if (!s.verdict) return std::string("-");
      for (const LimitCheck& c : s.verdict->checks) {
        // A check is matched by its count name at the start of the caption, so "BLER at most 220"
        // takes the scan's first BLER check.
        if (caption.rfind(c.count + " ", 0) == 0) return CheckText(c, s.verdict->dvd);
      }
      return std::string("-");
    };
    for (const std::string& caption : limits) {
      table.Row("  " + caption, check(a, caption), check(b, caption));
    }
    const auto unreadable = [](const SavedScanSummary& s) {
      return s.verdict ? std::to_string(s.verdict->unreadable) : std::string("-");
    };
    table.Row("  Unreadable", unreadable(a), unreadable(b));
  }
  table.Print();

  // With different kinds only the table above is printed; the differences are left out.
  if (a.kind != b.kind) {
    std::cout << "The scans are of different kinds: only their summaries compare.\n";
    return;
  }
  if (diffs.empty()) {
    std::cout << "The scans share no positions (or rate labels) to compare.\n";
    return;
  }
  std::cout << "Where they differ most:\n";
  for (const Difference& d : diffs) {
    // A difference without a stretch is a rate-curve point, shown by its label in X. A stretch is
    // a range of positions with the average of each scan.
    if (!d.stretch) {
      std::cout << "  " << d.count << " at " << TerminalText(d.label) << ": " << FormatRate(d.a)
                << " X against " << FormatRate(d.b) << " X\n";
      continue;
    }
    // A CountFigures holding only the name is enough for Percent to choose the format.
    const CountFigures probe{d.count};
    const auto average = [&probe](double v) {
      return Percent(probe) ? FormatRate(v) + " %" : FormatAverage(v);
    };
    std::cout << "  " << d.count << " from " << Label(d.from, a.kind) << " to "
              << Label(d.to, a.kind) << ": average " << average(d.a) << " against " << average(d.b)
              << "\n";
  }
}

void WritePosition(JsonWriter& json, const char* key, int32_t position, SavedScanKind kind) {
  json.Key(key)
      .BeginObject()
      .Member("lba", position)
      .Member("label", Label(position, kind))
      .EndObject();
}

void WriteScan(JsonWriter& json, const SavedScanSummary& s) {
  json.BeginObject();
  json.Key("files").BeginArray();
  for (const std::string& f : s.files) json.String(f);
  json.EndArray();
  json.Member("kind", SavedScanKindName(s.kind));
  // A rate curve gets its rate figures and no range, counts or verdict, so its object is closed
  // here.
  if (s.kind == SavedScanKind::kRateCurve) {
    json.Member("points", s.points)
        .Member("startX", s.startRate)
        .Member("endX", s.endRate)
        .Member("averageX", s.averageRate);
    json.EndObject();
    return;
  }
  json.Key("range").BeginObject().Member("start", s.first).Member("end", s.last).EndObject();
  if (s.kind == SavedScanKind::kDvdErrorRate) {
    json.Key("sums").BeginObject().Member("pi", s.piSum).Member("pif", s.pifSum).EndObject();
  }
  json.Key("counts").BeginArray();
  for (const CountFigures& c : s.counts) {
    json.BeginObject()
        .Member("name", c.name)
        .Member("max", c.max)
        .Member("average", c.average)
        .Member("total", c.total)
        .Member("samples", c.samples)
        .Member("unreadable", c.unreadable)
        .EndObject();
  }
  json.EndArray();
  // The verdict is written only when the scan has one.
  if (s.verdict) WriteVerdict(json, *s.verdict);
  json.EndObject();
}

void PrintJson(const SavedScanSummary& a, const SavedScanSummary& b,
               const std::vector<Difference>& diffs) {
  JsonWriter json = StartDocument("compare");
  json.Key("scans").BeginArray();
  WriteScan(json, a);
  WriteScan(json, b);
  json.EndArray();
  // Tells a reader of the JSON whether the two summaries are of the same kind of scan.
  json.Member("sameKind", a.kind == b.kind);
  json.Key("differences").BeginArray();
  for (const Difference& d : diffs) {
    json.BeginObject().Member("count", d.count);
    if (d.stretch) {
      // Positions in a stretch are labelled by the first scan's kind.
      WritePosition(json, "from", d.from, a.kind);
      WritePosition(json, "to", d.to, a.kind);
    } else {
      json.Member("label", d.label);
    }
    json.Member("a", d.a).Member("b", d.b).EndObject();
  }
  json.EndArray();
  PrintDocument(json);
}

int RunCompare(Context& context, const CompareOptions& options) {
  std::string error;
  const std::optional<Comparison> compared =
      CompareSavedScans(options.first, options.second, error);
  if (!compared) {
    std::cerr << TerminalText(error) << ".\n";
    return 1;
  }
  if (context.Output().json) {
    PrintJson(compared->a, compared->b, compared->differences);
  } else {
    PrintText(compared->a, compared->b, compared->differences);
  }
  return 0;
}

std::function<int(Context&)> SetUpCompare(CLI::App& app) {
  OptionAdder add(app);
  auto options = std::make_shared<CompareOptions>();
  // Both files are required arguments, so the run function always has two paths.
  add.Option("first", options->first,
             "A saved CSV file: a scan (C1/C2, PI/PIF, a PI_ or PO_ file with its partner, "
             "ATIP/ADIP) or a transfer-rate curve")
      .Required()
      .TypeName("A.csv");
  add.Option("second", options->second, "The CSV file to compare it with")
      .Required()
      .TypeName("B.csv");
  return [options](Context& context) { return RunCompare(context, *options); };
}

// kJson adds --json to this command, but not --progress.
const RegisterCommand kCompare{{"compare",
                                "Compare two saved scans: their summaries and verdicts side by "
                                "side, and where they differ most",
                                SetUpCompare, Outputs::kJson}};

}  // namespace
}  // namespace dorvex::cli
