#include "ui/main/test_control.h"

namespace dorvex::ui {

namespace {
constexpr int kPollMs = 33;  // about 30 updates a second
}

TestControl::TestControl(QObject* parent) : QObject(parent) {
  poll_.setInterval(kPollMs);
  connect(&poll_, &QTimer::timeout, this, &TestControl::Poll);
}

TestControl::~TestControl() = default;

std::optional<std::string> TestControl::Start(AtapiDevice&, const TestChoice&) {
  return "Tests cannot be started from the window yet.";
}

void TestControl::Stop() {}

bool TestControl::Running() const {
  return false;
}

void TestControl::Poll() {}

}  // namespace dorvex::ui
