#pragma once

#include <optional>
#include <string>

#include <QColor>
#include <QWidget>

#include "kit/Notice.h"
#include "platform/ui/ViewPalette.h"

class QLabel;

namespace pelmora {

// The small views that give the settings panes and the feedback form one look. They hold
// nothing but their inputs and follow the application's palette.

// A white symbol on a 22 × 22 square of colour with smooth corners, shaded slightly from top
// to bottom: the icon of a settings row.
class SettingIcon : public QWidget {
    Q_OBJECT
public:
    static constexpr int edge = 22;
    static constexpr double cornerRadius = 6;
    static constexpr double symbolPointSize = 12;

    SettingIcon(std::string symbol, platform::NamedColor tint, QWidget* parent = nullptr);

    const std::string& symbol() const { return symbol_; }
    platform::NamedColor tint() const { return tint_; }

    QSize sizeHint() const override { return {edge, edge}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    platform::NamedColor tint_;
};

// A title over a smaller, dimmed line that explains it.
class SettingLabel : public QWidget {
    Q_OBJECT
public:
    static constexpr int lineSpacing = 2;

    SettingLabel(const QString& title, const QString& detail, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    QLabel* detailLabel() const { return detail_; }

private:
    QLabel* title_;
    QLabel* detail_;
};

// The label of a settings row: its icon, then its title, or its title over an explanation.
// Only the presence of `detail` decides the two-line form, not its emptiness. As wide as its
// content: the container places it.
class SettingRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 10;

    SettingRow(std::string symbol, platform::NamedColor tint, const QString& title,
               std::optional<QString> detail = std::nullopt, QWidget* parent = nullptr);

    SettingIcon* icon() const { return icon_; }
    QLabel* titleLabel() const { return title_; }
    // None for a one-line row.
    QLabel* detailLabel() const { return detail_; }
    // Replaces the explanation of a two-line row.
    void setDetail(const QString& detail);

private:
    SettingIcon* icon_;
    QLabel* title_ = nullptr;
    QLabel* detail_ = nullptr;
};

}  // namespace pelmora
