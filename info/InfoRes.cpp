/*
 * Builds the resource list window: a heading label above a list whose rows all have one fixed
 * height, in the window's own fonts and colours. The list starts empty. event() catches each
 * WindowActivate and calls FormActivate, which calls SetInfo. SetInfo fills the list from
 * info::ResourceListLines only while the list is empty, so the lines appear on first activation
 * and are never added twice.
 */
#include "info/InfoRes.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QStyledItemDelegate>

#include "config/Accessible.h"
#include "config/Fonts.h"
#include "config/Palette.h"
#include "info/ResourceList.h"

namespace {

// Outer size 659 x 582 less the title bar and borders.
constexpr int kClientWidth = 651;
constexpr int kClientHeight = 555;
constexpr int kItemHeight = 16;

const QColor kBackground(0xEC, 0xF5, 0xFF);
const QColor kHeadingColour(0x00, 0x00, 0xFF);
const QColor kListBackground(0xFF, 0xFF, 0x80);
const QColor kListText(0x00, 0x00, 0xFF);

// Every row of the list is the same fixed height, empty lines included.
class FixedRowDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Keeps the width the style works out but forces kItemHeight, so the blank separator lines ("
    // " and "") take the same room as text lines.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kItemHeight};
    }
};

}  // namespace

TInfoResForm::TInfoResForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    a11y::InstallFactory();
    setObjectName("InfoResForm");
    setWindowTitle("InfoResForm");
    setFont(config::PixelFont("Tahoma", 11));
    config::FillBackground(this, kBackground);
    resize(kClientWidth, kClientHeight);

    Label1 = new QLabel("PLC resourses", this);
    Label1->setFont(config::PixelFont("Verdana", 21, true));
    QPalette headingPal = Label1->palette();
    headingPal.setColor(QPalette::WindowText, kHeadingColour);
    Label1->setPalette(headingPal);
    Label1->move(240, 12);
    Label1->adjustSize();

    ListBoxInfo = new QListWidget(this);
    ListBoxInfo->setGeometry(8, 48, 641, 473);
    ListBoxInfo->setAccessibleName("PLC resourses");
    ListBoxInfo->setFont(config::PixelFont("MS Sans Serif", 13, true));
    ListBoxInfo->setSortingEnabled(false);
    // With uniform sizes the view measures one row and uses it for all rows; this holds because
    // the delegate gives every row the same height.
    ListBoxInfo->setUniformItemSizes(true);
    // The delegate is parented to the list, so it is deleted together with it.
    ListBoxInfo->setItemDelegate(new FixedRowDelegate(ListBoxInfo));
    QPalette listPal = ListBoxInfo->palette();
    listPal.setColor(QPalette::Base, kListBackground);
    listPal.setColor(QPalette::Text, kListText);
    ListBoxInfo->setPalette(listPal);
}

bool TInfoResForm::event(QEvent* e) {
    // WindowActivate arrives each time the window regains focus, not only the first time;
    // SetInfo's empty-list check keeps the repeat calls harmless.
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return QWidget::event(e);
}

void TInfoResForm::FormActivate() {
    SetInfo();
}

void TInfoResForm::SetInfo() {
    // Any earlier fill means the lines are already there.
    if (ListBoxInfo->count() > 0) return;
    ListBoxInfo->addItems(info::ResourceListLines());
}
