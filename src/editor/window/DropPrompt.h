#pragma once

#include <functional>

#include <QWidget>

namespace pelmora {

class ProminentButton;

// Fills the empty stage: the application's icon, an invitation to drop a screenshot in, and
// the two other ways in, paste and open. Dropping itself is the root view's business.
class DropPrompt : public QWidget {
    Q_OBJECT
public:
    DropPrompt(std::function<void()> onChoose, std::function<void()> onPaste, QWidget* parent = nullptr);

    ProminentButton* pasteButton() const { return paste_; }
    ProminentButton* openButton() const { return open_; }

private:
    ProminentButton* paste_;
    ProminentButton* open_;
};

}  // namespace pelmora
