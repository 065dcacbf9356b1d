/*
 * A QGroupBox holding a vertical column of radio buttons, with the selection tracked through an
 * exclusive QButtonGroup.
 */
#include "settings/RadioGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int selected,
                       QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        // Each button's id is its item index, so checkedId() returns the item index directly.
        buttons_->addButton(button, i);
        layout->addWidget(button);
    }
    // An index with no button leaves nothing checked, and itemIndex() then returns -1.
    setItemIndex(selected);
}

int RadioGroup::itemIndex() const {
    return buttons_->checkedId();
}

void RadioGroup::setItemIndex(int index) {
    if (QAbstractButton* button = buttons_->button(index)) button->setChecked(true);
}
