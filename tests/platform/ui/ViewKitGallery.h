#pragma once

#include <QWidget>

namespace pelmora::platform::testing_support {

// Pages of the kit's gallery: what each piece looks like, for pictures and pixel checks.
class TextStylesPage : public QWidget {
public:
    TextStylesPage();
protected:
    void paintEvent(QPaintEvent*) override;
};

class SymbolsPage : public QWidget {
public:
    SymbolsPage();
protected:
    void paintEvent(QPaintEvent*) override;
};

class ColoursPage : public QWidget {
public:
    ColoursPage();
protected:
    void paintEvent(QPaintEvent*) override;
};

// A material panel over a colourful backdrop, its hairline at `panel()`'s edge.
class MaterialPage : public QWidget {
public:
    MaterialPage();
    QRectF panel() const;
protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace pelmora::platform::testing_support
