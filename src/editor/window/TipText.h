#pragma once

#include <QWidget>

#include "editor/model/EditorTip.h"
#include "kit/Keycap.h"

namespace pelmora {

// The one-line wording of a walkthrough tip with the keys it mentions as key caps: the one
// source of tip texts, for the tip card and the shortcut callout alike.
class TipText : public QWidget {
    Q_OBJECT
public:
    explicit TipText(EditorTip tip, QWidget* parent = nullptr);

    // The tip's parts in order.
    static std::vector<InlinePart> parts(EditorTip tip);
    // The tip set in its font and spacing, never wrapped.
    static InlineRun run(EditorTip tip);

    EditorTip tip() const { return tip_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorTip tip_;
    InlineRun run_;
};

}  // namespace pelmora
