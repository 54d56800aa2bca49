#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace pelmora::platform {

// One alert: a message, a longer informative text and buttons in the order given. At most
// one button is the default (Return) and one the escape button; a destructive button looks
// the part. With `textField` set the alert asks for one line of text as well.
struct Alert {
    enum class Style { informational, warning, critical };
    struct Button {
        std::string title;
        bool isDefault = false;
        bool isEscape = false;
        bool isDestructive = false;
        bool operator==(const Button&) const = default;
    };
    struct TextField {
        std::string placeholder;
        std::string text;
        bool operator==(const TextField&) const = default;
    };

    Style style = Style::warning;
    std::string message;
    std::string informativeText;
    std::vector<Button> buttons;
    std::optional<TextField> textField;

    bool operator==(const Alert&) const = default;
};

// The user's answer: the index of the chosen button in the order given (none when the
// alert was closed some other way) and the text typed, when the alert asked for one.
struct AlertAnswer {
    std::optional<std::size_t> button;
    std::string text;
    bool operator==(const AlertAnswer&) const = default;
};

// Shows alerts and waits for the answer. Call it only from a queued main-thread call (never
// from an event filter or a drop handler), and check the model's state again after it
// returns: the event loop runs meanwhile.
class Alerts {
public:
    // What waits for the answer: the window the alert stands over, or the whole application.
    enum class Blocking { window, application };

    virtual ~Alerts() = default;
    // The alert stands over `window` (none: the active window) and blocks as `blocking` says;
    // a window of its own is blocked only when one is given.
    virtual AlertAnswer run(const Alert& alert, QWidget* window, Blocking blocking) = 0;
    // With `window`, the alert belongs to that window and blocks it alone: the application's
    // other windows stay usable. Without, it blocks the whole application.
    AlertAnswer run(const Alert& alert, QWidget* window) {
        return run(alert, window, window ? Blocking::window : Blocking::application);
    }
    AlertAnswer run(const Alert& alert) { return run(alert, nullptr, Blocking::application); }

    // Message boxes over the active window.
    static Alerts& shared();
};

// Alerts for tests: answers are scripted in advance and handed out in order (a closed
// alert once they run out); every alert shown is kept.
class ScriptedAlerts : public Alerts {
public:
    using Alerts::run;
    AlertAnswer run(const Alert& alert, QWidget* window, Blocking blocking) override;

    void answer(std::size_t button, std::string text = {}) { answers_.push_back({button, std::move(text)}); }
    void answerClosed() { answers_.push_back({}); }
    // Runs once, inside the next alert before it is answered: what the event loop does
    // behind a modal alert.
    void whileShowing(std::function<void()> during) { during_ = std::move(during); }

    const std::vector<Alert>& shown() const { return shown_; }
    // The window each alert was shown over, in the same order; null for the application.
    const std::vector<const QWidget*>& shownOver() const { return shownOver_; }
    // What each alert blocked, in the same order.
    const std::vector<Blocking>& blocked() const { return blocked_; }

private:
    std::deque<AlertAnswer> answers_;
    std::vector<Alert> shown_;
    std::vector<const QWidget*> shownOver_;
    std::vector<Blocking> blocked_;
    std::function<void()> during_;
};

}  // namespace pelmora::platform
