// Text drawn in the accent reads as body text must (4.5:1) on a dark window whose highlight is a
// deep blue meant for fills behind white text, wherever a view draws it.
#include <cmath>
#include <functional>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/panels/PanelTestSupport.h"
#include "editor/panels/ToneText.h"
#include "editor/panels/ToolRow.h"
#include "kit/BarButton.h"
#include "kit/LinkButton.h"
#include "kit/ValueField.h"
#include "kit/ViewMetrics.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"
#include "support/ViewPictures.h"

namespace pelmora::testing {
namespace {

constexpr double bodyTextContrast = 4.5;

// A dark desktop theme that keeps a deep blue highlight for selections.
QPalette deepBlueDarkPalette() {
    QPalette palette = platform::darkViewPalette();
    palette.setColor(QPalette::Highlight, QColor(0x1c, 0x3a, 0x8c));
    return palette;
}

// `widget` drawn at `scale` over the palette's window colour.
QImage drawAt(QWidget& widget, double scale) {
    const QSize pixels(int(std::ceil(widget.width() * scale)), int(std::ceil(widget.height() * scale)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(widget.palette().color(QPalette::Window));
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_RGB32);
}

// Where one view draws accent text: the area the text lies in and a point of the plain
// background right beside it, in the view's own coordinates.
struct AccentText {
    QRectF area;
    QPointF background;
};

// The strongest contrast any pixel of `area` has with the background pixel: the contrast of
// the text's own colour wherever a glyph covers a whole device pixel.
double textContrast(const QImage& picture, const AccentText& text) {
    const double scale = picture.devicePixelRatio();
    const QColor background = picture.pixelColor((text.background * scale).toPoint());
    const QRect area = QRectF(text.area.topLeft() * scale, text.area.size() * scale).toAlignedRect() & picture.rect();
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, platform::contrastRatio(picture.pixelColor(x, y), background));
    return best;
}

class AccentTextContrastTest : public PanelTest {};

struct AccentView {
    const char* name;
    // Builds the view in the accent state, shown offscreen with `palette`, and says where its
    // accent text lies.
    std::function<AccentText(std::unique_ptr<QWidget>&, EditorModel&, const QPalette&)> make;
};

void showOffscreen(QWidget& widget, const QPalette& palette) {
    widget.setPalette(palette);
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.resize(widget.sizeHint());
    widget.show();
    QCoreApplication::sendPostedEvents();
}

void sendMove(QWidget& widget, QPointF at) {
    QMouseEvent event(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

const AccentView accentViews[] = {
    {"the chosen tool's name and symbol in the tool row",
     [](std::unique_ptr<QWidget>& view, EditorModel& model, const QPalette& palette) {
         auto row = std::make_unique<ToolRow>(model, true);
         showOffscreen(*row, palette);
         model.selectTool(EditorTool::focus);
         const BarButton* chosen = row->button(EditorTool::focus);
         const QRectF button(QRect(chosen->mapTo(row.get(), QPoint(0, 0)), chosen->size()));
         // The label stands inside the button's padding, on the accent plate.
         const AccentText text{button.adjusted(metrics::bar::modePadding, 0, -metrics::bar::modePadding, 0),
                               {button.left() + metrics::bar::modePadding / 2, button.center().y()}};
         view = std::move(row);
         return text;
     }},
    {"a value field while it is scrubbed",
     [](std::unique_ptr<QWidget>& view, EditorModel&, const QPalette& palette) {
         auto field = std::make_unique<ValueField>(0.42, ValueRange{0, 1});
         showOffscreen(*field, palette);
         const QPointF start(field->width() / 2.0, field->height() / 2.0);
         QTest::mousePress(field.get(), Qt::LeftButton, {}, start.toPoint());
         sendMove(*field, start + QPointF(12, 0));
         EXPECT_TRUE(field->isScrubbing());
         const AccentText text{QRectF(field->rect()), {1, 1}};
         view = std::move(field);
         return text;
     }},
    {"a link button", [](std::unique_ptr<QWidget>& view, EditorModel&, const QPalette& palette) {
         auto link = std::make_unique<LinkButton>("Save as default");
         showOffscreen(*link, palette);
         const AccentText text{QRectF(link->rect()), {0, 0}};
         view = std::move(link);
         return text;
     }},
    {"accent text in a panel", [](std::unique_ptr<QWidget>& view, EditorModel&, const QPalette& palette) {
         auto line = std::make_unique<ToneText>("Matched to the shot", platform::ViewFonts::system(11),
                                                ToneText::Tone::accent);
         showOffscreen(*line, palette);
         const AccentText text{QRectF(line->rect()), {0, 0}};
         view = std::move(line);
         return text;
     }},
};

TEST_F(AccentTextContrastTest, AccentTextReadsOnADarkWindowWithADeepBlueHighlightAsInTheUsualThemes) {
    const std::pair<const char*, QPalette> themes[] = {
        {"dark-deep-blue", deepBlueDarkPalette()},
        {"dark", platform::darkViewPalette()},
        {"light", platform::lightViewPalette()},
    };
    // The raw deep highlight is far too faint on its window: the case these views must not fall into.
    ASSERT_LT(platform::contrastRatio(themes[0].second.color(QPalette::Highlight),
                                      themes[0].second.color(QPalette::Window)),
              2.0);
    QDir().mkpath(testing_support::pictureFolder());
    for (const auto& [theme, palette] : themes) {
        for (const AccentView& v : accentViews) {
            std::unique_ptr<QWidget> view;
            const AccentText text = v.make(view, *model, palette);
            for (const double scale : {1.0, 2.0}) {
                const QImage picture = drawAt(*view, scale);
                EXPECT_GE(textContrast(picture, text), bodyTextContrast)
                    << v.name << " in " << theme << " at scale " << scale;
                picture.save(testing_support::pictureFolder() + QStringLiteral("/accent-text-%1-%2@%3x.png")
                                                                    .arg(theme)
                                                                    .arg(&v - accentViews)
                                                                    .arg(int(scale)));
            }
            // A field still being scrubbed is let go before it goes.
            if (QGuiApplication::mouseButtons() & Qt::LeftButton) QTest::mouseRelease(view.get(), Qt::LeftButton);
            model->selectTool(std::nullopt);
        }
    }
}

}  // namespace
}  // namespace pelmora::testing
