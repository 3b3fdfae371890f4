// dorvex-cli booktype: the book type of the DVD in the drive and the drive's book type
// setting; --set stores a new setting, --write-now rewrites the loaded DVD+RW.
#include <iostream>
#include <map>
#include <memory>

#include "cli/cli_context.h"
#include "cli/commands/setting_change.h"
#include "cli/options.h"
#include "cli/row_output.h"
#include "drive/commands/vendor.h"
#include "drive/identify/disc_kind.h"
#include "drive/info/booktype_query.h"

namespace dorvex::cli {
namespace {

// The keys are the same three texts given to Choices for --set and --write-now, which the at()
// lookups below rely on.
const std::map<std::string, uint8_t> kCodes = {
    {"normal", kBooktypeNormal}, {"dvd-rom", kBooktypeDvdRom}, {"dvd+rw", kBooktypeDvdPlusRw}};

struct BooktypeOptions {
  std::string set;       // empty: leave the setting
  std::string writeNow;  // empty: leave the disc
  bool yes = false;
};

// The disc type is always listed, the book type only for DVD kinds, and the drive setting only
// when the verdict is Changeable.
std::vector<InfoRow> QueryRows(const BooktypeQuery& q) {
  std::vector<InfoRow> rows = {{"Disc Type", DiscKindName(q.discKind)}};
  if (IsDvdKind(q.discKind)) rows.push_back({"Book Type", DiscKindName(q.bookKind)});
  if (q.verdict == BooktypeVerdict::Changeable) {
    rows.push_back({"Drive Setting", BooktypeName(q.setting)});
  }
  return rows;
}

// The query's rows; false with the reason on standard error when the setting cannot be
// changed for this disc.
bool ShowQuery(const BooktypeQuery& q, bool changing) {
  PrintRows(std::cout, QueryRows(q));
  const std::string text = BooktypeVerdictText(q.verdict);
  // A Changeable verdict prints nothing more. Otherwise a plain query shows the verdict text on
  // standard output and still succeeds, while a change fails with that text, or a default one, on
  // standard error.
  if (q.verdict == BooktypeVerdict::Changeable) return true;
  if (!changing) {
    if (!text.empty()) std::cout << text << '\n';
    return true;
  }
  std::cerr << (text.empty() ? "The book type is set with a DVD+R or DVD+RW in the drive." : text)
            << '\n';
  return false;
}

int StoreSetting(AtapiDevice& dev, const BooktypeQuery& q, uint8_t code, bool yes) {
  // The plan names the current setting and the new one, for example "normal -> dvd-rom", so the
  // user confirms the exact change.
  const std::string plan = "This sets the book type " + DriveLabel(dev) +
                           " writes on DVD+R/+RW discs from now on: " + BooktypeName(q.setting) +
                           " -> " + BooktypeName(code) + ".";
  if (!ConfirmChange(plan, "Change the drive's book type setting?", yes)) return 1;
  // Store mode changes the setting for later writes; it does not touch the loaded disc.
  if (!SetBooktype(dev, kBooktypeModeStore, code)) {
    std::cerr << kBooktypeChangeFailed << '\n';
    return 1;
  }
  std::cout << kBooktypeChanged << '\n';
  return 0;
}

int WriteNow(AtapiDevice& dev, const BooktypeQuery& q, uint8_t code, bool yes) {
  // Only a query that found a rewritable disc has writeNow set; anything else stops here, before
  // any prompt.
  if (!q.writeNow) {
    std::cerr << "Only a DVD+RW can have its book type written now.\n";
    return 1;
  }
  const std::string plan = "This rewrites the book type of the DVD+RW in " + DriveLabel(dev) +
                           " (media id " + q.disc.mediaId +
                           "): " + Unpadded(DiscKindName(q.bookKind)) + " -> " +
                           BooktypeName(code) + ".";
  if (!ConfirmChange(plan, "Write the book type onto the disc now?", yes)) return 1;
  // The confirmation can wait on the user for a long time, so the disc is checked against the one
  // queried. A disc swapped in meanwhile is not written.
  if (!SameDiscAsQueried(dev, q.disc)) {
    std::cerr << "The disc in " << DriveLabel(dev)
              << " is not the one read before; nothing written. Run the command again.\n";
    return 1;
  }
  std::cerr << "Please wait ...\n";
  if (!SetBooktype(dev, kBooktypeModeWriteNow, code)) {
    std::cerr << WriteNowFailureText(dev) << '\n';
    return 1;
  }
  // Queries the drive again after the write, so the rows show the disc as it is now, not as it was
  // before the write.
  PrintRows(std::cout, QueryRows(QueryBooktype(dev)));
  std::cout << kBooktypeChanged << '\n';
  return 0;
}

std::function<int(Context&)> SetUpBooktype(CLI::App& app) {
  OptionAdder add(app);
  auto options = std::make_shared<BooktypeOptions>();
  OptionRef set = add.Option("--set", options->set,
                             "Store the book type the drive writes on DVD+R/+RW discs from now on")
                      .Choices({"normal", "dvd-rom", "dvd+rw"})
                      .TypeName("normal|dvd-rom|dvd+rw");
  add.Option("--write-now", options->writeNow,
             "Rewrite the book type of the DVD+RW in the drive at once")
      .Choices({"normal", "dvd-rom", "dvd+rw"})
      .TypeName("normal|dvd-rom|dvd+rw")
      .Excludes(set);
  add.Flag("--yes", options->yes, "Change without asking for confirmation");
  return [options](Context& context) {
    AtapiDevice* dev = context.SelectedDevice();
    if (dev == nullptr) return 1;
    // Whether a change was asked for decides if a verdict other than Changeable ends with exit
    // status 1.
    const bool changing = !options->set.empty() || !options->writeNow.empty();
    const BooktypeQuery q = QueryBooktype(*dev);
    if (!ShowQuery(q, changing)) return 1;
    if (!options->set.empty()) return StoreSetting(*dev, q, kCodes.at(options->set), options->yes);
    if (!options->writeNow.empty()) {
      return WriteNow(*dev, q, kCodes.at(options->writeNow), options->yes);
    }
    return 0;
  };
}

// A namespace-scope object, so the command joins the registry during static initialisation.
const RegisterCommand kBooktype{{"booktype",
                                 "Show the DVD's book type and the drive's book type setting; "
                                 "--set or --write-now changes it",
                                 SetUpBooktype}};

}  // namespace
}  // namespace dorvex::cli
