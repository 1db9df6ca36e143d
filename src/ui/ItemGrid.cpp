/*
 * Builds 120 numbered item buttons in rows of ten and a row of five colour samples, and tracks
 * each button's colour, pending flag and the current item in arrays indexed by item minus one.
 * Every change (paint, setPending, setCurrent) stores its state and then rewrites that one
 * button's whole style sheet through applyStyle. Because of this, the arrays are the only source
 * of what a button looks like. A palette change restyles everything, and clicks leave as 1-based
 * item numbers through itemClicked.
 */
#include "ui/ItemGrid.h"

#include "ui/Contrast.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// Button i (0-based) goes to row i / 10, column i % 10, so item 23 (i = 22) sits in row 2, column
// 2, and 120 buttons fill 12 rows.
constexpr int kColumns = 10;

struct Sample {
    const char* caption;
    QColor colour;
};

// The order must match the Colour values 1..5, because sampleColour(c) reads kSamples[c - 1];
// swapping two entries recolours every button painted with those values.
const Sample kSamples[5] = {
    {"已答", QColor(0x8e, 0xc5, 0xff)}, {"标记", QColor(0xff, 0xd2, 0x4d)},
    {"正确", QColor(0x7e, 0xe0, 0x7e)}, {"错误", QColor(0xff, 0x8c, 0x8c)},
    {"无题", QColor(0xc8, 0xc8, 0xc8)},
};

QString colours(const QColor& back, const QColor& text) {
    return QStringLiteral("background-color: %1; color: %2;").arg(back.name(), text.name());
}

// The pending text colour is never used as is: applyStyle first passes it through ReadableOn
// against the button's real background.
const QColor kPendingText(0xb0, 0x3a, 0x2e);

}  // namespace

ItemGrid::ItemGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ItemGrid"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    for (int i = 0; i < kButtons; ++i) {
        auto* b = new QPushButton(QString::number(i + 1), this);
        b->setObjectName(QStringLiteral("dcButton%1").arg(i + 1));
        b->setFixedSize(34, 24);
        b->setAutoDefault(false);
        // No focus and no autoDefault, so a click leaves keyboard focus and Enter with whatever
        // held them before.
        b->setFocusPolicy(Qt::NoFocus);
        // The lambda captures the 0-based index and emits i + 1, so listeners always get 1..120.
        connect(b, &QPushButton::clicked, this, [this, i] { Q_EMIT itemClicked(i + 1); });
        buttons_[static_cast<size_t>(i)] = b;
        grid->addWidget(b, i / kColumns, i % kColumns);
    }
    column->addLayout(grid);
    auto* legend = new QHBoxLayout;
    legend->setSpacing(2);
    for (int c = 0; c < 5; ++c) {
        auto* s = new QPushButton(QString::fromUtf8(kSamples[c].caption), this);
        s->setObjectName(QStringLiteral("dcButColor%1").arg(c + 1));
        s->setFocusPolicy(Qt::NoFocus);
        s->setAutoDefault(false);
        samples_[static_cast<size_t>(c)] = s;
        legend->addWidget(s);
    }
    column->addLayout(legend);
    // colours_ starts all zero (Plain), so this first pass gives every button an empty style sheet
    // until setItemCount or paint runs.
    applyStyles();
}

// Colours 1..5 get the palette's button text adjusted to stay readable on that sample; any other
// value, Plain included, gets the palette text unchanged.
QColor ItemGrid::textColour(int colour) const {
    const QColor text = palette().color(QPalette::ButtonText);
    return colour >= 1 && colour <= 5 ? ReadableOn(text, sampleColour(colour)) : text;
}

// styling_ stays set for the whole pass so that changeEvent ignores any PaletteChange delivered
// while these style sheets are being set.
void ItemGrid::applyStyles() {
    styling_ = true;
    for (int c = 1; c <= 5; ++c) {
        samples_[static_cast<size_t>(c - 1)]->setStyleSheet(
            colours(sampleColour(c), textColour(c)));
    }
    for (int i = 1; i <= kButtons; ++i) {
        applyStyle(i);
    }
    styling_ = false;
}

// Text colours come from the palette, so a new palette means every style sheet must be rebuilt.
void ItemGrid::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange && !styling_) {
        applyStyles();
    }
    QWidget::changeEvent(event);
}

QColor ItemGrid::sampleColour(int colour) const {
    return colour >= 1 && colour <= 5 ? kSamples[colour - 1].colour : QColor();
}

// Resets all 120 buttons, not just the first count: with count 30, items 1..30 become enabled and
// Plain, 31..120 disabled and NoItem, and every pending mark is cleared.
void ItemGrid::setItemCount(int count) {
    for (int i = 1; i <= kButtons; ++i) {
        buttons_[static_cast<size_t>(i - 1)]->setEnabled(i <= count);
        setPending(i, false);
        paint(i, i <= count ? Plain : NoItem);
    }
}

void ItemGrid::disableAll() {
    setItemCount(0);
}

void ItemGrid::paint(int item, int colour) {
    if (item < 1 || item > kButtons) {
        return;
    }
    colours_[static_cast<size_t>(item - 1)] = colour;
    applyStyle(item);
}

int ItemGrid::colourOf(int item) const {
    return item >= 1 && item <= kButtons ? colours_[static_cast<size_t>(item - 1)] : NoItem;
}

// The old current item is restyled first so it loses its frame; an item of 0 or below leaves no
// button framed.
void ItemGrid::setCurrent(int item) {
    const int previous = current_;
    current_ = item;
    if (previous >= 1) {
        applyStyle(previous);
    }
    if (item >= 1) {
        applyStyle(item);
    }
}

void ItemGrid::setPending(int item, bool pending) {
    if (item < 1 || item > kButtons) {
        return;
    }
    pending_[static_cast<size_t>(item - 1)] = pending;
    buttons_[static_cast<size_t>(item - 1)]->setText(QString::number(item) +
                                                     (pending ? QStringLiteral("…") : QString()));
    applyStyle(item);
}

bool ItemGrid::isPending(int item) const {
    return item >= 1 && item <= kButtons && pending_[static_cast<size_t>(item - 1)];
}

// Rebuilds the style from scratch: Plain adds no colours, so the button keeps its native look. The
// current item adds the frame. A pending item appends a text colour that comes after the base
// colour and so wins over it, made readable on the palette's Button colour for Plain, or on the
// sample colour otherwise.
void ItemGrid::applyStyle(int item) {
    if (item < 1 || item > kButtons) {
        return;
    }
    const int colour = colours_[static_cast<size_t>(item - 1)];
    QString style = colour == Plain ? QString() : colours(sampleColour(colour), textColour(colour));
    if (item == current_) {
        style += QStringLiteral("border: 2px solid #1a4f8b; font-weight: bold;");
    }
    if (pending_[static_cast<size_t>(item - 1)]) {
        const QColor back =
            colour == Plain ? palette().color(QPalette::Button) : sampleColour(colour);
        style += QStringLiteral("font-style: italic; color: %1;")
                     .arg(ReadableOn(kPendingText, back).name());
    }
    buttons_[static_cast<size_t>(item - 1)]->setStyleSheet(style);
}

}  // namespace ui
