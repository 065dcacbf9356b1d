// A settings window against the scripted PLC, with a fresh configuration folder and PLC
// session for every test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <memory>

#include "plc/Link.h"
#include "plc/PlcSession.h"
#include "settings/Instellingen.h"
#include "tests/support/FakePlc.h"
#include "tests/support/SessionDriver.h"
#include "tests/support/TestEnvironment.h"

class SettingsWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testenv::ClearConfig();
        testenv::TakeShownMessages();
        session = testenv::ManualSession();
        QObject::connect(session.get(), &plc::PlcSession::requestFinished,
                         [this](const plc::Request& request, const plc::Outcome& outcome) {
                             if (request.kind != plc::RequestKind::Sync &&
                                 request.kind != plc::RequestKind::Tick)
                                 lastResult_ = outcome.result;
                         });
        form = std::make_unique<TInstelForm>(*session);
    }
    void TearDown() override {
        form.reset();
        session.reset();
    }
    void connectPlc() {
        ASSERT_TRUE(testenv::Open(*session));
        plc.clearCalls();
    }
    void disconnectPlc() { testenv::Close(*session); }
    // Waits until what the window asked of the PLC has come back and been shown.
    void settle() { testenv::Settle(*session); }
    // The result of the last request the session carried out.
    LinkResult lastResult() const { return lastResult_; }
    // The window becomes the active window, as when the operator clicks it.
    void activate() {
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(form.get(), &activation);
    }
    fake::FakePlc plc;
    std::unique_ptr<plc::PlcSession> session;
    std::unique_ptr<TInstelForm> form;

  private:
    LinkResult lastResult_ = LINK_OK;
};
