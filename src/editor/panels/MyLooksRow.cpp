#include "editor/panels/MyLooksRow.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QShowEvent>

#include "editor/model/EditorModel.h"
#include "editor/panels/DashedAddButton.h"
#include "editor/panels/LookTile.h"
#include "editor/panels/LooksMetrics.h"
#include "editor/panels/SaveLookPopover.h"
#include "look/Look.h"
#include "look/MyLooks.h"
#include "platform/desktop/Formatters.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::looks;

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The save-look shortcut as this desktop writes it.
QString saveShortcut() { return qs(platform::shortcutDisplayText("\u2318L")); }

}  // namespace

MyLooksRow::MyLooksRow(EditorModel& model, LookAction rename, LookAction remove, QWidget* parent)
    : QWidget(parent), model_(model), rename_(std::move(rename)), remove_(std::move(remove)),
      layout_(new QHBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    // Each button keeps a margin around its face for the lift; the faces stay 6 apart.
    layout_->setSpacing(int(m::row::gap - 2 * m::tile::margin));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&model_, &EditorModel::lookListVersionChanged, this, &MyLooksRow::rebuild);
    connect(&model_, &EditorModel::lookIndexChanged, this, [this] {
        for (std::size_t p = 0; p < tiles_.size(); ++p) {
            tiles_[p]->setChosen(model_.lookIndex() == qint64(Look::builtIn().size() + p));
        }
    });
    connect(&model_, &EditorModel::showsSaveLookChanged, this, &MyLooksRow::showsSaveLookChanged);
    rebuild();
}

MyLooksRow::~MyLooksRow() {
    // The form goes with its anchor, and closing it tells the model, as every close does.
    if (popover_) {
        popover_->close();
        delete popover_;
    }
}

void MyLooksRow::rebuild() {
    (void)model_.lookListVersion();   // the row follows every announced change of the list
    for (LookTile* tile : tiles_) tile->deleteLater();
    tiles_.clear();
    if (add_) add_->deleteLater();
    add_ = nullptr;
    while (layout_->count() > 0) delete layout_->takeAt(0);

    looks_ = model_.myLooks().load();
    const qint64 firstSaved = qint64(Look::builtIn().size());
    for (std::size_t p = 0; p < looks_.size(); ++p) {
        auto* tile = new LookTile(model_.lookThumbnails(), looks_[p].id, this);
        tile->setToolTip(qs(looks_[p].name));
        const qint64 index = firstSaved + qint64(p);
        tile->setChosen(model_.lookIndex() == index);
        connect(tile, &QAbstractButton::clicked, this, [this, index] { model_.applyLook(index, true); });
        tile->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tile, &QWidget::customContextMenuRequested, this, [this, tile, p](const QPoint& at) {
            QMenu* menu = makeMenu(p);
            if (!menu) return;
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(tile->mapToGlobal(at));
        });
        tiles_.push_back(tile);
        layout_->addWidget(tile);
    }

    if (looks_.empty()) {
        add_ = new DashedAddButton(m::grid::rowWidth, m::tile::height, tr("Save this style to reuse"), this);
        add_->setToolTip(tr("Keeps the backdrop, angle, frame and adjustments, so one click gives any screenshot "
                            "this same style. It doesn't save the picture. (%1)")
                             .arg(saveShortcut()));
    } else {
        add_ = new DashedAddButton(m::tile::width, m::tile::height, {}, this);
        add_->setToolTip((looks_.size() >= MyLooks::maximumCount
                              ? tr("Save this style to reuse (%1) \u2014 replaces one of your five")
                              : tr("Save this style to reuse on other screenshots (%1)"))
                             .arg(saveShortcut()));
    }
    connect(add_, &QAbstractButton::clicked, this, [this] { model_.setShowsSaveLook(true); });
    layout_->addWidget(add_);
    layout_->addStretch(1);
    updateGeometry();
}

QMenu* MyLooksRow::makeMenu(std::size_t position) {
    if (position >= looks_.size()) return nullptr;
    const SavedLook look = looks_[position];
    auto* menu = new QMenu(this);
    connect(menu->addAction(tr("Rename\u2026")), &QAction::triggered, this, [this, look] {
        if (rename_) rename_(look);
    });
    connect(menu->addAction(tr("Update to What's on Screen")), &QAction::triggered, this,
            [this, id = look.id] { model_.updateSavedLook(id); });
    menu->addSeparator();
    QAction* remove = menu->addAction(tr("Delete\u2026"));
    // The destructive role: a menu here can't colour one entry's words, so it carries the
    // red danger symbol; the action itself confirms before anything is deleted.
    const auto colors = platform::ViewPalette::from(menu->palette());
    remove->setIcon(QIcon(platform::Symbols::pixmap(
        "trash", {m::menu::dangerSymbolSize, platform::FontWeight::regular, colors.named(platform::NamedColor::red), {}},
        menu->devicePixelRatioF())));
    connect(remove, &QAction::triggered, this, [this, look] {
        if (remove_) remove_(look);
    });
    return menu;
}

SaveLookPopover* MyLooksRow::saveForm() const {
    return popover_ && popover_->isVisible() ? qobject_cast<SaveLookPopover*>(popover_->content()) : nullptr;
}

void MyLooksRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The flag may have been set while this row was off screen, as the shortcut does.
    if (model_.showsSaveLook()) presentSaveForm();
}

void MyLooksRow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (popover_ && !event->spontaneous()) popover_->close();
}

void MyLooksRow::showsSaveLookChanged() {
    if (model_.showsSaveLook()) {
        presentSaveForm();
    } else if (popover_) {
        popover_->close();
    }
}

void MyLooksRow::presentSaveForm() {
    // The tool card may hold a row per density; only the one on screen anchors the form.
    if (!isVisible() || (popover_ && popover_->isVisible())) return;
    if (!popover_) {
        popover_ = new platform::Popover(window());
        popover_->bind([model = &model_](bool presented) {
            if (!presented) model->setShowsSaveLook(false);
        });
    }
    // A fresh form for every showing: nothing typed or chosen survives a close.
    popover_->setContent(new SaveLookPopover(model_, [model = &model_] { model->setShowsSaveLook(false); }));
    popover_->present(this, platform::ArrowEdge::bottom);
}

}  // namespace pelmora
