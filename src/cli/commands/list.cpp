// dorvex-cli list: the drive list and the transport in use.
#include <iostream>

#include "cli/cli_context.h"
#include "cli/json/json_document.h"
#include "cli/row_output.h"

namespace dorvex::cli {
namespace {

// The drive list as a document: every drive with its place on the bus and its identity, the
// transport, and why the address-based transport could not be loaded when it could not.
int PrintListDocument(AtapiDevice& dev) {
  JsonWriter json = StartDocument("list");
  json.Member("driver", dev.DriverName());
  json.Key("drives").BeginArray();
  for (size_t i = 0; i < dev.DriveCount(); ++i) {
    const DriveRecord* r = dev.DriveAt(i);
    if (r == nullptr) continue;
    json.BeginObject()
        .Member("index", i)
        .Member("entry", FormatDriveEntry(*r))
        .Member("name", r->displayName)
        .Member("vendor", Unpadded(r->vendor))
        .Member("product", Unpadded(r->product))
        .Member("revision", Unpadded(r->revision))
        .Member("device", r->root)
        .Key("address")
        .BeginObject()
        .Member("host", int32_t{r->address.host})
        .Member("path", int32_t{r->address.path})
        .Member("target", int32_t{r->address.target})
        .Member("lun", int32_t{r->address.lun})
        .EndObject()
        .EndObject();
  }
  json.EndArray();
  if (const auto& error = dev.AddressBasedLoadError()) {
    json.Key("loadError").BeginObject();
    json.Member("caption", error->caption).Member("text", error->text).EndObject();
  }
  PrintDocument(json);
  if (dev.DriveCount() == 0) {
    std::cerr << "No Drive Detected!\n" << NoDriveHint();
    return 1;
  }
  return 0;
}

int RunList(Context& context) {
  AtapiDevice* dev = context.Device();
  if (dev == nullptr) return 1;
  if (context.Output().json) return PrintListDocument(*dev);
  if (dev->DriveCount() == 0) {
    std::cout << "No Drive Detected!\n";
    std::cerr << NoDriveHint();
    return 1;
  }
  for (size_t i = 0; i < dev->DriveCount(); ++i) {
    if (const DriveRecord* record = dev->DriveAt(i)) std::cout << FormatDriveEntry(*record) << "\n";
  }
  std::cout << "Driver : " << dev->DriverName() << "\n";
  if (const auto& error = dev->AddressBasedLoadError()) {
    std::cerr << error->caption << ": " << error->text << "\n";
  }
  return 0;
}

const RegisterCommand kList{{"list", "List the CD/DVD drives and the transport in use",
                             [](CLI::App&) { return RunList; }, Outputs::kJson}};

}  // namespace
}  // namespace dorvex::cli
