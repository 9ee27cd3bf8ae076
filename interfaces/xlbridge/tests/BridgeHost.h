#pragma once
// The real host attached to this process, a call context open around each test, and argument records made as
// the host makes them. Every test ends with no lent value outstanding.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "interfaces/xlbridge/XLGridStore.h"
#include "platform/xlhost/AddinHost.h"
#include "platform/xlhost/Address.h"
#include "platform/xlkit/TempMemory.h"
#include "platform/xlkit/XlfOper.h"

class BridgeHost : public ::testing::Test {
protected:
  void SetUp() override {
    host.attachInProcess();
    begin(xlhost::Caller::cell("Calc", "B3"));
  }
  void TearDown() override {
    end();
    if (auto store = XLGridStore::get()) store->flush().ignore();
  }
  // A new call context; the previous one ends first.
  void begin(xlhost::Caller const& caller) {
    end();
    host.beginCall(caller);
    xlw::TempMemory::EnterExportedFunction();
    open = true;
  }
  void end() {
    if (!open) return;
    open = false;
    xlw::TempMemory::LeaveExportedFunction();
    EXPECT_NO_THROW(host.endCall());
    EXPECT_EQ(host.outstanding(), 0u);
  }
  // A host value as the add-in receives it.
  xlw::XlfOper arg(xlhost::Value const& v) {
    blocks.push_back(std::make_unique<xlhost::ValueBlock>(std::vector<xlhost::Value>{v}));
    return xlw::XlfOper((*blocks.back())[0]);
  }
  xlhost::Value ref(char const* sheet, char const* range) {
    xlhost::Ref r{host.workbook().sheet(sheet).id, {}};
    xlhost::parseArea(range, r.area);
    return xlhost::Value::reference(r);
  }
  // What a result record holds, as the host reads it.
  static xlhost::Value read(xlw::XlfOper const& out) { return xlhost::readValue(*out.get()); }

  xlhost::AddinHost host;
  std::vector<std::unique_ptr<xlhost::ValueBlock>> blocks;
  bool open = false;
};
