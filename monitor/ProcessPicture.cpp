#include "monitor/ProcessPicture.h"

#include <QPalette>

ProcessPicture::ProcessPicture(QWidget* parent) : QWidget(parent) {
    setFixedSize(617, 551);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xEC, 0xF5, 0xFF));
    setPalette(pal);
    alarmLight_ = new QWidget(this);
    alarmLight_->setGeometry(208, 24, 49, 17);
}

bool ProcessPicture::loadClip(const QString&) {
    return true;
}
void ProcessPicture::updateValues(const int32_t*) {}
void ProcessPicture::updateEquipment(const char*) {}
void ProcessPicture::updateControlSwitches(const char*) {}
void ProcessPicture::updateLevelSwitches(const char*, bool) {}
void ProcessPicture::updateSimulatedLevels(const int32_t*) {}
void ProcessPicture::updateHighHigh(const char*) {}
void ProcessPicture::updateStatus(const char*) {}
void ProcessPicture::showOfflineLook() {}
