/*
 * Drives the looks panel, its saved-looks row, save form, actions row and default-look control
 * through a real editor model whose alerts are scripted. Each test checks what the model, the look
 * store and the widgets show after clicks, key presses and menu actions. Every test rebuilds the
 * model with animations off. restart drops the model, opens a new look store over the same
 * defaults and builds a fresh model, standing for a relaunch. Dialogs the panel queues appear only
 * when settle processes events, so a test sets the scripted answer, triggers the action, then
 * settles.
 */
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVariantAnimation>

#include "editor/model/EditorModelTestSupport.h"
#include "editor/panels/DashedAddButton.h"
#include "editor/panels/DefaultLookControl.h"
#include "editor/panels/LookTile.h"
#include "editor/panels/LooksPanel.h"
#include "editor/panels/MyLooksRow.h"
#include "editor/panels/SaveLookPopover.h"
#include "editor/panels/SavedLookActions.h"
#include "editor/panels/ToneText.h"
#include "editor/panels/HintLine.h"
#include "kit/LinkButton.h"
#include "look/Look.h"
#include "platform/desktop/Alerts.h"
#include "platform/ui/FadeVisibility.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewPalette.h"
#include "support/ViewPictures.h"

namespace pelmora::testing {
namespace {

// Saved looks are indexed after the built-in ones, so the first saved look's index is
// builtInCount.
const qint64 builtInCount = qint64(Look::builtIn().size());

class LooksPanelTest : public EditorModelTest {
protected:
    // This records each alert shown and the window it was shown over. It answers with the button
    // and text set through answer before the alert appears.
    platform::ScriptedAlerts alerts;

    // Animations are off by default so fades finish at once; tests that inspect an animation
    // switch them back on.
    void SetUp() override {
        platform::Motion::setAnimationsOff(true);
        remakeModel();
    }
    void TearDown() override { platform::Motion::setAnimationsOff(false); }

    // The old model is destroyed before its replacement is made, and the new model is given the
    // scripted alerts through its services.
    void remakeModel() {
        model.reset();
        auto s = services();
        s.alerts = &alerts;
        model = std::make_unique<EditorModel>(s);
    }

    // What a relaunch does: a new store over the same defaults and a new model.
    void restart() {
        // The model goes first, before the store it reads is replaced; remakeModel then resets an
        // already empty pointer and builds the new model over the new store.
        model.reset();
        myLooks = std::make_unique<MyLooks>(*appDefaults);
        remakeModel();
    }

    // The panel takes its size hint before it is shown. Showing matters here: the row binds the
    // save form only while it is on screen.
    std::unique_ptr<LooksPanel> shownPanel(ToolPanelDensity density = ToolPanelDensity::full) {
        auto panel = std::make_unique<LooksPanel>(*model, density);
        panel->resize(panel->sizeHint());
        panel->show();
        return panel;
    }

    // Tiles and the add button are clicked at the centre of their drawn area, and other buttons at
    // the centre of their whole rectangle.
    static void click(QAbstractButton* button, QPoint at) { QTest::mouseClick(button, Qt::LeftButton, {}, at); }
    static void click(LookTile* tile) { click(tile, tile->tileRect().center().toPoint()); }
    static void click(DashedAddButton* button) { click(button, button->faceRect().center().toPoint()); }
    static void click(QAbstractButton* button) { click(button, button->rect().center()); }

    // Runs the dialogs the panel queued.
    static void settle() { QCoreApplication::processEvents(); }

    // Each save applies built-in look i and names it Look i, so saveLooks(2) leaves Look 2, based
    // on built-in look 2, current.
    void saveLooks(int count) {
        for (int i = 1; i <= count; ++i) {
            model->applyLook(i, false);
            ASSERT_TRUE(model->saveLook("Look " + std::to_string(i)));
        }
    }

    // This triggers the first action whose text matches exactly, ellipsis character included. If
    // nothing matches, a failure is recorded but the test goes on.
    static void trigger(QMenu& menu, const QString& text) {
        for (QAction* action : menu.actions()) {
            if (action->text() == text) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << text.toStdString();
    }

    // The result is empty when no toast is up, so comparisons never dereference a missing toast.
    std::string toastText() const { return model->toast() ? model->toast()->text : ""; }
};

TEST_F(LooksPanelTest, ClickingAGridTileAppliesThatLookAndMarksOnlyItsTile) {
    loadShot();
    auto panel = shownPanel();
    ASSERT_EQ(panel->gridTiles().size(), Look::builtIn().size());

    click(panel->gridTiles()[3]);

    EXPECT_EQ(model->lookIndex(), 3);
    EXPECT_EQ(toastText(), Look::builtIn()[3].name);
    // After the click exactly one tile, the one at index 3, is chosen.
    for (std::size_t i = 0; i < panel->gridTiles().size(); ++i) EXPECT_EQ(panel->gridTiles()[i]->isChosen(), i == 3);
    EXPECT_EQ(panel->currentName().toStdString(), Look::builtIn()[3].name);
    EXPECT_EQ(panel->kindText(), "Built-in");
    EXPECT_TRUE(panel->savedLookActions()->isHidden());
}

TEST_F(LooksPanelTest, ALookSavedFromTheRowIsInTheRowAfterARestart) {
    loadShot();
    {
        auto panel = shownPanel();
        EXPECT_EQ(panel->yoursHeader(), "YOURS");
        EXPECT_TRUE(panel->myLooksRow()->tiles().empty());
        EXPECT_TRUE(panel->myLooksRow()->addButton()->toolTip().endsWith("It doesn't save the picture. (Ctrl+L)"));
        click(panel->myLooksRow()->addButton());
        ASSERT_TRUE(model->showsSaveLook());
        SaveLookPopover* form = panel->myLooksRow()->saveForm();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->name().toStdString(), model->suggestedLookName());
        EXPECT_EQ(form->mainButton()->text(), "Save");

        form->nameField()->setText("Morning");
        QTest::keyClick(form->nameField(), Qt::Key_Return);
        QTest::keyClick(form->nameField(), Qt::Key_Return);   // the same form saves once

        EXPECT_FALSE(model->showsSaveLook());
        EXPECT_EQ(myLooks->load().size(), 1u);
        EXPECT_EQ(toastText(), "Saved as Morning");
        EXPECT_EQ(panel->kindText(), "Yours");
        EXPECT_FALSE(panel->savedLookActions()->isHidden());
    }
    restart();
    loadShot();
    auto panel = shownPanel();
    ASSERT_EQ(panel->myLooksRow()->tiles().size(), 1u);
    EXPECT_EQ(panel->myLooksRow()->tiles()[0]->toolTip(), "Morning");
    // The header counts saved looks against a limit of five, so one saved look reads 1 OF 5.
    EXPECT_EQ(panel->yoursHeader(), "YOURS \u00b7 1 OF 5");
    EXPECT_EQ(panel->myLooksRow()->addButton()->toolTip(), "Save this style to reuse on other screenshots (Ctrl+L)");

    click(panel->myLooksRow()->tiles()[0]);
    EXPECT_EQ(model->lookIndex(), builtInCount);
    EXPECT_TRUE(panel->myLooksRow()->tiles()[0]->isChosen());
    EXPECT_EQ(toastText(), "Morning");
}

TEST_F(LooksPanelTest, WithFiveLooksTheFormReplacesTheChosenOne) {
    loadShot();
    saveLooks(5);
    auto panel = shownPanel();
    EXPECT_EQ(panel->yoursHeader(), "YOURS \u00b7 5 OF 5");
    EXPECT_EQ(panel->myLooksRow()->addButton()->toolTip(),
              "Save this style to reuse (Ctrl+L) \u2014 replaces one of your five");

    int closed = 0;
    // The close callback counts closes, so the test can check that the form closes exactly once
    // after replacing.
    SaveLookPopover form(*model, [&] { ++closed; });
    form.show();
    EXPECT_EQ(form.mainButton()->text(), "Replace");
    // Replace stays disabled until a look to replace is chosen, and no tile starts out chosen.
    EXPECT_FALSE(form.mainButton()->isEnabled());
    ASSERT_EQ(form.replacementTiles().size(), 5u);
    for (LookTile* tile : form.replacementTiles()) EXPECT_FALSE(tile->isChosen());

    // The first stored look's id is kept, so the test can check that replacing it keeps its id and
    // place while its name changes.
    const std::string oldest = myLooks->load()[0].id;
    click(form.replacementTiles()[1]);
    EXPECT_EQ(form.replacementText(), "Replaces Look 2");
    click(form.replacementTiles()[0]);   // the choice moves
    EXPECT_TRUE(form.replacementTiles()[0]->isChosen());
    EXPECT_FALSE(form.replacementTiles()[1]->isChosen());
    EXPECT_EQ(form.replacementText(), "Replaces Look 1");
    ASSERT_TRUE(form.mainButton()->isEnabled());

    form.setName("Evening");
    click(form.mainButton());

    EXPECT_EQ(closed, 1);
    const auto looks = myLooks->load();
    ASSERT_EQ(looks.size(), 5u);
    // The replaced look keeps the first slot and its id, and only its name is checked to change.
    EXPECT_EQ(looks[0].id, oldest);
    EXPECT_EQ(looks[0].name, "Evening");
    EXPECT_EQ(looks[1].name, "Look 2");
    EXPECT_EQ(panel->myLooksRow()->tiles()[0]->toolTip(), "Evening");
}

TEST_F(LooksPanelTest, NamesThatCleanToNothingCannotBeSavedAndOthersAreStoredCleaned) {
    loadShot();
    struct Case {
        const char* name;
        QString typed;
        std::optional<std::string> stored;   // none: Save stays disabled
    };
    // The cases run in order against one store. So the last case finds Night already saved by the
    // two-line case and still adds a second look of that name.
    const Case cases[] = {
        {"empty", "", std::nullopt},
        {"spaces only", "    ", std::nullopt},
        {"line breaks only", "\n\n", std::nullopt},
        {"control characters only", QString::fromUtf8("\x01\x02\x1b"), std::nullopt},
        {"two lines keep the first", "  Night \nsecond", "Night"},
        {"very long is cut to thirty", QString(200, 'x'), std::string(30, 'x')},
        {"control characters inside are dropped", QString::fromUtf8("Da\x07wn"), "Dawn"},
        {"a name already taken is a look of its own", "Night", "Night"},
    };
    // This counts the saves so far; each case expects the store to grow by one only when its name
    // survives cleaning.
    std::size_t expectedCount = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int closed = 0;
        SaveLookPopover form(*model, [&] { ++closed; });
        form.show();
        form.setName(c.typed);
        EXPECT_EQ(form.mainButton()->isEnabled(), c.stored.has_value());
        // Return is pressed even while Save is disabled. In those cases the store must keep its
        // size and the form must not close.
        QTest::keyClick(form.nameField(), Qt::Key_Return);
        if (c.stored) ++expectedCount;
        const auto looks = myLooks->load();
        ASSERT_EQ(looks.size(), expectedCount);
        EXPECT_EQ(closed, c.stored ? 1 : 0);
        if (c.stored) {
            EXPECT_EQ(looks.back().name, *c.stored);
        }
    }
}

TEST_F(LooksPanelTest, CancelClosesWithoutSavingAndANewFormProposesTheNameAgain) {
    loadShot();
    auto panel = shownPanel();
    click(panel->myLooksRow()->addButton());
    SaveLookPopover* form = panel->myLooksRow()->saveForm();
    ASSERT_NE(form, nullptr);
    form->setName("Typed");
    click(form->cancelButton());
    EXPECT_FALSE(model->showsSaveLook());
    EXPECT_EQ(panel->myLooksRow()->saveForm(), nullptr);
    EXPECT_TRUE(myLooks->load().empty());

    // Opening the form through the model, not the button, still builds a new form with the
    // suggested name instead of the cancelled text.
    model->setShowsSaveLook(true);
    form = panel->myLooksRow()->saveForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->name().toStdString(), model->suggestedLookName());
}

TEST_F(LooksPanelTest, RenamingThroughTheDialogStoresTheCleanedNameAndCancelKeepsIt) {
    loadShot();
    saveLooks(2);
    auto panel = shownPanel();

    // makeMenu(0) builds the context menu for the first saved tile, and the caller owns it.
    std::unique_ptr<QMenu> menu(panel->myLooksRow()->makeMenu(0));
    ASSERT_TRUE(menu);
    // The answer is set before triggering because the alert only appears later, when settle
    // processes the queued events.
    alerts.answer(1);   // Cancel
    trigger(*menu, "Rename\u2026");
    settle();
    ASSERT_EQ(alerts.shown().size(), 1u);
    const platform::Alert& shown = alerts.shown()[0];
    EXPECT_EQ(shown.message, "Rename look");
    ASSERT_TRUE(shown.textField);
    EXPECT_EQ(shown.textField->placeholder, "Name");
    EXPECT_EQ(shown.textField->text, "Look 1");
    // The alert is shown over the panel's own window.
    EXPECT_EQ(alerts.shownOver()[0], panel->window());
    ASSERT_EQ(shown.buttons.size(), 2u);
    EXPECT_EQ(shown.buttons[0].title, "Rename");
    EXPECT_TRUE(shown.buttons[1].isEscape);
    EXPECT_EQ(myLooks->load()[0].name, "Look 1");

    // Spaces around the first line and everything after it are dropped, which leaves Sunrise.
    alerts.answer(0, "  Sunrise  \nmore");
    trigger(*menu, "Rename\u2026");
    settle();
    EXPECT_EQ(myLooks->load()[0].name, "Sunrise");
    EXPECT_EQ(panel->myLooksRow()->tiles()[0]->toolTip(), "Sunrise");

    alerts.answer(0, "   ");   // nothing left of it: the name stays
    trigger(*menu, "Rename\u2026");
    settle();
    EXPECT_EQ(myLooks->load()[0].name, "Sunrise");
}

TEST_F(LooksPanelTest, DeletingTheCurrentLookThroughTheDialogFallsBackToItsBase) {
    loadShot();
    saveLooks(2);   // the second, based on built-in look 2, is current
    // The settings on screen are kept, to check that deleting the look leaves the picture
    // unchanged.
    const BeautifySettings onScreen = model->settings();
    auto panel = shownPanel();
    EXPECT_EQ(panel->kindText(), "Yours");
    EXPECT_EQ(panel->currentName(), "Look 2");

    alerts.answer(1);   // Cancel first
    click(panel->savedLookActions()->deleteButton());
    settle();
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].message, "Delete \u201cLook 2\u201d?");
    EXPECT_EQ(alerts.shown()[0].informativeText,
              "The picture on screen stays as it is. The look itself can't be brought back.");
    EXPECT_TRUE(alerts.shown()[0].buttons[0].isDestructive);
    EXPECT_EQ(alerts.shownOver()[0], panel->window());   // modal to the editor window only
    EXPECT_EQ(myLooks->load().size(), 2u);

    alerts.answer(0);
    click(panel->savedLookActions()->deleteButton());
    settle();
    ASSERT_EQ(myLooks->load().size(), 1u);
    EXPECT_EQ(toastText(), "Deleted Look 2");
    // Deleting the current saved look falls back to built-in look 2, the look it was saved from.
    EXPECT_EQ(model->lookIndex(), 2);
    EXPECT_TRUE(panel->gridTiles()[2]->isChosen());
    EXPECT_EQ(panel->kindText(), "Built-in");
    EXPECT_TRUE(panel->savedLookActions()->isHidden());
    EXPECT_EQ(panel->yoursHeader(), "YOURS \u00b7 1 OF 5");
    EXPECT_EQ(model->settings(), onScreen);

    // The remaining look, Look 1, is now first and is deleted from its tile's menu.
    std::unique_ptr<QMenu> menu(panel->myLooksRow()->makeMenu(0));
    alerts.answer(0);
    trigger(*menu, "Delete\u2026");
    settle();
    EXPECT_TRUE(myLooks->load().empty());
    EXPECT_EQ(panel->yoursHeader(), "YOURS");
    EXPECT_TRUE(panel->myLooksRow()->tiles().empty());
}

TEST_F(LooksPanelTest, TheNameCrossFadesTheCountRollsAndTheActionsFadeWithTheColumn) {
    loadShot();
    saveLooks(1);   // "Look 1", based on built-in look 1, is current
    auto panel = shownPanel();
    // Animations are switched on only after the panel is built and shown, so only the changes
    // below animate.
    platform::Motion::setAnimationsOff(false);
    // The panel has several ToneText children; the one showing Look 1 is taken as the name.
    auto* name = panel->findChildren<ToneText*>()[0];
    for (ToneText* text : panel->findChildren<ToneText*>()) {
        if (text->text() == "Look 1") name = text;
    }
    ASSERT_EQ(name->text(), "Look 1");
    SavedLookActions* actions = panel->savedLookActions();
    ASSERT_FALSE(actions->isHidden());

    // Another look: the old name fades out as the new one fades in over 0.15 s, and the
    // actions row fades out with the column's spring before it goes.
    model->applyLook(3, true);
    ASSERT_TRUE(name->changeAnimation());
    EXPECT_EQ(name->changeAnimation()->duration(), 150);
    EXPECT_EQ(name->leavingText(), "Look 1");
    EXPECT_EQ(name->text(), QString::fromStdString(Look::builtIn()[3].name));
    // Halfway through the 150 ms change, the progress lies strictly between 0 and 1.
    name->changeAnimation()->setCurrentTime(75);
    EXPECT_GT(name->changeProgress(), 0);
    EXPECT_LT(name->changeProgress(), 1);
    name->changeAnimation()->setCurrentTime(150);
    EXPECT_TRUE(name->leavingText().isEmpty());

    ASSERT_TRUE(panel->actionsFade());
    EXPECT_FALSE(actions->isHidden());
    // The row's fade lasts as long as the springy timing built from the same spring as the column.
    EXPECT_EQ(panel->actionsFade()->duration(),
              platform::Timing::springy(platform::Spring{0.2, 0.85}).milliseconds());
    panel->actionsFade()->setCurrentTime(panel->actionsFade()->duration());
    EXPECT_TRUE(actions->isHidden());

    // Back to the saved look: the row fades in again.
    model->applyLook(builtInCount, true);
    ASSERT_TRUE(panel->actionsFade());
    EXPECT_FALSE(actions->isHidden());
    // The row becomes visible at once but is less than 5 % into its fade.
    EXPECT_LT(platform::visibilityProgress(actions), 0.05);
    panel->actionsFade()->setCurrentTime(panel->actionsFade()->duration());
    EXPECT_FALSE(actions->isHidden());
    // Once the fade is complete, the row carries no graphics effect.
    EXPECT_FALSE(actions->graphicsEffect());

    // A second saved look: the count rolls up from 1 to 2.
    ASSERT_TRUE(model->saveLook("Look 2"));
    EXPECT_EQ(panel->yoursHeader(), "YOURS \u00b7 2 OF 5");
    // The header is found by its new text. Its change animation still holds the old count as the
    // leaving text.
    ToneText* yours = nullptr;
    for (ToneText* text : panel->findChildren<ToneText*>()) {
        if (text->text() == panel->yoursHeader()) yours = text;
    }
    ASSERT_TRUE(yours);
    ASSERT_TRUE(yours->changeAnimation());
    EXPECT_EQ(yours->leavingText(), "YOURS \u00b7 1 OF 5");
    yours->changeAnimation()->setCurrentTime(yours->changeAnimation()->duration());
    EXPECT_TRUE(yours->leavingText().isEmpty());
}

TEST_F(LooksPanelTest, TheDetailsMoveOnTheColumnsSpringAsTheActionsRowComesAndGoes) {
    loadShot();
    saveLooks(1);
    auto panel = shownPanel(ToolPanelDensity::compact);
    // The details stand centred in the column: where the default-look control stands shows
    // where they are.
    auto detailsTop = [&] {
        // Each layout asks the one around it in turn.
        for (int i = 0; i < 4; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return panel->defaultLookControl()->mapTo(panel.get(), QPoint()).y();
    };
    // This position is taken with the actions row present, before animations are switched on.
    const int withActions = detailsTop();
    platform::Motion::setAnimationsOff(false);
    const int spring = platform::Timing::springy(platform::Spring{0.2, 0.85}).milliseconds();

    model->applyLook(3, true);
    ASSERT_TRUE(panel->actionsFade());
    // At the start of the fade the details have not moved yet.
    EXPECT_EQ(detailsTop(), withActions);
    // A sixth of the way through the spring, the details have moved down but not yet reached their
    // final place.
    panel->actionsFade()->setCurrentTime(spring / 6);
    const int early = detailsTop();
    EXPECT_GT(early, withActions);
    testing_support::writeViewPictures(*panel, "looks-panel-actions-going");
    panel->actionsFade()->setCurrentTime(spring);
    const int without = detailsTop();
    EXPECT_GT(without, early);
    EXPECT_TRUE(panel->savedLookActions()->isHidden());

    model->applyLook(builtInCount, true);
    ASSERT_TRUE(panel->actionsFade());
    // The row coming back starts from where the layout without the row left the details.
    EXPECT_EQ(detailsTop(), without);
    panel->actionsFade()->setCurrentTime(spring / 6);
    const int coming = detailsTop();
    EXPECT_LT(coming, without);
    // Part way through, the details sit between the two end positions.
    EXPECT_GT(coming, withActions);
    panel->actionsFade()->setCurrentTime(spring);
    EXPECT_EQ(detailsTop(), withActions);
}

TEST_F(LooksPanelTest, OnlyDeleteInATilesMenuCarriesTheRedDangerSymbol) {
    loadShot();
    saveLooks(1);
    auto panel = shownPanel();
    std::unique_ptr<QMenu> menu(panel->myLooksRow()->makeMenu(0));
    ASSERT_TRUE(menu);
    // The red from the menu's palette is the colour the Delete symbol is checked against.
    const QColor red = platform::ViewPalette::from(menu->palette()).named(platform::NamedColor::red);
    int deletes = 0;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        if (action->text() != "Delete\u2026") {
            EXPECT_TRUE(action->icon().isNull()) << action->text().toStdString();
            continue;
        }
        ++deletes;
        // The icon is drawn at 16 by 16. It is then searched for any nearly opaque pixel within 24
        // of that red in every channel.
        const QImage symbol = action->icon().pixmap(16, 16).toImage();
        ASSERT_FALSE(symbol.isNull());
        bool hasRed = false;
        for (int y = 0; y < symbol.height(); ++y)
            for (int x = 0; x < symbol.width(); ++x) {
                const QColor c = symbol.pixelColor(x, y);
                hasRed = hasRed || (c.alpha() > 200 && std::abs(c.red() - red.red()) < 24 &&
                                    std::abs(c.green() - red.green()) < 24 && std::abs(c.blue() - red.blue()) < 24);
            }
        EXPECT_TRUE(hasRed);
    }
    // The menu holds exactly one Delete item.
    EXPECT_EQ(deletes, 1);
}

TEST_F(LooksPanelTest, SaveChangesShowsOnlyWhileTheScreenDiffersAndSavesIntoTheLook) {
    loadShot();
    saveLooks(1);
    auto panel = shownPanel();
    SavedLookActions* actions = panel->savedLookActions();
    EXPECT_FALSE(actions->showsSaveChanges());

    auto settings = model->settings();
    // Any change to the settings makes the screen differ from the saved look.
    settings.padding += 0.05;
    model->setSettings(settings);
    ASSERT_TRUE(actions->showsSaveChanges());
    EXPECT_EQ(actions->saveChangesButton()->toolTip(), "Save what's on screen into Look 1");

    click(actions->saveChangesButton());
    // After saving, the screen matches the look again, so the button is no longer shown.
    EXPECT_FALSE(actions->showsSaveChanges());
    EXPECT_EQ(toastText(), "Saved as Look 1");
    EXPECT_EQ(myLooks->load()[0].settings.padding, settings.padding);
}

TEST_F(LooksPanelTest, UpdateFromTheMenuTakesWhatIsOnScreen) {
    loadShot();
    saveLooks(2);
    auto panel = shownPanel();
    auto settings = model->settings();
    settings.cornerRadius += 0.01;
    model->setSettings(settings);
    std::unique_ptr<QMenu> menu(panel->myLooksRow()->makeMenu(0));
    // This item saves the current settings into the first look and keeps its name.
    trigger(*menu, "Update to What's on Screen");
    EXPECT_EQ(myLooks->load()[0].settings, model->settings());
    EXPECT_EQ(myLooks->load()[0].name, "Look 1");
}

TEST_F(LooksPanelTest, SettingTheDefaultLookOpensTheNextShotWithItAndRemovingItDoesNot) {
    loadShot();
    saveLooks(1);
    const std::string savedID = myLooks->load()[0].id;
    {
        auto panel = shownPanel();
        DefaultLookControl* control = panel->defaultLookControl();
        EXPECT_FALSE(control->showsDefault());
        EXPECT_EQ(control->setButton()->toolTip(),
                  "Every new screenshot you take will open with Look 1. To keep changes you made, save them as "
                  "your own look first.");
        click(control->setButton());
        EXPECT_TRUE(control->showsDefault());
        // The default is stored as the saved look's id under defaultLook in the app defaults, so
        // it outlasts the model.
        EXPECT_EQ(appDefaults->string("defaultLook"), savedID);
        EXPECT_EQ(toastText(), "Look 1 is now your default look");

        click(panel->gridTiles()[0]);   // another look: the control offers it, the default stays
        EXPECT_FALSE(control->showsDefault());
        EXPECT_EQ(model->defaultLookID(), savedID);
    }
    restart();
    loadShot();
    // After a restart the new shot opens with the default, whose index comes right after the
    // built-ins.
    EXPECT_EQ(model->lookIndex(), builtInCount);
    // The lambda scopes the panel so it is destroyed before the next restart. It returns the index
    // of the straight look, which the shot is expected to choose once no default is set.
    const qint64 shotLook = [&] {
        auto panel = shownPanel();
        EXPECT_TRUE(panel->defaultLookControl()->showsDefault());
        click(panel->defaultLookControl()->removeButton());
        EXPECT_FALSE(panel->defaultLookControl()->showsDefault());
        EXPECT_FALSE(model->defaultLookID());
        EXPECT_FALSE(appDefaults->contains("defaultLook"));
        EXPECT_EQ(toastText(), "No default look: new screenshots open as usual");
        // The toast offers no action.
        EXPECT_FALSE(model->toast()->action);
        return qint64(Look::index("straight", *myLooks));
    }();
    restart();
    loadShot();
    EXPECT_EQ(model->lookIndex(), shotLook);   // chosen by the shot again
}

TEST_F(LooksPanelTest, AnUnreadableStoreShowsNoLooksAndKeepsItsDocumentWhenSaving) {
    // The store's key holds text that is not valid JSON.
    appDefaults->set("myLooks", std::string("[not json"));
    restart();
    loadShot();
    auto panel = shownPanel();
    EXPECT_EQ(panel->yoursHeader(), "YOURS");
    EXPECT_TRUE(panel->myLooksRow()->tiles().empty());

    SaveLookPopover form(*model, {});
    form.show();
    form.setName("Fresh");
    form.save();
    ASSERT_EQ(myLooks->load().size(), 1u);
    // After a save, the unreadable text is still kept under unreadableKey.
    EXPECT_EQ(appDefaults->string(MyLooks::unreadableKey), "[not json");
    EXPECT_EQ(panel->myLooksRow()->tiles().size(), 1u);
}

TEST_F(LooksPanelTest, TheRowBindsTheFormOnlyWhileItIsOnScreen) {
    loadShot();
    // This panel is built but never shown, so its row never binds the form.
    LooksPanel hidden(*model, ToolPanelDensity::compact);
    auto panel = shownPanel();
    model->setShowsSaveLook(true);
    EXPECT_EQ(hidden.myLooksRow()->saveForm(), nullptr);
    ASSERT_NE(panel->myLooksRow()->saveForm(), nullptr);
    model->setShowsSaveLook(false);
    EXPECT_EQ(panel->myLooksRow()->saveForm(), nullptr);

    // The panel going away (another tool chosen) closes the form for good.
    model->setShowsSaveLook(true);
    ASSERT_NE(panel->myLooksRow()->saveForm(), nullptr);
    panel.reset();
    // Destroying the shown panel turns the model's save-look flag off.
    EXPECT_FALSE(model->showsSaveLook());
}

TEST_F(LooksPanelTest, OnlyTheFullDensityKeepsTheDetailsWideAndTheWholeHint) {
    for (auto density : {ToolPanelDensity::full, ToolPanelDensity::compact, ToolPanelDensity::minimal}) {
        LooksPanel panel(*model, density);
        // Only full density sets the current column's minimum width to 190. Only minimal density
        // leaves the hint line's run empty.
        EXPECT_EQ(panel.currentColumn()->minimumWidth() == 190, density == ToolPanelDensity::full);
        EXPECT_EQ(panel.hintLine()->run().isEmpty(), density == ToolPanelDensity::minimal);
    }
}

}  // namespace
}  // namespace pelmora::testing
