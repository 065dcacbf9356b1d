// A settings window against the scripted PLC, with a fresh configuration folder and
// connection module for every test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <memory>

#include "plc/Connect.h"
#include "plc/Link.h"
#include "settings/Instellingen.h"
#include "tests/support/FakePlc.h"
#include "tests/support/TestEnvironment.h"

class SettingsWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testenv::ClearConfig();
        ResetConnectModule();
        testenv::TakeShownMessages();
        form = std::make_unique<TInstelForm>();
    }
    void TearDown() override {
        form.reset();
        LinkExit();
    }
    void connectPlc() {
        QString status;
        OpenChannel(nullptr, status);
        ASSERT_TRUE(IsOnline()) << status.toStdString();
        plc.clearCalls();
    }
    // The window becomes the active window, as when the operator clicks it.
    void activate() {
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(form.get(), &activation);
    }
    fake::FakePlc plc;
    std::unique_ptr<TInstelForm> form;
};
