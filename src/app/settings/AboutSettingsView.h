#pragma once

#include <functional>

#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QVariantAnimation>
#include <QWidget>

class QLabel;

namespace pelmora {

namespace platform {
class BundleInfo;
class Workspace;
}  // namespace platform
class LinkButton;
class SmallButton;

// The application's icon, which springs into place (from 90 % size and transparent) each
// time it comes on screen.
class AppIconView : public QWidget {
    Q_OBJECT
public:
    static constexpr int edge = 128;

    explicit AppIconView(QWidget* parent = nullptr);
    // 0 away → 1 in place.
    double presence() const { return presence_; }
    void appear();
    void disappear();

    QSize sizeHint() const override { return {edge, edge}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double presence_ = 0;
    QPointer<QVariantAnimation> spring_;
};

// The About tab of the settings window: icon, name and tagline, then the version and the
// links, and a button that opens the feedback window. Stores nothing. Main thread only.
class AboutSettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* tagline = "Screenshots, ready to share.";
    static constexpr const char* credit = "Made with care by the Pelmora team.";

    struct Services {
        const platform::BundleInfo& bundle;
        platform::Workspace& workspace;
        QUrl website;
        QUrl privacyPolicy;
        QUrl supportMail;
        std::function<void()> sendFeedback;  // brings up the feedback window

        static Services application(std::function<void()> sendFeedback);
    };

    explicit AboutSettingsView(Services services, QWidget* parent = nullptr);

    // "2.1.0 (57)".
    static QString versionText(const platform::BundleInfo& bundle);
    // The site's domain and path, without the scheme.
    static QString websiteTitle(const QUrl& website);
    // The address of a mail link, as plain text.
    static QString supportTitle(const QUrl& mail);

    AppIconView* icon() const { return icon_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* versionLabel() const { return version_; }
    // None where the link setting is empty.
    LinkButton* websiteLink() const { return website_; }
    LinkButton* privacyLink() const { return privacy_; }
    LinkButton* supportLink() const { return support_; }
    SmallButton* feedbackButton() const { return feedback_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    LinkButton* link(const QString& title, const QUrl& url);

    Services services_;
    AppIconView* icon_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* version_ = nullptr;
    LinkButton* website_ = nullptr;
    LinkButton* privacy_ = nullptr;
    LinkButton* support_ = nullptr;
    SmallButton* feedback_ = nullptr;
};

// The application's icon drawn at `edge` pixels for `devicePixelRatio`.
QPixmap applicationIcon(int edge, double devicePixelRatio);

}  // namespace pelmora
